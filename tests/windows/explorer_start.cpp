// Starts a program as Explorer does, on a console window of its own, for a test under Wine.
//
// usage: explorer_start.exe PROGRAM [ARGUMENT ...]
// Starts PROGRAM with CREATE_NEW_CONSOLE, so that its console holds no other process (as when a
// file is dropped on it in Explorer), with this process's standard input, output and error (pipes
// from the test), waits for it and ends with its exit status.
#include <windows.h>

#include <cstdio>
#include <string>

#include "command_line.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: explorer_start.exe PROGRAM [ARGUMENT ...]\n");
    return 125;
  }
  std::wstring command = helper::command_line(argc, argv, 1);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr, nullptr, &start,
                      &child)) {
    std::fprintf(stderr, "explorer_start: CreateProcessW failed: %lu\n", GetLastError());
    return 125;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 125;
  GetExitCodeProcess(child.hProcess, &status);
  return int(status);
}
