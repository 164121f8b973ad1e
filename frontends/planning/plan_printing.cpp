// Plan listings and the planning callbacks of the search.
#include "frontends/planning/plan_printing.h"

#include <iostream>
#include <string>

#include "core/print.h"
#include "core/settings.h"
#include "frontends/frontend_predicates.h"
#include "frontends/planning/plan_records.h"
#include "frontends/planning/plan_translation.h"
#include "search/model_generator.h"

namespace zeb {

// Rebuilds a readable plan from an answer set and drives the dialogue around it. acceptPlan
// filters candidates in secure mode, and onPlanFound passes an interpretation to printPlan, counts
// it if it was printed and returns whether the search goes on. printPlan sorts true atoms into
// per-time lists and a cost list, then writes them through the small printers below. This set
// lives across calls, so a later plan with the same executed actions is neither printed nor
// counted.
std::set<StateBitArray, BitArrayLess> printedPlanActions;

const ATOM_SET* collectPredicateAtoms(const PREDICATE_ATOM_SETS& facts, uint32_t predicate) {
    return facts.setOf(predicate);
}

void printGroundAggregateAtom(std::ostream& os, const ATOM& atom) { os << atom; }

// An atom without its last argument (its time).
static void printWithoutTime(std::ostream& os, const ATOM& atom) {
    // Aggregate atoms are written whole, before the argument list is touched. For ordinary atoms
    // the last argument is dropped: on(a,b,3) prints as on(a,b), and an atom whose sole argument
    // is the time prints as its bare name.
    if (atom.isAggregate()) {
        printGroundAggregateAtom(os, atom);
        return;
    }
    os << PREDICATE_TABLE.shortName(atom.predicate);
    if (atom.args.size() <= 1) return;
    std::string text = "(";
    for (size_t i = 0; i + 1 < atom.args.size(); ++i) {
        if (i) text += ',';
        appendTerm(text, atom.args[i]);
    }
    text += ')';
    os << text;
}

// Thousandths as units, with ".ddd" when there are any.
static void printThousandths(std::ostream& os, uint64_t value) {
    os << value / 1000;
    if (const uint64_t rest = value % 1000) {
        // The remainder is padded to three digits, since 1005 must give 1.005 and not 1.5; 2000
        // has no remainder and prints as 2.
        std::string digits = std::to_string(rest);
        os << '.' << std::string(3 - digits.size(), '0') << digits;
    }
}

void printCostVector(std::ostream& os, const COST_VECTOR& cost) {
    os << '<';
    // Levels are shown from 1 but stored from 0, so level i reads cost[i - 1]. Stored values 3000
    // and 500 print as <[3:1],[0.500:2]>.
    for (uint32_t i = 1; i <= cost.levels(); ++i) {
        if (i > 1) os << ',';
        os << '[';
        printThousandths(os, cost[i - 1]);
        os << ':' << i << ']';
    }
    os << '>';
}

// Counts from the end, 1 being the last argument, because the number of action arguments before
// the cost varies. A missing or non-integer argument yields 0, which printStepActions treats as no
// cost.
static int64_t integerArgument(const ATOM& atom, size_t fromEnd) {
    if (atom.args.size() < fromEnd) return 0;
    const TERM& t = atom.args[atom.args.size() - fromEnd];
    return t.isInteger() ? t.integerValue() : 0;
}

// Whether cost atom q ("$costs_" name, the action's arguments, the level
// when levels are used, the cost) is the cost atom of action x.
static bool costOf(const ATOM& q, const ATOM& x) {
    std::string_view costName = PREDICATE_TABLE.shortName(q.predicate);
    if (costName.rfind("$costs_", 0) != 0 || costName.substr(7) != PREDICATE_TABLE.shortName(x.predicate))
        return false;
    // The arguments left after removing the cost, and the level if present, must equal the
    // action's own, time included. With levels, $costs_move(a,b,2,1,5) belongs to move(a,b,2) and
    // not to move(a,b,3).
    const size_t extra = costLevelsUsed ? 2 : 1;
    if (q.args.size() < extra || q.args.size() - extra != x.args.size()) return false;
    for (size_t i = 0; i < x.args.size(); ++i)
        if (!(q.args[i] == x.args[i])) return false;
    return true;
}

void printStepActions(std::ostream& os, const std::vector<uint32_t>& actions, const std::vector<uint32_t>* costs) {
    for (size_t i = 0; i < actions.size(); ++i) {
        if (i) os << ", ";
        const ATOM& x = GROUND_ATOM_TABLE.atomOf(actions[i]);
        int64_t cost = 0, level = 0;
        // The scan does not stop at a match, so the last matching cost atom wins. Cost is the last
        // argument and level the one before it; for the move example this prints move(a,b):<5:1>,
        // or move(a,b):5 when levels are unused.
        if (costs)
            for (uint32_t c : *costs) {
                const ATOM& q = GROUND_ATOM_TABLE.atomOf(c);
                if (!costOf(q, x)) continue;
                cost = integerArgument(q, 1);
                level = integerArgument(q, 2);
            }
        printWithoutTime(os, x);
        if (cost == 0) continue;
        os << ':';
        if (costLevelsUsed)
            os << '<' << cost << ':' << level << '>';
        else
            os << cost;
    }
}

// A time point 0 .. last, or -1 for an atom outside the plan.
static int64_t timeIndex(const ATOM& atom, int64_t last) {
    // Callers use the result as a vector index, so a non-integer or out-of-range time must become
    // -1 here. With last = -1, as for the actions of a plan of length 0, no time qualifies.
    if (atom.args.empty() || !atom.args.back().isInteger()) return -1;
    const int64_t t = atom.args.back().integerValue();
    return t >= 0 && t <= last ? t : -1;
}

static void printAtomList(std::ostream& os, const std::vector<const ATOM*>& atoms) {
    for (size_t i = 0; i < atoms.size(); ++i) {
        if (i) os << ", ";
        printWithoutTime(os, *atoms[i]);
    }
}

// The listing of one plan:
//  1. secure mode prints each executed-action set once;
//  2. the states from the fluent facts (per fluent, in name order, both
//     polarities) and the interpretation's true fluents, the actions and
//     the cost atoms from the interpretation;
//  3. unless secure, "STATE i: " and "ACTIONS: " lines per time point;
//  4. the headline with the security verdict, the actions per step and,
//     on request, the cost.
bool printPlan(const PREDICATE_ATOM_SETS* facts, const INTERPRETATION* I, bool notFirst, bool printCost) {
    const bool secure = PLANNING_MODE & 1;
    if (secure) {
        // The key is built from the executed actions alone, so plans that differ only in their
        // states count as the same. The insertion both tests and records it, and a duplicate
        // returns before anything is written.
        StateBitArray key = newStateBitArray();
        if (I) markTrueActions(*I, key);
        if (!printedPlanActions.insert(std::move(key)).second) return false;
    }
    const int64_t length = planLength > 0 ? planLength : 0;
    // There is one more state than there are steps: length 3 gives states 0 to 3 and actions 0 to
    // 2. A negative planLength is treated as 0, leaving a single state and no actions.
    std::vector<std::vector<const ATOM*>> states(static_cast<size_t>(length) + 1);
    std::vector<std::vector<uint32_t>> actions(static_cast<size_t>(length));
    std::vector<uint32_t> costs;

    if (!secure && facts)
        for (uint64_t f : fluentTable.indicesInNameOrder()) {
            const std::string name = corePredicateName(fluentTable.name(f));
            const uint32_t arity = fluentTable.arity(f);
            // A fluent and its complement are separate predicates, so both keys are looked up. A
            // key that was never registered, or has no fact set, adds nothing to the states.
            for (const std::string& key : {predicateKey(name, arity), predicateKey(complementName(name), arity)}) {
                const NameLookup found = PREDICATE_TABLE.find(key);
                if (!found.ok) continue;
                const ATOM_SET* set = collectPredicateAtoms(*facts, static_cast<uint32_t>(found.index));
                if (!set) continue;
                for (const ATOM& atom : *set) {
                    const int64_t t = timeIndex(atom, length);
                    if (t >= 0) states[t].push_back(&atom);
                }
            }
        }
    if (I) {
        const uint32_t n = std::min<uint32_t>(I->size(), static_cast<uint32_t>(actionAtomFlags.size()));
        for (uint32_t a = 0; a < n; ++a) {
            if (!isTrueInAnswerSet(I->values[a])) continue;
            const ATOM& atom = GROUND_ATOM_TABLE.atomOf(a);
            // The flag arrays are indexed by ground atom number, and the first matching class
            // takes the atom. Actions are bounded by length - 1 because no step leaves the final
            // state; cost atoms are kept as numbers for matching in printStepActions.
            if (actionAtomFlags[a]) {
                const int64_t t = timeIndex(atom, length - 1);
                if (t >= 0) actions[t].push_back(a);
            } else if (costsUsed && costAtomFlags[a]) {
                costs.push_back(a);
            } else if (!secure && fluentAtomFlags[a]) {
                const int64_t t = timeIndex(atom, length);
                if (t >= 0) states[t].push_back(&atom);
            }
        }
    }

    std::ostream& os = std::cout;
    if (notFirst && !silentOutput) os << '\n';
    const std::vector<uint32_t>* stepCosts = costsUsed ? &costs : nullptr;
    if (!secure)
        for (int64_t i = 0; i <= length; ++i) {
            os << "STATE " << i << ": ";
            printAtomList(os, states[i]);
            os << '\n';
            if (i == length) break;
            os << "ACTIONS: ";
            if (actions[i].empty())
                os << "(no action)";
            else
                printStepActions(os, actions[i], stepCosts);
            os << '\n';
        }

    // The order of the checks picks the verdict: the second method runs only if the first is
    // disabled by a negative number or does not confirm the plan. Without an interpretation
    // neither check runs and the plain headline is used.
    if (I && soundCheckMethod >= 0 && checkPlanSecure(*I, soundCheckMethod))
        os << "PLAN (secure): ";
    else if (I && completeCheckMethod >= 0 && checkPlanSecure(*I, completeCheckMethod))
        os << "PLAN (security unknown): ";
    else
        os << "PLAN: ";
    for (int64_t i = 0; i < length; ++i) {
        if (i) os << "; ";
        if (actions[i].empty())
            os << "(no action)";
        else
            printStepActions(os, actions[i], stepCosts);
    }
    if (printCost) {
        os << "  COST: ";
        // With levels the whole vector is shown, otherwise only its first entry, and 0 if the
        // vector is empty or there is no interpretation.
        if (I && costLevelsUsed)
            printCostVector(os, I->cost);
        else if (I && I->cost.levels() > 0)
            printThousandths(os, I->cost[0]);
        else
            os << '0';
    }
    os << '\n';
    return true;
}

// One answer from standard input: whether a line came and starts with "y".
// The whole line is consumed, however long; end of input is a "no".
static bool answeredYes() {
    std::string line;
    if (!std::getline(std::cin, line)) return false;
    return !line.empty() && line[0] == 'y';
}

bool onPlanFound(MODEL_GENERATOR* generator, void* data, INTERPRETATION* I) {
    const auto* facts = static_cast<const PREDICATE_ATOM_SETS*>(data);
    // Without an interpretation the plan consists of the facts alone, so it is printed without
    // cost and the search is told to stop.
    if (!I) {
        printPlan(facts, nullptr, false, false);
        return false;
    }
    const bool notFirst = generator && generator->answerSetsPrinted != 0;
    // printPlan stands first in the condition so that it runs even without a generator. Only
    // printed plans count towards modelLimit, where 0 means no limit; timers[1] stops at the first
    // one.
    if (printPlan(facts, I, notFirst, costsUsed) && generator) {
        ++generator->answerSetsPrinted;
        if (generator->answerSetsPrinted == 1) generator->timers[1].stop();
        if (generator->modelLimit != 0 && generator->answerSetsPrinted == static_cast<uint32_t>(generator->modelLimit))
            generator->searchState = 1;
    }
    if (!(PLANNING_MODE & 4)) return true;
    std::ostream& os = std::cout;
    // The security question is left out when the secure bit is set. Its answer does not affect the
    // search; only the reply to the second question becomes the return value.
    if (!(PLANNING_MODE & 1)) {
        os << "\nCheck whether that plan is secure (y/n)? " << std::flush;
        if (answeredYes())
            os << (checkPlanSecure(*I, secureCheckMethod) ? "The plan is secure." : "The plan is NOT secure.") << '\n';
    }
    os << '\n' << std::flush;
    os << "Search for other plans (y/n)? " << std::flush;
    return answeredYes();
}

bool acceptPlan(MODEL_GENERATOR*, void*, INTERPRETATION* I) {
    // Outside secure mode every candidate passes. Otherwise one confirming check is enough: the
    // two optional methods are tried first, a negative number skipping them, and secureCheckMethod
    // decides if neither confirms.
    if (!(PLANNING_MODE & 1)) return true;
    if (soundCheckMethod >= 0 && checkPlanSecure(*I, soundCheckMethod)) return true;
    if (completeCheckMethod >= 0 && checkPlanSecure(*I, completeCheckMethod)) return true;
    return checkPlanSecure(*I, secureCheckMethod);
}

}  // namespace zeb
