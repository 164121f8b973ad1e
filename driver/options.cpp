// Option settings.
#include "driver/options.h"

namespace zeb {

int32_t maxInt = -1;

}  // namespace zeb
