// Terms: 16-byte tagged values that stand for variables, constants, integers,
// unbound substitution slots and interned function terms or lists.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/names_table.h"

namespace zeb {

enum TERM_TYPE : int32_t {
    TERM_VARIABLE = 0,
    TERM_CONSTANT = 1,
    TERM_INTEGER = 2,
    TERM_NULL = 3,
    TERM_COMPLEX = 4,
};

// A term is copied bitwise. `value` is the variable number or a table index.
// An integer term also carries its value in `integer` (the padding a 16-byte
// layout has anyway), so ordering integers never touches the table.
struct TERM {
    int32_t type = TERM_NULL;
    int32_t integer = 0;
    uint64_t value = 0;

    static TERM variable(uint32_t number) { return {TERM_VARIABLE, 0, number}; }
    static TERM constant(uint64_t index) { return {TERM_CONSTANT, 0, index}; }
    static TERM complex(uint64_t index) { return {TERM_COMPLEX, 0, index}; }
    static TERM null() { return {}; }
    static TERM ofInteger(int32_t v);  // interns v in INTEGER_TABLE

    bool isVariable() const { return type == TERM_VARIABLE; }
    bool isConstant() const { return type == TERM_CONSTANT; }
    bool isInteger() const { return type == TERM_INTEGER; }
    bool isNull() const { return type == TERM_NULL; }
    bool isComplex() const { return type == TERM_COMPLEX; }
    uint32_t variableNumber() const { return static_cast<uint32_t>(value); }
    int32_t integerValue() const { return integer; }

    // Total order: by type code; variables, constants and complex terms by
    // number or index (first interned first), integers by value.
    static int compare(const TERM& a, const TERM& b) {
        if (a.type != b.type) return a.type < b.type ? -1 : 1;
        switch (a.type) {
            case TERM_INTEGER:
                return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
            case TERM_NULL:
                return 0;
            default:
                return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
        }
    }
    friend bool operator==(const TERM& a, const TERM& b) {
        return a.type == b.type && (a.type == TERM_NULL || a.value == b.value);
    }
    friend bool operator!=(const TERM& a, const TERM& b) { return !(a == b); }
    friend bool operator<(const TERM& a, const TERM& b) { return compare(a, b) < 0; }
};
static_assert(sizeof(TERM) == 16, "TERM is a 16-byte value");

// A substitution maps variable numbers to values; TERM_NULL is unbound.
using SUBSTITUTION = std::vector<TERM>;

struct TermLess {
    bool operator()(const TERM& a, const TERM& b) const { return TERM::compare(a, b) < 0; }
};
using TERM_SET = std::set<TERM, TermLess>;

enum COMPLEX_KIND : int32_t { COMPLEX_FUNCTION = 0, COMPLEX_LIST = 1 };

// A function term or a list. For a list, `functorIndex` is the has-tail flag:
// a list written [H|T] keeps exactly two arguments, the head and the tail.
// `ground` (no variable at any depth) takes no part in equality.
struct COMPLEX_TERM {
    int32_t kind = COMPLEX_FUNCTION;
    uint64_t functorIndex = 0;
    std::vector<TERM> args;
    bool ground = true;

    bool isList() const { return kind == COMPLEX_LIST; }
    bool hasTail() const { return kind == COMPLEX_LIST && functorIndex != 0; }

    static int compare(const COMPLEX_TERM& a, const COMPLEX_TERM& b);
    // t occurs among the arguments at any depth.
    static bool contains(const COMPLEX_TERM& c, const TERM& t);
    friend bool operator==(const COMPLEX_TERM& a, const COMPLEX_TERM& b) {
        return a.kind == b.kind && a.functorIndex == b.functorIndex && a.args == b.args;
    }
};

struct ComplexTermHash {
    size_t operator()(const COMPLEX_TERM& c) const;
};
using COMPLEX_NAMES_TABLE = NAMES_TABLE<COMPLEX_TERM, ComplexTermHash>;

// PREDICATE_KIND values.
enum PREDICATE_KIND : int32_t {
    PRED_UNKNOWN = 0,
    PRED_EDB = 1,
    PRED_IDB = 2,
    PRED_BUILTIN = 3,
    PRED_AGGREGATE = 4,
    PRED_QUERY = 5,
};

// The predicate names (the core reader spells them name/arity) with per
// predicate kind, arity and whether the system made it.
class PREDICATE_TABLE_TYPE {
public:
    // Registers or checks a predicate; ok is false on an arity clash or on two
    // different non-zero kinds, in which case nothing changes.
    NameLookup insert(std::string_view name, uint32_t arity, int32_t kind);
    NameLookup find(std::string_view name) const { return names_.find(name); }
    void rename(uint64_t index, std::string_view name) { names_.rename(index, name); }

