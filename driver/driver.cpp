// The driver. Until the option reader and the phases are in place it only
// states its usage.
#include "driver/driver.h"

#include <iostream>

#include "driver/errors.h"

namespace zeb {

int driverMain(int argc, char** argv) {
    if (argc > 0) programName = argv[0];
    std::cerr << "usage: " << programName << " {FRONTEND} {OPTIONS} [filename [filename [...]]]" << std::endl;
    return 255;
}

}  // namespace zeb
