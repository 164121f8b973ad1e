// Interning of ground sets and aggregate functions, and the instances of
// atoms and aggregates under a substitution.
#include "grounding/aggregate_tables.h"

#include <climits>

#include "grounding/ground_program.h"

namespace zeb {

namespace {

// Gives equal ground sets and equal aggregate functions one common index, and builds the instances
// of aggregates under a substitution. Interning runs in two stages: the ground set of a function
// goes into the set table first and leaves its index in sharedSetId, then the function itself is
// looked up by that index, its kind and its bounds. Both tables keep a hash from content to a
// bucket of candidate indices and compare the candidates in full, since different contents may
// share a bucket. An interned atom gives up its own function and keeps only sharedIndex.
bool sameTerm(const TERM& a, const TERM& b) {
    if (a.type != b.type) return false;
    if (a.isNull()) return true;
    if (a.isInteger()) return a.integerValue() == b.integerValue();
    return a.value == b.value;
}

// Elements are compared position by position, so the same elements in another order make a
// different set. The sizes are tested first, which also keeps the loop inside both vectors.
bool sameSet(const GROUND_SET& a, const GROUND_SET& b) {
    if (a.count != b.count || a.elements.size() != b.elements.size()) return false;
    for (size_t i = 0; i < a.elements.size(); ++i)
        if (a.elements[i].atomId != b.elements[i].atomId || !sameTerm(a.elements[i].value, b.elements[i].value))
            return false;
    return true;
}

// The sum of the element atoms' hashes; the values do not enter it.
uint64_t setHash(const GROUND_SET& s) {
    // Addition makes the hash independent of the element order, and sets that differ only in
    // values collide as well; sameSet tells such sets apart within the bucket.
    uint64_t h = 0;
    ATOM atom;  // a copy: no element atom is kept built for the hash alone
    for (const GROUND_SET_ELEMENT& e : s.elements) {
        GROUND_ATOM_TABLE.copyAtom(e.atomId, atom);
        h += groundAtomHash(atom);
    }
    return h;
}

uint64_t functionHash(const AGGREGATEFUNCTION& f) {
    // The set enters only by its index, so sharedSetId must be assigned before the function is
    // hashed. The casts through uint32_t keep a negative bound from being sign-extended: -1 adds
    // 4294967295.
    uint64_t h = static_cast<uint32_t>(f.sharedSetId);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(f.kind);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(f.lowerBound);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(f.upperBound);
    return h;
}

TERM integerTerm(int64_t v) {
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return TERM::ofInteger(static_cast<int32_t>(v));
}

// A guard of the instance: its value under s, moved by `strictShift` when
// the guard is strict; a guard without integer value is kept as it is.
TERM groundGuard(const TERM& guard, bool nonStrict, int64_t strictShift, const SUBSTITUTION& s) {
    int64_t v;
    if (!guardValue(guard, s, v)) {
        if (guard.isVariable() && !s[guard.variableNumber()].isNull()) return s[guard.variableNumber()];
        return guard;
    }
    if (nonStrict) return guard.isInteger() ? guard : integerTerm(v);
    // The sum is formed in 64 bits, so moving INT32_MAX or INT32_MIN by one cannot overflow;
    // integerTerm then limits the result.
    return integerTerm(v + strictShift);
}

}  // namespace

uint32_t SHARED_GROUND_SET_TABLE_TYPE::intern(const GROUND_SET& s) {
    std::vector<uint32_t>& bucket = buckets_[setHash(s)];
    // A hit returns the index stored earlier and copies nothing; only a set not found is copied
    // into the table.
    for (uint32_t index : bucket)
        if (sameSet(*sets_[index], s)) return index;
    sets_.push_back(std::make_unique<GROUND_SET>(s));
    bucket.push_back(size() - 1);
    return size() - 1;
}

// Takes ownership without looking for an equal set, so a duplicate gets an index of its own. A
// later intern still finds the earlier one, because buckets are searched in insertion order.
uint32_t SHARED_GROUND_SET_TABLE_TYPE::append(std::unique_ptr<GROUND_SET> s) {
    // Must come before the move, which empties s. The size before the push is the index the set is
    // about to get: 0 in an empty table.
    buckets_[setHash(*s)].push_back(size());
    sets_.push_back(std::move(s));
    return size() - 1;
}

uint32_t SHARED_AGGREGATE_TABLE_TYPE::intern(const AGGREGATEFUNCTION& f) {
    std::vector<uint32_t>& bucket = buckets_[functionHash(f)];
    for (uint32_t index : bucket) {
        const AGGREGATEFUNCTION& e = *functions_[index];
        // The conjunction is not compared: functions that agree in these four fields share the
        // entry made from the first of them.
        if (e.kind == f.kind && e.sharedSetId == f.sharedSetId && e.lowerBound == f.lowerBound &&
            e.upperBound == f.upperBound)
            return index;
    }
    std::unique_ptr<AGGREGATEFUNCTION> entry = f.clone();
    // The entry reaches its elements through sharedSetId, so it needs no ground set of its own.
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

void internGroundSet(AGGREGATEFUNCTION& function) {
    if (!function.groundSet) return;
    function.sharedSetId = static_cast<int32_t>(SHARED_GROUND_SET_TABLE.intern(*function.groundSet));
    function.groundSet.reset();
}

void internAggregateFunction(AGGREGATE_ATOM& atom) {
    if (!atom.function) return;
    // The order matters: hashing and comparing the function read the sharedSetId set here. An atom
    // whose function is already gone returns above, so a second call changes nothing.
    internGroundSet(*atom.function);
    atom.sharedIndex = SHARED_AGGREGATE_TABLE.intern(*atom.function);
    atom.function.reset();
}

bool guardValue(const TERM& guard, const SUBSTITUTION& s, int64_t& value) {
    const TERM& v = guard.isVariable() ? s[guard.variableNumber()] : guard;
    if (!v.isInteger()) return false;
    value = v.integerValue();
    return true;
}

ATOM copyGroundAtom(const ATOM& atom, const SUBSTITUTION& s) {
    ATOM result;
    result.predicate = atom.predicate;
    if (atom.aggregate) {
        result.aggregate = std::make_unique<AGGREGATE_ATOM>(substituteAggregateAtom(*atom.aggregate, s));
        return result;
    }
    result.args.reserve(atom.args.size());
    for (const TERM& t : atom.args) {
        if (t.isVariable()) {
            const TERM& v = s[t.variableNumber()];
            result.args.push_back(v.isNull() ? t : v);
        } else if (t.isComplex() && !complexOf(t).ground) {
            result.args.push_back(substituteComplexTerm(complexOf(t), s));
        } else {
            result.args.push_back(t);
        }
    }
    return result;
}

AGGREGATE_ATOM substituteAggregateAtom(const AGGREGATE_ATOM& source, const SUBSTITUTION& s) {
    AGGREGATE_ATOM result;
    result.lowerGuard = groundGuard(source.lowerGuard, source.lowerNonStrict, 1, s);
    result.upperGuard = groundGuard(source.upperGuard, source.upperNonStrict, -1, s);
    result.lowerNonStrict = true;
    result.upperNonStrict = true;
    result.assignment = source.assignment;
    result.values = source.values;
    result.sharedIndex = 0;
    // The result owns its function even when the source's is a shared one, so it can be changed
    // without touching the table entry.
    result.function = copyAggregateFunction(source.effectiveFunction(), s);
    return result;
}

std::unique_ptr<AGGREGATEFUNCTION> copyAggregateFunction(const AGGREGATEFUNCTION& source, const SUBSTITUTION& s) {
    std::unique_ptr<AGGREGATEFUNCTION> f = source.clone();
    if (!f) return nullptr;
    if (!source.conjunction.empty()) {
        CONJUNCTION instance;
        instance.add(LITERAL(copyGroundAtom(source.conjunction[0].atom, s), false));
        f->conjunction = std::move(instance);
    }
    return f;
}

}  // namespace zeb
