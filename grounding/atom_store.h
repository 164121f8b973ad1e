// The grounder's working store of ground atoms: per predicate, the argument
// tuples of its atoms in one flat vector of packed terms, their truth in I, Delta and NF, and
// lazily built per-argument hash indices. One slot per distinct atom; an atom
// never leaves the store, it only changes truth.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/term.h"
#include "grounding/inline_vector.h"
#include "core/packed_term.h"

namespace zeb {

inline constexpr uint32_t NO_SLOT = ~0u;

// Truth of an atom in one interpretation (I, Delta or NF).
enum TRUTH : uint8_t { TRUTH_ABSENT = 0, TRUTH_UNDEFINED = 1, TRUTH_TRUE = 2 };

inline uint64_t mixHash(uint64_t h) {
    h ^= h >> 31;
    h *= 0x7FB5D329728EA185ull;
    h ^= h >> 27;
    h *= 0x81DADEF4BC2DD44Dull;
    h ^= h >> 33;
    return h;
}

// Parts of a predicate's extension that an index lookup addresses.
enum INDEX_PART : int {
    PART_EDB = 0,
    PART_I_TRUE = 1,
    PART_I_UNDEFINED = 2,
    PART_DELTA_TRUE = 3,
    PART_DELTA_UNDEFINED = 4,
};

// What an argument's index has been built on.
enum ARGUMENT_STATUS : uint8_t { NOT_BUILT = 0, BUILT_ON_EDB = 1, BUILT_ON_I = 2, BUILT_ON_I_AND_DELTA = 3 };

// Hash multimap over one argument position: each key leads to the chain of
// the slots that have it, in insertion order. Chains are threaded through a
// per-slot `next` array, so an entry costs four bytes; the array starts at
// the lowest slot the multimap may hold (a Delta holds recent slots only).
class ArgumentMultimap {
public:
    ArgumentMultimap() = default;
    // A multimap that holds no slot below `base`.
    explicit ArgumentMultimap(uint32_t base) : base_(base) {}
    void insert(PACKED_TERM key, uint32_t slot);
    void insert(const TERM& key, uint32_t slot) { insert(packTerm(key), slot); }
    // First slot with the key, NO_SLOT when none.
    uint32_t first(PACKED_TERM key) const;
    uint32_t first(const TERM& key) const { return first(packTerm(key)); }
    uint32_t next(uint32_t slot) const { return next_[slot - base_]; }
    // Number of distinct keys.
    size_t distinctKeys() const { return used_; }
    // Empties the index and gives back its memory beyond a small table.
    void clear();

private:
    struct Bucket {
        uint64_t key = 0;
        uint32_t head = NO_SLOT;
        uint32_t tail = NO_SLOT;
    };
    void grow();
    std::vector<Bucket> table_;
    size_t used_ = 0;
    uint32_t base_ = 0;
    std::vector<uint32_t> next_;  // by slot - base_
};

class PredicateStore;

// The argument indices of one predicate, built per argument on first use:
// a multimap over the atoms of I (the true and the undefined part share its
// chains; the matcher tells them apart by the atoms' truth) and, while the
// predicate's component is grounded, one over Delta, emptied after every
// iteration. The I multimaps are kept in step as atoms are committed.
class INDEX_TYPE {
public:
    INDEX_TYPE(uint32_t arity, bool inputPredicate) : arity_(arity), inputPredicate_(inputPredicate) {}

    // 1 over input facts, 2 over I, 3 over I and Delta (once a Delta part
    // was built).
    int getKind() const { return inputPredicate_ ? 1 : (deltaUsed_ ? 3 : 2); }
    ARGUMENT_STATUS status(uint32_t argument) const;

    // The multimap of the argument for the part (true and undefined parts
    // of I, or of Delta, are the same multimap), built when needed.
    // `lookup` is false when only the multimap's count of keys is read.
    const ArgumentMultimap& find(const PredicateStore& store, uint32_t argument, INDEX_PART part,
                                 bool lookup = true);
    // The multimap over I of the argument, nullptr while not built.
    const ArgumentMultimap* builtOnI(uint32_t argument) const {
        return parts_ && argument < parts_->iPart.size() ? parts_->iPart[argument].get() : nullptr;
    }
    // Enters a slot newly committed to I into every built I multimap.
    void insert(const PredicateStore& store, uint32_t slot);
    // Frees the multimaps over I that no lookup has read, only a count of
    // their keys (once the predicate's atoms no longer change).
    void releaseCountOnly();
    // Empties the Delta multimaps (statuses 3 become 2).
    void clearDelta() {
        if (parts_) parts_->deltaPart.clear();
    }

private:
    // Allocated with the first multimap: most predicates of a program with
    // a predicate per input line never get one.
    struct Parts {
        std::vector<std::unique_ptr<ArgumentMultimap>> iPart;
        std::vector<std::unique_ptr<ArgumentMultimap>> deltaPart;
        std::vector<uint8_t> lookedUp;  // per argument: a lookup read the I multimap
    };
    uint32_t arity_;
    bool inputPredicate_;
    bool deltaUsed_ = false;
    std::unique_ptr<Parts> parts_;
};

// The atoms of one predicate. A propositional predicate has at most one atom
// (slot 0): it needs no hash table, and its per-slot data lives inside the
// object.
class PredicateStore {
public:
    PredicateStore(uint32_t arity, bool inputPredicate) : arity_(arity), index_(arity, inputPredicate) {}

