// Option settings.
#include "driver/options.h"

namespace zeb {

int32_t maxInt = -1;
uint32_t maxNesting = 0;
uint32_t maxListLength = 0;
bool basicRewritingOn = true;
bool deleteFalseRulesOn = true;

}  // namespace zeb
