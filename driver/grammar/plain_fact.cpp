// Plain facts read as one token.
#include "driver/grammar/plain_fact.h"

#include <array>

#include "core/atom.h"
#include "driver/grammar/completion.h"
#include "driver/grammar/named_constants.h"
#include "driver/grammar/statements.h"
#include "driver/grammar/terms.h"

namespace zeb {

bool plainFactMayFollow = false;
PLAIN_FACT plainFact;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The characters of a word, looked up in one step: a fact is mostly words.
constexpr std::array<bool, 256> wordChars = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return table;
}();
bool isWordChar(char c) { return wordChars[static_cast<unsigned char>(c)]; }

// The predicate of the fact read last, so that a run of facts of one
// predicate registers it once.
struct LastPredicate {
    std::string name;  // as written, without the arity
    uint32_t arity = 0;
    uint32_t index = 0;
    bool known = false;
};
LastPredicate lastPredicate;

// The terms of the fact being completed; kept to spare an allocation a fact.
std::vector<TERM> argumentScratch;

uint32_t plainFactPredicate(std::string_view name, uint32_t arity) {
    LastPredicate& last = lastPredicate;
    if (last.known && last.arity == arity && last.name == name) return last.index;
    std::string full(name);
    full += '/';
    full += std::to_string(arity);
    last.index = registerAtomPredicate(full, arity, PRED_UNKNOWN);
    last.name.assign(name);
    last.arity = arity;
    last.known = true;
    return last.index;
}

}  // namespace

bool PLAIN_FACT::take(const char* text, size_t length) {
    arguments_.clear();
    // The pattern guarantees the shape, ending with ".", which stops every
    // scan; only the words are checked here.
    const char* at = text;
    const char* const end = text + length;
    auto skipBlanks = [&]() {
        while (at != end && isBlank(*at)) ++at;
    };
    auto word = [&]() {
        skipBlanks();
        const char* start = at;
        while (at != end && isWordChar(*at)) ++at;
        return std::string_view(start, static_cast<size_t>(at - start));
    };
    auto acceptable = [](std::string_view w) {
        if (isDigit(w[0])) return w.size() <= 9;
        return w != "not" && w != "non";
    };
    predicate_ = word();
    if (!acceptable(predicate_)) return false;
    skipBlanks();
    if (at != end && *at == '(') {
        do {
            ++at;  // past "(" or ","
            std::string_view argument = word();
            if (!acceptable(argument)) return false;
            arguments_.push_back(argument);
            skipBlanks();
        } while (at != end && *at == ',');
    }
    return true;
}

void completePlainFact(const PLAIN_FACT& fact) {
    std::vector<TERM>& args = argumentScratch;
    args.clear();
    for (std::string_view a : fact.arguments())
        args.push_back(isDigit(a[0]) ? numberTerm(numberValue(a)) : identifierTerm(a));
    const uint32_t predicate = plainFactPredicate(fact.predicate(), static_cast<uint32_t>(args.size()));
    completeGroundFact(predicate, args);
}

void resetPlainFacts() {
    plainFactMayFollow = false;
    lastPredicate.known = false;
}

}  // namespace zeb
