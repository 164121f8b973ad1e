// The ground atom table, ground records and atom sets.
#include "core/ground_program.h"

#include <algorithm>

#include "core/print.h"
#include "core/errors.h"

namespace zeb {

// The value is a table index that constants, integers and complex terms can have in common, so
// each type maps it differently: index 3 stays 3 for a constant but becomes 0xFFFFFFFFFFFFFFFC for
// an integer. Other types share 0, which costs only collisions, as equality is tested separately.
uint64_t indexTermHash(const TERM& t) {
    switch (t.type) {
        case TERM_CONSTANT: return t.value;
        case TERM_INTEGER: return ~t.value;
        case TERM_COMPLEX: return t.value + 0x7fffffffffffffffull;
        default: return 0;
    }
}

// Every step is invertible (the multiplier is odd), so different inputs stay different. The shifts
// bring high bits down to the low ones, which are those the slot mask keeps.
static inline uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

// Mixes the predicate index and every argument so that atoms of one predicate
// that differ in any argument spread over the table.
uint64_t groundAtomHash(const ATOM& a) {
    uint64_t h = mix(a.predicate + 0x9E3779B97F4A7C15ull);
    // An aggregate atom is hashed by predicate alone. All aggregates of one predicate thus start
    // at the same slot, and equals() tells them apart.
    if (!a.aggregate)
        for (const TERM& t : a.args) h = mix(h ^ (indexTermHash(t) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2)));
    return h;
}

// The low three bits hold the type and the rest the value: word 42 gives type 2 and value 5. For
// an integer, the number itself is fetched again from INTEGER_TABLE, since only its index is
// packed.
TERM GROUND_ATOM_TABLE_TYPE::unpackArgument(uint64_t word) {
    TERM t;
    t.type = static_cast<int32_t>(word & 7);
    t.value = word >> 3;
    if (t.type == TERM_INTEGER) t.integer = INTEGER_TABLE[t.value];
    return t;
}

bool GROUND_ATOM_TABLE_TYPE::equals(uint32_t id, uint64_t hash, const ATOM& atom) const {
    // Only the low 32 bits of the hash are stored. They reject most mismatches cheaply but prove
    // nothing, so the contents are still compared below.
    if (hashes_[id] != static_cast<uint32_t>(hash) || predicates_[id] != atom.predicate) return false;
    // An aggregate has no packed arguments, so it can be compared only through its built atom,
    // which intern() creates at once.
    if (const ATOM* built = builtAtom(id); built && built->aggregate) return ATOM::compare(*built, atom) == 0;
    if (atom.aggregate) return false;
    // argsAt_ holds one entry more than there are atoms, and atom id owns the words from
    // argsAt_[id] up to argsAt_[id + 1]. With offsets 0, 2, 5, atom 1 has the three words 2 to 4.
    uint64_t at = argsAt_[id];
    if (argsAt_[id + 1] - at != atom.args.size()) return false;
    for (size_t i = 0; i < atom.args.size(); ++i)
        if (args_[at + i] != packArgument(atom.args[i])) return false;
    return true;
}

// Entries of builtIndex_ are positions in built_ plus one, so that 0 can mean "not built". The
// method is const but changes the table, and so does atomOf() through it.
void GROUND_ATOM_TABLE_TYPE::keepBuilt(uint32_t id, ATOM atom) const {
    if (builtIndex_.size() <= id) builtIndex_.resize(std::max<size_t>(predicates_.size(), id + 1), 0);
    built_.push_back(std::move(atom));
    builtIndex_[id] = static_cast<uint32_t>(built_.size());
}

void GROUND_ATOM_TABLE_TYPE::unpackArguments(uint32_t id, std::vector<TERM>& out) const {
    out.clear();
    out.reserve(argsAt_[id + 1] - argsAt_[id]);
    for (uint64_t i = argsAt_[id]; i < argsAt_[id + 1]; ++i) out.push_back(unpackArgument(args_[i]));
}

