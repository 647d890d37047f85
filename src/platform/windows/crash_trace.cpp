#include "platform/crash_trace.h"

#include <windows.h>
#include <dbghelp.h>

#include <csignal>
#include <cstdio>

namespace quenlor::platform {

namespace {

void write_stack_from(CONTEXT context) {
  std::fprintf(stderr, "Stack trace (most recent call first):\n");
  const HANDLE process = GetCurrentProcess();
  SymSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES);
  SymInitialize(process, nullptr, TRUE);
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
}

LONG WINAPI on_fault(EXCEPTION_POINTERS* info) {
  std::fprintf(stderr, "Fatal fault 0x%08lX at %p\n", info->ExceptionRecord->ExceptionCode,
               info->ExceptionRecord->ExceptionAddress);
  write_stack_from(*info->ContextRecord);
  return EXCEPTION_CONTINUE_SEARCH;  // the system ends the process as it would have
}

// abort() (an uncaught exception, a failed check) raises no exception the filter sees.
extern "C" void on_abort(int) {
  std::fprintf(stderr, "Aborted\n");
  CONTEXT context{};
  RtlCaptureContext(&context);
  write_stack_from(context);
}

}  // namespace

void install_crash_trace() {
  SetUnhandledExceptionFilter(on_fault);
  std::signal(SIGABRT, on_abort);
}

}  // namespace quenlor::platform
