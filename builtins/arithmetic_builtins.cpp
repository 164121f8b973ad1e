// The integer builtins, "#int" and "#rand". All arithmetic is done in 64 bits
// and checked once: a result outside the 32-bit range has no value, so the
// builtin answers false instead of wrapping.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "builtins/builtins.h"
#include "core/settings.h"

namespace zeb {

namespace {

constexpr int64_t kMinInt32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();
// "*" and "**" refuse larger results whether or not #maxint is set.
constexpr double kProductLimit = 999999999.0;

// The arguments of one call, read once: each is an integer or unbound.
bool aboveMaxInt(int64_t v) { return maxInt != -1 && v > maxInt; }

class IntegerFrame {
public:
    // False when the atom does not have `arity` arguments or a bound
    // argument is not an integer.
    bool read(const ATOM& atom, const SUBSTITUTION& substitution, uint32_t arity) {
        if (atom.args.size() != arity || arity > kMaxArgs) return false;
        count_ = arity;
        for (uint32_t i = 0; i < count_; ++i) {
            TERM t = argumentValue(atom.args[i], substitution);
            if (t.isNull()) {
                unbound_ |= 1u << i;
                continue;
            }
            if (!t.isInteger()) return false;
            values_[i] = t.integerValue();
        }
        return true;
    }

    int64_t operator[](uint32_t i) const { return values_[i]; }
    bool isBound(uint32_t i) const { return (unbound_ & (1u << i)) == 0; }
    bool checkMode() const { return unbound_ == 0; }

    // Compute mode: binds the last argument, which must be the only unbound
    // one, to result; false when result lies outside the 32-bit range or
    // above "#maxint".
    bool deliver(const ATOM& atom, SUBSTITUTION& substitution, int64_t result) const {
        if (unbound_ != 1u << (count_ - 1)) return false;
        if (result < kMinInt32 || result > kMaxInt32 || aboveMaxInt(result)) return false;
        const TERM& out = atom.args[count_ - 1];
        if (!out.isVariable() || out.variableNumber() >= substitution.size()) return false;
        substitution[out.variableNumber()] = TERM::ofInteger(static_cast<int32_t>(result));
        return true;
    }

private:
    static constexpr uint32_t kMaxArgs = 3;
    int64_t values_[kMaxArgs] = {0, 0, 0};
    uint32_t unbound_ = 0;
    uint32_t count_ = 0;
};

bool aboveMaxInt(double v) { return maxInt != -1 && v > static_cast<double>(maxInt); }

int64_t absolute(int64_t v) { return v < 0 ? -v : v; }

// x to the power y by repeated squaring in double precision; a negative y
// gives the reciprocal of x to the power -y.
double integerPower(int64_t x, int64_t y) {
    double base = static_cast<double>(x);
    uint64_t e = static_cast<uint64_t>(y < 0 ? -y : y);
    double result = 1.0;
    while (e != 0) {
        if (e & 1u) result *= base;
        base *= base;
        e >>= 1;
    }
    return y < 0 ? 1.0 / result : result;
}

// The shared check-or-compute step of the operations without limits.
bool checkOrDeliver(const IntegerFrame& f, uint32_t last, const ATOM& atom, SUBSTITUTION& substitution,
                    int64_t result) {
    if (f.checkMode()) return f[last] == result;
    return f.deliver(atom, substitution, result);
}

}  // namespace

bool PREC_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 2)) return false;
    if (f.checkMode()) return f[0] == f[1] + 1;
    if (f[0] <= 0) return false;
    return f.deliver(atom, substitution, f[0] - 1);
}

bool SUCC_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 2)) return false;
    if (f.checkMode()) return f[0] + 1 == f[1];
    if (maxInt != -1 && f[0] >= maxInt) return false;
    return f.deliver(atom, substitution, f[0] + 1);
}

bool ADD_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 3)) return false;
    int64_t sum = f[0] + f[1];
    if (f.checkMode()) return sum == f[2];
    if (aboveMaxInt(sum)) return false;
    return f.deliver(atom, substitution, sum);
}

bool SUBT_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 3)) return false;
    return checkOrDeliver(f, 2, atom, substitution, f[0] - f[1]);
}

bool MULT_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 3)) return false;
    int64_t product = f[0] * f[1];  // exact: two 32-bit factors
    if (f.checkMode()) return product == f[2];
    if (aboveMaxInt(product) || static_cast<double>(product) > kProductLimit) return false;
    return f.deliver(atom, substitution, product);
}

bool POW_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 3)) return false;
    if (f.checkMode()) return std::pow(static_cast<double>(f[0]), static_cast<double>(f[1])) == static_cast<double>(f[2]);
    if (!f.isBound(0) || !f.isBound(1)) return false;
    double power = integerPower(f[0], f[1]);
    if (aboveMaxInt(power) || power > kProductLimit) return false;
    // Also refuses -inf and NaN, so the truncation below is defined.
    if (!(power >= static_cast<double>(kMinInt32))) return false;
    return f.deliver(atom, substitution, static_cast<int64_t>(power));
}

bool DIV_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 3)) return false;
    if (!f.isBound(1) || f[1] == 0) return false;
    // 64-bit division: the 32-bit minimum divided by -1 is 2^31, which
    // deliver refuses, instead of a trap.
    return checkOrDeliver(f, 2, atom, substitution, f[0] / f[1]);
}

bool MOD_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 3)) return false;
    if (!f.isBound(1) || f[1] == 0) return false;
    return checkOrDeliver(f, 2, atom, substitution, f[0] % f[1]);
}

bool ABSDIFF_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 3)) return false;
    return checkOrDeliver(f, 2, atom, substitution, absolute(f[0] - f[1]));
}

bool ABS_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 2)) return false;
    return checkOrDeliver(f, 1, atom, substitution, absolute(f[0]));
}

// "#rand": check mode tests L <= X <= U without drawing; compute mode draws
// from the system library's generator, which the grounder seeds.
bool RAND_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState*) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 3)) return false;
    if (!f.isBound(0) || !f.isBound(1) || f[1] < f[0]) return false;
    if (f.checkMode()) return f[0] <= f[2] && f[2] <= f[1];
    int64_t span = f[1] - f[0] + 1;  // at most 2^32: no overflow in 64 bits
    return f.deliver(atom, substitution, f[0] + static_cast<int64_t>(std::rand()) % span);
}

// "#int" keeps its place in the match state's counter:
//   0   not started;
//   k>0 compute mode, k values delivered (L .. L+k-1), the next is L+k;
//   -1  check mode, answered.
// The counter is 64 bits wide, so L = -2^31, U = 2^31-1 counts through.
bool INT_BUILTIN::evaluate(const ATOM& atom, SUBSTITUTION& substitution, LiteralMatchState* state) const {
    IntegerFrame f;
    if (!f.read(atom, substitution, 3)) return false;
    if (!f.isBound(0) || !f.isBound(1) || f[1] < f[0]) return false;
    LiteralMatchState fresh;
    LiteralMatchState& s = state ? *state : fresh;
    if (f.checkMode()) {
        if (s.intCounter != 0) return false;
        s.intCounter = -1;
        return f[0] <= f[2] && f[2] <= f[1];
    }
    if (s.intCounter < 0) return false;
    int64_t next = f[0] + s.intCounter;
    if (next > f[1]) return false;
    if (!f.deliver(atom, substitution, next)) return false;
    ++s.intCounter;
    return true;
}

}  // namespace zeb