// The first request for an id builds the atom and keeps it; later requests return the kept one.
// Memory therefore grows with the number of different ids asked for, which copyAtom() avoids.
const ATOM& GROUND_ATOM_TABLE_TYPE::atomOf(uint32_t id) const {
    if (const ATOM* built = builtAtom(id)) return *built;
    std::vector<TERM> args;
    unpackArguments(id, args);
    keepBuilt(id, ATOM(predicates_[id], std::move(args)));
    return built_.back();
}

void GROUND_ATOM_TABLE_TYPE::copyAtom(uint32_t id, ATOM& out) const {
    if (const ATOM* built = builtAtom(id)) {
        out = *built;
        return;
    }
    out.predicate = predicates_[id];
    // `out` may be reused from an aggregate atom, and a leftover aggregate part would make it
    // compare as one. Its argument vector keeps its capacity, so repeated copies into one atom
    // seldom allocate.
    out.aggregate.reset();
    unpackArguments(id, out.args);
}

// Linear probing: a slot holds id + 1, and 0 marks a free slot, which ends the search. intern()
// keeps at least half the slots free, so the loop terminates.
int64_t GROUND_ATOM_TABLE_TYPE::find(const ATOM& atom) const {
    if (slots_.empty()) return -1;
    uint64_t h = groundAtomHash(atom);
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        uint32_t s = slots_[i];
        if (s == 0) return -1;
        if (equals(s - 1, h, atom)) return s - 1;
    }
}

void GROUND_ATOM_TABLE_TYPE::grow() {
    // The size starts at 1024 and doubles, so it stays a power of two and size - 1 works as a bit
    // mask.
    std::vector<uint32_t> slots(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    size_t mask = slots.size() - 1;
    for (uint32_t id = 0; id < predicates_.size(); ++id) {
        // Atoms are placed again from their stored hashes, without rehashing or comparing, because
        // they are known to be distinct. Ids do not change.
        size_t i = hashes_[id] & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = id + 1;
    }
    slots_.swap(slots);
}

uint32_t GROUND_ATOM_TABLE_TYPE::intern(const ATOM& atom) {
    bool created = false;
    return intern(atom, created);
}

uint32_t GROUND_ATOM_TABLE_TYPE::intern(const ATOM& atom, bool& created) {
    created = false;
    // Growing must come before the probe, since it would invalidate the slot found. With 1024
    // slots, 512 atoms fit; the next call finds 513 * 2 = 1026 above 1024 and doubles the table.
    if ((predicates_.size() + 1) * 2 > slots_.size()) grow();
    uint64_t h = groundAtomHash(atom);
    size_t mask = slots_.size() - 1;
    size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
        uint32_t s = slots_[i];
        if (s == 0) break;
        if (equals(s - 1, h, atom)) return s - 1;
    }
    // A frozen table still answers for atoms it holds; only a new one is an error.
    if (groundAtomTableFrozen) internalError("freeze violation");
    uint32_t id = static_cast<uint32_t>(predicates_.size());
    created = true;
    predicates_.push_back(atom.predicate);
    if (!atom.aggregate)
        for (const TERM& t : atom.args) args_.push_back(packArgument(t));
    // Pushed after the arguments, so it records where they end. An aggregate adds no words and
    // gets an empty range.
    argsAt_.push_back(args_.size());
    hashes_.push_back(static_cast<uint32_t>(h));
    // The packed words cannot represent an aggregate, so its atom is kept from the start; equals()
    // depends on that. The predicate must already be stored, as keepBuilt() sizes its index by the
    // number of predicates.
    if (atom.aggregate) keepBuilt(id, atom);
    slots_[i] = id + 1;
    return id;
}

// Like its counterpart for CONJUNCTION, this assumes positives first and gives the size when
// nothing is negated.
void GROUND_CONJUNCTION::recompute() {
    negativeStart = literals.size();
    for (size_t i = 0; i < literals.size(); ++i)
        if (literals[i].negated) {
            negativeStart = i;
            break;
        }
}

