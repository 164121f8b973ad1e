// The grounder for programs without variables and builtins.
#pragma once

namespace zeb {

void groundPropositional(bool instantiateOnly);

}  // namespace zeb
