// Option settings: plain globals that the command line and the reader set.
#pragma once

#include <cstdint>

namespace zeb {

// The upper integer bound ("#maxint", option -N=); -1 while unset.
extern int32_t maxInt;

}  // namespace zeb
