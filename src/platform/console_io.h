#pragma once
// The console's standard streams at the level of bytes.

namespace quenlor::platform {

// Makes the standard streams carry the program's UTF-8 unchanged: no line-end translation, and
// a real console on Windows shows UTF-8 (its code page is restored when the process ends).
void prepare_standard_streams();

// Standard input is a terminal: someone may answer a question.
bool stdin_is_terminal();
// Standard output is a terminal (a console window on Windows), where a line can be written over.
bool stdout_is_terminal();

// The console window is the program's own: Windows opened it for this process alone (started
// from Explorer, a record dropped on it), so it closes the moment the program ends. At a prompt
// the shell shares it; a POSIX terminal outlives the program always.
bool console_window_is_own();

enum class ByteRead { BYTE, END, INTERRUPTED };
// One byte of standard input. INTERRUPTED: the read was cut short by the interrupt key or a
// termination event; the caller decides whether to read again.
ByteRead read_stdin_byte(char& c);

}  // namespace quenlor::platform
