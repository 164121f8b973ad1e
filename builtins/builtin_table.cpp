// The builtin table.
#include "builtins/builtin_table.h"

namespace zeb {

BUILTIN_TABLE_TYPE BUILTIN_TABLE;

// A null entry left by an earlier lookup counts as present too: obj is then destroyed and null is
// returned.
const BUILTIN_TYPE* BUILTIN_TABLE_TYPE::registerBuiltin(uint64_t pred, std::unique_ptr<BUILTIN_TYPE> obj) {
    auto [it, inserted] = map_.try_emplace(pred, nullptr);
    if (inserted) it->second = std::move(obj);
    return it->second.get();
}

const BUILTIN_TYPE* BUILTIN_TABLE_TYPE::lookup(uint64_t pred) {
    return map_.try_emplace(pred, nullptr).first->second.get();
}

const BUILTIN_TYPE* BUILTIN_TABLE_TYPE::find(uint64_t pred) const {
    auto it = map_.find(pred);
    return it == map_.end() ? nullptr : it->second.get();
}

// Pointers handed out by the table dangle after this call.
void clearBuiltinTable() { BUILTIN_TABLE.clear(); }

int32_t builtinNumberOfInputs(uint64_t pred) {
    const BUILTIN_TYPE* b = BUILTIN_TABLE.find(pred);
    return b ? b->getNumberOfInputs() : 0;
}

bool builtinBindsTerm(const ATOM& builtin, const TERM& t) {
    size_t i = 0;
    for (; i < builtin.args.size(); ++i) {
        const TERM& a = builtin.args[i];
        if ((a.isVariable() && a == t) || (a.isComplex() && COMPLEX_TERM::contains(complexOf(a), t))) break;
    }
    if (i == builtin.args.size()) return false;
    // A negative count is relative to the arity: -1 with three arguments becomes 2, so only the
    // last position is an output. With 0, any position qualifies. Only the first occurrence of t
    // counts, so a later one in an output position does not help.
    int64_t k = builtinNumberOfInputs(builtin.predicate);
    if (k == 0) return true;
    if (k < 0) k += static_cast<int64_t>(builtin.args.size());
    return static_cast<int64_t>(i) >= k;
}

}  // namespace zeb
