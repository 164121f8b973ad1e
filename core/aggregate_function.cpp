// The aggregate-function root: construction, copying, comparison and the
// base versions of the grounder's protocol.
#include "core/aggregate_function.h"

#include <algorithm>
#include <iostream>

#include "core/errors.h"
#include "core/aggregate_tables.h"

namespace zeb {

std::string_view aggregateKindName(int32_t kind) {
    // The kind is the index into this array, so the names must stay in the order of
    // AGGREGATE_KIND: 2 gives "#count", while -1 and 7 give an empty view.
    static constexpr std::string_view names[] = {"#any", "#avg", "#count", "#max", "#min", "#sum", "#times"};
    return kind >= 0 && kind <= AGGR_TIMES ? names[kind] : std::string_view();
}

// A new function owns a set from the start, a copy of the spec's elements or an empty one, so
// effectiveGroundSet ignores sharedSetId until groundSet is released.
AGGREGATEFUNCTION::AGGREGATEFUNCTION(const AGGREGATE_SPEC& spec)
    : terms(spec.terms),
      conjunction(spec.conjunction),
      groundSet(spec.elements ? std::make_unique<GROUND_SET>(*spec.elements) : std::make_unique<GROUND_SET>()),
      kind(spec.kind) {}

// An own set is copied deeply. A function whose set was already interned has none, and its copy
// refers to the same shared entry through sharedSetId.
AGGREGATEFUNCTION::AGGREGATEFUNCTION(const AGGREGATEFUNCTION& o)
    : terms(o.terms),
      conjunction(o.conjunction),
      sharedSetId(o.sharedSetId),
      groundSet(o.groundSet ? std::make_unique<GROUND_SET>(*o.groundSet) : nullptr),
      lowerBound(o.lowerBound),
      upperBound(o.upperBound),
      kind(o.kind) {}

AGGREGATEFUNCTION::~AGGREGATEFUNCTION() = default;

std::unique_ptr<AGGREGATEFUNCTION> AGGREGATEFUNCTION::clone() const { return cloneByKind(); }

const GROUND_SET* AGGREGATEFUNCTION::effectiveGroundSet() const {
    if (groundSet) return groundSet.get();
    // Id 0 is an ordinary entry, not a mark for "no set"; only a negative id or one past the
    // table's end yields null.
    if (sharedSetId >= 0 && static_cast<uint32_t>(sharedSetId) < SHARED_GROUND_SET_TABLE.size())
        return &sharedGroundSet(*this);
    return nullptr;
}

bool AGGREGATEFUNCTION::groundSetEmpty() const {
    const GROUND_SET* s = effectiveGroundSet();
    return !s || s->elements.empty();
}

int32_t AGGREGATEFUNCTION::integerOf(const TERM& value) const {
    if (!value.isInteger()) reportNonIntegerAggregate(kind);
    return value.integerValue();
}

// Does no range check, so sharedSetId must already name an entry; effectiveGroundSet tests that
// before calling.
const GROUND_SET& AGGREGATEFUNCTION::sharedGroundSet(const AGGREGATEFUNCTION& f) {
    return SHARED_GROUND_SET_TABLE.set(static_cast<uint32_t>(f.sharedSetId));
}

int AGGREGATEFUNCTION::compare(const AGGREGATEFUNCTION& o) const {
    // A function without a conjunction sorts first. Terms are compared only when both have a
    // conjunction; kind and upperBound never take part.
    if (conjunction.empty() != o.conjunction.empty()) return conjunction.empty() ? -1 : 1;
    if (!conjunction.empty()) {
        if (terms.size() != o.terms.size()) return terms.size() < o.terms.size() ? -1 : 1;
        for (size_t i = 0; i < terms.size(); ++i)
            if (int c = TERM::compare(terms[i], o.terms[i])) return c;
        if (conjunction.size() != o.conjunction.size()) return conjunction.size() < o.conjunction.size() ? -1 : 1;
        for (size_t i = 0; i < conjunction.size(); ++i) {
            if (int c = static_cast<int>(conjunction[i].negated) - static_cast<int>(o.conjunction[i].negated)) return c;
            if (int c = ATOM::compare(conjunction[i].atom, o.conjunction[i].atom)) return c;
        }
    }
    // A function without an own set refers to its shared one.
    const GROUND_SET* a = effectiveGroundSet();
    const GROUND_SET* b = o.effectiveGroundSet();
    if ((a != nullptr) != (b != nullptr)) return static_cast<int>(a != nullptr) - static_cast<int>(b != nullptr);
    if (a && b) {
        if (a->count != b->count) return a->count < b->count ? -1 : 1;
        size_t n = std::min(a->elements.size(), b->elements.size());
        for (size_t i = 0; i < n; ++i) {
            if (int c = TERM::compare(a->elements[i].value, b->elements[i].value)) return c;
            // Atom ids order in reverse: with equal values, an element of atom 9 sorts before one
            // of atom 4.
            if (a->elements[i].atomId != b->elements[i].atomId)
                return b->elements[i].atomId < a->elements[i].atomId ? -1 : 1;
        }
    }
    if (lowerBound != o.lowerBound) return lowerBound < o.lowerBound ? -1 : 1;
    return 0;
}

void reportNonIntegerAggregate(int32_t kind) {
    std::cerr << "Error: free variables inside the " << aggregateKindName(kind)
              << " aggregate must only be instantiated with integer values." << std::endl;
    exitProcess(1);
}

void AGGREGATEFUNCTION::enumerateValues(std::list<int32_t>& out, int32_t from) const {
    // The counter is 64-bit because with upperBound at INT32_MAX a 32-bit one would overflow
    // before the loop could end. From 3 with upperBound 5 this appends 3, 4, 5; a start above
    // upperBound appends nothing.
    for (int64_t v = from; v <= upperBound; ++v) out.push_back(static_cast<int32_t>(v));
}

}  // namespace zeb
