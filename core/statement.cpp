// Rules.
#include "core/statement.h"

namespace zeb {

// Builds and copies rules whose head and body are separately owned and may be absent. Copies are
// deep, and an absent part stays absent.
RULE::RULE(const std::vector<ATOM>* headAtoms, const std::vector<LITERAL>* bodyLiterals)
    : head(headAtoms ? std::make_unique<std::vector<ATOM>>(*headAtoms) : nullptr),
      body(bodyLiterals ? std::make_unique<CONJUNCTION>(*bodyLiterals) : nullptr) {}

RULE::RULE(std::vector<ATOM> headAtoms, CONJUNCTION bodyConj)
    : head(std::make_unique<std::vector<ATOM>>(std::move(headAtoms))),
      body(std::make_unique<CONJUNCTION>(std::move(bodyConj))) {}

RULE::RULE(const RULE& o)
    : head(o.head ? std::make_unique<std::vector<ATOM>>(*o.head) : nullptr),
      body(o.body ? std::make_unique<CONJUNCTION>(*o.body) : nullptr) {}

// The temporary is moved in, so a copy that throws leaves this rule unchanged.
RULE& RULE::operator=(const RULE& o) {
    if (this != &o) *this = RULE(o);
    return *this;
}

// The body stays null, whereas the two-value constructor allocates one even for an empty
// conjunction.
RULE RULE::fromHead(std::vector<ATOM> headAtoms) {
    RULE r;
    r.head = std::make_unique<std::vector<ATOM>>(std::move(headAtoms));
    return r;
}

}  // namespace zeb
