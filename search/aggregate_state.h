// What the search keeps per aggregate while it propagates: the aggregate
// atoms that use a function, its elements sorted by value, and the grounder's
// part of its value (true elements that are no longer in the ground set).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace zeb {

class AGGREGATEFUNCTION;

struct AggregateState {
    AGGREGATEFUNCTION* function = nullptr;
    int32_t kind = 0;
    // The elements as {value, atom}, ascending by value, then atom.
    std::vector<std::pair<int32_t, uint32_t>> elements;
    // The aggregate atoms over this function, in registration order.
    std::vector<uint32_t> atoms;
    // The grounder's share: #max the greatest true value, #min the least,
    // #times the product of the true values.
    int64_t base = 0;
    bool baseKnown = false;  // #max/#min: some true value exists
};

// One occurrence of an atom as an element: the aggregate and the value.
struct ElementEntry {
    uint32_t aggregate;
    int32_t value;
};

struct AggregateStore {
    std::vector<AggregateState> states;
    std::vector<ElementEntry> entries;  // indexed by elementOccurrences
    std::map<const AGGREGATEFUNCTION*, uint32_t> indexOf;
    std::vector<uint32_t> stateOfAtom;  // per aggregate atom: state + 1, 0 unregistered

    void clear() {
        states.clear();
        entries.clear();
        indexOf.clear();
        stateOfAtom.clear();
    }
};

}  // namespace zeb
