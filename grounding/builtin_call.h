// A builtin literal prepared once per body for the matcher, so that each
// evaluation reads its arguments straight from the substitution and decides
// integer comparisons and integer +, - and * without the builtin's generic
// argument walk.
#pragma once

#include <cstdint>
#include <vector>

#include "builtins/builtin_table.h"
#include "core/atom.h"
#include "core/settings.h"

namespace zeb {

// Undoes the bindings recorded on trail above mark, the trail's variables
// set back to unbound.
inline void unbindTrail(SUBSTITUTION& s, std::vector<uint32_t>& trail, size_t mark) {
    while (trail.size() > mark) {
        s[trail.back()] = TERM::null();
        trail.pop_back();
    }
}

class BUILTIN_CALL {
public:
    // Prepares the builtin literal l of the builtin b for a substitution of
    // `slots` entries.
    void prepare(const LITERAL& l, const BUILTIN_TYPE& b, size_t slots);

    // Evaluates the literal (its negation included) under s. A variable the
    // builtin binds is pushed onto trail; when the literal does not hold,
    // every binding made here is undone and the result is false.
    bool evaluate(SUBSTITUTION& s, std::vector<uint32_t>& trail, LiteralMatchState& state) const {
        if (fast_ != FAST_NONE) {
            bool bound = false;
            int r = evaluateIntegers(s, bound);
            if (r >= 0) {
                bool holds = negated_ ? r == 0 : r == 1;
                if (bound) {
                    if (holds)
                        trail.push_back(operands_[2].variable);
                    else
                        s[operands_[2].variable] = TERM::null();
                }
                return holds;
            }
        }
        return evaluateGeneric(s, trail, state);
    }

private:
    // How the integer fast path reads an argument.
    struct Operand {
        bool isVariable = false;
        uint32_t variable = 0;
        TERM constant;
        const TERM& value(const SUBSTITUTION& s) const { return isVariable ? s[variable] : constant; }
    };
    enum FastKind : uint8_t { FAST_NONE, FAST_COMPARE, FAST_ARITHMETIC };

    // Decides what the builtin objects decide for integer arguments:
    // 1 holds, 0 does not hold, -1 left to them (unbound inputs, symbols,
    // function terms). `bound` tells whether the output was bound.
    int evaluateIntegers(SUBSTITUTION& s, bool& bound) const {
        const TERM& a = operands_[0].value(s);
        const TERM& b = operands_[1].value(s);
        if (!a.isInteger() || !b.isInteger()) return -1;
        const int64_t x = a.integerValue();
        const int64_t y = b.integerValue();
        if (fast_ == FAST_COMPARE) {
            switch (id_) {
                case BI_EQUAL: return x == y;
                case BI_UNEQUAL: return x != y;
                case BI_LESS: return x < y;
                case BI_GREATER: return x > y;
                case BI_LESS_OR_EQ: return x <= y;
                default: return x >= y;
            }
        }
        const int64_t result = id_ == BI_ADD ? x + y : (id_ == BI_SUBT ? x - y : x * y);
        const Operand& out = operands_[2];
        const TERM& c = out.value(s);
        if (c.isInteger()) return result == c.integerValue();
        if (!c.isNull()) return -1;
        // Compute mode: the output is an unbound variable.
        if (!deliverable(result)) return 0;
        s[out.variable] = TERM::ofInteger(static_cast<int32_t>(result));
        bound = true;
        return 1;
    }
    // Whether a computed result may be bound: within 32 bits, not above
    // "#maxint", and for "*" not above the products it computes.
    bool deliverable(int64_t result) const {
        if (maxInt != -1 && result > maxInt) return false;
        if (id_ == BI_MULT && result > 999999999) return false;
        return result >= INT32_MIN && result <= INT32_MAX;
    }
    bool evaluateGeneric(SUBSTITUTION& s, std::vector<uint32_t>& trail, LiteralMatchState& state) const;

    const ATOM* atom_ = nullptr;
    const BUILTIN_TYPE* builtin_ = nullptr;
    int32_t id_ = -1;
    bool negated_ = false;
    bool functional_ = true;
    FastKind fast_ = FAST_NONE;
    Operand operands_[3];
};

}  // namespace zeb
