// Scoped queue of builtin literals waiting for their conjunction.
#include "driver/grammar/pending_literals.h"

#include <iterator>
#include <vector>

#include "core/store.h"

namespace zeb {

// Positions in pendingBuiltinLiterals where the nested scopes begin; the
// statement's scope begins at 0 and is not listed.
static std::vector<size_t> scopeStarts;

void queuePendingLiteral(LITERAL literal) { pendingBuiltinLiterals.push_back(std::move(literal)); }

size_t pendingLiteralCount() { return pendingBuiltinLiterals.size(); }

void openPendingScope() { scopeStarts.push_back(pendingBuiltinLiterals.size()); }

void takePendingLiterals(CONJUNCTION& into) {
    size_t start = 0;
    if (!scopeStarts.empty()) {
        start = scopeStarts.back();
        scopeStarts.pop_back();
    }
    if (start > pendingBuiltinLiterals.size()) start = pendingBuiltinLiterals.size();
    auto it = std::next(pendingBuiltinLiterals.begin(), static_cast<std::ptrdiff_t>(start));
    for (auto i = it; i != pendingBuiltinLiterals.end(); ++i) into.add(std::move(*i));
    pendingBuiltinLiterals.erase(it, pendingBuiltinLiterals.end());
}

void mergePendingScope() {
    if (!scopeStarts.empty()) scopeStarts.pop_back();
}

void resetPendingLiterals() {
    pendingBuiltinLiterals.clear();
    scopeStarts.clear();
}

}  // namespace zeb
