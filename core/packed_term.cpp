// The side table of the terms too large for a packed word.
#include "core/packed_term.h"

#include <map>
#include <utility>
#include <vector>

namespace zeb {

namespace {

struct WideTerms {
    std::vector<TERM> terms;
    std::map<std::pair<int32_t, uint64_t>, uint64_t> entryOf;  // by type and index
};

WideTerms& wideTerms() {
    static WideTerms table;
    return table;
}

}  // namespace

PACKED_TERM packWideTerm(const TERM& t) {
    WideTerms& table = wideTerms();
    auto [at, fresh] = table.entryOf.try_emplace({t.type, t.value}, table.terms.size());
    if (fresh) table.terms.push_back(t);
    return (at->second << 3) | WIDE_TERM;
}

TERM wideTerm(uint64_t entry) { return wideTerms().terms[entry]; }

}  // namespace zeb
