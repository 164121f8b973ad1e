// Entry points of the search that belong to its support check, aggregate
// propagation and model checker. Their implementations arrive with those
// parts; until then each of them stops the run with an internal error
// instead of answering (see pending_search.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "grounding/ground_program.h"

namespace zeb {

struct INTERPRETATION;
class GDG;

// Whether the candidate I is a minimal model of the rules; on failure an
// unfounded set may be written to unfoundedSetOut (unfoundedSetFound set).
bool checkModel(INTERPRETATION& I, std::vector<GROUND_RULE>& rules, bool assumeHCF, GDG& gdg,
                std::vector<uint8_t>& flaggedTrue, std::vector<uint8_t>& unfoundedSetOut, bool& unfoundedSetFound);
// The quick test of a recorded unfounded set: collects the rules that could
// support it (first call) or re-tests it over the collected rules.
bool collectSupportingRules(const std::vector<uint8_t>& unfoundedSet, const INTERPRETATION& I,
                            std::vector<GROUND_RULE>& rules, std::vector<uint32_t>& collected);
bool isUnfoundedSet(const std::vector<uint8_t>& unfoundedSet, const INTERPRETATION& I,
                    std::vector<GROUND_RULE>& rules, const std::vector<uint32_t>& collected);

}  // namespace zeb
