// Diagnoses on standard output, one line each.
#include "frontends/diagnosis/diagnosis_printer.h"

#include <iostream>
#include <string>

#include "core/print.h"
#include "core/settings.h"
#include "frontends/diagnosis/diagnosis_input.h"
#include "core/ground_program.h"
#include "search/model_generator.h"

namespace zeb {

// Turns an answer set into one output line by mapping its _sol atoms back to the hypotheses they
// number. printDiagnosis gathers atoms from the predicate sets and then from the interpretation,
// and hypothesisOf decodes each number or rejects it. The text is built in a string and written in
// one go, after which the generator's counter, timer and search state are updated.
static bool isSolPredicate(uint32_t predicate) { return PREDICATE_TABLE.shortName(predicate) == "_sol"; }

// The hypothesis that a _sol atom names, or null when it names none: its
// first argument must be a constant spelt as a decimal number (as the
// diagnosis encoding writes it), or an integer, from 1 to the number of
// hypotheses.
static const HYPOTHESIS* hypothesisOf(const ATOM& sol) {
    if (sol.args.empty()) return nullptr;
    const TERM& t = sol.args[0];
    uint64_t k = 0;
    if (t.isInteger()) {
        if (t.integerValue() < 1) return nullptr;
        k = static_cast<uint64_t>(t.integerValue());
    } else if (t.isConstant()) {
        const std::string digits(CONSTANT_TABLE[t.value]);
        // At most 18 digits keeps std::stoull within 64 bits, and the digit test keeps it from
        // throwing.
        if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
            return nullptr;
        k = std::stoull(digits);
    } else {
        return nullptr;
    }
    // Zero must go before the subtraction below, where it would wrap around; _sol(3) yields
    // hypotheses[2].
    if (k == 0 || k > hypotheses.size()) return nullptr;
    return &hypotheses[k - 1];
}

static void appendHypothesis(std::string& line, const ATOM& sol) {
    if (const HYPOTHESIS* h = hypothesisOf(sol)) {
        line += ' ';
        appendAtom(line, h->atom);
    }
}

// The two sources are not compared, so an atom present in both is printed twice.
bool printDiagnosis(MODEL_GENERATOR* generator, void* data, INTERPRETATION* interpretation) {
    std::string line = "Diagnosis:";
    if (data) {
        const auto& sets = *static_cast<const PREDICATE_ATOM_SETS*>(data);
        for (size_t p = 0; p < sets.predicateCount(); ++p) {
            const ATOM_SET* set = sets.setOf(static_cast<uint32_t>(p));
            if (set->empty() || !isSolPredicate(static_cast<uint32_t>(p))) continue;
            for (const ATOM& atom : *set) appendHypothesis(line, atom);
        }
    }
    if (interpretation) {
        // The smaller count keeps the index valid for both the atom table and the values.
        const uint64_t n = std::min<uint64_t>(groundAtomCount, interpretation->size());
        for (uint32_t a = 0; a < n; ++a) {
            if (!isTrueInAnswerSet(interpretation->values[a])) continue;
            const ATOM& atom = GROUND_ATOM_TABLE.atomOf(a);
            if (!atom.isAggregate() && isSolPredicate(atom.predicate)) appendHypothesis(line, atom);
        }
    }
    line += '\n';
    std::cout << line << std::flush;
    if (!silentOutput) std::cout << '\n';
    if (generator) {
        ++generator->answerSetsPrinted;
        // Stopped at the first diagnosis only, so later ones leave this timer alone.
        if (generator->answerSetsPrinted == 1) generator->timers[1].stop();
        // A limit of 0 means no limit; with 2, the second diagnosis sets the state that ends the
        // search.
        if (generator->modelLimit != 0 && generator->answerSetsPrinted == static_cast<uint32_t>(generator->modelLimit))
            generator->searchState = 1;
    }
    return true;
}

}  // namespace zeb
