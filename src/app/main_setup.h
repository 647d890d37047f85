#pragma once
// Setup and preparation of one run: settings, the problem file and its checks, the start and
// target positions, the fixed squares; then the run's header.

#include "app/main_cli.h"
#include "saved/problem.h"

namespace quenlor {

// Steps 2 to 15 of a run: reads config.txt, opens the output file (config::out_fp), reads and
// checks the problem. Throws SetupFailure.
Problem set_up_run(const CommandLine& cl);

// The header lines and the system information block.
void write_header(const Problem& problem);

}  // namespace quenlor
