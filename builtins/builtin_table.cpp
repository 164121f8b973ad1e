// The builtin table.
#include "builtins/builtin_table.h"

namespace zeb {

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

void clearBuiltinTable() { BUILTIN_TABLE.clear(); }

int32_t builtinNumberOfInputs(uint64_t pred) {
    const BUILTIN_TYPE* b = BUILTIN_TABLE.find(pred);
    return b ? b->getNumberOfInputs() : 0;
}

}  // namespace zeb
