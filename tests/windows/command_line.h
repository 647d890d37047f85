#pragma once
// The command line a helper passes on to the program it starts: its own arguments from `first`
// on, each quoted so that CommandLineToArgvW reads it back unchanged.

#include <string>

namespace helper {

// One argument as CommandLineToArgvW reads it back.
inline std::wstring quoted(const std::wstring& arg) {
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

inline std::wstring command_line(int argc, wchar_t** argv, int first) {
  std::wstring command;
  for (int i = first; i < argc; ++i) command += (i > first ? L" " : L"") + quoted(argv[i]);
  return command;
}

}  // namespace helper
