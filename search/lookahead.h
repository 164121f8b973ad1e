// The look-ahead's cache of candidate literals for one search level: it
// assumes literals, propagates and takes them back, keeps the most promising
// ones, and tells the search which literal to choose next and with which
// sign.
#pragma once

#include <cstdint>

#include "grounding/ground_program.h"

namespace zeb {

class MODEL_GENERATOR;
struct INTERPRETATION;

class LookaheadCache {
public:
    LookaheadCache(MODEL_GENERATOR& generator, INTERPRETATION& I, uint32_t capacity)
        : generator_(generator), interpretation_(I), capacity_(capacity) {}

    // One look-ahead pass over the possibly-true literals (counts the choice
    // point); false when it proved the interpretation inconsistent.
    bool run();
    bool empty() const;
    // The first candidate and the sign to choose it with.
    GROUND_LITERAL firstLiteral() const;
    bool firstSign() const;
    // Drops the first candidate and those no longer possibly true; runs the
    // look-ahead again when none is left. False when that run failed.
    bool advance();

private:
    MODEL_GENERATOR& generator_;
    INTERPRETATION& interpretation_;
    uint32_t capacity_;
};

}  // namespace zeb
