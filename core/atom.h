// Atoms, literals and conjunctions: value types with deep-copy semantics.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/term.h"

namespace zeb {

class AGGREGATEFUNCTION;
struct LITERAL;

// The aggregate part of an atom of an aggregate predicate: the function with
// its guards. `function` is null once the grounder has interned it into the
// shared table; `sharedIndex` names the shared entry then.
struct AGGREGATE_ATOM {
    std::unique_ptr<AGGREGATEFUNCTION> function;
    uint32_t sharedIndex = 0;
    TERM lowerGuard;
    bool lowerNonStrict = true;
    TERM upperGuard;
    bool upperNonStrict = true;
    bool assignment = false;
    std::list<int32_t> values;  // candidate values of an assignment aggregate

    AGGREGATE_ATOM();
    AGGREGATE_ATOM(const AGGREGATE_ATOM& other);
    AGGREGATE_ATOM& operator=(const AGGREGATE_ATOM& other);
    AGGREGATE_ATOM(AGGREGATE_ATOM&&) noexcept;
    AGGREGATE_ATOM& operator=(AGGREGATE_ATOM&&) noexcept;
    ~AGGREGATE_ATOM();

    // The function this atom stands for: its own, else the shared entry.
    AGGREGATEFUNCTION& sharedFunction() const;
    AGGREGATEFUNCTION& effectiveFunction() const { return function ? *function : sharedFunction(); }
};

// A predicate applied to arguments. An atom of an aggregate predicate carries
// its AGGREGATE_ATOM instead of arguments.
struct ATOM {
    uint32_t predicate = 0;
    std::vector<TERM> args;
    std::unique_ptr<AGGREGATE_ATOM> aggregate;

    ATOM() = default;
    // Registers the predicate (name with `args.size()` as arity) and builds
    // the atom. An arity clash prints a message and exits with status 1; a
    // clash of kinds is the internal error "ATOM constructor". Query atoms
    // (kind 5) take the existing predicate whatever the clash.
    ATOM(std::string_view name, std::vector<TERM> arguments, int32_t kind);
    // An atom of a known predicate index.
    ATOM(uint32_t pred, std::vector<TERM> arguments) : predicate(pred), args(std::move(arguments)) {}
    ATOM(const ATOM& other);
    ATOM& operator=(const ATOM& other);
    ATOM(ATOM&&) noexcept = default;
    ATOM& operator=(ATOM&&) noexcept = default;
    ~ATOM() = default;

    bool isAggregate() const { return aggregate != nullptr; }
    bool isPropositional() const { return !isAggregate() && args.empty(); }
    int32_t kind() const { return PREDICATE_TABLE.kind(predicate); }
    bool isBuiltin() const { return kind() == PRED_BUILTIN; }
    std::string_view name() const { return PREDICATE_TABLE.name(predicate); }

    // Total order: predicate index, then (aggregates) guards, strictness,
    // assignment flag and function, or (others) arity and arguments.
    static int compare(const ATOM& a, const ATOM& b);
    friend bool operator==(const ATOM& a, const ATOM& b) { return compare(a, b) == 0; }

    // The true-negation twin of this atom's predicate with the given
    // arguments; false when that predicate was never registered.
    bool complementaryAtom(const std::vector<TERM>& arguments, ATOM& out) const;
    bool hasComplementaryPredicate() const;
    // Whether every argument that is a variable is in the set (other
    // arguments, complex ones included, are not examined).
    bool allVariablesIn(const TERM_SET& variables) const;
};

// Registers the predicate of an atom as the ATOM constructor does and
// returns its index.
uint32_t registerAtomPredicate(std::string_view name, uint32_t arity, int32_t kind);

struct AtomLess {
    bool operator()(const ATOM& a, const ATOM& b) const { return ATOM::compare(a, b) < 0; }
};
using ATOM_SET = std::set<ATOM, AtomLess>;

// When the name is registered, out becomes its atom with a copy of the
// arguments and the result is true; nothing is registered or checked.
bool makeExistingAtom(std::string_view name, const std::vector<TERM>& arguments, ATOM& out);

struct LITERAL {
    ATOM atom;
    bool negated = false;

    LITERAL() = default;
    LITERAL(ATOM a, bool neg) : atom(std::move(a)), negated(neg) {}
};

// A body: all positive literals first (in the order added), then all negated
// ones; `firstNegative` marks the boundary.
class CONJUNCTION {
public:
    CONJUNCTION() = default;
    explicit CONJUNCTION(std::vector<LITERAL> literals);
    CONJUNCTION(const CONJUNCTION&) = default;
    CONJUNCTION& operator=(const CONJUNCTION&) = default;
    CONJUNCTION(CONJUNCTION&&) noexcept = default;
    CONJUNCTION& operator=(CONJUNCTION&&) noexcept = default;

    void add(LITERAL literal);
    // Replaces the literals by the given ones, in their order.
    void assign(std::vector<LITERAL> literals);
    void erase(size_t position);

    const std::vector<LITERAL>& literals() const { return literals_; }
    std::vector<LITERAL>& mutableLiterals() { return literals_; }  // caller keeps the invariant, then calls recompute()
    void recompute();

    // Safety (defined in analysis/safety.cpp): whether some literal binds the
    // variable, and whether every literal can be bound.
    bool bindsVariable(const TERM& variable) const;
    bool isSafe() const;

    size_t size() const { return literals_.size(); }
    bool empty() const { return literals_.empty(); }
    size_t firstNegative() const { return firstNegative_; }
    const LITERAL& operator[](size_t i) const { return literals_[i]; }
    LITERAL& operator[](size_t i) { return literals_[i]; }
    auto begin() const { return literals_.begin(); }
    auto end() const { return literals_.end(); }

private:
    std::vector<LITERAL> literals_;
    size_t firstNegative_ = 0;
};

// Largest variable number over the literals' arguments (aggregate literals:
// the function's aggregated terms); true when any variable occurs.
bool maxVariableIndexOfAtoms(const std::vector<LITERAL>& literals, uint32_t& largest);

// Largest variable number anywhere in the atom: its arguments and, for an
// aggregate, its guards, aggregated terms and the literals of its
// conjunction; true when any variable occurs.
bool maxVariableIndexOfAtom(const ATOM& a, uint32_t& largest);
// The same over a statement: each head atom and each body literal (either
// may be null).
bool maxVariableIndexOfStatement(const std::vector<ATOM>* head, const CONJUNCTION* body, uint32_t& largest);

}  // namespace zeb
