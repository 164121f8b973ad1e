// Entry points of the search that belong to its model checker; they are
// declared with the checker (search/model_checker.h).
#pragma once

#include "search/model_checker.h"
