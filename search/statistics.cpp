// Search statistics, timing lines and debug listings of the generator.
#include "search/statistics.h"

#include <iomanip>
#include <iostream>
#include <string>

#include "core/print.h"
#include "core/store.h"
#include "core/settings.h"
#include "search/model_generator.h"

namespace zeb {

// Reports on a generator: search counters, timer lines with derived sums, and listings of its
// rules, constraints and atoms. The statistics and count listings read what the generator has
// stored and change nothing in it, with statisticsLevel 2 adding the detailed lines. The initial
// interpretation is different: it sets the generator up, runs the first propagation on a local
// interpretation, prints the atoms and resets the generator. Small writers for atoms, rules and
// constraint bodies build text in a string first and then send it to the stream.
std::ostream& printSearchStatistics(const MODEL_GENERATOR& g, std::ostream& s) {
    s << "Maximum recursion level   : ";
    if (g.initiallyInconsistent) {
        s << "n/a (inconsistency in well-founded computation)" << std::endl;
    } else if (g.maxLevel == 0) {
        s << "n/a (initial partial model check failed)" << std::endl;
    } else {
        // The branch above has dealt with 0, so this unsigned subtraction cannot wrap.
        s << g.maxLevel - 1 << std::endl;
        if (statisticsLevel == 2) {
            uint64_t consistent = 0;
            // With maxLevel 4 this lists levels 1 to 3, matching the maximum of 3 printed above.
            for (uint32_t i = 1; i + 1 <= g.maxLevel; ++i) {
                // Levels beyond the end of levelCounts are shown as reached 0 times.
                uint32_t entries = i < g.levelCounts.size() ? g.levelCounts[i] : 0;
                s << "         Reached level " << std::setw(3) << i << ": " << entries << " times" << std::endl;
                consistent += entries;
            }
            s << "=> Consistent choices     : " << consistent << std::endl;
            s << "Inconsistent choices      : " << g.inconsistentChoices << std::endl;
        }
        s << "Choice Points             : " << g.choicePoints << std::endl;
    }
    if (statisticsLevel == 2) {
        s << "Lookaheads performed      : " << g.lookaheadCount << std::endl;
        s << " Inconsistent lookaheads  : " << g.failedLookaheadCount << std::endl;
        s << " Pruning lookaheads       : " << g.lookaheadRunFailures << std::endl;
        s << "Choice Points (internal)  : " << g.internalChoicePoints << std::endl;
        s << "Partial checks forwards   : " << g.forwardChecks << std::endl;
        s << "         forwards (failed): " << g.failedForwardChecks << std::endl;
        s << "Partial checks backtracking: " << g.backtrackingChecks << std::endl;
        s << "      backtracking (quick): " << g.quickBacktrackingChecks << std::endl;
        s << "Answer set candidates     : " << g.candidates << std::endl;
        s << "Total model checks        : " << g.modelChecksRun << std::endl;
        s << "Answer sets computed      : " << g.answerSetsComputed << std::endl << std::endl;
    }
    s << "Answer sets printed       : " << g.answerSetsPrinted << std::endl;
    return s;
}

std::ostream& printTime(std::ostream& s, const Timer& t) {
    if (t.microseconds < 0 || t.seconds < 0) return s << "TIMING ERROR.";
    // Without the zero padding, 3 seconds and 250 microseconds would read as 3.250. The width
    // holds for one number only, while the fill character stays set on the stream.
    return s << t.seconds << "." << std::setw(6) << std::setfill('0') << t.microseconds;
}

std::ostream& printTimingStatistics(const MODEL_GENERATOR& g, std::ostream& s) {
    const std::array<Timer, 10>& T = g.timers;
    // Works on a copy, so the generator's timers stay as they are. Model checks and frontend
    // callbacks are taken out of the total: 10 s with 2 s and 3 s of checks and 1 s of callbacks
    // leaves 4 s.
    Timer own = T[0];
    own.apply(T[5].seconds, T[5].microseconds, -1);
    own.apply(T[6].seconds, T[6].microseconds, -1);
    own.apply(T[9].seconds, T[9].microseconds, -1);
    s << "Model Generator time      : ";
    printTime(s, own) << std::endl;
    if (statisticsLevel == 2) {
        printTime(s << " DS Initialisation        : ", T[2]) << std::endl;
        printTime(s << " Depgraph                 : ", T[4]) << std::endl;
        printTime(s << " Well-founded computation : ", T[3]) << std::endl;
        printTime(s << " PT computation           : ", T[8]) << std::endl;
        printTime(s << " Frontend callbacks       : ", T[9]) << std::endl;
    }
    // Partial and total checks are added together; the quick partial checks have their own line
    // below and are not added to the sum.
    Timer checks = T[6];
    checks.apply(T[5].seconds, T[5].microseconds, +1);
    printTime(s << "Model Checker time        : ", checks) << std::endl;
    if (g.flags & MODEL_CHECKS) {
        printTime(s << " Total Model Check time   : ", T[5]) << std::endl;
        printTime(s << " Partial Model Check time : ", T[6]) << std::endl;
        if (statisticsLevel == 2) {
            printTime(s << "  Quick Partial Check time: ", T[7]) << std::endl;
            printModelCheckStatistics();
        }
    }
    return s;
}

namespace {

void writeGroundAtom(std::ostream& s, uint32_t id) {
    std::string text;
    appendGroundAtom(text, id);
    s << text;
}

// Fits any type whose body offers size() and literals; an empty body comes out as ":- .".
template <class C>
void writeConstraintBody(std::ostream& s, const C& c) {
    s << ":- ";
    for (size_t i = 0; i < c.body.size(); ++i) {
        if (i) s << ", ";
        if (c.body.literals[i].negated) s << "not ";
        writeGroundAtom(s, c.body.literals[i].id);
    }
    s << ".";
}

void writeRule(std::ostream& s, const GROUND_RULE& r) {
    std::string text;
    appendGroundRule(text, r);
    s << text;
}

// An answer set's atom: its id under -satlike (aggregate atoms by name).
void writeShownAtom(std::ostream& s, uint32_t id) {
    const ATOM& a = GROUND_ATOM_TABLE.atomOf(id);
    // Aggregate atoms fall through to the textual form even when ids are wanted.
    if (satlikeOutput && !a.aggregate) {
        s << id;
        return;
    }
    std::string text;
    if (objectsUsed)
        appendAtomWithoutObjectArgument(text, a);
    else
        appendAtom(text, a);
    s << text;
}

}  // namespace

// Shows the counters as stored in each rule, without recomputing them, so a listing reveals what
// the search itself is working with.
void printUndefinedLiteralCounts(const MODEL_GENERATOR& g, std::ostream& s) {
    for (const GROUND_RULE& r : *g.rules) {
        writeRule(s, r);
        s << " has " << r.openHead << "/" << r.openPositive << "/" << r.openNegative
          << " undefined literals in H/B+/B-" << std::endl;
    }
}

void printUndefinedConstraintLiteralCounts(const MODEL_GENERATOR& g, std::ostream& s) {
    for (const GROUND_CONSTRAINT& c : *g.constraints) {
        writeConstraintBody(s, c);
        s << " has " << c.openPositive << "/" << c.openNegative << " undefined literals in B+/B-" << std::endl;
    }
}

void printInitialInterpretation(MODEL_GENERATOR& g, bool wellFounded) {
    g.timers[0].start();
    g.timers[1].start();
    g.forwardOnly = wellFounded;
    // The interpretation lives on this function's stack while g.current points to it, which is why
    // the pointer is cleared before returning.
    INTERPRETATION I(g.atomCount, UNDEFINED, COST_VECTOR(g.levelCount, 0));
    g.current = &I;
    g.level = 0;
    g.flaggedTrue.assign(g.atomCount, 0);
    // Must come before the propagation, which works on the structures set up here for the same
    // interpretation.
    g.initDataStructures(I);
    // On a contradiction nothing is printed, but the reset at the end still runs.
    g.initiallyInconsistent = !g.initialPropagation(I);
    if (!g.initiallyInconsistent) {
        std::ostream& out = std::cout;
        out << (wellFounded ? "True: {" : "{");
        // Passed through each printing step, so that a comma appears only once something has been
        // written, whichever source it came from.
        bool written = false;
        if (printFacts && g.factSets) written = printFiltered(out, *g.factSets, written);
        // The cast is unchecked: callbackData must point to a PREDICATE_ATOM_SETS whenever it is
        // set.
        if (g.callbackData) written = printFiltered(out, *static_cast<const PREDICATE_ATOM_SETS*>(g.callbackData), written);
        for (uint32_t a = 0; a < g.atomCount; ++a) {
            // Values up to 3 are left out, so an atom that merely must be true is not listed as
            // true.
            if (I.values[a] <= 3 || isHidden(GROUND_ATOM_TABLE.atomOf(a))) continue;
            if (written) out << ", ";
            writeShownAtom(out, a);
            written = true;
        }
        out << "}" << std::endl;
        if (wellFounded) {
            out << "Undefined: {";
            bool any = false;
            for (uint32_t a = 0; a < g.atomCount; ++a) {
                // An undefined atom that occurs in no rule head is skipped, because no rule could
                // derive it.
                if (I.values[a] != UNDEFINED || g.occurrences.of(a, OccurrenceTable::HEAD).empty() ||
                    isHidden(GROUND_ATOM_TABLE.atomOf(a)))
                    continue;
                if (any) out << ", ";
                writeShownAtom(out, a);
                any = true;
            }
            out << "}" << std::endl;
        }
    }
    // Reached on both outcomes, so the generator does not keep the state of this trial run.
    g.resetAfterRun();
    g.current = nullptr;
}

}  // namespace zeb
