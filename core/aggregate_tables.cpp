// Interning of ground sets and aggregate functions.
#include "core/aggregate_tables.h"

#include "core/ground_program.h"

namespace zeb {

namespace {

// Types must agree first. Null terms are then equal without a look at their value, and terms that
// are neither null nor integers are equal only if their stored values are.
bool sameTerm(const TERM& a, const TERM& b) {
    if (a.type != b.type) return false;
    if (a.isNull()) return true;
    if (a.isInteger()) return a.integerValue() == b.integerValue();
    return a.value == b.value;
}

// Position matters: the same elements in another order form a different set, although setHash puts
// both in one bucket.
bool sameSet(const GROUND_SET& a, const GROUND_SET& b) {
    if (a.count != b.count || a.elements.size() != b.elements.size()) return false;
    for (size_t i = 0; i < a.elements.size(); ++i)
        if (a.elements[i].atomId != b.elements[i].atomId || !sameTerm(a.elements[i].value, b.elements[i].value))
            return false;
    return true;
}

// The sum of the element atoms' hashes; the values do not enter it.
uint64_t setHash(const GROUND_SET& s) {
    uint64_t h = 0;
    ATOM atom;  // a copy: no element atom is kept built for the hash alone
    for (const GROUND_SET_ELEMENT& e : s.elements) {
        GROUND_ATOM_TABLE.copyAtom(e.atomId, atom);
        // Unsigned addition wraps and does not depend on order, so sets that differ only in values
        // or order collide here and are told apart by sameSet.
        h += groundAtomHash(atom);
    }
    return h;
}

// Hashes exactly the four fields that intern compares, so equal functions always meet in one
// bucket. The ground set counts only through sharedSetId.
uint64_t functionHash(const AGGREGATEFUNCTION& f) {
    uint64_t h = static_cast<uint32_t>(f.sharedSetId);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(f.kind);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(f.lowerBound);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(f.upperBound);
    return h;
}

}  // namespace

uint32_t SHARED_GROUND_SET_TABLE_TYPE::intern(const GROUND_SET& s) {
    std::vector<uint32_t>& bucket = buckets_[setHash(s)];
    for (uint32_t index : bucket)
        if (sameSet(*sets_[index], s)) return index;
    sets_.push_back(std::make_unique<GROUND_SET>(s));
    // The set is already stored, so its index is size() - 1.
    bucket.push_back(size() - 1);
    return size() - 1;
}

// Adds an entry without looking for an equal one, so the index is always new. The bucket is filled
// before the push, when size() is still the coming index; a later intern can then find the set.
uint32_t SHARED_GROUND_SET_TABLE_TYPE::append(std::unique_ptr<GROUND_SET> s) {
    buckets_[setHash(*s)].push_back(size());
    sets_.push_back(std::move(s));
    return size() - 1;
}

// Terms and conjunction are not compared, so functions that differ only in those share one entry,
// which keeps the first one's.
uint32_t SHARED_AGGREGATE_TABLE_TYPE::intern(const AGGREGATEFUNCTION& f) {
    std::vector<uint32_t>& bucket = buckets_[functionHash(f)];
    for (uint32_t index : bucket) {
        const AGGREGATEFUNCTION& e = *functions_[index];
        if (e.kind == f.kind && e.sharedSetId == f.sharedSetId && e.lowerBound == f.lowerBound &&
            e.upperBound == f.upperBound)
            return index;
    }
    // The function's class must override cloneByKind, as the clone is dereferenced at once.
    std::unique_ptr<AGGREGATEFUNCTION> entry = f.clone();
    // Without an own set, the entry reads its elements from the shared table.
    entry->groundSet.reset();
    functions_.push_back(std::move(entry));
    bucket.push_back(size() - 1);
    ++sharedAggregateCount;
    return size() - 1;
}

uint32_t SHARED_AGGREGATE_TABLE_TYPE::append(std::unique_ptr<AGGREGATEFUNCTION> f) {
    buckets_[functionHash(*f)].push_back(size());
    functions_.push_back(std::move(f));
    ++sharedAggregateCount;
    return size() - 1;
}

// A repeated call finds no own set and leaves sharedSetId as it was.
void internGroundSet(AGGREGATEFUNCTION& function) {
    if (!function.groundSet) return;
    function.sharedSetId = static_cast<int32_t>(SHARED_GROUND_SET_TABLE.intern(*function.groundSet));
    function.groundSet.reset();
}

void internAggregateFunction(AGGREGATE_ATOM& atom) {
    if (!atom.function) return;
    // The set goes first because the function's hash and comparison rely on its final sharedSetId.
    internGroundSet(*atom.function);
    atom.sharedIndex = SHARED_AGGREGATE_TABLE.intern(*atom.function);
    atom.function.reset();
}

}  // namespace zeb
