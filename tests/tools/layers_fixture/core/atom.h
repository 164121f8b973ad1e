// An atom that wrongly reaches up into the grounder.
#include "grounding/table.h"
