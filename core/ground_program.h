// The ground atom table, the records of the ground program and the sets of
// ground atoms per predicate (input facts, interpretations).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/atom.h"
#include "core/term.h"
#include "core/packed_term.h"

namespace zeb {

uint64_t indexTermHash(const TERM& t);
uint64_t groundAtomHash(const ATOM& a);

// Ground atom to dense id (0, 1, 2, ... in order of first interning). After
// the freeze a new atom is the internal error "freeze violation".
// An atom is kept compactly as its predicate and a run of arguments in one
// array; its ATOM is built when atomOf first asks for it (an aggregate atom
// at once) and kept, so that references stay valid.
//
// An atom whose id nothing reads may be counted without being kept: it
// then adds to size() but has no id of its own (countUnkept); the kept
// atoms' ids stay dense from 0.
class GROUND_ATOM_TABLE_TYPE {
public:
    uint32_t intern(const ATOM& atom);
    // As intern; `created` tells whether the atom was new.
    uint32_t intern(const ATOM& atom, bool& created);
    void countUnkept() { ++unkept_; }
    // An atom counted unkept has been interned since.
    void uncountUnkept() { --unkept_; }
    uint32_t keptCount() const { return static_cast<uint32_t>(predicates_.size()); }
    // The id of a known atom, or -1 when it was never interned.
    int64_t find(const ATOM& atom) const;
    const ATOM& atomOf(uint32_t id) const;
    // The atom of an id copied into `out`, without keeping a built ATOM
    // for it (atomOf keeps one per id it is asked for).
    void copyAtom(uint32_t id, ATOM& out) const;
    uint32_t predicateOf(uint32_t id) const { return predicates_[id]; }
    uint32_t size() const { return static_cast<uint32_t>(predicates_.size() + unkept_); }

private:
    void grow();
    bool equals(uint32_t id, uint64_t hash, const ATOM& atom) const;
    const ATOM* builtAtom(uint32_t id) const {
        return id < builtIndex_.size() && builtIndex_[id] != 0 ? &built_[builtIndex_[id] - 1] : nullptr;
    }
    void keepBuilt(uint32_t id, ATOM atom) const;
    // The arguments of a kept atom that is no aggregate, into out.
    void unpackArguments(uint32_t id, std::vector<TERM>& out) const;

    std::vector<uint32_t> predicates_;  // per id
    uint64_t unkept_ = 0;
    // A ground argument as one word: the type in the low three bits, the
    // variable number or table index above them.
    static uint64_t packArgument(const TERM& t) { return (t.value << 3) | static_cast<uint64_t>(t.type & 7); }
    static TERM unpackArgument(uint64_t word);

    std::vector<uint64_t> argsAt_{0};   // id's arguments: args_[argsAt_[id], argsAt_[id + 1])
    std::vector<uint64_t> args_;        // packed arguments
    std::vector<uint32_t> hashes_;      // per id: the low half of the atom's hash
    std::vector<uint32_t> slots_;       // open addressing: id + 1, 0 empty
    mutable std::deque<ATOM> built_;    // entries never move
    mutable std::vector<uint32_t> builtIndex_;  // per id: index in built_ + 1, 0 when not built
};

extern GROUND_ATOM_TABLE_TYPE GROUND_ATOM_TABLE;
extern bool groundAtomTableFrozen;
extern uint64_t groundAtomCount;  // the table's size at the freeze

inline uint32_t internGroundAtom(const ATOM& a) { return GROUND_ATOM_TABLE.intern(a); }

struct GROUND_LITERAL {
    uint32_t id = 0;
    bool negated = false;
};

// Positive literals before negated ones; `negativeStart` marks the first
// negated literal (the end when there is none).
struct GROUND_CONJUNCTION {
    std::vector<GROUND_LITERAL> literals;
    size_t negativeStart = 0;

    GROUND_CONJUNCTION() = default;
    explicit GROUND_CONJUNCTION(std::vector<GROUND_LITERAL> l) : literals(std::move(l)) { recompute(); }
    GROUND_CONJUNCTION(const GROUND_CONJUNCTION& o) : literals(o.literals) { recompute(); }
    GROUND_CONJUNCTION& operator=(const GROUND_CONJUNCTION& o) {
        literals = o.literals;
        recompute();
        return *this;
    }
    GROUND_CONJUNCTION(GROUND_CONJUNCTION&&) noexcept = default;
    GROUND_CONJUNCTION& operator=(GROUND_CONJUNCTION&&) noexcept = default;
    void recompute();
    size_t size() const { return literals.size(); }
    bool empty() const { return literals.empty(); }
};

struct GROUND_RULE {
    std::unique_ptr<std::vector<uint32_t>> head;  // absent: no head
    std::unique_ptr<GROUND_CONJUNCTION> body;     // absent: no body
    // Search state (the answer-set search reads and writes it). The counters
    // are 32 bits wide so that a rule of any length can be searched.
    int32_t supportWaiting = 0;
    bool inCheck = false;
    bool noCheck = true;
    uint32_t state = 0, openHead = 0, openPositive = 0, openNegative = 0, mustHead = 0, mustPositive = 0,
             supportedHead = 0;
    // Grounder state while an instance waits for its aggregates.
    std::vector<LITERAL> pendingAggregates;
    std::unique_ptr<std::vector<TERM>> substitution;

