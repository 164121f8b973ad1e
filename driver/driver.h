// The driver: reads the command line and runs the phases of a run in order.
#pragma once

namespace zeb {

// Runs zeb on the command line; the result is the process exit status.
int driverMain(int argc, char** argv);

}  // namespace zeb
