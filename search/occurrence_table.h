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
        present_.clear();
    }
    void open() { start_.push_back(static_cast<uint32_t>(entries_.size())); }
    void add(uint32_t entry) { entries_.push_back(entry); }
    // Ends the building: the last offset, and per atom the parts it has.
    void close() {
        start_.push_back(static_cast<uint32_t>(entries_.size()));
        present_.assign(atoms(), 0);
        for (size_t a = 0; a < present_.size(); ++a)
            for (uint32_t part = 0; part < PARTS; ++part)
                if (start_[a * PARTS + part] != start_[a * PARTS + part + 1]) present_[a] |= uint8_t(1u << part);
    }
    void clear() {
        start_ = {};
        entries_ = {};
        present_ = {};
    }

    // The parts of one atom: most atoms have two or three of the seven, so
    // a handler asks `has` (one bit) before it reads a part's offsets.
    struct AtomParts {
        const uint32_t* entries;
        const uint32_t* start;
        uint8_t present;
        bool has(Part part) const { return (present >> part) & 1u; }
        Slice operator[](Part part) const { return {entries + start[part], entries + start[part + 1]}; }
    };
    // The atoms the table was built for.
    size_t atoms() const { return start_.empty() ? 0 : (start_.size() - 1) / PARTS; }
    AtomParts at(uint32_t atom) const {
        return {entries_.data(), start_.data() + static_cast<size_t>(atom) * PARTS, present_[atom]};
    }
    Slice of(uint32_t atom, Part part) const {
        const uint32_t* s = start_.data() + static_cast<size_t>(atom) * PARTS;
        return {entries_.data() + s[part], entries_.data() + s[part + 1]};
    }
    bool has(uint32_t atom, Part part) const { return (present_[atom] >> part) & 1u; }

private:
    std::vector<uint32_t> start_;    // atoms * PARTS + 1 offsets
    std::vector<uint32_t> entries_;  // positions, or packed constraint literals
    std::vector<uint8_t> present_;   // per atom, bit p: part p is not empty
};

}  // namespace zeb
