#include "platform/console_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace quenlor::platform {

namespace {

UINT original_output_code_page = 0;

void restore_output_code_page() {
  if (original_output_code_page != 0) SetConsoleOutputCP(original_output_code_page);
}

}  // namespace

void prepare_standard_streams() {
  // Text mode would turn every line end into CR LF: files and pipes get the same bytes as on
  // Linux, and a console starts a new line at LF alone.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  // A console shows the program's UTF-8 once its output code page is UTF-8, whatever the user
  // had set (932 on a Japanese Windows); the user's page comes back at the end.
  const UINT page = GetConsoleOutputCP();
  if (page != 0 && page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    original_output_code_page = page;
    std::atexit(restore_output_code_page);
  }
}

// _isatty is true for any character device, NUL included (a batch file's "< nul", Task
// Scheduler): only a console answers GetConsoleMode.
bool stdin_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool stdout_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool console_window_is_own() {
  // The processes attached to this console: only this one when Windows made it for the program.
  DWORD ids[2];
  return GetConsoleProcessList(ids, 2) == 1;
}

ByteRead read_stdin_byte(char& c) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD got = 0;
  if (ReadFile(in, &c, 1, &got, nullptr)) return got == 1 ? ByteRead::BYTE : ByteRead::END;
  // The console cancels a pending read when Ctrl+C comes.
  return GetLastError() == ERROR_OPERATION_ABORTED ? ByteRead::INTERRUPTED : ByteRead::END;
}

}  // namespace quenlor::platform
