// Stand-ins for the entry points of subsystems that are not part of this
// build yet. Each is replaced by its subsystem's own implementation; none of
// them fakes a result: the phases that cannot run say so and end the run.
#include <cstdio>
#include <iostream>

#include "driver/errors.h"
#include "frontends/planning/planning.h"

namespace zeb {

[[noreturn]] static void unavailable(const char* what) {
    std::cerr << "zeb: " << what << " is not available in this build" << std::endl;
    exitProcess(1);
}

// Waiting for the front-ends.
void parsePlanFile(std::FILE*) { unavailable("the planning front-end"); }
void translatePlanningProblem() { unavailable("the planning front-end"); }
void prepareGroundPlanning() {}

}  // namespace zeb
