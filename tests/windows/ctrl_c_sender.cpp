// Presses Ctrl+C for a program run under Wine through pipes.
//
// usage: ctrl_c_sender.exe nul|pipe PROGRAM [ARGUMENT ...]
// Starts PROGRAM on a console of its own, with standard input NUL or an empty pipe and this
// process's standard output and error, reads a line from its own standard input, sends
// CTRL_C_EVENT to the console, then waits for PROGRAM and ends with its exit status. End of
// input before a line sends nothing.
//
// A process Wine starts from pipes has no console, and GenerateConsoleCtrlEvent fails there
// (ERROR_INVALID_ACCESS). AllocConsole gives one (headless without a display) once the process
// has let go of the console it was started with. Wine delivers only CTRL_C_EVENT: its server
// answers CTRL_BREAK_EVENT with STATUS_NOT_IMPLEMENTED. The program shares the console and the
// process group (a new group would start with Ctrl+C ignored, as on Windows), and this process
// takes the event with a handler rather than by ignoring it, since the ignoring is inherited.
#include <windows.h>

#include <cstdio>
#include <string>

#include "command_line.h"

namespace {

BOOL WINAPI outlive(DWORD) { return TRUE; }

int fail(const char* what) {
  std::fprintf(stderr, "ctrl_c_sender: %s failed: %lu\n", what, GetLastError());
  return 125;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring input_kind = argc > 1 ? argv[1] : L"";
  if (argc < 3 || (input_kind != L"nul" && input_kind != L"pipe")) {
    std::fprintf(stderr, "usage: ctrl_c_sender.exe nul|pipe PROGRAM [ARGUMENT ...]\n");
    return 125;
  }
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  FreeConsole();
  if (!AllocConsole()) return fail("AllocConsole");
  SetConsoleCtrlHandler(outlive, TRUE);

  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE child_input = nullptr;
  if (input_kind == L"nul") {
    child_input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                              nullptr);
    if (child_input == INVALID_HANDLE_VALUE) return fail("CreateFileW(NUL)");
  } else {
    HANDLE write_end = nullptr;
    if (!CreatePipe(&child_input, &write_end, &inherited, 0)) return fail("CreatePipe");
    CloseHandle(write_end);  // the program reads the end of input at once
  }
  std::wstring command = helper::command_line(argc, argv, 2);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = child_input;
  start.hStdOutput = output;
  start.hStdError = error;
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &child))
    return fail("CreateProcessW");

  char c = 0;
  DWORD got = 0;
  while (ReadFile(input, &c, 1, &got, nullptr) && got == 1 && c != '\n') {
  }
  if (got == 1 && c == '\n' && !GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    TerminateProcess(child.hProcess, 125);
    return fail("GenerateConsoleCtrlEvent");
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(child.hProcess, &status);
  return int(status);
}
