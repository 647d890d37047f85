// Starts a program as Explorer does, on a console window of its own, for a test under Wine.
//
// usage: explorer_start.exe PROGRAM [ARGUMENT ...]
// Starts PROGRAM with CREATE_NEW_CONSOLE, so that its console holds no other process (as when a
// file is dropped on it in Explorer), with this process's standard input, output and error (pipes
// from the test), waits for it and ends with its exit status.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// One argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: explorer_start.exe PROGRAM [ARGUMENT ...]\n");
    return 125;
  }
  std::wstring command;
  for (int i = 1; i < argc; ++i) command += (i > 1 ? L" " : L"") + quoted(argv[i]);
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