    GROUND_RULE() = default;
    GROUND_RULE(const GROUND_RULE& o);
    GROUND_RULE& operator=(const GROUND_RULE& o);
    GROUND_RULE(GROUND_RULE&&) noexcept = default;
    GROUND_RULE& operator=(GROUND_RULE&&) noexcept = default;
};

// The search fields of constraints are 32 bits wide, as those of rules.
struct GROUND_CONSTRAINT {
    GROUND_CONJUNCTION body;
    uint32_t satisfied = 0, openPositive = 0, openNegative = 0;
};

struct GROUND_WEAK_CONSTRAINT {
    GROUND_CONJUNCTION body;
    uint32_t satisfied = 0, openPositive = 0, openNegative = 0;
    TERM weight;  // integer, thousandths
    TERM level;   // integer
};

extern std::vector<GROUND_RULE> groundRules;
extern std::vector<GROUND_CONSTRAINT> groundConstraints;
extern std::vector<GROUND_WEAK_CONSTRAINT> groundWeakConstraints;
extern std::vector<GROUND_WEAK_CONSTRAINT> fixedWeakConstraints;
extern uint32_t maxWeakConstraintLevel;

// Per predicate index, the ordered set of its ground atoms. The reader's
// facts may be staged instead: kept as bare tuples of packed terms (a word a
// term, where an atom in a set costs a node, an argument vector and their
// allocations) and entered into the set only when something reads the set.
// The grounder and the output take staged facts as sorted tuples without
// any set.
class PREDICATE_ATOM_SETS {
public:
    bool insert(const ATOM& atom);
    // Keeps a fact (an atom that is not an aggregate) for its set.
    void stage(const ATOM& atom);
    // The same for the atom pred(args[0], ..., args[arity - 1]).
    void stage(uint32_t pred, const TERM* args, uint32_t arity);
    bool contains(const ATOM& atom) const;
    void erase(const ATOM& atom);
    void clear();
    const ATOM_SET* setOf(uint32_t pred) const {
        settle(pred);
        return pred < sets_.size() ? &sets_[pred] : nullptr;
    }
    ATOM_SET* mutableSetOf(uint32_t pred) {
        settle(pred);
        return pred < sets_.size() ? &sets_[pred] : nullptr;
    }
    size_t predicateCount() const { return sets_.size(); }
    size_t atomCount() const;
    void appendAtomNames(std::vector<std::string>& out) const;

    // When predicate pred has staged facts and an empty set: sorts its
    // staged tuples in ATOM order without duplicates and returns them with
    // their count and arity (they stay staged); otherwise null, and the set
    // is to be read.
    const PACKED_TERM* sortedStagedFacts(uint32_t pred, size_t& count, uint32_t& arity);
    // Forgets the staged facts of pred (once they were taken elsewhere).
    void dropStaged(uint32_t pred);

private:
    struct Staged {
        uint32_t arity = 0;
        bool sorted = false;  // in ATOM order, without duplicates
        std::vector<PACKED_TERM> args;  // arity terms a fact; facts of arity 0 go to the set
    };
    // Enters the staged facts of pred into its set.
    void settle(uint32_t pred) const {
        if (pred < staged_.size() && !staged_[pred].args.empty()) settleStaged(pred);
    }
    void settleStaged(uint32_t pred) const;
    void settleAll() const;
    void grow(uint32_t pred);

    mutable std::vector<ATOM_SET> sets_;
    mutable std::vector<Staged> staged_;
};

// True part and undefined part; an atom in neither is false.
struct PARTIAL_INTERPRETATION {
    PREDICATE_ATOM_SETS truePart;
    PREDICATE_ATOM_SETS undefinedPart;

    bool isTrue(const LITERAL& l) const;
};

extern PREDICATE_ATOM_SETS edbFacts;
extern PARTIAL_INTERPRETATION globalInterpretation;

}  // namespace zeb