    uint32_t arity() const { return arity_; }
    uint32_t size() const { return count_; }
    // The packed arguments of a slot, and one argument or all of them as
    // terms.
    const PACKED_TERM* words(uint32_t slot) const { return args_.data() + static_cast<size_t>(slot) * arity_; }
    TERM arg(uint32_t slot, uint32_t i) const { return unpackTerm(words(slot)[i]); }
    void unpack(uint32_t slot, TERM* out) const {
        const PACKED_TERM* w = words(slot);
        for (uint32_t i = 0; i < arity_; ++i) out[i] = unpackTerm(w[i]);
    }

    // The slot of the tuple (arity terms), NO_SLOT when absent.
    uint32_t find(const TERM* tuple) const;
    // The slot of the tuple, created (absent everywhere) when new.
    uint32_t findOrAdd(const TERM* tuple);
    // The same for a tuple of packed terms.
    uint32_t findOrAddPacked(const PACKED_TERM* tuple);

    TRUTH inI(uint32_t s) const { return static_cast<TRUTH>(state_[s] & 3); }
    TRUTH inDelta(uint32_t s) const { return static_cast<TRUTH>((state_[s] >> 2) & 3); }
    TRUTH inNF(uint32_t s) const { return static_cast<TRUTH>((state_[s] >> 4) & 3); }
    void setNF(uint32_t s, TRUTH t) { state_[s] = static_cast<uint8_t>((state_[s] & ~0x30) | (t << 4)); }
    void setDelta(uint32_t s, TRUTH t) { state_[s] = static_cast<uint8_t>((state_[s] & ~0x0C) | (t << 2)); }
    // Records t for the slot in I (an atom enters I once, then may only turn
    // from undefined to true); keeps the I indices in step.
    void commitToI(uint32_t s, TRUTH t);

    // Slots in Delta and in NF. The slots of I are those with a truth in
    // I; nearly every slot is.
    std::vector<uint32_t>& deltaSlots() { return delta_; }
    std::vector<uint32_t>& nfSlots() { return nf_; }
    const std::vector<uint32_t>& deltaSlots() const { return delta_; }

    // Moves NF into Delta (Delta must have been committed and emptied).
    void nfBecomesDelta();
    // Forgets Delta after it was committed to I.
    void clearDelta();

    // The predicate's argument indices.
    INDEX_TYPE& index() { return index_; }
    // Number of distinct values at a position in I (and Delta).
    size_t distinctInI(uint32_t position) {
        return index_.find(*this, position, PART_I_TRUE, false).distinctKeys();
    }
    // The same count for a predicate whose atoms no longer change: taken
    // from the argument's index when one is built, otherwise counted once
    // without building an index that no lookup may ever read.
    size_t distinctInFixedI(uint32_t position) const;
    size_t distinctInDelta(uint32_t position) {
        return delta_.empty() ? 0 : index_.find(*this, position, PART_DELTA_TRUE, false).distinctKeys();
    }

    // Frees the lookup structures (table and indices, and the cache of
    // output numbers unless kept); the atoms and their truth stay readable.
    void releaseLookups(bool keepOutputNumbers = false);
    // Makes room for `atoms` more atoms at once (the input facts), so that
    // the arrays grow without copies.
    void reserve(size_t atoms);

    // Per-slot cache of the output builder's number of the atom's name;
    // -1 while unknown.
    int32_t outputNumber(uint32_t s) const { return s < outputNumbers_.size() ? outputNumbers_[s] : -1; }
    void setOutputNumber(uint32_t s, int32_t n);
    // Whether the atom was entered into the ground atom table.
    bool interned(uint32_t s) const { return (state_[s] & 0x40) != 0; }
    void markInterned(uint32_t s) { state_[s] |= 0x40; }

private:
    uint32_t findPacked(const PACKED_TERM* tuple) const;
    uint64_t hashTuple(const PACKED_TERM* tuple) const;
    bool equalTuple(uint32_t slot, const PACKED_TERM* tuple) const;
    void growTable();
    void rehash(size_t size);

    uint32_t arity_;
    uint32_t count_ = 0;
    std::vector<PACKED_TERM> args_;
    InlineVector<uint8_t, 8> state_;  // bits 0-1 I, 2-3 Delta, 4-5 NF, 6 interned
    // Open addressing: (hash << 32) | (slot + 1); 0 is empty. The hash in
    // the entry spares a visit to the slot for most mismatches; growing the
    // table hashes the tuples again.
    std::vector<uint64_t> table_;
    std::vector<uint32_t> delta_, nf_;
    INDEX_TYPE index_;
    InlineVector<int32_t, 2> outputNumbers_;
};

// One store per predicate index, created on demand.
class ATOM_STORE {
public:
    PredicateStore& of(uint32_t predicate);
    PredicateStore* find(uint32_t predicate) const {
        return predicate < stores_.size() ? stores_[predicate].get() : nullptr;
    }
    void release(uint32_t predicate) {
        if (predicate < stores_.size()) stores_[predicate].reset();
    }
    size_t predicateCount() const { return stores_.size(); }
    void clear() { stores_.clear(); }

private:
    std::vector<std::unique_ptr<PredicateStore>> stores_;
};

}  // namespace zeb
