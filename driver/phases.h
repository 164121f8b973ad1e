// The phases of a run, in the order in which driverMain calls them. Each
// phase works on the global program store; a phase that finds an error ends
// the process itself (terminate, internalError or a direct exit).
#pragma once

#include <memory>
#include <vector>

#include "core/statement.h"
#include "core/ground_program.h"

namespace zeb {

// Front-end translation hooks; the planning front-end installs its own.
extern void (*translationHook)();
extern void (*postGroundingHook)();

// What one phase hands to a later one, beyond the globals.
struct RunState {
    bool builtinsUsed = false;
    bool aggregatesUsed = false;
    bool negationUsed = false;
    unsigned queryConstraintCount = 0;
    // The rules before magic sets, kept for the finite-domain fallback.
    std::unique_ptr<std::vector<RULE>> rulesBeforeMagic;
    int groundingStatus = 0;
};

// -det or -wf with a front-end or reasoning mode, -wctrace with -costbound.
void refuseContradictoryOptions();
// Reads every input file and standard input ("--"); stops the run with the
// input-error status lines when an input error was counted.
void readInputs();
// Strict rules against objects, then the front-end translation.
void checkAndTranslate();
// The constraint :- p(X0,...), -p(X0,...). for each truly negated predicate.
void addTrueNegationConstraints();
// Query constraints and the "#query" rule.
void handleQuery(RunState& state);
// Object rewriting, the import/export notice, the rewritings, magic sets and
// the listings of the non-ground program.
void rewriteAndAnalyse(RunState& state);
// The phases from reading the inputs up to grounding, in their order:
// readInputs, checkAndTranslate, addTrueNegationConstraints, handleQuery and
// rewriteAndAnalyse.
void prepareProgram(RunState& state);
// Ends the run with status 1 when -OGo0 or -OGo1 meets a program that uses
// builtins: only the advanced body ordering can place them.
void refuseSimpleOrderingWithBuiltins(bool builtinsUsed);
// The -OGo check and the grounder that fits the program.
void groundPhase(RunState& state);
// Ground listings, the cost bound, the freeze of the ground atom table,
// statistics and --depgraph (which ends the process). Returns the status the
// run ends with.
int afterGrounding(RunState& state);

// Whether the fixed weak constraints (empty ground body) cost more than the
// -costbound bounds, compared from the highest of `levels` levels down.
bool costBoundExceeded(const std::vector<GROUND_WEAK_CONSTRAINT>& fixed, uint32_t levels);

}  // namespace zeb
