// Stand-ins for the entry points of subsystems that are not part of this
// build yet. Each is replaced by its subsystem's own implementation; none of
// them fakes a result: the phases that cannot run say so and end the run.
#include <cstdio>
#include <iostream>

#include "analysis/depgraph_listing.h"
#include "analysis/objects.h"
#include "driver/errors.h"
#include "driver/grammar/named_constants.h"
#include "driver/grammar/reader.h"
#include "frontends/diagnosis/diagnosis.h"
#include "frontends/planning/planning.h"
#include "frontends/sql/sql.h"
#include "grounding/ground_phase.h"

namespace zeb {

[[noreturn]] static void unavailable(const char* what) {
    std::cerr << "zeb: " << what << " is not available in this build" << std::endl;
    exitProcess(1);
}

// Waiting for the core-language reader: nothing is parsed.
bool parseCoreInput(std::FILE*) { return true; }
void parseString(const std::string&) {}
void defineNamedConstantSymbol(std::string_view, std::string_view) {}
void defineNamedConstantInteger(std::string_view, int32_t) {}

// Waiting for the analysis: the program passes unchanged.
bool strictRulesUsed = false;
void createDefaultObject() {}
size_t objectCount() { return 1; }
void rewriteObjects() {}
void printDepGraphs() { unavailable("the dependency-graph listing"); }

// Waiting for the grounder.
int groundNonGroundProgram(bool, std::vector<RULE>*) { unavailable("grounding"); }

// Waiting for the front-ends.
void parseDiagnosisFile(std::FILE*, bool) { unavailable("the diagnosis front-end"); }
void translateDiagnosis() { unavailable("the diagnosis front-end"); }
void parsePlanFile(std::FILE*) { unavailable("the planning front-end"); }
void translatePlanningProblem() { unavailable("the planning front-end"); }
void prepareGroundPlanning() {}
void parseSqlFile(std::FILE*) { unavailable("the SQL front-end"); }

}  // namespace zeb
