// Answer sets on standard output, and brave and cautious consequences.
#include "search/answer_printers.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "core/print.h"
#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/import_export.h"
#include "core/settings.h"
#include "search/model_generator.h"

namespace zeb {

// Shared by the brave and cautious printers across calls: brave starts it all FALSE and raises
// atoms, cautious starts it all TRUE and lowers them.
std::unique_ptr<INTERPRETATION> consequenceInterpretation;
// Cleared once printAnswerSet has run the exports, so later answer sets skip them.
bool exportsPending = true;

namespace {

std::unique_ptr<INTERPRETATION> allAtoms(uint8_t value) {
    return std::make_unique<INTERPRETATION>(groundAtomCount, value, COST_VECTOR());
}

void appendShownAtom(std::string& out, const ATOM& a) {
    if (objectsUsed)
        appendAtomWithoutObjectArgument(out, a);
    else
        appendAtom(out, a);
}

// A cost entry in thousandths: whole units, and ".ddd" when there are any.
void appendCost(std::string& out, uint64_t thousandths) {
    // The remainder is padded to three digits and keeps trailing zeros: 2050 gives "2.050", 2500
    // gives "2.500" and 3000 just "3".
    out += std::to_string(thousandths / 1000);
    if (uint64_t rest = thousandths % 1000) {
        std::string digits = std::to_string(rest);
        out += "." + std::string(3 - digits.size(), '0') + digits;
    }
}

}  // namespace

// Both `data` and `I` may be null, `g` may not. The result is true on every path; a reached model
// limit is signalled through searchState instead.
bool printAnswerSet(MODEL_GENERATOR* g, void* data, INTERPRETATION* I) {
    std::ostream& out = std::cout;
    if (!silentOutput && g->answerSetsPrinted > 0) printNewlineFlush();
    bool withCost = g->optimizeCost || g->printCost;
    std::string text;
    if (withCost) {
        if (g->acceptEqualCost && !g->boundedEnumeration)
            text += "Best model: ";
        else if (g->traceModels)
            text += "Current model [maybe not optimal]: ";
    }
    text += "{";
    // Written out before printFiltered, which writes to the stream directly; text still held back
    // would land after the facts.
    out << text;
    bool written = false;
    // `written` passes from one source of atoms to the next, so that a separator appears only once
    // something precedes it.
    if (printFacts) written = printFiltered(out, edbFacts, false);
    if (data) written = printFiltered(out, *static_cast<const PREDICATE_ATOM_SETS*>(data), written);
    text.clear();
    if (I) {
        uint32_t n = std::min<uint32_t>(groundAtomCount, I->size());
        for (uint32_t a = 0; a < n; ++a) {
            if (I->values[a] <= 3) continue;
            const ATOM& atom = GROUND_ATOM_TABLE.atomOf(a);
            if (isHidden(atom)) continue;
            if (written) text += ", ";
            appendShownAtom(text, atom);
            written = true;
        }
    }
    text += "}";
    out << text;
    if (exportsPending) {
        runExports();
        exportsPending = false;
    }
    printNewlineFlush();
    // Only answer sets printed under acceptEqualCost are counted. A modelLimit of 0 sets no limit;
    // with 2, the second counted one sets searchState.
    if (g->acceptEqualCost) {
        ++g->answerSetsPrinted;
        if (g->answerSetsPrinted == 1) g->timers[1].stop();
        if (g->modelLimit != 0 && g->answerSetsPrinted == static_cast<uint32_t>(g->modelLimit)) g->searchState = 1;
    }
    if (!withCost) return true;
    text = "Cost ([Weight:Level]): ";
    if (I && I->cost.levels() > 0) {
        text += "<";
        // Levels are printed from 1 but stored from 0: entries 2000 and 500 give
        // "<[2:1],[0.500:2]>".
        for (uint32_t i = 1; i <= I->cost.levels(); ++i) {
            if (i > 1) text += ",";
            text += "[";
            appendCost(text, I->cost[i - 1]);
            text += ":" + std::to_string(i) + "]";
        }
        text += ">";
    } else {
        text += "<0>";
    }
    out << text;
    printNewlineFlush();
    return true;
}

// A ground query is settled by the first call, and false is returned. Otherwise the union of the
// answer sets builds up; a null `g` leaves it empty, and `I` is not read.
bool printBraveAnswer(MODEL_GENERATOR* g, void*, INTERPRETATION* I) {
    if (queryIsGround) {
        std::cout << "-3 1 0 1" << std::endl;
        return false;
    }
    if (!g) {
        consequenceInterpretation = allAtoms(FALSE);
        return true;
    }
    // A count of 1 starts a new union, dropping what an earlier run left.
    if (g->answerSetsComputed == 1 || !consequenceInterpretation) consequenceInterpretation = allAtoms(FALSE);
    uint32_t n = std::min<uint32_t>(groundAtomCount, I->size());
    for (uint32_t a = 0; a < n; ++a)
        if (I->values[a] > 3) consequenceInterpretation->values[a] = TRUE;
    return true;
}

bool printCautiousAnswer(MODEL_GENERATOR* g, void*, INTERPRETATION* I) {
    if (queryIsGround) {
        std::cout << "-3 1 1 0" << std::endl;
        return false;
    }
    if (!g) {
        consequenceInterpretation = allAtoms(FALSE);
        return true;
    }
    // An intersection has to start from all TRUE, or the first answer set could keep nothing.
    if (g->answerSetsComputed == 1 || !consequenceInterpretation) consequenceInterpretation = allAtoms(TRUE);
    INTERPRETATION& C = *consequenceInterpretation;
    bool nonEmpty = false;
    uint32_t n = std::min<uint32_t>(groundAtomCount, I->size());
    for (uint32_t a = 0; a < n; ++a) {
        // Other atoms keep their initial TRUE, so the result is meaningful for #query atoms only.
        if (PREDICATE_TABLE.shortName(GROUND_ATOM_TABLE.atomOf(a).predicate) != "#query") continue;
        if (I->values[a] > 3) {
            // True here and in every set before. If the sets hold query atoms {5,7}, {7,9} and
            // {9}, 7 survives the second; the third leaves none, so false is returned.
            if (C.values[a] > 3) nonEmpty = true;
        } else {
            C.set(a, FALSE);
        }
    }
    return nonEmpty;
}

std::ostream& printNamedConstants(std::ostream& s, const std::unordered_map<std::string, TERM>& table) {
    // Sorted through pointers because the map's order is unspecified; the table is not copied.
    std::vector<const std::pair<const std::string, TERM>*> entries;
    for (const auto& e : table) entries.push_back(&e);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    // The name is cut at its first '/'; without one, find gives npos and substr keeps it whole.
    for (const auto* e : entries) s << e->first.substr(0, e->first.find('/')) << "=" << e->second << " ";
    return s;
}

}  // namespace zeb
