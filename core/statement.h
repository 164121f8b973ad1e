// Rules, integrity constraints and weak constraints of the non-ground program.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/atom.h"

namespace zeb {

// Weights of weak constraints are stored in thousandths.
inline constexpr int32_t WEIGHT_SCALE = 1000;

// A disjunctive rule. Head and body are each optional: a rule without body
// is a disjunctive fact; a rule without head does not occur in the store.
struct RULE {
    std::unique_ptr<std::vector<ATOM>> head;
    std::unique_ptr<CONJUNCTION> body;

    RULE() = default;
    RULE(const std::vector<ATOM>* headAtoms, const std::vector<LITERAL>* bodyLiterals);
    RULE(std::vector<ATOM> headAtoms, CONJUNCTION bodyConj);
    RULE(const RULE& o);
    RULE& operator=(const RULE& o);
    RULE(RULE&&) noexcept = default;
    RULE& operator=(RULE&&) noexcept = default;

    static RULE fromHead(std::vector<ATOM> headAtoms);
    bool hasHead() const { return head && !head->empty(); }
    bool hasBody() const { return body != nullptr; }
    // Every head variable is bound by the body, and the body is safe
    // (defined in analysis/safety.cpp).
    bool isSafe() const;
};

struct CONSTRAINT {
    CONJUNCTION body;
    bool generated = false;  // added by the driver itself (true negation, ground query)

    CONSTRAINT() = default;
    explicit CONSTRAINT(CONJUNCTION b, bool gen = false) : body(std::move(b)), generated(gen) {}
};

struct WEAK_CONSTRAINT {
    CONJUNCTION body;
    bool generated = false;
    TERM weight;  // an integer in thousandths, or a variable
    TERM level;   // an integer from 1, or a variable

    WEAK_CONSTRAINT() = default;
    WEAK_CONSTRAINT(CONJUNCTION b, TERM w, TERM l) : body(std::move(b)), weight(w), level(l) {}
};

}  // namespace zeb
