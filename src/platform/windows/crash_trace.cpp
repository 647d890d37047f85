#include "platform/crash_trace.h"

#include <windows.h>
#include <dbghelp.h>

#include <cstdio>

namespace quenlor::platform {

namespace {

LONG WINAPI write_stack(EXCEPTION_POINTERS* info) {
  std::fprintf(stderr, "Fatal fault 0x%08lX at %p\nStack trace (most recent call first):\n",
               info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
  const HANDLE process = GetCurrentProcess();
  SymSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES);
  SymInitialize(process, nullptr, TRUE);
  CONTEXT context = *info->ContextRecord;
  STACKFRAME64 frame{};
  frame.AddrPC.Offset = context.Rip;
  frame.AddrPC.Mode = AddrModeFlat;
  frame.AddrFrame.Offset = context.Rbp;
  frame.AddrFrame.Mode = AddrModeFlat;
  frame.AddrStack.Offset = context.Rsp;
  frame.AddrStack.Mode = AddrModeFlat;
  alignas(SYMBOL_INFO) char storage[sizeof(SYMBOL_INFO) + 256];
  auto* symbol = reinterpret_cast<SYMBOL_INFO*>(storage);
  for (int depth = 0; depth < 64; ++depth) {
    if (!StackWalk64(IMAGE_FILE_MACHINE_AMD64, process, GetCurrentThread(), &frame, &context, nullptr,
                     SymFunctionTableAccess64, SymGetModuleBase64, nullptr) ||
        frame.AddrPC.Offset == 0)
      break;
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = 255;
    DWORD64 displacement = 0;
    if (SymFromAddr(process, frame.AddrPC.Offset, &displacement, symbol))
      std::fprintf(stderr, "#%-2d %p %s + 0x%llx\n", depth, reinterpret_cast<void*>(frame.AddrPC.Offset), symbol->Name,
                   static_cast<unsigned long long>(displacement));
    else
      std::fprintf(stderr, "#%-2d %p\n", depth, reinterpret_cast<void*>(frame.AddrPC.Offset));
  }
  std::fflush(stderr);
  return EXCEPTION_CONTINUE_SEARCH;  // the system ends the process as it would have
}

}  // namespace

void install_crash_trace() { SetUnhandledExceptionFilter(write_stack); }

}  // namespace quenlor::platform
