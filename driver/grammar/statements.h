// Weak constraints and queries as the grammar completes them, with the
// weight forms of weak constraints.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/atom.h"

namespace zeb {

// The weight form of the first weak constraint that used one of the compared
// forms: 1 no brackets, 2 [:L], 3 [W:], 4 [W:L]; 0 before any.
extern int weightFormat;

struct WEIGHT_LEVEL {
    TERM weight;
    TERM level;
};

// The weight and level of a weak constraint in the given form (0 for the
// forms that are not compared); none when the form differs from the first
// compared one (reported, counted).
std::optional<WEIGHT_LEVEL> makeWeightLevel(int form, const TERM& weight, const TERM& level);
// "WARNING: term list is ignored in weak constraints." on standard error.
void warnIgnoredTermList();
// A weight written as digits, with optional decimals, in thousandths.
// Values that do not fit a signed 32-bit integer are returned as they are
// (wider), so that the weight check refuses them.
int64_t weightThousandths(uint32_t integral, std::string_view decimals);
// The term of a weight given in thousandths; one that does not fit is the
// integer -1, which the weight check refuses.
TERM weightTerm(int64_t thousandths);
// The integer of a number token's digits.
uint32_t numberValue(std::string_view digits);

void completeWeakConstraint(CONJUNCTION body, std::optional<WEIGHT_LEVEL> weightLevel);
void completeQuery(CONJUNCTION body);

}  // namespace zeb
