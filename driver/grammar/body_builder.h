// A body as the grammar reads it, one literal at a time.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/atom.h"

namespace zeb {

// Collects the literals of a body in the order written and leaves out a
// literal equal to one taken before (same negation, ATOM::compare 0). The
// positive and the negated literals are kept apart until the body is
// finished, so adding a literal never shifts the others; a long body finds
// repetitions through a hash of the literal instead of a walk over all
// earlier literals. Reading a body thus costs time linear in its length.
class BODY_BUILDER {
public:
    explicit BODY_BUILDER(LITERAL first);

    // Adds the literal unless an equal literal is in the body already.
    void insertLiteralOnce(LITERAL literal);
    // The body: the positive literals, then the negated ones, each part in
    // the order its literals were first written.
    CONJUNCTION finish() &&;

private:
    // Bodies up to this length are searched by a walk; longer ones get the
    // hash index, built when the body grows past it.
    static constexpr size_t WALK_LIMIT = 8;

    std::vector<LITERAL>& part(bool negated) { return negated ? negative_ : positive_; }
    bool walkFinds(const LITERAL& literal) const;
    bool indexFinds(const LITERAL& literal, uint64_t hash) const;
    void indexAll();

    std::vector<LITERAL> positive_;
    std::vector<LITERAL> negative_;
    // Hash of a literal to its place: position * 2, plus 1 when negated.
    std::unordered_multimap<uint64_t, uint32_t> places_;
};

// Hashes that agree with equality: of an atom (ATOM::compare 0), and of a
// literal (the same and the same negation).
uint64_t atomHash(const ATOM& atom);
uint64_t literalHash(const LITERAL& literal);

}  // namespace zeb
