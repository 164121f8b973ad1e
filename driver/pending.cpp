// Stand-ins for the entry points of subsystems that are not part of this
// build yet. Each is replaced by its subsystem's own implementation; none of
// them fakes a result: the phases that cannot run say so and end the run.
#include <cstdio>
#include <iostream>

#include "analysis/objects.h"
#include "core/store.h"
#include "driver/errors.h"
#include "driver/grammar/objects_reader.h"
#include "frontends/planning/planning.h"

namespace zeb {

[[noreturn]] static void unavailable(const char* what) {
    std::cerr << "zeb: " << what << " is not available in this build" << std::endl;
    exitProcess(1);
}

static void refuse(const char* message) {
    parseError(message);
    ++parseErrorCount;
}

// Waiting for objects in the reader: every object definition is refused with
// a counted input error; all rules and facts belong to the default object.
int currentObject = 0;
PREDICATE_ATOM_SETS& objectFacts(int) { return edbFacts; }
std::vector<RULE>& objectRules(int) { return programRules; }
const std::vector<uint32_t>* objectParents(int) { return nullptr; }
void addObjectMembership(const ATOM&, const std::vector<uint32_t>*) {}
void lookupObjectIdentifier(std::vector<uint32_t>&, std::string_view) {}
void beginObjectDefinition(std::string_view, std::unique_ptr<std::vector<uint32_t>>) {
    refuse("objects are not supported yet");
}
void endObjectDefinition() {}

// Waiting for the analysis: the program passes unchanged.
bool strictRulesUsed = false;
void createDefaultObject() {}
size_t objectCount() { return 1; }
void rewriteObjects() {}

// Waiting for the front-ends.
void parsePlanFile(std::FILE*) { unavailable("the planning front-end"); }
void translatePlanningProblem() { unavailable("the planning front-end"); }
void prepareGroundPlanning() {}

}  // namespace zeb
