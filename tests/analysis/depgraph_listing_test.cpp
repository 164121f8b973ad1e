// The ground dependency graph and the listings of both graphs.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "analysis/depgraph.h"
#include "analysis/gdg.h"
#include "builtins/aggregate_kinds.h"
#include "tests/analysis/program_text.h"

namespace zeb {
namespace {

using testing::ProgramParser;
using testing::ProgramText;

// An n by n adjacency matrix as the listing writes it, zero except `ones`.
std::string matrix(size_t n, const std::map<std::pair<size_t, size_t>, int>& cells) {
    // A blank follows each number, the last in a row too. With n = 2 and cell (0,1) set to 1 the
    // result is "0 1 ", newline, "0 0 ", newline; n = 0 gives an empty string.
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            auto it = cells.find({i, j});
            out += std::to_string(it == cells.end() ? 0 : it->second) + " ";
        }
        out += '\n';
    }
    return out;
}

TEST(DepGraphListing, EvenLoopWithAndWithoutNegation) {
    ProgramParser parser("lp_");
    ProgramText prog = parser.parse("p :- not q. q :- not p.");
    // Nodes are numbered by predicate, so the listing's atom count is the highest number in use
    // plus one. It includes numbers taken by predicates of other tests, which is why n is
    // computed; q is met after p and has the higher number.
    const size_t p = parser.predicate("p", 0), q = parser.predicate("q", 0), n = q + 1;

    // With this flag negation only influences the order. No edge enters the matrix, and p and q
    // stay two acyclic components, q first.
    DEPGRAPH without(prog.rules, prog.constraints, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    std::ostringstream os;
    without.print(os);
    EXPECT_EQ(os.str(), "DEPGRAPH: (" + std::to_string(n) +
                            " atoms, 2 components)\n"
                            "DEPGRAPH::isCyclic() : false\n"
                            "DEPGRAPH::isHCF() : true\n"
                            "DEPGRAPH::isStronglyHCF() : true\n"
                            "\n"
                            "lp_p lp_q \n" +
                            matrix(n, {}) +
                            "\n"
                            "COMPONENT 1:  hcf  strongly hcf  acyclic\n"
                            "   { lp_q/0 }\n"
                            "   lp_q :- not lp_p.\n"
                            "COMPONENT 2:  hcf  strongly hcf  acyclic\n"
                            "   { lp_p/0 }\n"
                            "   lp_p :- not lp_q.\n");

    // Now the negative dependencies are edges of their own. Both cells are 1, the loop closes into
    // one component, and the listing calls it not stratified.
    DEPGRAPH with(prog.rules, prog.constraints, DG_PREDICATE_NODES | DG_WITH_NEGATION_AND_DISJUNCTION);
    std::ostringstream ws;
    with.print(ws);
    EXPECT_EQ(ws.str(), "DEPGRAPH: (" + std::to_string(n) +
                            " atoms, 1 components)\n"
                            "\n"
                            "lp_p lp_q \n" +
                            matrix(n, {{{p, q}, 1}, {{q, p}, 1}}) +
                            "\n"
                            "COMPONENT 1:  not stratified  not disjunctive\n"
                            "   { lp_p/0 , lp_q/0 }\n"
                            "   lp_p :- not lp_q.\n"
                            "   lp_q :- not lp_p.\n");
}

TEST(DepGraphListing, ComponentsShowAtomsWithoutPredicateNodesAndTheirConstraints) {
    ProgramParser parser("la_");
    ProgramText prog = parser.parse("e(1). v(X) v w(X) :- e(X). :- v(X), not w(X).");
    // Without DG_PREDICATE_NODES the nodes are atoms, so the listing shows la_v(_0) where a
    // predicate graph would show la_v/1. The shared head puts v and w into one component.
    DEPGRAPH g(prog.rules, prog.constraints, DG_WITH_NEGATION_AND_DISJUNCTION);
    std::ostringstream os;
    g.print(os);
    const std::string text = os.str();
    const std::string last = "COMPONENT 2:  stratified  disjunctive\n"
                             "   { la_v(_0) , la_w(_0) }\n"
                             "   la_v(_0) v la_w(_0) :- la_e(_0).\n"
                             "   :- la_v(_0), not la_w(_0).\n";
    // Only the end of the listing is compared. The size check must come first, since the
    // subtraction below would wrap around on a shorter text.
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

// The number returned for the interned atom is also its node number in the GDG, so the tests pass
// it straight to componentOfNode.
uint32_t groundAtom(const std::string& name) { return internGroundAtom(ATOM(name + "/0", {}, PRED_UNKNOWN)); }

// Takes both lists by value and moves them into the rule, which owns them. In a body literal the
// second member tells whether it is negated: {c, true} is "not c".
GROUND_RULE groundRule(std::vector<uint32_t> head, std::vector<GROUND_LITERAL> body) {
    GROUND_RULE r;
    r.head = std::make_unique<std::vector<uint32_t>>(std::move(head));
    r.body = std::make_unique<GROUND_CONJUNCTION>(std::move(body));
    return r;
}

TEST(GroundDepGraph, TwoAtomCycleIsCyclicWithoutSelfRecursion) {
    const uint32_t a = groundAtom("gc_a"), b = groundAtom("gc_b");
    std::vector<GROUND_RULE> rules;
    rules.push_back(groundRule({a}, {{b, false}}));
    rules.push_back(groundRule({b}, {{a, false}}));
    GDG g(rules, {}, 0);
    ASSERT_EQ(g.componentCount(), 1u);
    const unsigned c = g.componentOfNode(a);
    EXPECT_EQ(g.componentRules[c].rules.size(), 2u);
    // The split counts the exit rules at the front of the list. Each of the two rules has a body
    // atom from its own component, so there are none.
    EXPECT_EQ(g.componentRules[c].split, 0u);
    // The flag of a component records direct self-recursion, which neither a :- b nor b :- a has.
    // The test for the whole graph also counts a cycle through several atoms.
    EXPECT_FALSE(g.cyclic[c]);
    EXPECT_TRUE(g.isCyclic());
    EXPECT_TRUE(g.isHCF());
    EXPECT_TRUE(g.isStronglyHCF());
}

TEST(GroundDepGraph, DisjunctionAndNegationProperties) {
    const uint32_t a = groundAtom("gd_a"), b = groundAtom("gd_b"), c = groundAtom("gd_c");
    std::vector<GROUND_RULE> rules;
    // The program is a v b :- c. a :- b. b :- a. c :- not c. The middle rules put a and b, which
    // share a head, into one component, and that breaks head-cycle freeness there but not in the
    // component of c.
    rules.push_back(groundRule({a, b}, {{c, false}}));
    rules.push_back(groundRule({a}, {{b, false}}));
    rules.push_back(groundRule({b}, {{a, false}}));
    rules.push_back(groundRule({c}, {{c, true}}));
    GDG plain(rules, {}, 0);
    EXPECT_FALSE(plain.isHCF());
    EXPECT_FALSE(plain.isComponentHCF(plain.componentOfNode(a)));
    EXPECT_TRUE(plain.isComponentHCF(plain.componentOfNode(c)));
    EXPECT_TRUE(plain.cyclic[plain.componentOfNode(c)]) << "c :- not c is self-recursive";
    // The first rule has c in its body, so c must be evaluated before a and b.
    EXPECT_LT(plain.componentOfNode(c), plain.componentOfNode(a));
    GDG with(rules, {}, DG_WITH_NEGATION_AND_DISJUNCTION);
    // Needed before notStratified and disjunctive are read below.
    with.computeComponentFlags();
    EXPECT_TRUE(with.notStratified[with.componentOfNode(c)]);
    EXPECT_TRUE(with.disjunctive[with.componentOfNode(a)]);
}

TEST(GroundDepGraph, AggregateElementsFeedTheHeads) {
    const uint32_t x = groundAtom("ga_x"), y = groundAtom("ga_y"), h = groundAtom("ga_h");
    AGGREGATE_SPEC spec;
    spec.kind = AGGR_COUNT;
    ATOM aggregate("#ga_aggr/0", {}, PRED_AGGREGATE);
    aggregate.aggregate = std::make_unique<AGGREGATE_ATOM>();
    aggregate.aggregate->function = makeAggregateFunction(spec);
    ASSERT_TRUE(aggregate.aggregate->function);
    // The ground set is filled before the atom is interned, because the graph gets only the atom's
    // number and has to reach x and y through it.
    aggregate.aggregate->function->groundSet = std::make_unique<GROUND_SET>();
    aggregate.aggregate->function->groundSet->elements = {{TERM::ofInteger(1), x}, {TERM::ofInteger(2), y}};
    const uint32_t agg = internGroundAtom(aggregate);
    std::vector<GROUND_RULE> rules;
    rules.push_back(groundRule({h}, {{agg, true}}));
    GDG g(rules, {}, 0);
    EXPECT_TRUE(g.hasNode(x));
    EXPECT_TRUE(g.hasNode(y));
    // The lists are indexed by atom number, so a short adjacency must end the test before the
    // lookups.
    ASSERT_GT(g.adjacency.size(), std::max(x, y));
    // Edges run from a body atom to the head. The set's atoms are linked to h directly and
    // positively, even though the aggregate literal is negated.
    EXPECT_EQ(g.adjacency[x], std::vector<unsigned>{h});
    EXPECT_EQ(g.adjacency[y], std::vector<unsigned>{h});
    EXPECT_TRUE(g.adjacency[agg].empty()) << "a negated aggregate gives a negative edge only";
    EXPECT_LT(g.componentOfNode(x), g.componentOfNode(h));
}

}  // namespace
}  // namespace zeb
