// The occurrences of every atom as propagation reads them: one flat array of
// rule and statement positions, cut into slices by offsets, so that an event
// reads one short run of offsets and follows no pointer per list.
#pragma once

#include <cstdint>
#include <vector>

namespace zeb {

// A read-only run of words inside a flat array.
struct Slice {
    const uint32_t* first = nullptr;
    const uint32_t* last = nullptr;
    const uint32_t* begin() const { return first; }
    const uint32_t* end() const { return last; }
    bool empty() const { return first == last; }
    size_t size() const { return static_cast<size_t>(last - first); }
};

// Per atom, the slices of its occurrences part by part. The atoms' slices
// follow one another in atom order, the parts of one atom in the order of
// `Part`, so that the offsets of one atom sit side by side.
class OccurrenceTable {
public:
    enum Part : uint32_t {
        HEAD,                 // rules with the atom in the head
        POSITIVE_BODY,        // rules with the atom in the positive body
        NEGATIVE_BODY,        // rules with the atom negated in the body
        POSITIVE_CONSTRAINT,  // integrity constraints with the atom positive
        NEGATIVE_CONSTRAINT,  // integrity constraints with the atom negated
        POSITIVE_WEAK,        // weak constraints with the atom positive
        NEGATIVE_WEAK,        // weak constraints with the atom negated
        PARTS
    };

    // Building: for every atom in order, every part in order, `open` then
    // the part's entries.
    void reset(size_t atoms) {
        start_.clear();
        start_.reserve(atoms * PARTS + 1);
        entries_.clear();
    }
    void open() { start_.push_back(static_cast<uint32_t>(entries_.size())); }
    void add(uint32_t entry) { entries_.push_back(entry); }
    void close() { start_.push_back(static_cast<uint32_t>(entries_.size())); }
    void clear() {
        start_ = {};
        entries_ = {};
    }

    // The parts of one atom: its offsets are read once per event.
    struct AtomParts {
        const uint32_t* entries;
        const uint32_t* start;
        Slice operator[](Part part) const { return {entries + start[part], entries + start[part + 1]}; }
    };
    // The atoms the table was built for.
    size_t atoms() const { return start_.empty() ? 0 : (start_.size() - 1) / PARTS; }
    AtomParts at(uint32_t atom) const { return {entries_.data(), start_.data() + static_cast<size_t>(atom) * PARTS}; }
    Slice of(uint32_t atom, Part part) const { return at(atom)[part]; }

private:
    std::vector<uint32_t> start_;    // atoms * PARTS + 1 offsets
    std::vector<uint32_t> entries_;  // positions, or packed constraint literals
};

}  // namespace zeb
