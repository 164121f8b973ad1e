// Atoms, literals and conjunctions.
#include "core/atom.h"

#include <algorithm>
#include <iostream>

#include "core/aggregate_function.h"
#include "core/errors.h"
#include "core/aggregate_tables.h"

namespace zeb {

// ---- AGGREGATE_ATOM ----------------------------------------------------------

AGGREGATE_ATOM::AGGREGATE_ATOM() = default;
// Defaulted here rather than in the header, where AGGREGATEFUNCTION is only forward-declared:
// deleting through the unique_ptr needs the complete type.
AGGREGATE_ATOM::~AGGREGATE_ATOM() = default;
AGGREGATE_ATOM::AGGREGATE_ATOM(AGGREGATE_ATOM&&) noexcept = default;
AGGREGATE_ATOM& AGGREGATE_ATOM::operator=(AGGREGATE_ATOM&&) noexcept = default;

// An owned function is cloned, so the two atoms never share one. When the source owns none, the
// copy owns none either and reaches the same table entry through sharedIndex.
AGGREGATE_ATOM::AGGREGATE_ATOM(const AGGREGATE_ATOM& o)
    : function(o.function ? o.function->clone() : nullptr),
      sharedIndex(o.sharedIndex),
      lowerGuard(o.lowerGuard),
      lowerNonStrict(o.lowerNonStrict),
      upperGuard(o.upperGuard),
      upperNonStrict(o.upperNonStrict),
      assignment(o.assignment),
      values(o.values) {}

AGGREGATE_ATOM& AGGREGATE_ATOM::operator=(const AGGREGATE_ATOM& o) {
    // The temporary is complete before the move assignment touches this object, so a clone that
    // throws leaves the target as it was.
    if (this != &o) *this = AGGREGATE_ATOM(o);
    return *this;
}

// Meaningful only once the function has been interned: sharedIndex is 0 by default, which looks
// like a real entry. effectiveFunction() therefore tests the own function first.
AGGREGATEFUNCTION& AGGREGATE_ATOM::sharedFunction() const {
    return *SHARED_AGGREGATE_TABLE.function(sharedIndex);
}

// ---- ATOM --------------------------------------------------------------------

uint32_t registerAtomPredicate(std::string_view name, uint32_t arity, int32_t kind) {
    NameLookup r = PREDICATE_TABLE.insert(name, arity, kind);
    // A failed insert still yields the index of the existing entry. With equal arities the clash
    // must be one of kinds; otherwise the two arities are reported, as when a name first used with
    // arity 2 comes back with arity 3.
    if (!r.ok && kind != PRED_QUERY) {
        if (PREDICATE_TABLE.arity(r.index) == arity) internalError("ATOM constructor");
        std::cerr << name << ", first used with arity " << PREDICATE_TABLE.arity(r.index) << ", now seen with arity "
                  << arity << "." << std::endl;
        exitProcess(1);
    }
    return static_cast<uint32_t>(r.index);
}

// The size of `arguments` is read before the vector is moved from, because members are initialised
// in declaration order and `predicate` is declared before `args`. Swapping the two declarations
// would register arity 0.
ATOM::ATOM(std::string_view name, std::vector<TERM> arguments, int32_t kind)
    : predicate(registerAtomPredicate(name, static_cast<uint32_t>(arguments.size()), kind)),
      args(std::move(arguments)) {}

// The aggregate part is copied deeply, since each atom owns its own; a null aggregate stays null.
ATOM::ATOM(const ATOM& o)
    : predicate(o.predicate), args(o.args), aggregate(o.aggregate ? std::make_unique<AGGREGATE_ATOM>(*o.aggregate) : nullptr) {}

ATOM& ATOM::operator=(const ATOM& o) {
    if (this != &o) {
        predicate = o.predicate;
        args = o.args;
        aggregate = o.aggregate ? std::make_unique<AGGREGATE_ATOM>(*o.aggregate) : nullptr;
    }
    return *this;
}

// Orders false before true: (false, true) gives -1.
static int compareBools(bool a, bool b) { return static_cast<int>(a) - static_cast<int>(b); }

int ATOM::compare(const ATOM& a, const ATOM& b) {
    if (a.predicate != b.predicate) return a.predicate < b.predicate ? -1 : 1;
    if (a.aggregate || b.aggregate) {
        // With the same predicate, an atom without an aggregate part sorts before one that has it.
        if (!a.aggregate || !b.aggregate) return a.aggregate ? 1 : -1;
        const AGGREGATE_ATOM& x = *a.aggregate;
        const AGGREGATE_ATOM& y = *b.aggregate;
        if (int c = compareBools(x.lowerNonStrict, y.lowerNonStrict)) return c;
        if (int c = TERM::compare(x.lowerGuard, y.lowerGuard)) return c;
        if (int c = compareBools(x.upperNonStrict, y.upperNonStrict)) return c;
        if (int c = TERM::compare(x.upperGuard, y.upperGuard)) return c;
        if (int c = compareBools(x.assignment, y.assignment)) return c;
        // Going through effectiveFunction() lets an atom that still owns its function be compared
        // with one whose function is already interned.
        return x.effectiveFunction().compare(y.effectiveFunction());
    }
    // Atoms built from a predicate index are not checked against the registered arity, so lengths
    // can differ under one predicate. The shorter list sorts first, which also keeps the loop
    // below within both vectors.
    if (a.args.size() != b.args.size()) return a.args.size() < b.args.size() ? -1 : 1;
    for (size_t i = 0; i < a.args.size(); ++i)
        if (int c = TERM::compare(a.args[i], b.args[i])) return c;
    return 0;
}

// Toggles the leading minus: "p" becomes "-p", and "-p" becomes "p".
static std::string complementName(std::string_view name) {
    if (!name.empty() && name[0] == '-') return std::string(name.substr(1));
    return "-" + std::string(name);
}

bool ATOM::complementaryAtom(const std::vector<TERM>& arguments, ATOM& out) const {
    return makeExistingAtom(complementName(name()), arguments, out);
}

// Only looks the name up, so asking never registers the complementary predicate.
bool ATOM::hasComplementaryPredicate() const {
    return PREDICATE_TABLE.find(complementName(name())).ok;
}

// An atom without arguments passes trivially. That includes an aggregate atom, whose variables sit
// in its aggregate part and are not looked at.
bool ATOM::allVariablesIn(const TERM_SET& variables) const {
    for (const TERM& a : args)
        if (a.isVariable() && variables.count(a) == 0) return false;
    return true;
}

// On failure `out` keeps its former value, so callers must test the result before using it.
bool makeExistingAtom(std::string_view name, const std::vector<TERM>& arguments, ATOM& out) {
    NameLookup r = PREDICATE_TABLE.find(name);
    if (!r.ok) return false;
    out = ATOM(static_cast<uint32_t>(r.index), arguments);
    return true;
}

// ---- CONJUNCTION -------------------------------------------------------------

CONJUNCTION::CONJUNCTION(std::vector<LITERAL> literals) : literals_(std::move(literals)) { recompute(); }

// Finds the boundary but does not reorder: the positives must already come first. Without a
// negated literal the boundary equals the size, the value add() relies on for appending.
void CONJUNCTION::recompute() {
    firstNegative_ = literals_.size();
    for (size_t i = 0; i < literals_.size(); ++i)
        if (literals_[i].negated) {
            firstNegative_ = i;
            break;
        }
}

void CONJUNCTION::add(LITERAL literal) {
    if (literal.negated) {
        literals_.push_back(std::move(literal));  // firstNegative already marks it when it is the first
        return;
    }
    // Inserting at the boundary keeps the positives in the order added. With [a, b, not c] and
    // boundary 2, adding d gives [a, b, d, not c] and boundary 3.
    literals_.insert(literals_.begin() + static_cast<ptrdiff_t>(firstNegative_), std::move(literal));
    ++firstNegative_;
}

void CONJUNCTION::assign(std::vector<LITERAL> literals) {
    literals_ = std::move(literals);
    recompute();
}

// `position` must be below size(). Later literals move down by one, and the boundary is searched
// anew because the erased literal may lie on either side of it.
void CONJUNCTION::erase(size_t position) {
    literals_.erase(literals_.begin() + static_cast<ptrdiff_t>(position));
    recompute();
}

bool maxVariableIndexOfAtoms(const std::vector<LITERAL>& literals, uint32_t& largest) {
    bool found = false;
    for (const LITERAL& l : literals) {
        const std::vector<TERM>& terms = l.atom.aggregate ? l.atom.aggregate->effectiveFunction().terms : l.atom.args;
        // The non-short-circuit |= matters: with || the scan would stop updating `largest` after
        // the first term that holds a variable. `largest` is handed on from term to term, so the
        // caller sets its starting value.
        for (const TERM& t : terms) found |= maxVariableIndexOfTerm(t, largest);
    }
    return found;
}

bool maxVariableIndexOfAtom(const ATOM& a, uint32_t& largest) {
    bool found = false;
    for (const TERM& t : a.args) found |= maxVariableIndexOfTerm(t, largest);
    if (a.aggregate) {
        const AGGREGATE_ATOM& agg = *a.aggregate;
        found |= maxVariableIndexOfTerm(agg.lowerGuard, largest);
        found |= maxVariableIndexOfTerm(agg.upperGuard, largest);
        // Reads the shared table entry when the atom no longer owns its function, so the result is
        // the same before and after interning.
        const AGGREGATEFUNCTION& f = agg.effectiveFunction();
        for (const TERM& t : f.terms) found |= maxVariableIndexOfTerm(t, largest);
        // Aggregates do not nest: the conjunction holds ordinary atoms only.
        for (const LITERAL& l : f.conjunction) found |= maxVariableIndexOfAtom(l.atom, largest);
    }
    return found;
}

// A null head or body contributes nothing; with both null the result is false.
bool maxVariableIndexOfStatement(const std::vector<ATOM>* head, const CONJUNCTION* body, uint32_t& largest) {
    bool found = false;
    if (head)
        for (const ATOM& a : *head) found |= maxVariableIndexOfAtom(a, largest);
    if (body)
        for (const LITERAL& l : *body) found |= maxVariableIndexOfAtom(l.atom, largest);
    return found;
}

}  // namespace zeb
