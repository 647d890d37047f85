#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/events.h"
#include "platform/windows/console_events.h"
#include "support/console.h"
#include "support/termination.h"

// The console's events reach the run as the signals do on Linux. Wine delivers only Ctrl+C, and
// only to a program with a console, so the handler is called here as the console would call it.
// The first request to end is kept for the rest of the process: Ctrl+Break is tried in a
// process of its own.
namespace quenlor {
namespace {

TEST(WindowsConsoleEventsTest, CtrlBreakIsSigterm) {
  EXPECT_EXIT(
      {
        termination::install();
        const bool handled = platform::on_console_event(CTRL_BREAK_EVENT);
        std::exit(handled && console::interrupted() ? termination::exit_status() : 1);
      },
      ::testing::ExitedWithCode(143), "");
}

TEST(WindowsConsoleEventsTest, EachEventEndsTheRunAsItsSignalDoes) {
  // Outside the run frame Ctrl+C is left to the system's default, which ends the process.
  console::interrupt_ends_process();
  EXPECT_FALSE(platform::on_console_event(CTRL_C_EVENT));
  // Inside it only raises the interrupt flag.
  console::interrupt_sets_flag();
  console::clear_interrupted();
  EXPECT_TRUE(platform::on_console_event(CTRL_C_EVENT));
  EXPECT_TRUE(console::interrupted());
  EXPECT_EQ(termination::received(), 0);

  // Closing the window: SIGHUP, and the handler returns (letting Windows end the process) only
  // once the run says it has saved.
  termination::install();
  console::clear_interrupted();
  std::atomic<bool> handler_returned{false};
  std::thread console_thread([&] {
    EXPECT_TRUE(platform::on_console_event(CTRL_CLOSE_EVENT));
    handler_returned = true;
  });
  while (!console::interrupted()) std::this_thread::yield();
  EXPECT_EQ(termination::received(), platform::SIGNAL_HANGUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(handler_returned) << "the handler let the process end before the save";
  termination::finished();
  console_thread.join();
  EXPECT_TRUE(handler_returned);
  EXPECT_EQ(termination::exit_status(), 129);
  EXPECT_EQ(termination::saving_line(), "終了シグナル（SIGHUP）を受けたため、再開用ファイルを保存して終了します。");

  // Ctrl+Break asks for the end too and returns at once; the first request stays the one told.
  console::clear_interrupted();
  EXPECT_TRUE(platform::on_console_event(CTRL_BREAK_EVENT));
  EXPECT_TRUE(console::interrupted());
  EXPECT_EQ(termination::received(), platform::SIGNAL_HANGUP);
}

}  // namespace
}  // namespace quenlor
