// A lean propagation for look-aheads: it makes the inferences of the
// generator's propagation, in the same order, for the programs whose
// look-aheads only have to tell whether an assumption fails.
#pragma once

#include <cstdint>
#include <vector>

#include "search/model_generator.h"

namespace zeb {

// Under an empty criteria list nothing reads what a look-ahead counted, so a
// look-ahead needs only the values it derives and whether it fails. This
// propagation derives them as the generator does: it takes the events in the
// order of the trail (which is the order of the event queue: every
// assignment appends one entry to each), runs the same steps on the same
// rule fields, support counts and constraint counts, and calls the
// generator's own component support check. What it leaves out is what
// nothing reads inside a look-ahead: the heuristic counters, the flags of
// confirmed atoms, the event queue and the count of must-be-true atoms (the
// choice marker restores it). The rule fields and support counts it changes
// are saved in a log of its own, without levels.
//
// It takes programs without aggregates and weak constraints whose integrity
// constraints are kept lazily and packed (`applies`); the generator keeps
// its own propagation for the others.
class LeanLookahead {
public:
    explicit LeanLookahead(MODEL_GENERATOR& g);

    // Whether the generator's run can decide its look-aheads here.
    static bool applies(const MODEL_GENERATOR& g);

    // Assumes the value for the atom (FALSE, MUST_BE_TRUE or TRUE) one level
    // deeper, propagates, and takes everything back. True when the
    // assumption fails. On success, with `stamp`, the atoms it derived get
    // the current epoch and their values in the generator's derived marks.
    // The values assigned, in order, stay in `lastTrail` when `keepTrail`.
    bool assumeAndUndo(uint32_t atom, uint8_t value, bool stamp);
    bool keepTrail = false;
    std::vector<INTERPRETATION::TrailEntry> lastTrail;

private:
    struct Saved {
        uint32_t* address;
        uint32_t oldValue;
    };
    // Per rule, its atoms in `atoms_`: the head, the positive body and the
    // negated body one after the other.
    struct Shape {
        uint32_t begin, headEnd, positiveEnd, end;
    };

    bool propagate();
    // Takes the assignments that the generator's component check made on its
    // own trail into this one.
    void takeGeneratorTrail(size_t from);
    bool onFalse(uint32_t a);
    bool openHeadsLose(Slice heads);
    bool onMustBeTrue(uint32_t a);
    bool onConfirmedTrue(uint32_t a);
    bool onTrue(uint32_t a);
    // An atom that only rule heads and packed constraints with it positive
    // hear of (the generator's simple events).
    bool headAtomTrue(uint32_t a);
    bool headsTrue(const OccurrenceTable::AtomParts& parts, uint32_t a);
    template <bool Confirmed>
    bool positiveBodiesTrue(const OccurrenceTable::AtomParts& parts);
    bool ruleBodyFalse(uint32_t ri);
    bool ruleHeadTrue(uint32_t ri, uint32_t atom);
    bool dropSupportedHead(uint32_t ri);
    bool reactToSupportCount(uint32_t a, uint32_t count);
    bool fireRule(uint32_t ri);
    bool checkSupport(uint32_t a);
    bool confirmMustBeTrueHead(uint32_t ri);
    bool closeConstraintLiterals(Slice entries, bool negated);
    bool propagateConstraint(const GROUND_CONSTRAINT& c);

    // The trail and the log are arrays written through a cursor; running
    // out of room doubles them.
    [[gnu::noinline]] void growTrail();
    [[gnu::noinline]] void growLog();
    void set(uint32_t& field, uint32_t value) {
        if (logEnd_ == logLimit_) growLog();
        *logEnd_++ = {&field, field};
        field = value;
    }
    // A head atom that is FALSE reacts to no change of its support count,
    // and no step reads the count of a false atom: its count is left alone.
    uint32_t decrementSupport(uint32_t a) {
        uint32_t& count = supportCount_[a];
        if (logEnd_ == logLimit_) growLog();
        *logEnd_++ = {&count, count};
        return --count;
    }
    void assign(uint32_t a, uint8_t value) {
        if (trailEnd_ == trailLimit_) growTrail();
        *trailEnd_++ = {static_cast<int32_t>(a), values_[a]};
        values_[a] = value;
    }
    bool hasNoUndecidedBody(const GROUND_RULE& r) const { return r.openPositive == 0 && r.openNegative == 0; }

    MODEL_GENERATOR& g_;
    GROUND_RULE* rules_;
    std::vector<GROUND_CONSTRAINT>& constraints_;
    uint8_t* values_;
    std::vector<uint32_t>& supportCount_;
    const OccurrenceTable& occurrences_;
    const uint8_t* simpleEvents_;
    const bool components_;
    std::vector<uint32_t> atoms_;
    std::vector<Shape> shapes_;
    std::vector<INTERPRETATION::TrailEntry> trailStore_;
    INTERPRETATION::TrailEntry *trail_ = nullptr, *trailEnd_ = nullptr, *trailLimit_ = nullptr;
    std::vector<Saved> logStore_;
    Saved *log_ = nullptr, *logEnd_ = nullptr, *logLimit_ = nullptr;
    size_t next_ = 0;  // the next trail entry to propagate
};

}  // namespace zeb
