// Bodies as the grammar reads them, with repeated literals left out.
#include "driver/grammar/body_builder.h"

#include <utility>

#include "core/aggregate_function.h"

namespace zeb {

// Collects a body's literals without repetitions and supplies the hashes this needs. A literal
// goes into the positive or the negated vector by its sign. It is first looked for among those
// already kept: by a walk while the body is short, later through a multimap from hash to place.
// ATOM::compare has the last word on a hash match, so a collision costs only time, but equal
// literals with different hashes would let a repetition through. Finishing moves both vectors out,
// so it comes last.
static uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// Equal terms (TERM::compare 0) hash alike: integers by value, the others
// by their number or index.
static uint64_t termHash(const TERM& t) {
    // An integer is widened without its sign, so -1 gives 4294967295.
    const uint64_t v = t.isInteger() ? static_cast<uint32_t>(t.integer) : t.isNull() ? 0 : t.value;
    return mix(static_cast<uint64_t>(t.type), v);
}

// What AGGREGATEFUNCTION::compare looks at: the terms and the conjunction
// (when there is one), the ground set and the lower bound; not the kind.
static uint64_t functionHash(const AGGREGATEFUNCTION& f) {
    uint64_t h = mix(0, f.conjunction.size());
    if (!f.conjunction.empty()) {
        h = mix(h, f.terms.size());
        for (const TERM& t : f.terms) h = mix(h, termHash(t));
        for (const LITERAL& l : f.conjunction) h = mix(h, literalHash(l));
    }
    if (const GROUND_SET* set = f.effectiveGroundSet()) {
        h = mix(h, static_cast<uint32_t>(set->count));
        for (const GROUND_SET_ELEMENT& e : set->elements) h = mix(mix(h, termHash(e.value)), e.atomId);
    }
    return mix(h, static_cast<uint32_t>(f.lowerBound));
}

uint64_t atomHash(const ATOM& a) {
    uint64_t h = mix(0, a.predicate);
    if (a.aggregate) {
        const AGGREGATE_ATOM& g = *a.aggregate;
        h = mix(h, termHash(g.lowerGuard));
        h = mix(h, termHash(g.upperGuard));
        // Each flag has its own bit: two non-strict guards without assignment give 3.
        h = mix(h, (g.lowerNonStrict ? 1u : 0u) | (g.upperNonStrict ? 2u : 0u) | (g.assignment ? 4u : 0u));
        return mix(h, functionHash(g.effectiveFunction()));
    }
    h = mix(h, a.args.size());
    for (const TERM& t : a.args) h = mix(h, termHash(t));
    return h;
}

uint64_t literalHash(const LITERAL& literal) { return mix(literal.negated, atomHash(literal.atom)); }

static bool sameLiteral(const LITERAL& a, const LITERAL& b) {
    return a.negated == b.negated && ATOM::compare(a.atom, b.atom) == 0;
}

// Position 3 gives 7 when negated and 6 when positive; indexFinds undoes this with a shift and the
// low bit. Places stay valid because literals are only appended.
static uint32_t placeCode(size_t position, bool negated) { return static_cast<uint32_t>(position * 2 + negated); }

BODY_BUILDER::BODY_BUILDER(LITERAL first) { part(first.negated).push_back(std::move(first)); }

bool BODY_BUILDER::walkFinds(const LITERAL& literal) const {
    for (const LITERAL& l : literal.negated ? negative_ : positive_)
        if (sameLiteral(l, literal)) return true;
    return false;
}

bool BODY_BUILDER::indexFinds(const LITERAL& literal, uint64_t hash) const {
    // Different literals may share a hash, so every entry under it is compared.
    auto [from, to] = places_.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        const uint32_t code = it->second;
        const LITERAL& l = (code & 1) ? negative_[code >> 1] : positive_[code >> 1];
        if (sameLiteral(l, literal)) return true;
    }
    return false;
}

void BODY_BUILDER::indexAll() {
    places_.reserve(2 * WALK_LIMIT);
    for (size_t i = 0; i < positive_.size(); ++i) places_.emplace(literalHash(positive_[i]), placeCode(i, false));
    for (size_t i = 0; i < negative_.size(); ++i) places_.emplace(literalHash(negative_[i]), placeCode(i, true));
}

void BODY_BUILDER::insertLiteralOnce(LITERAL literal) {
    std::vector<LITERAL>& into = part(literal.negated);
    // An empty index means it is not built yet. With seven literals kept the next is still walked
    // for; with eight, the next call builds the index, even for a repetition.
    if (places_.empty() && positive_.size() + negative_.size() < WALK_LIMIT) {
        if (!walkFinds(literal)) into.push_back(std::move(literal));
        return;
    }
    if (places_.empty()) indexAll();
    const uint64_t hash = literalHash(literal);
    if (indexFinds(literal, hash)) return;
    // The size is the new literal's position only before the push, which also moves the literal
    // away.
    places_.emplace(hash, placeCode(into.size(), literal.negated));
    into.push_back(std::move(literal));
}

CONJUNCTION BODY_BUILDER::finish() && {
    // Positive literals go first, as sign decides the part and not the order written: a, not b, c
    // becomes a, c, not b.
    std::vector<LITERAL> literals = std::move(positive_);
    literals.reserve(literals.size() + negative_.size());
    for (LITERAL& l : negative_) literals.push_back(std::move(l));
    return CONJUNCTION(std::move(literals));
}

}  // namespace zeb
