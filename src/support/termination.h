#pragma once
// The signals that end an unattended run: SIGTERM (a batch system's time limit or preemption,
// `kill`, a shutdown; Ctrl+Break on Windows) and SIGHUP (the terminal or ssh session closed;
// on Windows the console window closed, a logoff or a shutdown). Neither asks anything:
// the search stops as after the interrupt key, its state is saved at once, and the process
// ends with 128 + the signal's number, as a shell reports a process the signal ended.
//
// The handler only records the signal and raises the console's interrupt flag, which the
// search and every prompt already poll; a second signal changes nothing, so it cannot stop a
// save in progress.

#include <string>

namespace quenlor::termination {

// Handles SIGTERM and SIGHUP from now on for the rest of the process, except a signal that
// the process was started with ignored (SIGHUP under nohup stays ignored).
void install();

// The run has done what the signal asks (saved its state, or found nothing to save): a system
// that ends the process once told (a closed console window on Windows) may now do so.
void finished();

// The first signal the run ends on, 0 while there is none.
int received();

// The run ends as on `signal` (an interrupt with nobody at the terminal to answer): unless
// another signal came first.
void take_as(int signal);

// 128 + the signal's number.
int exit_status();

// "SIGTERM", "SIGHUP", "SIGINT".
std::string signal_name(int signal);

// Standard input is a terminal: someone may answer a question.
bool stdin_is_terminal();

// The line of a run that saves its state on the signal (the run's end is then told), and of
// one that had nothing to save.
std::string saving_line();
std::string ending_line();
// saving_line was taken: the run's end was told.
bool announced();

}  // namespace quenlor::termination