    std::string_view name(uint64_t index) const { return names_[index]; }
    // The name up to its first '/', as every printer shows it.
    std::string_view shortName(uint64_t index) const;
    int32_t kind(uint64_t index) const { return kinds_[index]; }
    void setKind(uint64_t index, int32_t kind) { kinds_[index] = kind; }
    uint32_t arity(uint64_t index) const { return arities_[index]; }
    // The object rewriting gives predicates an extra first argument.
    void setArity(uint64_t index, uint32_t arity) { arities_[index] = arity; }
    bool isInternal(uint64_t index) const { return internal_[index]; }
    uint64_t size() const { return names_.size(); }
    // Predicate indices in the byte order of their names.
    std::vector<uint64_t> indicesInNameOrder() const;

    static bool isInternalName(std::string_view name);

private:
    TEXT_TABLE names_;
    std::vector<int32_t> kinds_;
    std::vector<uint32_t> arities_;
    std::vector<bool> internal_;
};

// The five interning tables; defined with the program store.
extern TEXT_TABLE CONSTANT_TABLE;
extern INTEGER_NAMES_TABLE INTEGER_TABLE;
extern COMPLEX_NAMES_TABLE COMPLEX_TERM_TABLE;
extern TEXT_TABLE FUNCTOR_TABLE;
extern PREDICATE_TABLE_TYPE PREDICATE_TABLE;

TERM makeConstant(std::string_view name);
inline uint64_t integerConstantId(int32_t value) { return INTEGER_TABLE.insert(value).index; }
inline TERM TERM::ofInteger(int32_t v) { return {TERM_INTEGER, v, integerConstantId(v)}; }
inline const COMPLEX_TERM& complexOf(const TERM& t) { return COMPLEX_TERM_TABLE[t.value]; }
NameLookup internComplexTerm(const COMPLEX_TERM& key);
// Builds a function term or list from parts and interns it, with the ground
// flag computed from the arguments.
TERM makeComplexTerm(int32_t kind, uint64_t functorOrTail, std::vector<TERM> args);

// The term with every bound variable replaced (bound values are not
// substituted further); lists whose tail becomes a list are flattened.
TERM substituteComplexTerm(const COMPLEX_TERM& c, const SUBSTITUTION& s);
// Substitutes into any term: a bound variable gives its value, a complex
// term is rebuilt, everything else is kept.
TERM substituteTerm(const TERM& t, const SUBSTITUTION& s);

// Visits t and all its subterms depth first, arguments left to right, until
// visit returns true; returns whether it did. A complex subterm is entered
// only when enter(its COMPLEX_TERM) holds. The walk keeps its own stack, so
// nesting depth is bounded by memory, not by the native stack; visit and
// enter must not intern new complex terms.
template <class Visit, class Enter>
bool anySubterm(const TERM& t, Visit visit, Enter enter) {
    if (visit(t)) return true;
    if (!t.isComplex() || !enter(complexOf(t))) return false;
    // The levels of the walk: the first ones in place, deeper ones on the
    // heap, so that a shallow term costs no allocation.
    struct Level {
        const COMPLEX_TERM* term;
        size_t next;
    };
    constexpr size_t IN_PLACE = 16;
    Level inPlace[IN_PLACE];
    std::vector<Level> deeper;
    size_t depth = 1;
    inPlace[0] = {&complexOf(t), 0};
    while (depth > 0) {
        Level& level = depth <= IN_PLACE ? inPlace[depth - 1] : deeper.back();
        if (level.next == level.term->args.size()) {
            if (depth-- > IN_PLACE) deeper.pop_back();
            continue;
        }
        const TERM& arg = level.term->args[level.next++];
        if (visit(arg)) return true;
        if (!arg.isComplex() || !enter(complexOf(arg))) continue;
        if (depth < IN_PLACE)
            inPlace[depth] = {&complexOf(arg), 0};
        else
            deeper.push_back({&complexOf(arg), 0});
        ++depth;
    }
    return false;
}
template <class Visit>
bool anySubterm(const TERM& t, Visit visit) {
    return anySubterm(t, visit, [](const COMPLEX_TERM&) { return true; });
}
// Visits the variables of t at any depth, in the same order, until visit
// returns true; function terms and lists without variables are skipped.
template <class Visit>
bool anyVariable(const TERM& t, Visit visit) {
    return anySubterm(t, [&](const TERM& x) { return x.isVariable() && visit(x); },
                      [](const COMPLEX_TERM& c) { return !c.ground; });
}
// True when every variable of t, at any depth, has a value under s.
inline bool isBoundUnder(const TERM& t, const SUBSTITUTION& s) {
    if (t.isVariable()) return !s[t.variableNumber()].isNull();
    if (!t.isComplex() || complexOf(t).ground) return true;
    return !anyVariable(t, [&](const TERM& v) { return s[v.variableNumber()].isNull(); });
}

bool termsContain(const std::vector<TERM>& terms, const TERM& t);
bool containsTerm(const std::vector<TERM>& terms, const TERM& t);
void collectVariables(const std::vector<TERM>& terms, TERM_SET& out);
bool maxVariableIndexOfTerm(const TERM& t, uint32_t& largest);
// Whether a term is free of variables at any depth.
bool isGroundTerm(const TERM& t);

}  // namespace zeb
