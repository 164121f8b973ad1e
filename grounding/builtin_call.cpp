// Prepared builtin literals: the integer fast path and the generic call
// through the builtin object with the bookkeeping of what it bound.
#include "grounding/builtin_call.h"

namespace zeb {

namespace {

bool isComparison(int32_t id) { return id >= BI_EQUAL && id <= BI_GREATER_OR_EQ; }

}  // namespace

void BUILTIN_CALL::prepare(const LITERAL& l, const BUILTIN_TYPE& b, size_t slots) {
    atom_ = &l.atom;
    builtin_ = &b;
    id_ = b.getId();
    negated_ = l.negated;
    functional_ = b.isFunctional();
    fast_ = FAST_NONE;
    size_t arity;
    if (isComparison(id_)) {
        arity = 2;
    } else if (id_ == BI_ADD || id_ == BI_SUBT || id_ == BI_MULT) {
        arity = 3;
    } else {
        return;
    }
    if (l.atom.args.size() != arity) return;
    for (size_t i = 0; i < arity; ++i) {
        const TERM& t = l.atom.args[i];
        Operand& o = operands_[i];
        if (t.isVariable() && t.variableNumber() < slots) {
            o.isVariable = true;
            o.variable = t.variableNumber();
        } else if (t.isInteger()) {
            o.isVariable = false;
            o.constant = t;
        } else {
            return;
        }
    }
    fast_ = arity == 2 ? FAST_COMPARE : FAST_ARITHMETIC;
}

bool BUILTIN_CALL::evaluateGeneric(SUBSTITUTION& s, std::vector<uint32_t>& trail, LiteralMatchState& state) const {
    size_t mark = trail.size();
    // The builtin binds at most its output: remember which variable
    // arguments were unbound, for backtracking.
    uint32_t unbound[8];
    size_t unboundCount = 0;
    for (const TERM& t : atom_->args)
        if (t.isVariable() && s[t.variableNumber()].isNull() && unboundCount < 8)
            unbound[unboundCount++] = t.variableNumber();
    bool r = builtin_->evaluate(*atom_, s, functional_ ? nullptr : &state);
    bool holds = negated_ ? !r : r;
    for (size_t k = 0; k < unboundCount; ++k)
        if (!s[unbound[k]].isNull()) {
            bool seen = false;
            for (size_t m = mark; m < trail.size(); ++m) seen |= trail[m] == unbound[k];
            if (!seen) trail.push_back(unbound[k]);
        }
    if (!holds) unbindTrail(s, trail, mark);
    return holds;
}

}  // namespace zeb
