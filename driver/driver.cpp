// The program entry: the options, then every phase of a run once, in order.
#include "driver/driver.h"

#include <csignal>
#include <cstdio>
#include <iostream>

#include "analysis/basic_rewriting.h"
#include "analysis/depgraph_listing.h"
#include "analysis/magic_sets.h"
#include "analysis/objects.h"
#include "analysis/projection.h"
#include "analysis/subsumption.h"
#include "core/aggregate_function.h"
#include "core/cost_vector.h"
#include "core/print.h"
#include "core/rule_runs.h"
#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/import_export.h"
#include "driver/grammar/reader.h"
#include "core/settings.h"
#include "driver/options.h"
#include "driver/phases.h"
#include "driver/statistics.h"
#include "frontends/diagnosis/diagnosis.h"
#include "frontends/diagnosis/diagnosis_input.h"
#include "frontends/planning/planning.h"
#include "frontends/sql/sql.h"
#include "grounding/ground_phase.h"
#include "grounding/propositional.h"

namespace zeb {

void (*translationHook)() = nullptr;
void (*postGroundingHook)() = nullptr;

// ---------------------------------------------------------------- options

void refuseContradictoryOptions() {
    if (detRequested && FRONTEND_MODE != 0) {
        std::cerr << "Option -det is not applicable for front-ends." << std::endl;
        terminate(1);
    }
    if (wellFounded && FRONTEND_MODE != 0) {
        std::cerr << "Option -wf (--well-founded) is not applicable for front-ends." << std::endl;
        terminate(1);
    }
    if (wcTrace && costBoundGiven) {
        std::cerr << "Options -costbound and -wctrace are not applicable together." << std::endl;
        terminate(1);
    }
}

// ---------------------------------------------------------------- reading

static bool endsWith(const std::string& path, std::string_view suffix) {
    return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A core-language input; a reader that gave up without counting an error
// still makes the input count as erroneous.
static void readCore(std::FILE* in) {
    const int before = parseErrorCount;
    if (!parseCoreInput(in) && parseErrorCount == before) ++parseErrorCount;
}

// Chooses the reader by the end of the path.
static void readInputFile(const std::string& path, std::FILE* in) {
    if (endsWith(path, ".hyp")) {
        parseDiagnosisFile(in, false);
    } else if (endsWith(path, ".obs")) {
        parseDiagnosisFile(in, true);
    } else if (endsWith(path, ".sql")) {
        if (FRONTEND_MODE != 5) {
            std::cerr << "SQL frontend not selected." << std::endl;
            exitProcess(1);
        }
        parseSqlFile(in);
    } else if (endsWith(path, ".plan")) {
        if (FRONTEND_MODE != 6 && FRONTEND_MODE != 7) {
            std::cerr << "No planning frontend selected." << std::endl;
            exitProcess(1);
        }
        parsePlanFile(in);
    } else {
        readCore(in);
    }
}

void readInputs() {
    phaseTimers[TIMER_TOTAL].start();
    phaseTimers[TIMER_READING].start();
    createDefaultObject();
    internalParserInvocation = false;
    for (const std::string& path : inputFiles) {
        currentInputPath = path;
        currentLine = 0;
        std::FILE* in = std::fopen(path.c_str(), "r");
        if (!in) {
            // Reported like any input error and counted: a run never goes on
            // as if a named input were empty.
            parseError("can't open input");
            ++parseErrorCount;
            continue;
        }
        if (verbose) std::cout << "Reading \"" << path << "\"" << std::endl;
        currentLine = 1;
        readInputFile(path, in);
        std::fclose(in);
        if (verbose) printNewlineFlush();
    }
    if (readStdin) {
        currentInputPath.clear();
        currentLine = 1;
        readCore(stdin);
    }
    internalParserInvocation = true;
    if (parseErrorCount != 0) stopAfterInputErrors();
}

// ---------------------------------------------------------------- checks

void checkAndTranslate() {
    objectsUsed = objectCount() > 1;
    if (strictRulesUsed && !objectsUsed) {
        std::cerr << "Error: Strict rules used without objects." << std::endl;
        terminate(1);
    }
    if (objectsUsed || FRONTEND_MODE > 2) rulesAreGround = constraintsAreGround = weakConstraintsAreGround = false;
    switch (FRONTEND_MODE) {
        case 3:
        case 4:
            translateDiagnosis();
            // The encoding holds what the observations said; nothing reads
            // them again (the printer of diagnoses reads the hypotheses).
            std::vector<OBSERVATION>().swap(observations);
            if (translationHook) translationHook();
            break;
        case 6:
        case 7:
            postGroundingHook = prepareGroundPlanning;
            translationHook = translatePlanningProblem;
            translatePlanningProblem();
            break;
        default:
            if (translationHook) translationHook();
            break;
    }
}

// The positive twin of a truly negated predicate when it has another arity.
// The core reader's names carry their arity ("p/2"), so besides the exact
// name every "p/<n>" counts as a twin of "-p/<m>".
static bool findArityClash(uint32_t negated, const std::string& positiveName, uint64_t& twin) {
    const uint32_t arity = PREDICATE_TABLE.arity(negated);
    const NameLookup exact = PREDICATE_TABLE.find(positiveName);
    if (exact.ok) {
        twin = exact.index;
        return PREDICATE_TABLE.arity(twin) != arity;
    }
    const size_t slash = positiveName.find('/');
    if (slash == std::string::npos) return false;
    const std::string_view stem(positiveName.data(), slash + 1);
    for (uint64_t p = 0; p < PREDICATE_TABLE.size(); ++p)
        if (std::string_view(PREDICATE_TABLE.name(p)).starts_with(stem) && PREDICATE_TABLE.arity(p) != arity) {
            twin = p;
            return true;
        }
    return false;
}

void addTrueNegationConstraints() {
    bool arityError = false;
    for (uint32_t p : trueNegatedPredicates) {
        const std::string_view negatedName = PREDICATE_TABLE.name(p);
        const std::string positiveName(negatedName.substr(negatedName.empty() || negatedName[0] != '-' ? 0 : 1));
        uint64_t twin = 0;
        if (findArityClash(p, positiveName, twin)) {
            std::cerr << PREDICATE_TABLE.shortName(twin) << " and " << PREDICATE_TABLE.shortName(p)
                      << " seen with different arities (" << PREDICATE_TABLE.arity(twin) << " and "
                      << PREDICATE_TABLE.arity(p) << ", respectively)." << std::endl;
            arityError = true;
            continue;
        }
        const uint32_t arity = PREDICATE_TABLE.arity(p);
        std::vector<TERM> args;
        if (arity > 0) {
            constraintsAreGround = false;
            for (uint32_t i = 0; i < arity; ++i) args.push_back(TERM::variable(i));
        }
        ATOM positive;
        if (PREDICATE_TABLE.kind(p) != PRED_UNKNOWN && makeExistingAtom(positiveName, args, positive) &&
            PREDICATE_TABLE.kind(positive.predicate) != PRED_UNKNOWN) {
            CONJUNCTION body;
            body.add(LITERAL(std::move(positive), false));
            body.add(LITERAL(ATOM(p, args), false));
            programConstraints.emplace_back(std::move(body), true);
        }
    }
    if (arityError) terminate(1);
}

// ---------------------------------------------------------------- the query

static bool isGroundArgument(const TERM& t) { return !t.isVariable() && !(t.isComplex() && !complexOf(t).ground); }

// An aggregate literal is ground when its guards are and its conjunction has
// no variable besides the aggregated ones: otherwise it shares variables with
// the rest of the query and cannot stand alone in a constraint.
static bool aggregateGround(const AGGREGATE_ATOM& agg) {
    if (!isGroundArgument(agg.lowerGuard) || !isGroundArgument(agg.upperGuard)) return false;
    const AGGREGATEFUNCTION& f = agg.effectiveFunction();
    TERM_SET aggregated, inside;
    collectVariables(f.terms, aggregated);
    for (const LITERAL& l : f.conjunction) collectVariables(l.atom.args, inside);
    for (const TERM& v : inside)
        if (!aggregated.count(v)) return false;
    return true;
}

static bool argumentsGround(const ATOM& a) {
    if (a.aggregate) return aggregateGround(*a.aggregate);
    for (const TERM& t : a.args)
        if (!isGroundArgument(t)) return false;
    return true;
}

void handleQuery(RunState& state) {
    if (!queryConjunction) {
        if (FRONTEND_MODE == 1 || FRONTEND_MODE == 2) {
            std::cerr << "No query supplied. Cannot continue." << std::endl;
            terminate(1);
        }
        state.queryConstraintCount = 0;
        return;
    }
    const CONJUNCTION& query = *queryConjunction;
    uint32_t largest = 0;
    for (const LITERAL& l : query) {
        if (argumentsGround(l.atom)) continue;
        queryIsGround = false;
        for (const TERM& t : l.atom.args) maxVariableIndexOfTerm(t, largest);
    }
    if (FRONTEND_MODE == 1) {
        for (const LITERAL& l : query) {
            if (!argumentsGround(l.atom)) continue;
            CONJUNCTION body;
            body.add(LITERAL(l.atom, !l.negated));
            programConstraints.emplace_back(std::move(body), true);
            ++state.queryConstraintCount;
        }
    } else if (queryIsGround) {
        programConstraints.emplace_back(query, true);
        state.queryConstraintCount = 1;
    }
    if (!queryIsGround) {
        std::vector<TERM> args;
        for (uint32_t i = 0; i <= largest; ++i) args.push_back(TERM::variable(i));
        std::vector<ATOM> head;
        head.emplace_back("#query", std::move(args), PRED_QUERY);
        programRules.emplace_back(std::move(head), query);
    }
}

// ---------------------------------------------------------------- rewriting

static void printImportExportNotice() {
    if (importStatements.empty() && exportStatements.empty()) return;
    std::cerr << "This build of ZEB does not support ODBC.\n";
    if (!importStatements.empty()) std::cerr << "Ignoring #import statements.\n";
    if (!exportStatements.empty()) std::cerr << "Ignoring #export statements.\n";
    if (!silent) std::cerr << '\n';
    std::cerr.flush();
}

// --print-magic: the rewritten program with variables written X0, X1, ...;
// the run then ends with status 1.
[[noreturn]] static void printMagicProgram() {
    if (basicRewritingOn)
        std::cerr << "Warning: predicates without definitions are simplified by basic rewriting. This behavior of "
                     "ZEB can be disabled by using the command-line option -ORb-."
                  << std::endl;
    const char savedPrefix = variablePrefix;
    variablePrefix = 'X';
    printRules(std::cout, programRules, "\n");
    printNewlineFlush();
    if (!programConstraints.empty()) {
        printConstraints(std::cout, programConstraints, "\n");
        printNewlineFlush();
    }
    if (!programWeakConstraints.empty()) {
        printWeakConstraints(std::cout, programWeakConstraints, "\n");
        printNewlineFlush();
    }
    variablePrefix = savedPrefix;
    terminate(1);
}

static void applyMagicSetsPhase(RunState& state) {
    if (!queryConjunction || !(disjunctiveMagicSetsOn || optimizedMagicSetsOn)) return;
    if (!state.negationUsed || magicSetsRequested) {
        if (state.negationUsed)
            std::cerr << "Warning: The program contains negative literals.\n"
                      << "The correctness of Magic Sets is only guaranteed for super-coherent programs." << std::endl;
        state.rulesBeforeMagic = std::make_unique<std::vector<RULE>>(programRules);
        applyMagicSets(state.aggregatesUsed, state.queryConstraintCount);
    }
    if (printMagicOnly) printMagicProgram();
}

static void printProgramListings() {
    if (listingRequests & LIST_EDB) {
        std::cout << '{';
        printAtomSets(std::cout, edbFacts);
        std::cout << "}\n";
    }
    if (listingRequests & LIST_IDB) {
        printRules(std::cout, programRules, "\n");
        printNewlineFlush();
    }
    if (listingRequests & LIST_CONSTRAINTS) {
        printConstraints(std::cout, programConstraints, "\n");
        printNewlineFlush();
    }
    if (listingRequests & LIST_WEAK_CONSTRAINTS) {
        printWeakConstraints(std::cout, programWeakConstraints, "\n");
        printNewlineFlush();
    }
}

static void expandRuns() {
    programRuleRuns.expand(programRules);
    programRuleRuns.expand(programConstraints);
}

// Whether the varying atom of a run shares its predicate with a head atom
// or a negated body literal on the other side: basic rewriting could then
// find a head atom denied in one member and not in another.
static bool runMembersMayDiffer(const RULE& rule, const RULE_RUN& run) {
    const CONJUNCTION& body = *rule.body;
    if (run.place.side == RUN_HEAD) {
        const uint32_t predicate = (*rule.head)[run.place.position].predicate;
        for (size_t k = body.firstNegative(); k < body.size(); ++k)
            if (body[k].atom.predicate == predicate) return true;
        return false;
    }
    const LITERAL& literal = body[run.place.position];
    if (!literal.negated || !rule.head) return false;
    for (const ATOM& h : *rule.head)
        if (h.predicate == literal.atom.predicate) return true;
    return false;
}

// Runs of statements stay compact only where every phase treats each member
// as it treats the statement standing for the run, and the statement keeps
// its place: basic rewriting that deletes nothing (a deletion moves the last
// statement) and changes no member, projection that leaves bodies with fewer
// than two positive literals alone (a constraint run has one literal), and a
// grounder that grounds them member by member. The object rewriting,
// subsumption, magic sets and the listings and statistics, which read or
// rewrite every rule, get the rules spelled out.
static bool ruleRunsStayCompact() {
    if (objectsUsed || subsumptionCheckOn || queryConjunction || printMagicOnly || listingRequests != 0 ||
        statsLevel != 0 || printDepGraphsRequested)
        return false;
    for (const CONSTRAINT& constraint : programConstraints)
        if (mayChangeInBasicRewriting(constraint)) return false;
    for (const RULE& rule : programRules) {
        if (mayChangeInBasicRewriting(rule)) return false;
        const RULE_RUN* run = programRuleRuns.find(rule);
        if (run && (rule.body->firstNegative() >= 2 || runMembersMayDiffer(rule, *run))) return false;
    }
    return true;
}

void rewriteAndAnalyse(RunState& state) {
    if (!programRuleRuns.empty() && !ruleRunsStayCompact()) expandRuns();
    if (objectsUsed) rewriteObjects();
    phaseTimers[TIMER_READING].stop();
    printImportExportNotice();

    phaseTimers[TIMER_BASIC_REWRITING].start();
    basicRewriting(programRules, programConstraints, programWeakConstraints, state.builtinsUsed,
                   state.aggregatesUsed, state.negationUsed, wellFounded);
    phaseTimers[TIMER_BASIC_REWRITING].stop();
    variableSlots = variableSlotCount();

    if (projectionRewritingOn) {
        phaseTimers[TIMER_PROJECTION].start();
        if (!rulesAreGround) projectAllRules();
        if (!constraintsAreGround) projectAllConstraints();
        renameInternalPredicates();
        phaseTimers[TIMER_PROJECTION].stop();
    }
    if (subsumptionCheckOn) {
        phaseTimers[TIMER_SUBSUMPTION].start();
        const bool ok = removeSubsumedRules(programRules, 0);
        phaseTimers[TIMER_SUBSUMPTION].stop();
        if (!ok) terminate(1);
    }
    applyMagicSetsPhase(state);
    printProgramListings();
    variableSlots = variableSlotCount();
}

// ---------------------------------------------------------------- grounding

void prepareProgram(RunState& state) {
    readInputs();
    checkAndTranslate();
    addTrueNegationConstraints();
    handleQuery(state);
    rewriteAndAnalyse(state);
}

void refuseSimpleOrderingWithBuiltins(bool builtinsUsed) {
    if (bodyReorderingLevel <= 1 && builtinsUsed) {
        std::cerr << "Options -OGo0 and -OGo1 are not applicable if builtins are used." << std::endl;
        terminate(1);
    }
}

void groundPhase(RunState& state) {
    state.groundingStatus = 0;
    phaseTimers[TIMER_GROUNDING].start();
    refuseSimpleOrderingWithBuiltins(state.builtinsUsed);
    if (propositionalGrounderOn && rulesAreGround && constraintsAreGround && weakConstraintsAreGround &&
        queryIsGround && !state.builtinsUsed) {
        expandRuns();
        groundPropositional(instantiateOnly);
    } else {
        state.groundingStatus = groundNonGroundProgram(instantiateOnly, state.rulesBeforeMagic.get());
        state.rulesBeforeMagic.reset();
    }
    phaseTimers[TIMER_GROUNDING].stop();
}

// ---------------------------------------------------------------- after grounding

static void printGroundListings() {
    if (listingRequests & LIST_GROUND_IDB) {
        printGroundRules(std::cout, groundRules, "\n");
        printNewlineFlush();
    }
    if (listingRequests & LIST_GROUND_CONSTRAINTS) {
        std::string text;
        for (size_t i = 0; i < groundConstraints.size(); ++i) {
            if (i) text += '\n';
            text += ":- ";
            appendGroundLiterals(text, groundConstraints[i].body.literals, ", ");
            text += '.';
        }
        std::cout << text;
        printNewlineFlush();
    }
    if (listingRequests & LIST_GROUND_WEAK_CONSTRAINTS) {
        printGroundWeakConstraints(std::cout, groundWeakConstraints, "\n");
        printNewlineFlush();
    }
    if (listingRequests & LIST_INTERPRETATION) {
        std::cout << "< {";
        printAtomSets(std::cout, globalInterpretation.truePart);
        std::cout << "} , {";
        printAtomSets(std::cout, globalInterpretation.undefinedPart);
        std::cout << "} >\n";
    }
}

bool costBoundExceeded(const std::vector<GROUND_WEAK_CONSTRAINT>& fixed, uint32_t levels) {
    // Bounds in thousandths and cost sums are 64-bit: neither can wrap.
    COST_VECTOR bound(levels, COST_UNLIMITED);
    for (uint32_t j = 0; j < costBound.size() && j < levels; ++j)
        if (costBound[j] != NO_COST_BOUND) bound[j] = static_cast<uint64_t>(costBound[j]) * WEIGHT_SCALE;
    COST_VECTOR cost(levels, 0);
    for (const GROUND_WEAK_CONSTRAINT& w : fixed) {
        if (!w.weight.isInteger() || !w.level.isInteger()) continue;
        const int32_t level = w.level.integerValue();
        if (level < 1 || static_cast<uint32_t>(level) > levels) continue;
        cost.add(static_cast<uint32_t>(level), w.weight.integerValue());
        if (cost.greater(bound)) return true;
    }
    return false;
}

int afterGrounding(RunState& state) {
    printGroundListings();
    if (costBoundExceeded(fixedWeakConstraints, maxWeakConstraintLevel)) terminate(1);
    groundAtomTableFrozen = true;
    groundAtomCount = searchAtomCount = GROUND_ATOM_TABLE.size();
    if (statsLevel != 0) printStatistics(std::cerr);
    if (printDepGraphsRequested) {
        printDepGraphs();
        // The listing ends the run without the status line or the wait, but
        // with the grounder's status.
        exitProcess(state.groundingStatus);
    }
    return state.groundingStatus;
}

// ---------------------------------------------------------------- entry

int driverMain(int argc, char** argv) {
    // A closed pipe on standard output must end the run with a message and
    // status 1 (exitProcess checks the stream), not with a silent signal.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 0) programName = argv[0];
    switch (readOptions(argc, argv)) {
        case OptionWalk::END_SUCCESS: return 0;
        case OptionWalk::END_USAGE: return 255;
        case OptionWalk::CONTINUE: break;
    }
    if (inputFiles.empty() && !readStdin) {
        if (verbose) return 0;
        printUsage(std::cerr, false);
        return 255;
    }
    refuseContradictoryOptions();

    RunState state;
    prepareProgram(state);
    groundPhase(state);
    terminate(afterGrounding(state));
}

}  // namespace zeb
