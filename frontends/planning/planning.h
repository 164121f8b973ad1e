// The planning front-end: .plan files in the action languages K and C.
#pragma once

#include <cstdio>

namespace zeb {

void parsePlanFile(std::FILE* in);
void translatePlanningProblem();
void prepareGroundPlanning();

}  // namespace zeb
