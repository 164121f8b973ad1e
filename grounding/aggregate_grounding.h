// The grounder's working state of an aggregate body literal, and the tests
// that judge a literal against its guards.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/aggregate_function.h"
#include "core/atom.h"
#include "core/term.h"

namespace zeb {

// One aggregate literal of the body being matched: a private copy of its
// function, fed afresh on every arrival of the matcher, and the candidate
// values of an assignment not tried yet. The program's own atom is never
// changed.
struct AGGREGATE_WORK {
    std::unique_ptr<AGGREGATEFUNCTION> function;
    std::list<int32_t> values;
    bool assignment = false;  // still an assignment on this arrival
    bool pending = false;     // waits for the end of the component

    // Back to the state of a first arrival at the literal.
    void reset(const AGGREGATE_ATOM& atom);
};

// The guard interval [lo, hi] of an aggregate under s (strict guards moved
// by one); false when a guard has no integer value.
bool guardInterval(const AGGREGATE_ATOM& a, const SUBSTITUTION& s, int64_t& lo, int64_t& hi);

// Judgements of an aggregate with function f (its bounds are those of the
// elements fed so far) and the guards of a under s.
bool aggregateCertainlyTrue(const AGGREGATE_ATOM& a, const AGGREGATEFUNCTION& f, const SUBSTITUTION& s);
bool aggregateCertainlyFalse(const AGGREGATE_ATOM& a, const AGGREGATEFUNCTION& f, const SUBSTITUTION& s);
// The literal is false for the current elements.
bool aggregateLiteralFails(const LITERAL& literal, const AGGREGATEFUNCTION& f, const SUBSTITUTION& s);
// The same tests on a ground aggregate atom (integer guards) with its own or
// shared function.
bool groundAggregateCertainlyTrue(const AGGREGATE_ATOM& a);
bool groundAggregateCertainlyFalse(const AGGREGATE_ATOM& a);

// The ground instance of a program aggregate atom under s whose function is
// a copy of `work` (its ground set and bounds).
ATOM groundAggregateInstance(const ATOM& programAtom, const AGGREGATEFUNCTION& work, const SUBSTITUTION& s);

// The predicate an aggregate ranges over: that of the first literal of its
// conjunction (looking through a nested aggregate); false without one.
bool aggregateInnerPredicate(const AGGREGATEFUNCTION& f, uint32_t& predicate);

}  // namespace zeb
