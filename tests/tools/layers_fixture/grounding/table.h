// The grounder may build on the data model.
#include "core/atom.h"
