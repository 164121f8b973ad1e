// The instances of atoms, aggregate atoms and aggregate functions under a
// substitution.
#pragma once

#include <cstdint>
#include <memory>

#include "core/aggregate_function.h"
#include "core/atom.h"
#include "core/term.h"

namespace zeb {

// The instance of an atom under a substitution: bound variables replaced,
// unbound ones kept; an aggregate atom through substituteAggregateAtom.
ATOM copyGroundAtom(const ATOM& atom, const SUBSTITUTION& s);
// The instance of an aggregate atom: both guards integer constants and
// non-strict (a strict guard moves by one), a fresh function of the same
// kind from copyAggregateFunction.
AGGREGATE_ATOM substituteAggregateAtom(const AGGREGATE_ATOM& source, const SUBSTITUTION& s);
// A copy of the function (its class, bounds and ground set) whose
// conjunction is the instance of the source's first literal alone.
std::unique_ptr<AGGREGATEFUNCTION> copyAggregateFunction(const AGGREGATEFUNCTION& source, const SUBSTITUTION& s);

// The value of a guard under a substitution, widened to 64 bits; false when
// it is not (bound to) an integer.
bool guardValue(const TERM& guard, const SUBSTITUTION& s, int64_t& value);

}  // namespace zeb
