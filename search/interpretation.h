// The search's partial assignment of truth values to ground atoms, with the
// trails that take a branch back exactly, and the undo logs of the counters
// that propagation keeps inside the ground records.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cost_vector.h"
#include "core/ground_program.h"

namespace zeb {

// Atom values, powers of two so that sets of them are cheap masks.
enum ATOM_VALUE : uint8_t {
    UNDEFINED = 0,
    FALSE = 1,           // false
    MUST_BE_TRUE = 2,    // must become true, no rule supports it yet
    CONFIRMED_TRUE = 4,  // was MUST_BE_TRUE and has got a supporting rule
    TRUE = 8,            // true and supported
};

// True for propagation: MUST_BE_TRUE, CONFIRMED_TRUE or TRUE.
inline bool isTrueForPropagation(int v) { return v == MUST_BE_TRUE || v > 3; }
// True in an answer set: CONFIRMED_TRUE or TRUE.
inline bool isTrueInAnswerSet(int v) { return v > 3; }

struct INTERPRETATION {
    struct TrailEntry {
        int32_t atom;      // -1: choice marker
        int32_t oldValue;  // a marker's: mustBeTrueCount when it was pushed
    };
    struct CostTrailEntry {
        int32_t level;  // counts from 1; -1: choice marker
        uint64_t oldValue;
    };

    std::vector<uint8_t> values;  // per ground atom id
    uint32_t mustBeTrueCount = 0;
    bool trailEnabled = false;
    std::vector<TrailEntry> trail;
    std::vector<CostTrailEntry> costTrail;
    COST_VECTOR cost;

    INTERPRETATION() = default;
    INTERPRETATION(uint32_t atoms, uint8_t value, COST_VECTOR c)
        : values(atoms, value), cost(std::move(c)) {}

    uint32_t size() const { return static_cast<uint32_t>(values.size()); }
    int valueOf(uint32_t atom) const { return values[atom]; }

    // Writes a value, recording the old one while the trail is on. Keeping
    // mustBeTrueCount is the caller's.
    void set(uint32_t atom, uint8_t value) {
        if (trailEnabled) trail.push_back({static_cast<int32_t>(atom), values[atom]});
        values[atom] = value;
    }

    // Without cost levels no cost ever changes: the cost trail then holds no
    // markers either.
    void pushChoiceMarkers() {
        trail.push_back({-1, static_cast<int32_t>(mustBeTrueCount)});
        if (cost.levels() > 0) costTrail.push_back({-1, 0});
    }
    // Takes back every value and cost change since the last markers and
    // removes them; mustBeTrueCount is again what it was at the marker, as
    // every value since was taken back.
    void undoToMarker();
    // The weight of a violated weak constraint is added at its level.
    void addWeakConstraintCost(const GROUND_WEAK_CONSTRAINT& w);
};

// Saves the old values of counters before they change, per search level, so
// that a branch is taken back by walking the log backwards to its level's
// marker. An entry with a null address is the marker that opens `oldValue`'s
// level.
template <class T>
struct UndoLog {
    struct Entry {
        T* address;
        T oldValue;
    };
    std::vector<Entry> entries;
    int level = -1;  // highest level with a marker; -1 idle

    // Records the current value at `address` for level n, opening a marker for
    // every level between the last one and n.
    void record(int n, T* address) {
        if (level < n) openLevels(n);
        entries.push_back({address, *address});
    }
    void openLevels(int n) {
        while (level < n) {
            ++level;
            entries.push_back({nullptr, static_cast<T>(level)});
        }
    }
    // Takes back everything recorded above level l.
    void unwindTo(int l) {
        if (l >= level) return;
        while (!entries.empty()) {
            Entry e = entries.back();
            entries.pop_back();
            if (e.address) {
                *e.address = e.oldValue;
            } else if (static_cast<int>(e.oldValue) == l + 1) {
                break;
            }
        }
        level = l;
    }
    // Takes back everything and leaves the log empty.
    void unwindAll() {
        while (!entries.empty()) {
            Entry e = entries.back();
            entries.pop_back();
            if (e.address) *e.address = e.oldValue;
        }
    }
    void clear() {
        entries.clear();
        level = -1;
    }
};

}  // namespace zeb
