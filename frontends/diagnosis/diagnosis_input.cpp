// Actions of the hypotheses and observations reader.
#include "frontends/diagnosis/diagnosis_input.h"

#include <cstdlib>
#include <string>

#include "core/statement.h"
#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/named_constants.h"
#include "core/settings.h"
#include "frontends/frontend_predicates.h"

namespace zeb {

// Collects the items of hypotheses and observations files into two global vectors, one item at a
// time. Terms and atoms are built first, then addItem checks the finished literal against
// isObservationFile and DIAGNOSIS_MODE and stores it. Scanner errors are reported as they occur,
// and a stray character also raises a flag that stays up until it is taken.
std::vector<HYPOTHESIS> hypotheses;
std::vector<OBSERVATION> observations;
bool isObservationFile = false;

namespace diagnosis_reader {

static bool strayCharacterSeen = false;

// The arity is saved first because terms is moved from in the same call that needs it for the key.
ATOM makeFileAtom(const std::string& name, std::vector<TERM> terms) {
    const size_t arity = terms.size();
    ATOM atom(predicateKey(name, arity), std::move(terms), PRED_UNKNOWN);
    makeIDB(atom);
    return atom;
}

// Digits of a NUMBER token: at most nine, so the value fits.
static int32_t numberValue(const std::string& digits) {
    // The largest nine-digit value, 999999999, is below INT32_MAX, so the cast loses nothing.
    return static_cast<int32_t>(std::strtoul(digits.c_str(), nullptr, 10));
}

TERM makeNumberTerm(const std::string& digits) {
    const int32_t value = numberValue(digits);
    // Only numbers used as arguments raise this maximum; penalties go through numberValue
    // directly.
    if (value > largestIntegerRead) largestIntegerRead = value;
    return TERM::ofInteger(value);
}

void addItem(LITERAL literal, bool spoiled, const std::string& weightDigits) {
    if (spoiled) return;  // the stray character was reported and counted
    const bool weighted = !weightDigits.empty();
    if (isObservationFile) {
        if (weighted) {
            parseError("Weights are not allowed in observations");
            return;
        }
        observations.push_back(std::move(literal));
        return;
    }
    // A weight must be present exactly when the mode is 3; a mismatch ends the program at once
    // instead of dropping the item.
    if (!weighted && DIAGNOSIS_MODE == 3) {
        parseError("-FDmincost selected but unweighted hypothesis encountered.");
        exitProcess(1);
    }
    if (weighted && DIAGNOSIS_MODE != 3) {
        parseError("-FD selected but weighted hypothesis encountered. ");
        exitProcess(1);
    }
    int32_t penalty = 0;
    if (weighted) {
        penalty = numberValue(weightDigits);
        // Penalties travel in thousandths; one whose thousandths do not fit
        // a weight is refused rather than wrapped around.
        if (penalty > INT32_MAX / WEIGHT_SCALE) {
            // With a scale of 1000, 2147483 is still accepted and 2147484 is refused.
            parseError("penalty " + weightDigits + " is too large");
            ++parseErrorCount;
            return;
        }
    }
    // Only the atom is kept, so the literal's sign is not stored.
    hypotheses.push_back(HYPOTHESIS{std::move(literal.atom), penalty});
}

void reportStrayCharacter(const char* text) {
    parseError(std::string("syntax error (") + text + ")");
    ++parseErrorCount;
    strayCharacterSeen = true;
}

void reportLongNumber(const char* digits) {
    parseError(std::string("numeric constant ") + digits + " is too long");
    ++parseErrorCount;
}

// Reading also resets, so one stray character is not reported again by the next call.
bool takeStrayCharacterFlag() {
    const bool seen = strayCharacterSeen;
    strayCharacterSeen = false;
    return seen;
}

}  // namespace diagnosis_reader
}  // namespace zeb
