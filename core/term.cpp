// Term operations: interning, order, substitution and occurrence tests. Every
// walk over nested terms keeps its own stack, so nesting depth is bounded by
// memory, not by the native stack.
#include "core/term.h"

#include <algorithm>

namespace zeb {

// Assembles complex terms from finished arguments, marks them ground or not and interns them, so a
// TERM holds just a table index and nested terms compare by index without descending. Substitution
// takes the same path from the innermost level outwards, re-interning what it rebuilds and reusing
// ground subterms as they are. The predicate table keeps kind, arity and the internal flag in
// vectors parallel to its names.
int COMPLEX_TERM::compare(const COMPLEX_TERM& a, const COMPLEX_TERM& b) {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    if (a.functorIndex != b.functorIndex) return a.functorIndex < b.functorIndex ? -1 : 1;
    if (a.args.size() != b.args.size()) return a.args.size() < b.args.size() ? -1 : 1;
    for (size_t i = 0; i < a.args.size(); ++i)
        if (int c = TERM::compare(a.args[i], b.args[i])) return c;
    return 0;
}

// Leaves out ground, which equality ignores too, so equal terms hash alike. Arguments are folded
// in one after another, so their order counts.
size_t ComplexTermHash::operator()(const COMPLEX_TERM& c) const {
    uint64_t h = static_cast<uint64_t>(c.kind) * 0x9E3779B97F4A7C15ull ^ (c.functorIndex + 0x632BE59BD9B4E019ull);
    for (const TERM& t : c.args) {
        uint64_t k = (static_cast<uint64_t>(t.type) << 56) ^ t.value;
        h ^= k + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
    }
    return static_cast<size_t>(h ^ (h >> 33));
}

bool COMPLEX_TERM::contains(const COMPLEX_TERM& c, const TERM& t) {
    for (const TERM& arg : c.args)
        if (anySubterm(arg, [&](const TERM& x) { return TERM::compare(x, t) == 0; })) return true;
    return false;
}

// Searches at any depth, unlike containsTerm below: for a vector holding just f(X) and the term X,
// this gives true and containsTerm false.
bool termsContain(const std::vector<TERM>& terms, const TERM& t) {
    for (const TERM& arg : terms)
        if (anySubterm(arg, [&](const TERM& x) { return TERM::compare(x, t) == 0; })) return true;
    return false;
}

bool containsTerm(const std::vector<TERM>& terms, const TERM& t) {
    return std::any_of(terms.begin(), terms.end(), [&](const TERM& x) { return TERM::compare(x, t) == 0; });
}

void collectVariables(const std::vector<TERM>& terms, TERM_SET& out) {
    for (const TERM& arg : terms)
        anySubterm(arg, [&](const TERM& x) {
            if (x.isVariable()) out.insert(x);
            return false;
        });
}

// Only raises largest, so a caller can carry it through several terms. Without a variable it stays
// untouched and the result is false, which tells that case from variable 0.
bool maxVariableIndexOfTerm(const TERM& t, uint32_t& largest) {
    bool found = false;
    anySubterm(t, [&](const TERM& x) {
        if (x.isVariable()) {
            found = true;
            largest = std::max(largest, x.variableNumber());
        }
        return false;
    });
    return found;
}

bool isGroundTerm(const TERM& t) {
    if (t.isComplex()) return complexOf(t).ground;
    return !t.isVariable();
}

TERM makeConstant(std::string_view name) {
    return TERM::constant(CONSTANT_TABLE.insert(name).index);
}

NameLookup internComplexTerm(const COMPLEX_TERM& key) {
    return COMPLEX_TERM_TABLE.insert(key);
}

TERM makeComplexTerm(int32_t kind, uint64_t functorOrTail, std::vector<TERM> args) {
    COMPLEX_TERM key;
    key.kind = kind;
    key.functorIndex = functorOrTail;
    // Must come before args is moved from below.
    key.ground = std::all_of(args.begin(), args.end(), isGroundTerm);
    key.args = std::move(args);
    return TERM::complex(internComplexTerm(key).index);
}

// Builds the interned result of a complex term whose arguments have been
// substituted already.
static TERM rebuild(const COMPLEX_TERM& source, std::vector<TERM>&& args) {
    COMPLEX_TERM key;
    key.kind = source.kind;
    if (source.hasTail() && args.size() == 2 && args[1].isComplex() && complexOf(args[1]).isList() &&
        !complexOf(args[1]).hasTail()) {
        // [H|T] with T bound to a proper list: store the list flat.
        const COMPLEX_TERM& tail = complexOf(args[1]);
        // With T = [2,3], [1|T] becomes [1,2,3] without the tail flag, the same key and thus the
        // same index as that list written out. A tail such as [2|X] has the flag itself and stays
        // nested.
        std::vector<TERM> flat;
        flat.reserve(1 + tail.args.size());
        flat.push_back(args[0]);
        flat.insert(flat.end(), tail.args.begin(), tail.args.end());
        key.functorIndex = 0;
        key.args = std::move(flat);
    } else {
        // A function term, a list without tail, or [H|T] whose tail is not a
        // list (an improper list, kept with its tail).
        key.functorIndex = source.functorIndex;
        key.args = std::move(args);
    }
    // Computed afresh, since a bound value may itself contain variables.
    key.ground = std::all_of(key.args.begin(), key.args.end(), isGroundTerm);
    return TERM::complex(internComplexTerm(key).index);
}

TERM substituteComplexTerm(const COMPLEX_TERM& c, const SUBSTITUTION& s) {
    // A frame waiting for a nested term has one result fewer in args than next says, until the
    // finished term is pushed onto it.
    struct Frame {
        const COMPLEX_TERM* term;
        size_t next;
        std::vector<TERM> args;
    };
    std::vector<Frame> stack;
    stack.push_back({&c, 0, {}});
    stack.back().args.reserve(c.args.size());
    TERM result;
    while (true) {
        Frame& f = stack.back();
        if (f.next == f.term->args.size()) {
            result = rebuild(*f.term, std::move(f.args));
            stack.pop_back();
            if (stack.empty()) return result;
            stack.back().args.push_back(result);
            continue;
        }
        // next advances before a nested frame is pushed: the push may move the frames, after which
        // f must not be used.
        const TERM& arg = f.term->args[f.next++];
        if (arg.isVariable()) {
            uint32_t n = arg.variableNumber();
            // A number beyond the end of s counts as unbound: with s holding just 5 for variable
            // 0, f(X0,X1) becomes f(5,X1).
            f.args.push_back(n < s.size() && !s[n].isNull() ? s[n] : arg);
        } else if (arg.isComplex() && !complexOf(arg).ground) {
            const COMPLEX_TERM* inner = &complexOf(arg);
            stack.push_back({inner, 0, {}});
            stack.back().args.reserve(inner->args.size());
        } else {
            f.args.push_back(arg);
        }
    }
}

TERM substituteTerm(const TERM& t, const SUBSTITUTION& s) {
    if (t.isVariable()) {
        uint32_t n = t.variableNumber();
        return n < s.size() && !s[n].isNull() ? s[n] : t;
    }
    if (t.isComplex() && !complexOf(t).ground) return substituteComplexTerm(complexOf(t), s);
    return t;
}

// ---- predicates ------------------------------------------------------------

bool PREDICATE_TABLE_TYPE::isInternalName(std::string_view name) {
    auto starts = [&](std::string_view p) { return name.substr(0, p.size()) == p; };
    return starts("aux#") || starts("#") || starts("__") || starts("magic#") || starts("\"_");
}

// A new name extends all four containers together, so one index serves them all. For a known name
// the arity is checked first; then PRED_UNKNOWN fits any kind, and a stored PRED_UNKNOWN takes the
// given one. A name stored as PRED_EDB and inserted as PRED_IDB is refused.
NameLookup PREDICATE_TABLE_TYPE::insert(std::string_view name, uint32_t arity, int32_t kind) {
    NameLookup found = names_.find(name);
    if (!found.ok) {
        NameLookup added = names_.insert(name);
        arities_.push_back(arity);
        kinds_.push_back(kind);
        internal_.push_back(kind != PRED_BUILTIN && isInternalName(names_[added.index]));
        return {added.index, true};
    }
    uint64_t i = found.index;
    if (arities_[i] != arity) return {i, false};
    if (kind == PRED_UNKNOWN || kind == kinds_[i]) return {i, true};
    if (kinds_[i] == PRED_UNKNOWN) {
        kinds_[i] = kind;
        return {i, true};
    }
    return {i, false};
}

std::string_view PREDICATE_TABLE_TYPE::shortName(uint64_t index) const {
    // The arity suffix starts at a '/' after the first character: the
    // division builtin is named "/" itself.
    std::string_view n = names_[index];
    return n.substr(0, n.find('/', 1));
}

// Sorts indices, not the names themselves, so indices already held in atoms stay valid.
std::vector<uint64_t> PREDICATE_TABLE_TYPE::indicesInNameOrder() const {
    std::vector<uint64_t> order(size());
    for (uint64_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint64_t a, uint64_t b) { return names_[a] < names_[b]; });
    return order;
}

}  // namespace zeb
