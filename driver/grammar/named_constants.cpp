// Named constants, the integer bound and range facts.
#include "driver/grammar/named_constants.h"

#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/terms.h"
#include "core/settings.h"

namespace zeb {

// Turns named constants, integers, "#maxint" and ranges into terms and facts, checking them
// against maxInt, where -1 means that no bound is set. Numbers read under a bound are compared
// with it at once. Those read earlier leave their maximum in largestIntegerRead, which
// defineMaxint compares when the bound arrives. Errors are reported and mostly counted, and the
// functions still return a usable result.
int32_t largestIntegerRead = -1;

static void countedError(std::string_view message) {
    parseError(message);
    ++parseErrorCount;
}

static void raiseLargestInteger(int32_t value) {
    if (value > largestIntegerRead) largestIntegerRead = value;
}

// The tests are independent, so one name can report several errors. The last one rejects a name
// that CONSTANT_TABLE already holds as an ordinary constant.
void checkConstantName(std::string_view name) {
    if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z')
        countedError("a constant name cannot start with a capital letter");
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        countedError("a constant name cannot be a quoted string");
    if (CONSTANT_TABLE.find(name).ok) countedError("constant term '" + std::string(name) + "' already used");
}

void reportConstantRedefinition(std::string_view name) {
    countedError("cannot redefine named constant '" + std::string(name) + "'");
}

static void insertNamedConstant(std::string_view name, const TERM& value) {
    // try_emplace leaves an existing entry alone, so the first definition stays in force.
    if (!namedConstantTable.try_emplace(std::string(name), value).second) reportConstantRedefinition(name);
}

void defineNamedConstantSymbol(std::string_view name, std::string_view value) {
    checkConstantName(name);
    if (!value.empty() && value[0] >= 'A' && value[0] <= 'Z')
        countedError("a variable cannot be assigned to a named constant");
    insertNamedConstant(name, makeConstant(value));
}

void defineNamedConstantInteger(std::string_view name, int32_t value) {
    checkConstantName(name);
    if (maxInt != -1 && value > maxInt) countedError("number outside of given integer range");
    raiseLargestInteger(value);
    insertNamedConstant(name, TERM::ofInteger(value));
}

const TERM* lookupNamedConstant(std::string_view name) {
    // Spares building a string key for each lookup while no constant is defined.
    if (namedConstantTable.empty()) return nullptr;
    auto it = namedConstantTable.find(std::string(name));
    return it == namedConstantTable.end() ? nullptr : &it->second;
}

TERM numberTerm(uint32_t value) {
    // 999999999 is below 2147483647, so the cast keeps the value.
    int32_t v = static_cast<int32_t>(value);  // at most nine digits
    if (maxInt != -1 && v > maxInt) countedError("number outside of given integer range");
    raiseLargestInteger(v);
    return TERM::ofInteger(v);
}

TERM maxintTerm() {
    if (maxInt == -1) {
        countedError("#maxint used but no upper integer bound (option -N) given");
        // With 0 as the bound, later uses of "#maxint" no longer report; maxintOperand leaves -1
        // and reports each time.
        maxInt = 0;
    }
    return TERM::ofInteger(maxInt);
}

int32_t maxintOperand() {
    if (maxInt == -1) countedError("#maxint used but no upper integer bound (option -N) given");
    return maxInt;
}

void defineMaxint(const TERM& t) {
    if (maxInt != -1) {
        // Reported without raising parseErrorCount; the bound set first stays.
        parseError("Cannot redefine #maxint. Ignoring this definition");
        return;
    }
    if (!t.isInteger()) {
        countedError("syntax error in #maxint statement");
        return;
    }
    maxInt = t.integer;
    // The new bound is kept even when this reports: after reading 7, a bound of 5 is an error and
    // 7 is not.
    if (largestIntegerRead > maxInt)
        countedError("#maxint must not be less than the maximum integer (" + std::to_string(largestIntegerRead) +
                     ") occurring in input");
}

std::vector<RULE> makeRangeFacts(bool trueNegated, std::string_view name, const TERM& low, const TERM& high) {
    std::vector<RULE> facts;
    if (!low.isInteger() || !high.isInteger()) {
        countedError("integer range boundaries must be numeric constants");
        return facts;
    }
    // The 64-bit counter lets the loop end when high is 2147483647. Bounds 3 and 5 give three
    // facts; low above high gives none, without an error.
    for (int64_t i = low.integer; i <= high.integer; ++i) {
        std::vector<TERM> args{TERM::ofInteger(static_cast<int32_t>(i))};
        ATOM atom = trueNegated ? makeTrueNegationAtom(name, std::move(args)) : ATOM(name, std::move(args), PRED_UNKNOWN);
        std::vector<ATOM> head;
        head.push_back(std::move(atom));
        facts.push_back(RULE::fromHead(std::move(head)));
    }
    return facts;
}

bool stripQuotes(std::string& text) {
    // The length test rejects a lone quote, which would otherwise match as both ends. Two quotes
    // alone become an empty text.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    text = text.substr(1, text.size() - 2);
    return true;
}

}  // namespace zeb
