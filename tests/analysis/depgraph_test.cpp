// The predicate dependency graph: component order, rule lists, properties.
#include <gtest/gtest.h>

#include "analysis/depgraph.h"
#include "builtins/aggregate_kinds.h"
#include "tests/analysis/program_text.h"

namespace zeb {
namespace {

using testing::ProgramParser;
using testing::ProgramText;

// Components in evaluation order, each as its predicate names (prefix
// stripped) joined by ",", components separated by blanks.
std::string order(const DEPGRAPH& g, const std::string& prefix) {
    // Gives for example "r p,q": r alone first, then p and q together. A name without the prefix
    // is kept whole, so a foreign predicate would show up in a failed comparison.
    std::string out;
    for (const auto& component : g.components) {
        if (!out.empty()) out += ' ';
        for (size_t i = 0; i < component.size(); ++i) {
            if (i) out += ',';
            std::string name(PREDICATE_TABLE.shortName(component[i]));
            out += name.substr(0, prefix.size()) == prefix ? name.substr(prefix.size()) : name;
        }
    }
    return out;
}

// Takes the name without its prefix, which the parser adds. The result is NO_COMPONENT for a
// predicate outside the graph, so it must not be used as an index unchecked.
unsigned componentOf(const DEPGRAPH& g, const ProgramParser& p, const std::string& name, uint32_t arity = 0) {
    return g.componentOfPredicate(p.predicate(name, arity));
}

TEST(DepGraph, NegationMovesADependentChainLater) {
    ProgramParser parser("wx_");
    ProgramText prog = parser.parse("a :- b. b :- c. d :- e, not a.");
    // "not a" has no influence here, so the part with d and e is unconnected to the chain and
    // comes first.
    DEPGRAPH plain(prog.rules, prog.constraints, DG_PREDICATE_NODES);
    EXPECT_EQ(order(plain, "wx_"), "e d c b a");
    // Now d has to wait for a, and the whole chain c, b, a moves ahead. Since e is needed only by
    // d, it moves back along with it.
    DEPGRAPH byNegation(prog.rules, prog.constraints, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    EXPECT_EQ(order(byNegation, "wx_"), "c b a e d");
}

TEST(DepGraph, OrderCases) {
    struct Case {
        const char* program;
        uint64_t flags;
        const char* expected;
    };
    // The flags decide whether negation and shared heads are ignored, order components or join
    // them. In "a :- b. c :- d, not a." negation moves "b a" ahead of "d c", while "a v b." yields
    // one component only when disjunction counts as an edge.
    const Case cases[] = {
        // Only the first of two opposite negative dependencies counts.
        {"p :- not q. q :- not p.", DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION, "q p"},
        {"p :- not q. q :- not p.", DG_PREDICATE_NODES, "q p"},
        {"p :- not q. q :- not p.", DG_PREDICATE_NODES | DG_WITH_NEGATION_AND_DISJUNCTION, "p,q"},
        // A cycle through positive dependencies is one component after its input.
        {"p :- q. q :- p. q :- r.", DG_PREDICATE_NODES, "r p,q"},
        // Two unconnected parts: the one with the larger smallest node first.
        {"a :- b. c :- d.", DG_PREDICATE_NODES, "d c b a"},
        {"a :- b. c :- d, not a.", DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION, "b a d c"},
        {"a v b.", DG_PREDICATE_NODES, "b a"},
        {"a v b.", DG_PREDICATE_NODES | DG_WITH_NEGATION_AND_DISJUNCTION, "a,b"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A new prefix gives each row new predicates with rising numbers in order of appearance,
        // on which the order of unconnected parts depends.
        std::string prefix = "oc" + std::to_string(i++) + "_";
        ProgramText prog = ProgramParser(prefix).parse(c.program);
        DEPGRAPH g(prog.rules, prog.constraints, c.flags);
        EXPECT_EQ(order(g, prefix), c.expected) << c.program << " flags " << c.flags;
    }
}

TEST(DepGraph, EveryComponentFollowsItsDependencies) {
    ProgramParser parser("dep_");
    ProgramText prog = parser.parse(
        "a :- b, not c. b :- d. c :- e, not d. d :- f. e :- f. f :- g. g :- f. h :- not a, i. i :- h.");
    DEPGRAPH g(prog.rules, prog.constraints, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    // Negated literals are checked as well, which works because no two components here depend on
    // each other. Equality is allowed since f and g, like h and i, share a component.
    for (const RULE& r : prog.rules)
        for (const LITERAL& l : *r.body)
            for (const ATOM& h : *r.head)
                EXPECT_LE(g.componentOfPredicate(l.atom.predicate), g.componentOfPredicate(h.predicate));
    // Five single predicates a to e, plus the pairs f,g and h,i.
    EXPECT_EQ(g.componentCount(), 7u);
}

// With no component to break them, the head-cycle properties hold and no cycle is found.
TEST(DepGraph, EmptyProgram) {
    std::vector<RULE> rules;
    DEPGRAPH g(rules, {}, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    EXPECT_EQ(g.nodes.size(), 0u);
    EXPECT_EQ(g.componentCount(), 0u);
    EXPECT_FALSE(g.isCyclic());
    EXPECT_TRUE(g.isHCF());
    EXPECT_TRUE(g.isStronglyHCF());
}

// Whole-graph tests and the properties of the component of predicate p.
TEST(DepGraph, PropertiesTable) {
    // The first three results are for the whole graph, the last three for the component of p after
    // computeComponentFlags.
    struct Case {
        const char* program;
        uint64_t flags;
        bool cyclic, hcf, stronglyHcf;
        bool pCyclicFlag, pNotStratified, pDisjunctive;
    };
    const uint64_t P = DG_PREDICATE_NODES, PN = DG_PREDICATE_NODES | DG_WITH_NEGATION_AND_DISJUNCTION;
    // Flags 0 makes atoms the nodes: "p(X) :- p(Y), q(X,Y)." is then acyclic, since p(X) and p(Y)
    // differ, but cyclic with predicate nodes. With PN the head "p v q." alone links its atoms
    // into a cycle, so the graph is no longer head-cycle free.
    const Case cases[] = {
        {"p(X) :- p(X).", 0, true, true, false, true, false, false},
        {"p(X) :- p(Y), q(X,Y).", 0, false, true, true, false, false, false},
        {"p(X) :- p(Y), q(X,Y).", P, true, true, false, true, false, false},
        {"p :- not p.", P, true, true, false, true, true, false},
        {"p v q.", P, false, true, true, false, false, false},
        {"p v q.", PN, true, false, false, false, false, true},
        {"p v q. p :- q. q :- p.", P, true, false, false, false, false, true},
        // Only two atoms of one head in one component make it disjunctive,
        // wherever they stand in a longer head; one predicate twice does.
        {"s v p v t v q. p :- q. q :- p.", P, true, false, false, false, false, true},
        {"p v s v t.", P, false, true, true, false, false, false},
        {"p(1) v s v p(2).", P, false, true, true, false, false, true},
        {"p v q :- r. p :- q. q :- p.", PN, true, false, false, false, false, true},
        {"p :- not q. q :- not p.", PN, true, true, true, false, true, false},
        {"p :- q. q :- r.", P, false, true, true, false, false, false},
        {"p :- q, not r. r :- s.", P, false, true, true, false, false, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string prefix = "pt" + std::to_string(i++) + "_";
        ProgramParser parser(prefix);
        ProgramText prog = parser.parse(c.program);
        DEPGRAPH g(prog.rules, prog.constraints, c.flags);
        SCOPED_TRACE(std::string(c.program) + " flags " + std::to_string(c.flags));
        EXPECT_EQ(g.isCyclic(), c.cyclic);
        EXPECT_EQ(g.isHCF(), c.hcf);
        EXPECT_EQ(g.isStronglyHCF(), c.stronglyHcf);
        // The rows use p with one argument or none. The lookup finds out which, and the row's own
        // prefix keeps the p/1 of another row from being found.
        uint32_t arity = PREDICATE_TABLE.find(prefix + "p/1").ok ? 1 : 0;
        unsigned comp = componentOf(g, parser, "p", arity);
        // The flag lists below are indexed with comp, so a missing component has to stop the test
        // here.
        ASSERT_NE(comp, NO_COMPONENT);
        // The per-component flags are read only after this call; the three whole-graph tests above
        // do not wait for it.
        g.computeComponentFlags();
        EXPECT_EQ(bool(g.cyclic[comp]), c.pCyclicFlag);
        EXPECT_EQ(bool(g.notStratified[comp]), c.pNotStratified);
        EXPECT_EQ(bool(g.disjunctive[comp]), c.pDisjunctive);
    }
}

TEST(DepGraph, RulesSplitIntoExitAndRecursive) {
    ProgramParser parser("rs_");
    ProgramText prog = parser.parse(
        "p(X) :- p(Y), e(X,Y). p(X) :- b(X). p(X) :- b(X), not p(X). p(X) :- q(X). q(X) :- p(X). "
        "a v p(X) :- c(X).");
    DEPGRAPH g(prog.rules, prog.constraints, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    // Holds pointers into prog.rules, so that vector must neither grow nor go away while the graph
    // is in use.
    const ComponentRules& pq = g.componentRules[componentOf(g, parser, "p", 1)];
    ASSERT_EQ(pq.rules.size(), 6u);
    // This is the index of the first recursive rule. "p(X) :- b(X), not p(X)." stands before it,
    // because only a positive literal of the same component makes a rule recursive.
    EXPECT_EQ(pq.split, 3u);
    // Exit rules first, then recursive ones, each in input order.
    const RULE* expected[] = {&prog.rules[1], &prog.rules[2], &prog.rules[5],
                              &prog.rules[0], &prog.rules[3], &prog.rules[4]};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(pq.rules[i], expected[i]) << i;
    // A rule with heads in two components is listed in both.
    const ComponentRules& a = g.componentRules[componentOf(g, parser, "a")];
    ASSERT_EQ(a.rules.size(), 1u);
    EXPECT_EQ(a.rules[0], &prog.rules[5]);
    // The body atom c lies in another component, so the only rule is an exit rule.
    EXPECT_EQ(a.split, 1u);
}

TEST(DepGraph, NodesOutsideTheGraphAndRepresentatives) {
    ProgramParser parser("no_");
    // Parsed first, so gap1 and gap2 get lower numbers than top and bottom. Only gap1 is used by
    // the program below, which leaves gap2 as a hole inside the node range.
    ProgramText unused = parser.parse("gap1. gap2.");
    ProgramText prog = parser.parse("top(X) :- bottom(X, Y), not gap1. bottom(1,2).");
    std::vector<RULE> rules;
    // The fact goes in first, so bottom is met as a head before it is met in the body of the other
    // rule. The checks below compare addresses in this vector, not in prog.rules.
    rules.push_back(prog.rules[1]);
    rules.push_back(prog.rules[0]);
    DEPGRAPH g(rules, {}, DG_PREDICATE_NODES);
    const uint32_t gap2 = parser.predicate("gap2", 0);
    // The range ends at the highest number used, that of bottom, and covers the hole at gap2.
    EXPECT_EQ(g.nodes.size(), parser.predicate("bottom", 2) + 1);
    EXPECT_FALSE(g.hasNode(gap2));
    EXPECT_EQ(g.componentOfPredicate(gap2), NO_COMPONENT);
    // An occurrence under negation is enough to make a node.
    EXPECT_TRUE(g.hasNode(parser.predicate("gap1", 0)));
    // The first atom met, heads of a rule before its body.
    EXPECT_EQ(g.nodes[parser.predicate("bottom", 2)], &(*rules[0].head)[0]);
    EXPECT_EQ(g.nodes[parser.predicate("top", 1)], &(*rules[1].head)[0]);
    // These are bottom, gap1 and top; the hole forms no component.
    EXPECT_EQ(g.componentCount(), 3u);
}

TEST(DepGraph, ConstraintsGoToTheirHighestComponent) {
    ProgramParser parser("cs_");
    ProgramText prog = parser.parse(
        "a. b :- a. c :- b. :- a, c. :- b, x. :- not y, a. :- not y. :- b, not z.");
    DEPGRAPH g(prog.rules, prog.constraints, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    ASSERT_TRUE(g.componentConstraints.has_value());
    const auto& lists = *g.componentConstraints;
    // This is ":- a, c.": c depends on a through b, so the constraint can be checked only once c
    // is evaluated.
    EXPECT_EQ(lists[componentOf(g, parser, "c")].size(), 1u);
    EXPECT_EQ(lists[componentOf(g, parser, "a")].size(), 1u);  // :- not y, a.
    EXPECT_EQ(lists[componentOf(g, parser, "b")].size(), 1u);  // :- b, not z.
    size_t total = 0;
    for (const auto& l : lists) total += l.size();
    // Five constraints go in. ":- b, x." is lost because nothing defines x, and ":- not y."
    // because it has no literal in the graph.
    EXPECT_EQ(total, 3u) << "constraints with an undefined positive literal or no literal in the graph are dropped";
    DEPGRAPH skipped(prog.rules, prog.constraints, DG_PREDICATE_NODES | DG_SKIP_CONSTRAINT_COMPONENTS);
    // With the skip flag the optional stays empty, so code that reads the lists has to test it
    // first.
    EXPECT_FALSE(skipped.componentConstraints.has_value());
}

// No rule connects a and b, so only the constraint can join them, and only when the flag asks for
// it.
TEST(DepGraph, LinkedConstraintAtomsJoinComponents) {
    ProgramParser parser("lk_");
    ProgramText prog = parser.parse("a. b. :- a, b.");
    DEPGRAPH linked(prog.rules, prog.constraints, DG_PREDICATE_NODES | DG_LINK_CONSTRAINT_ATOMS);
    EXPECT_EQ(linked.componentCount(), 1u);
    DEPGRAPH apart(prog.rules, prog.constraints, DG_PREDICATE_NODES);
    EXPECT_EQ(apart.componentCount(), 2u);
}

// An aggregate literal stands for the first literal of its conjunction: it
// links that predicate to the head but never makes the rule recursive.
TEST(DepGraph, AggregateLiteralIsItsFirstConjunctionLiteral) {
    ProgramParser parser("ag_");
    ProgramText prog = parser.parse("q(1). r :- q(X). q(X) :- r, s(X).");
    AGGREGATE_SPEC spec;
    spec.kind = AGGR_COUNT;
    spec.terms = {TERM::variable(0)};
    // Takes its copy of q(X) from the body of rule 1, so it must run before that body is replaced
    // below.
    spec.conjunction = CONJUNCTION({prog.rules[1].body->literals()[0]});
    ATOM aggregate("#ag_count/0", {}, PRED_AGGREGATE);
    aggregate.aggregate = std::make_unique<AGGREGATE_ATOM>();
    aggregate.aggregate->function = makeAggregateFunction(spec);
    ASSERT_TRUE(aggregate.aggregate->function);
    // r :- #count{X : q(X)}.   q and r depend on each other.
    prog.rules[1].body = std::make_unique<CONJUNCTION>(std::vector<LITERAL>{LITERAL(std::move(aggregate), false)});
    DEPGRAPH g(prog.rules, {}, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    const uint32_t q = parser.predicate("q", 1), r = parser.predicate("r", 0);
    // The aggregate's own predicate gets no node, because q stands in for it.
    EXPECT_FALSE(g.hasNode(PREDICATE_TABLE.find("#ag_count/0").index));
    EXPECT_EQ(g.nodes[q], &(*prog.rules[0].head)[0]);
    // The aggregate links q to r, and the last rule links r back to q, which closes the cycle.
    ASSERT_EQ(g.componentOfPredicate(q), g.componentOfPredicate(r));
    const ComponentRules& rules = g.componentRules[g.componentOfPredicate(r)];
    ASSERT_EQ(rules.rules.size(), 3u);
    EXPECT_EQ(rules.rules[1], &prog.rules[1]) << "the aggregate leaves its rule an exit rule";
    // The fact and the aggregate rule are exit rules. Only "q(X) :- r, s(X)." is recursive,
    // through its plain literal r.
    EXPECT_EQ(rules.split, 2u);
}

// The search must not recurse per node: a long chain and a long cycle.
TEST(DepGraph, LongChainsDoNotExhaustTheStack) {
    const int n = 200000;
    std::vector<uint32_t> preds;
    // The predicates go straight into the table, and the rules are built from their numbers, so no
    // long program text has to be parsed.
    for (int i = 0; i < n; ++i)
        preds.push_back(static_cast<uint32_t>(
            PREDICATE_TABLE.insert("chain_" + std::to_string(i) + "/0", 0, PRED_UNKNOWN).index));
    // Rule i says that predicate i follows from predicate i - 1, giving n - 1 rules. Closing the
    // cycle adds one more, from the last predicate back to the first.
    auto build = [&](bool closeCycle) {
        std::vector<RULE> rules;
        for (int i = 1; i < n; ++i)
            rules.emplace_back(std::vector<ATOM>{ATOM(preds[i], {})},
                               CONJUNCTION({LITERAL(ATOM(preds[i - 1], {}), false)}));
        if (closeCycle)
            rules.emplace_back(std::vector<ATOM>{ATOM(preds[0], {})},
                               CONJUNCTION({LITERAL(ATOM(preds[n - 1], {}), false)}));
        return rules;
    };
    std::vector<RULE> chain = build(false);
    DEPGRAPH g(chain, {}, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    ASSERT_EQ(g.componentCount(), static_cast<unsigned>(n));
    // The strict comparison demands the exact order of the chain. ASSERT stops at the first
    // failure, where EXPECT could print up to 199999 messages.
    for (int i = 1; i < n; ++i) ASSERT_LT(g.componentOfPredicate(preds[i - 1]), g.componentOfPredicate(preds[i]));
    std::vector<RULE> cycle = build(true);
    DEPGRAPH c(cycle, {}, DG_PREDICATE_NODES);
    EXPECT_EQ(c.componentCount(), 1u);
    EXPECT_TRUE(c.isCyclic());
}

// Flat component lists: empty lists among full ones, each list in the order
// its items were placed, iteration in component order.
TEST(ComponentLists, CountedThenPlaced) {
    ComponentLists<unsigned> lists;
    // The pairs give a list and an item. Lists 1 and 3 get nothing, and list 2 gets 7, 3 and 9
    // with another list's item in between.
    const std::vector<std::pair<size_t, unsigned>> items = {{2, 7}, {0, 1}, {2, 3}, {2, 9}, {4, 5}};
    lists.startCounting(5);
    // The counting pass fixes the room for each list, here 1, 0, 3, 0 and 1. The placing pass must
    // therefore bring the same number of items for each list.
    for (const auto& [c, item] : items) lists.count(c);
    lists.startPlacing();
    for (const auto& [c, item] : items) lists.place(c, item);
    lists.finishPlacing();
    const std::vector<std::vector<unsigned>> expected = {{1}, {}, {7, 3, 9}, {}, {5}};
    ASSERT_EQ(lists.size(), expected.size());
    size_t c = 0;
    for (std::span<const unsigned> list : lists) {
        EXPECT_EQ(std::vector<unsigned>(list.begin(), list.end()), expected[c]) << c;
        ++c;
    }
    // Shows that the iteration also stopped at the empty lists instead of skipping them.
    EXPECT_EQ(c, expected.size());
}

}  // namespace
}  // namespace zeb
