// The grounder's compact atom store and its argument indices.
#include "grounding/atom_store.h"

#include <algorithm>

#include "core/store.h"

namespace zeb {

// Stores each distinct argument tuple once under a dense slot number and finds slots again by
// whole tuple or by single argument. Tuples go through an open-addressing table whose probes
// compare hashes before words; single arguments go through multimaps that are built at the first
// request and chain slots with equal keys. Truth moves in a cycle: NF becomes Delta, Delta is
// committed to I, and Delta is cleared before the next round. Table sizes are powers of two, so
// that a mask can replace the modulo, and a free entry always remains to end a probe.
void ArgumentMultimap::grow() {
    std::vector<Bucket> old;
    old.swap(table_);
    table_.assign(old.empty() ? 16 : old.size() * 2, Bucket{});
    size_t mask = table_.size() - 1;
    for (const Bucket& b : old) {
        if (b.head == NO_SLOT) continue;
        size_t i = mixHash(b.key) & mask;
        while (table_[i].head != NO_SLOT) i = (i + 1) & mask;
        table_[i] = b;
    }
}

void ArgumentMultimap::insert(PACKED_TERM key, uint32_t slot) {
    // Four fifths full at most: the key inside each bucket keeps the longer
    // probes cheap, and a table that doubles later holds less at every size.
    if ((used_ + 1) * 5 > table_.size() * 4) grow();
    // A slot below base_ would wrap around to a huge offset, so the base must be a lower limit of
    // all slots inserted.
    uint32_t at = slot - base_;
    // resize grows the capacity geometrically but touches only what is used.
    if (at >= next_.size()) next_.resize(static_cast<size_t>(at) + 1, NO_SLOT);
    // Ends the chain at this slot; clear() leaves old links in next_, so the value cannot be
    // assumed. A slot may be inserted only once: repeated under its key while it is the tail, it
    // would link to itself and the chain would never end.
    next_[at] = NO_SLOT;
    size_t mask = table_.size() - 1;
    size_t i = mixHash(key) & mask;
    while (table_[i].head != NO_SLOT) {
        if (table_[i].key == key) {
            // Appending at the tail keeps the chain in insertion order without walking it.
            next_[table_[i].tail - base_] = slot;
            table_[i].tail = slot;
            return;
        }
        i = (i + 1) & mask;
    }
    table_[i] = Bucket{key, slot, slot};
    // Counts keys, not slots, which is what distinctKeys reports and what the fill limit needs: 16
    // buckets take 12 keys, and the next insert grows the table.
    ++used_;
}

uint32_t ArgumentMultimap::first(PACKED_TERM key) const {
    // Without a table the mask would be computed from size 0 and the probe would read out of
    // range.
    if (table_.empty()) return NO_SLOT;
    size_t mask = table_.size() - 1;
    for (size_t i = mixHash(key) & mask; table_[i].head != NO_SLOT; i = (i + 1) & mask)
        if (table_[i].key == key) return table_[i].head;
    return NO_SLOT;
}

void ArgumentMultimap::clear() {
    if (used_ == 0) return;
    // A table of up to 64 buckets is wiped and kept for reuse; a larger one is freed and starts
    // again at 16.
    if (table_.size() > 64) {
        std::vector<Bucket>().swap(table_);
    } else {
        std::fill(table_.begin(), table_.end(), Bucket{});
    }
    used_ = 0;
}

uint64_t PredicateStore::hashTuple(const PACKED_TERM* tuple) const {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    // The running hash goes into each step, so the same terms in another order generally hash
    // differently.
    for (uint32_t i = 0; i < arity_; ++i) h = mixHash(h ^ tuple[i]) + i;
    return h;
}

bool PredicateStore::equalTuple(uint32_t slot, const PACKED_TERM* tuple) const {
    const PACKED_TERM* a = words(slot);
    for (uint32_t i = 0; i < arity_; ++i)
        if (a[i] != tuple[i]) return false;
    return true;
}

// The table holds `atoms` atoms and one more while at most four fifths of
// it are used: the 32-bit hash beside each slot keeps the longer probes
// cheap, and a table that doubles later holds less at every size.
static bool roomFor(size_t atoms, size_t tableSize) { return (atoms + 1) * 5 <= tableSize * 4; }

// Doubles the table; the hash in each entry places it anew without reading
// the tuple. A table starts small: programs with a predicate per input line
// (a front-end's hypotheses) have hundreds of thousands of one-atom stores.
void PredicateStore::growTable() { rehash(table_.empty() ? 4 : table_.size() * 2); }

void PredicateStore::reserve(size_t atoms) {
    args_.reserve(args_.size() + atoms * arity_);
    state_.reserve(state_.size() + atoms);
    // The single atom of a propositional predicate is slot 0 by definition and needs no table.
    if (arity_ == 0) return;
    // Starting from 16 and doubling keeps the size a power of two. For 100 atoms in an empty
    // store, 101 * 5 = 505 exceeds 64 * 4 = 256 but not 128 * 4 = 512, so 128 entries are taken.
    size_t size = std::max<size_t>(table_.size(), 16);
    while (!roomFor(count_ + atoms, size)) size *= 2;
    if (size > table_.size()) rehash(size);
}

void PredicateStore::rehash(size_t size) {
    std::vector<uint64_t> old;
    old.swap(table_);
    table_.assign(size, 0);
    size_t mask = table_.size() - 1;
    for (uint64_t e : old) {
        if (e == 0) continue;
        // The upper half of an entry is the same 32-bit hash that findPacked masks, so lookups
        // begin at the position chosen here.
        size_t i = static_cast<uint32_t>(e >> 32) & mask;
        while (table_[i] != 0) i = (i + 1) & mask;
        table_[i] = e;
    }
}

namespace {

// A tuple packed on the stack, or on the heap when it is long.
class PackedTuple {
public:
    PackedTuple(const TERM* tuple, uint32_t arity) {
        if (arity > kLocal) heap_.resize(arity);
        // Up to 8 terms stay in local_. The pointer leads into this very object, so a copy would
        // still point at the original's words.
        words_ = arity > kLocal ? heap_.data() : local_;
        for (uint32_t i = 0; i < arity; ++i) words_[i] = packTerm(tuple[i]);
    }
    const PACKED_TERM* words() const { return words_; }

private:
    static constexpr uint32_t kLocal = 8;
    PACKED_TERM local_[kLocal];
    std::vector<PACKED_TERM> heap_;
    PACKED_TERM* words_;
};

}  // namespace

// The temporary tuple lives until the end of the full expression, so its words stay valid during
// the call.
uint32_t PredicateStore::find(const TERM* tuple) const { return findPacked(PackedTuple(tuple, arity_).words()); }

uint32_t PredicateStore::findOrAdd(const TERM* tuple) { return findOrAddPacked(PackedTuple(tuple, arity_).words()); }

uint32_t PredicateStore::findPacked(const PACKED_TERM* tuple) const {
    if (arity_ == 0) return count_ == 0 ? NO_SLOT : 0;
    if (table_.empty()) return NO_SLOT;
    uint32_t h = static_cast<uint32_t>(hashTuple(tuple));
    size_t mask = table_.size() - 1;
    for (size_t i = h & mask; table_[i] != 0; i = (i + 1) & mask) {
        uint64_t e = table_[i];
        if (static_cast<uint32_t>(e >> 32) != h) continue;
        // Entries hold slot + 1, so that slot 0 with hash 0 is not mistaken for an empty entry.
        uint32_t s = static_cast<uint32_t>(e) - 1;
        if (equalTuple(s, tuple)) return s;
    }
    return NO_SLOT;
}

uint32_t PredicateStore::findOrAddPacked(const PACKED_TERM* tuple) {
    if (arity_ == 0) {
        if (count_ == 0) {
            count_ = 1;
            state_.push_back(0);
        }
        return 0;
    }
    // Growth comes before the probe: afterwards it would make the position i worthless. It also
    // guarantees the empty entry that ends the loop.
    if (!roomFor(count_, table_.size())) growTable();
    uint32_t h = static_cast<uint32_t>(hashTuple(tuple));
    size_t mask = table_.size() - 1;
    size_t i = h & mask;
    for (; table_[i] != 0; i = (i + 1) & mask) {
        uint64_t e = table_[i];
        if (static_cast<uint32_t>(e >> 32) != h) continue;
        uint32_t s = static_cast<uint32_t>(e) - 1;
        if (equalTuple(s, tuple)) return s;
    }
    // The probe stopped at an empty entry, so the tuple is new and i is its place. The slot
    // number, the words in args_ and the state byte must be added together, as all are addressed
    // by slot.
    uint32_t s = count_++;
    args_.insert(args_.end(), tuple, tuple + arity_);
    state_.push_back(0);
    table_[i] = (static_cast<uint64_t>(h) << 32) | (s + 1);
    return s;
}

size_t PredicateStore::distinctInFixedI(uint32_t position) const {
    if (const ArgumentMultimap* map = index_.builtOnI(position)) return map->distinctKeys();
    // Open addressing over the packed keys; 0 marks an empty entry, so a
    // key 0 (no ground term packs to it) would be counted apart.
    std::vector<uint64_t> keys(16, 0);
    size_t distinct = 0;
    bool zero = false;
    for (uint32_t s = 0; s < count_; ++s) {
        if (inI(s) == TRUTH_ABSENT) continue;
        uint64_t key = words(s)[position];
        if (key == 0) {
            zero = true;
            continue;
        }
        if ((distinct + 1) * 4 > keys.size() * 3) {
            // The vector made at double size is swapped in, so keys becomes the larger, empty
            // table and old holds the entries to place again. With 16 entries this happens once 12
            // keys are in.
            std::vector<uint64_t> old(keys.size() * 2, 0);
            old.swap(keys);
            for (uint64_t k : old)
                if (k != 0) {
                    size_t i = mixHash(k) & (keys.size() - 1);
                    while (keys[i] != 0) i = (i + 1) & (keys.size() - 1);
                    keys[i] = k;
                }
        }
        size_t mask = keys.size() - 1;
        size_t i = mixHash(key) & mask;
        while (keys[i] != 0 && keys[i] != key) i = (i + 1) & mask;
        if (keys[i] == 0) {
            keys[i] = key;
            ++distinct;
        }
    }
    return distinct + (zero ? 1 : 0);
}

// With the table gone, a find on a predicate with arguments reports NO_SLOT even for stored atoms,
// and findOrAdd would give them second slots; neither may follow this call. Reading by slot still
// works.
void PredicateStore::releaseLookups(bool keepOutputNumbers) {
    std::vector<uint64_t>().swap(table_);
    index_ = INDEX_TYPE(arity_, false);
    if (!keepOutputNumbers) outputNumbers_.release();
}

void PredicateStore::commitToI(uint32_t s, TRUTH t) {
    TRUTH old = inI(s);
    // True is final, and repeating the present truth is no change.
    if (old == TRUTH_TRUE || old == t) return;
    state_[s] = static_cast<uint8_t>((state_[s] & ~3) | t);
    // An atom going from undefined to true is already in the index chains; inserting it again
    // would corrupt them.
    if (old != TRUTH_ABSENT) return;
    index_.insert(*this, s);
}

void PredicateStore::nfBecomesDelta() {
    // Each truth is copied before its NF bits are wiped. Delta must be empty on entry: slots left
    // in it would drop out of the list while their Delta bits stayed set.
    for (uint32_t s : nf_) {
        setDelta(s, inNF(s));
        setNF(s, TRUTH_ABSENT);
    }
    delta_.swap(nf_);
    nf_.clear();
}

void PredicateStore::clearDelta() {
    // The list is the only record of which slots carry Delta bits, so the bits go first.
    for (uint32_t s : delta_) setDelta(s, TRUTH_ABSENT);
    // A small Delta gives its memory back: a store that gets a few atoms
    // once (a propositional predicate) would keep it for the whole run.
    if (delta_.capacity() <= 16)
        std::vector<uint32_t>().swap(delta_);
    else
        delta_.clear();
    // The Delta multimaps describe the old slots; dropping them makes the next find build new
    // ones.
    index_.clearDelta();
}

ARGUMENT_STATUS INDEX_TYPE::status(uint32_t argument) const {
    if (!parts_) return NOT_BUILT;
    const auto& iPart = parts_->iPart;
    const auto& deltaPart = parts_->deltaPart;
    bool inI = argument < iPart.size() && iPart[argument];
    // A multimap over Delta alone still counts as not built.
    if (!inI) return NOT_BUILT;
    if (inputPredicate_) return BUILT_ON_EDB;
    return argument < deltaPart.size() && deltaPart[argument] ? BUILT_ON_I_AND_DELTA : BUILT_ON_I;
}

const ArgumentMultimap& INDEX_TYPE::find(const PredicateStore& store, uint32_t argument, INDEX_PART part,
                                         bool lookup) {
    bool delta = part == PART_DELTA_TRUE || part == PART_DELTA_UNDEFINED;
    if (!parts_) parts_ = std::make_unique<Parts>();
    auto& parts = delta ? parts_->deltaPart : parts_->iPart;
    if (parts.size() < arity_) parts.resize(arity_);
    if (lookup && !delta) {
        if (parts_->lookedUp.size() < arity_) parts_->lookedUp.resize(arity_, 0);
        // Remembers a real lookup, so that releaseCountOnly spares this multimap.
        parts_->lookedUp[argument] = 1;
    }
    auto& map = parts[argument];
    if (!map) {
        if (delta) {
            const std::vector<uint32_t>& slots = store.deltaSlots();
            // Starting at the lowest slot keeps the next array short: slots 1000 and 1003 need 4
            // links instead of 1004. Slots added to Delta after this point are not entered, so
            // Delta must be complete before the first lookup.
            map = std::make_unique<ArgumentMultimap>(slots.empty() ? 0
                                                                   : *std::min_element(slots.begin(), slots.end()));
            deltaUsed_ = true;
            for (uint32_t s : store.deltaSlots()) map->insert(store.words(s)[argument], s);
        } else {
            map = std::make_unique<ArgumentMultimap>();
            for (uint32_t s = 0; s < store.size(); ++s)
                if (store.inI(s) != TRUTH_ABSENT) map->insert(store.words(s)[argument], s);
        }
    }
    return *map;
}

void INDEX_TYPE::releaseCountOnly() {
    if (!parts_) return;
    auto& iPart = parts_->iPart;
    // A freed multimap is not lost for good: find builds it again from the store.
    for (uint32_t p = 0; p < iPart.size(); ++p)
        if (p >= parts_->lookedUp.size() || !parts_->lookedUp[p]) iPart[p].reset();
}

void INDEX_TYPE::insert(const PredicateStore& store, uint32_t slot) {
    if (!parts_) return;
    const PACKED_TERM* a = store.words(slot);
    const auto& iPart = parts_->iPart;
    for (uint32_t p = 0; p < iPart.size(); ++p)
        if (iPart[p]) iPart[p]->insert(a[p], slot);
}

void PredicateStore::setOutputNumber(uint32_t s, int32_t n) {
    // Sizing for all present atoms at once avoids growing for each slot: with 50 atoms, setting
    // slot 3 makes 50 entries, the others -1.
    if (s >= outputNumbers_.size()) outputNumbers_.resize(std::max<size_t>(s + 1, count_), -1);
    outputNumbers_[s] = n;
}

PredicateStore& ATOM_STORE::of(uint32_t predicate) {
    // Growing the vector moves only the owning pointers, so references to stores handed out
    // earlier stay valid until release or clear.
    if (predicate >= stores_.size()) stores_.resize(predicate + 1);
    auto& store = stores_[predicate];
    if (!store)
        store = std::make_unique<PredicateStore>(PREDICATE_TABLE.arity(predicate),
                                                 PREDICATE_TABLE.kind(predicate) == PRED_EDB);
    return *store;
}

}  // namespace zeb