// Head, body and substitution are copied deeply, null staying null. inCheck and noCheck are not
// taken from the source: a copy starts with false and true.
GROUND_RULE::GROUND_RULE(const GROUND_RULE& o)
    : head(o.head ? std::make_unique<std::vector<uint32_t>>(*o.head) : nullptr),
      body(o.body ? std::make_unique<GROUND_CONJUNCTION>(*o.body) : nullptr),
      supportWaiting(o.supportWaiting),
      inCheck(false),
      noCheck(true),
      state(o.state),
      openHead(o.openHead),
      openPositive(o.openPositive),
      openNegative(o.openNegative),
      mustHead(o.mustHead),
      mustPositive(o.mustPositive),
      supportedHead(o.supportedHead),
      pendingAggregates(o.pendingAggregates),
      substitution(o.substitution ? std::make_unique<std::vector<TERM>>(*o.substitution) : nullptr) {}

GROUND_RULE& GROUND_RULE::operator=(const GROUND_RULE& o) {
    // Assignment goes through the copy constructor, so it resets inCheck and noCheck in the target
    // as well.
    if (this != &o) *this = GROUND_RULE(o);
    return *this;
}

void PREDICATE_ATOM_SETS::grow(uint32_t pred) {
    // Sizing for the whole predicate table at once avoids a resize for each new predicate; the
    // second test covers an index beyond that table.
    if (sets_.size() < PREDICATE_TABLE.size()) sets_.resize(PREDICATE_TABLE.size());
    if (pred >= sets_.size()) sets_.resize(pred + 1);
}

bool PREDICATE_ATOM_SETS::insert(const ATOM& atom) {
    grow(atom.predicate);
    // Staged facts must be in the set first, or an atom already staged would be reported as new.
    settle(atom.predicate);
    return sets_[atom.predicate].insert(atom).second;
}

// A fact of another arity than those staged before it (a predicate whose
// arity the object rewriting changed) settles what is staged first.
void PREDICATE_ATOM_SETS::stage(const ATOM& atom) {
    // Only predicate and arguments are passed on, so this is for ordinary atoms.
    stage(atom.predicate, atom.args.data(), static_cast<uint32_t>(atom.args.size()));
}

void PREDICATE_ATOM_SETS::stage(uint32_t pred, const TERM* args, uint32_t arity) {
    grow(pred);
    if (staged_.size() < sets_.size()) staged_.resize(sets_.size());
    Staged& s = staged_[pred];
    // Facts lie one after another in a single array and are found by stride: p(1,2) and p(3,4)
    // make four terms with arity 2. A second arity in the same array would make the boundaries
    // unreadable.
    if (!s.args.empty() && s.arity != arity) settleStaged(pred);
    // Without terms, such a fact would leave no trace in the array.
    if (arity == 0) {  // one atom at most: the set holds it
        sets_[pred].insert(ATOM(pred, {}));
        return;
    }
    s.arity = arity;
    s.sorted = false;
    for (uint32_t i = 0; i < arity; ++i) s.args.push_back(packTerm(args[i]));
}

void PREDICATE_ATOM_SETS::settleStaged(uint32_t pred) const {
    Staged& s = staged_[pred];
    ATOM_SET& set = sets_[pred];
    for (size_t at = 0; at < s.args.size(); at += s.arity) {
        std::vector<TERM> args(s.arity);
        for (uint32_t i = 0; i < s.arity; ++i) args[i] = unpackTerm(s.args[at + i]);
        // The hint makes insertion cheap when the facts arrive in ascending order. Any other order
        // still gives a correct set, and duplicates are dropped by it.
        set.emplace_hint(set.end(), pred, std::move(args));
    }
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<PACKED_TERM>().swap(s.args);
    s.sorted = false;
}

void PREDICATE_ATOM_SETS::settleAll() const {
    for (uint32_t p = 0; p < staged_.size(); ++p) settle(p);
}

