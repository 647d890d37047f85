#pragma once
// The handler the console calls on Ctrl+C, Ctrl+Break, a closed window, a logoff or a shutdown.
// Public for the tests: Wine cannot deliver most of these events, so the tests call it as the
// console would.

#include <windows.h>

namespace quenlor::platform {

BOOL WINAPI on_console_event(DWORD event);

}  // namespace quenlor::platform
