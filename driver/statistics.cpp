// The -stats and -stats++ figures: optimisation settings in force, the size of
// the ground program and estimates of a full grounding.
#include "driver/statistics.h"

#include <set>

#include "core/aggregate_function.h"
#include "core/store.h"
#include "core/errors.h"
#include "core/settings.h"

namespace zeb {

// Nothing in this source writes the count; it is read when printStatistics runs at level 2, so it
// has to be set before that call or the residual base prints as 0.
uint64_t searchAtomCount = 0;

// Multiplies step by step modulo 2^32: base 10 with exponent 10 yields 1410065408, not
// 10000000000. Exponent 0 yields 1 for every base, 0 included, so an atom without arguments or a
// rule without variables counts as one instance.
static uint32_t power(uint32_t base, uint64_t exponent) {
    uint32_t result = 1;
    for (uint64_t i = 0; i < exponent; ++i) result *= base;
    return result;
}

// Adds U^arity for each predicate of the given kind: with U = 3 and arities 0, 1 and 2 the result
// is 1 + 3 + 9 = 13. The sum wraps like the powers do.
uint32_t herbrandBaseSize(int32_t kind, uint32_t universe) {
    uint32_t sum = 0;
    for (uint64_t p = 0; p < PREDICATE_TABLE.size(); ++p)
        if (PREDICATE_TABLE.kind(p) == kind) sum += power(universe, PREDICATE_TABLE.arity(p));
    return sum;
}

// Variables standing directly as arguments (not inside function terms or
// lists) of the literals; aggregate literals are left out.
static void collectArgumentVariables(const ATOM& a, std::set<uint32_t>& vars) {
    // An aggregate is recognised by its own pointer or by its predicate's kind. A variable that
    // occurs in no other literal therefore adds no factor U to the estimate.
    if (a.aggregate || PREDICATE_TABLE.kind(a.predicate) == PRED_AGGREGATE) return;
    for (const TERM& t : a.args)
        if (t.isVariable()) vars.insert(t.variableNumber());
}

// Adds to the caller's set without clearing it, so a variable shared by several literals, or by
// head and body, is counted once.
static void collectBodyVariables(const CONJUNCTION& body, std::set<uint32_t>& vars) {
    for (const LITERAL& l : body) collectArgumentVariables(l.atom, vars);
}

// Each rule contributes U to the power of its distinct variables: with U = 10, a(X) :- b(X,Y).
// adds 10^2 = 100, and a variable-free rule adds 1.
uint32_t fullGroundingSize(const std::vector<RULE>& rules, uint32_t universe) {
    uint32_t sum = 0;
    for (const RULE& r : rules) {
        // The set must start empty for each rule; variables left from an earlier one would raise
        // the exponent.
        std::set<uint32_t> vars;
        // Head and body are both optional here, hence the null tests before each is read.
        if (r.head)
            for (const ATOM& a : *r.head) collectArgumentVariables(a, vars);
        if (r.body) collectBodyVariables(*r.body, vars);
        sum += power(universe, vars.size());
    }
    return sum;
}

// Same estimate as for rules, from the body alone: with U = 10, :- p(X), q(X,Y). adds 100. An
// empty list gives 0.
uint32_t fullGroundingSizeOfConstraints(const std::vector<CONSTRAINT>& constraints, uint32_t universe) {
    uint32_t sum = 0;
    for (const CONSTRAINT& c : constraints) {
        std::set<uint32_t> vars;
        collectBodyVariables(c.body, vars);
        sum += power(universe, vars.size());
    }
    return sum;
}

// A literal counts once, an aggregate literal also with every element of its
// ground set (own or shared).
static uint32_t literalOccurrences(const std::vector<GROUND_LITERAL>& literals) {
    // Two plain literals and one aggregate over a set of 5 elements give 2 + 1 + 5 = 8.
    uint32_t n = 0;
    for (const GROUND_LITERAL& l : literals) {
        ++n;
        const ATOM& a = GROUND_ATOM_TABLE.atomOf(l.id);
        if (!a.aggregate) continue;
        const GROUND_SET* set = a.aggregate->effectiveFunction().effectiveGroundSet();
        // Without a ground set the aggregate keeps just the 1 already counted for its literal.
        if (set) n += static_cast<uint32_t>(set->elements.size());
    }
    return n;
}

// Head atoms count one each and body literals through literalOccurrences, so a v b :- c, d. adds
// 4. A missing head or body adds nothing.
uint32_t structuralSize(const std::vector<GROUND_RULE>& rules, const std::vector<GROUND_CONSTRAINT>& constraints,
                        const std::vector<GROUND_WEAK_CONSTRAINT>& weakConstraints) {
    uint32_t n = 0;
    for (const GROUND_RULE& r : rules) {
        if (r.head) n += static_cast<uint32_t>(r.head->size());
        if (r.body) n += literalOccurrences(r.body->literals);
    }
    for (const GROUND_CONSTRAINT& c : constraints) n += literalOccurrences(c.body.literals);
    for (const GROUND_WEAK_CONSTRAINT& w : weakConstraints) n += static_cast<uint32_t>(w.body.literals.size());
    return n;
}

void printStatistics(std::ostream& os) {
    if (statsLevel != 1 && statsLevel != 2) return;
    // The full 64-bit size is what gets printed; the estimates work on its low 32 bits.
    const uint64_t universe = CONSTANT_TABLE.size() + INTEGER_TABLE.size();
    const uint32_t u32 = static_cast<uint32_t>(universe);
    const uint64_t facts = edbFacts.atomCount();

    os << "\n\n";
    os << "Options: "
       << "  ORb = " << basicRewritingOn << "  ORp = " << projectionRewritingOn << "  ORdr = " << deleteFalseRulesOn
       << "  ODMS = " << disjunctiveMagicSetsOn << "  ODMS+ = " << magicSetsFinalSubsumptionOn
       << "  OODMS = " << optimizedMagicSetsOn << "  OS = " << subsumptionCheckOn
       << "  OGp = " << propositionalGrounderOn << "  OGo = " << bodyReorderingLevel << "  OGs = " << semiNaiveOn
       << "  OH = " << heuristicsOn << "  OPf = " << partialModelCheckOn << '\n';
    os << '\n';

    if (statsLevel == 1) {
        os << "\nResidual Instantiation\n"
           << " Rules                    : " << groundRules.size() << '\n'
           << " Constraints              : " << groundConstraints.size() << '\n'
           << " Weak Constraints         : " << groundWeakConstraints.size() << '\n';
    } else {
        // Predicates of kinds other than these two stay out of the base, though the predicate
        // count printed below includes them.
        const uint32_t herbrandBase = herbrandBaseSize(PRED_EDB, u32) + herbrandBaseSize(PRED_IDB, u32);
        os << '\n'
           << "Predicates                : " << PREDICATE_TABLE.size() << '\n'
           << "|Herbrand Base|           : " << herbrandBase << '\n'
           << "|Residual Herbrand Univ.| : " << universe << '\n'
           << "|Residual Herbrand Base|  : " << searchAtomCount << '\n'
           << "Facts (EDB)               : " << facts << '\n'
           << "Rules (IDB)               : " << programRules.size() << '\n'
           << " are ground?              : " << (rulesAreGround ? "yes" : "no") << '\n'
           << " full grounding           : " << fullGroundingSize(programRules, u32) << '\n'
           << " actual grounding         : " << groundRules.size() << '\n'
           << "Constraints               : " << programConstraints.size() << '\n'
           << " are ground?              : " << (constraintsAreGround ? "yes" : "no") << '\n'
           << " full grounding           : " << fullGroundingSizeOfConstraints(programConstraints, u32) << '\n'
           << " actual grounding         : " << groundConstraints.size() << '\n'
           << "Weak Constraints          : " << programWeakConstraints.size() << '\n'
           << " (actual) grounding       : " << groundWeakConstraints.size() << '\n';
    }
    // Widening before the addition keeps the sum with the facts from wrapping at 32 bits; the
    // structural size itself is still a 32-bit count.
    const uint64_t structural =
        static_cast<uint64_t>(structuralSize(groundRules, groundConstraints, groundWeakConstraints)) + facts;
    os << "Structural Size           : " << structural << '\n';
    os.flush();
}

}  // namespace zeb