const PACKED_TERM* PREDICATE_ATOM_SETS::sortedStagedFacts(uint32_t pred, size_t& count, uint32_t& arity) {
    count = 0;
    arity = 0;
    // Null means either that nothing is staged or that the set already has atoms, in which case
    // the staged facts alone would be incomplete. The caller then has to read the set.
    if (pred >= staged_.size() || staged_[pred].args.empty() || !sets_[pred].empty()) return nullptr;
    Staged& s = staged_[pred];
    if (!s.sorted) {
        // Hides the output parameter of the same name, which stays 0 until it is set after this
        // block.
        const uint32_t arity = s.arity;
        const size_t n = s.args.size() / arity;
        auto less = [&](size_t a, size_t b) {
            const PACKED_TERM* x = s.args.data() + a * arity;
            const PACKED_TERM* y = s.args.data() + b * arity;
            for (uint32_t i = 0; i < arity; ++i)
                if (int c = comparePacked(x[i], y[i])) return c < 0;
            return false;
        };
        bool ordered = true;  // strictly ascending already: nothing to do
        // Equal neighbours count as unordered too, so a run that passes has no duplicates either.
        for (size_t k = 1; k < n && ordered; ++k) ordered = less(k - 1, k);
        if (!ordered) {
            std::vector<uint32_t> order(n);
            for (size_t k = 0; k < n; ++k) order[k] = static_cast<uint32_t>(k);
            // Sorts positions instead of the facts, whose length is known only at run time.
            std::stable_sort(order.begin(), order.end(), less);
            std::vector<PACKED_TERM> sorted;
            sorted.reserve(s.args.size());
            for (size_t k = 0; k < n; ++k) {
                // Equal facts are adjacent after sorting, so comparing with the predecessor is
                // enough. For the one-argument facts 3, 1, 3 the order is 1, 0, 2; the last is not
                // greater than its predecessor, and 1, 3 remain.
                if (k > 0 && !less(order[k - 1], order[k])) continue;  // a duplicate
                const PACKED_TERM* t = s.args.data() + static_cast<size_t>(order[k]) * arity;
                sorted.insert(sorted.end(), t, t + arity);
            }
            s.args.swap(sorted);
        }
        s.sorted = true;
    }
    arity = s.arity;
    count = s.args.size() / s.arity;
    // Points into the staging array itself, so it is valid only until facts of this predicate are
    // staged, settled or dropped.
    return s.args.data();
}

// Discards the staged facts without entering them in the set; atoms already in the set stay.
void PREDICATE_ATOM_SETS::dropStaged(uint32_t pred) {
    if (pred < staged_.size()) {
        std::vector<PACKED_TERM>().swap(staged_[pred].args);
        staged_[pred].sorted = false;
    }
}

bool PREDICATE_ATOM_SETS::contains(const ATOM& atom) const {
    // Even this const query may move staged facts into the set, after which sortedStagedFacts()
    // returns null for the predicate if the set has atoms.
    settle(atom.predicate);
    return atom.predicate < sets_.size() && sets_[atom.predicate].count(atom) != 0;
}

void PREDICATE_ATOM_SETS::erase(const ATOM& atom) {
    settle(atom.predicate);
    if (atom.predicate < sets_.size()) sets_[atom.predicate].erase(atom);
}

void PREDICATE_ATOM_SETS::clear() {
    // The sets are emptied but keep their places, while staged_ shrinks to nothing; stage() sizes
    // it again on demand.
    for (auto& s : sets_) s.clear();
    staged_.clear();
}

size_t PREDICATE_ATOM_SETS::atomCount() const {
    // Staged facts may repeat one another or atoms in the set, so the count is right only after
    // settling.
    settleAll();
    size_t n = 0;
    for (const auto& s : sets_) n += s.size();
    return n;
}

void PREDICATE_ATOM_SETS::appendAtomNames(std::vector<std::string>& out) const {
    // After settling, names come out by predicate index and, within a predicate, in the order of
    // ATOM::compare(); they are appended to what `out` already holds.
    settleAll();
    for (const auto& s : sets_)
        for (const ATOM& a : s) out.push_back(toStringForFacts(a));
}

bool PARTIAL_INTERPRETATION::isTrue(const LITERAL& l) const {
    if (!l.negated) return truePart.contains(l.atom);
    // A negated literal is true only when its atom is false, that is, in neither part. For an
    // undefined atom, both the literal and its negation give false here.
    return !truePart.contains(l.atom) && !undefinedPart.contains(l.atom);
}

}  // namespace zeb
