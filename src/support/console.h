#pragma once
// The console's interrupt key and line input. Outside the run frame the interrupt key ends the
// process at once; inside it only raises a flag, which the search polls and which makes a
// prompt's blocking read return.

#include <atomic>
#include <string>

namespace quenlor::console {

// The interrupt key ends the process (the system's default).
void interrupt_ends_process();
// The interrupt key sets the flag; reads in progress return instead of resuming.
void interrupt_sets_flag();
bool interrupted();
// The flag itself, for code that polls it without knowing the console.
const std::atomic<bool>& interrupt_flag();
void clear_interrupted();
// Raises the flag as the interrupt key does; safe in a signal handler.
void raise_interrupted();

enum class ReadResult { LINE, END_OF_INPUT, INTERRUPTED };
// One line from standard input without its line end. End of input after some characters
// still gives those characters as a line.
ReadResult read_line(std::string& line);

}  // namespace quenlor::console
