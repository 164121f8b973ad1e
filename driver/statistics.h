// The -stats and -stats++ figures about a run, written after grounding.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "core/statement.h"
#include "core/ground_program.h"

namespace zeb {

// The number of ground atoms when the ground atom table was frozen.
extern uint64_t searchAtomCount;

// Size estimates. Powers U^n are taken in unsigned 32-bit arithmetic and wrap
// on overflow, as the figures are rough estimates.
uint32_t herbrandBaseSize(int32_t kind, uint32_t universe);
uint32_t fullGroundingSize(const std::vector<RULE>& rules, uint32_t universe);
uint32_t fullGroundingSizeOfConstraints(const std::vector<CONSTRAINT>& constraints, uint32_t universe);
// Atom occurrences of the ground program, aggregate ground sets included.
uint32_t structuralSize(const std::vector<GROUND_RULE>& rules, const std::vector<GROUND_CONSTRAINT>& constraints,
                        const std::vector<GROUND_WEAK_CONSTRAINT>& weakConstraints);

// Writes the statistics block for statsLevel 1 or 2.
void printStatistics(std::ostream& os);

}  // namespace zeb
