// Single propagation steps on tiny programs: the inferences of rules,
// constraints and weak constraints from a given partial assignment, and the
// simplification of a program under known values.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using namespace testing_ground;

// A generator indexed over a program, with the initial propagation skipped,
// ready for assignments by hand.
struct Harness {
    GroundProgram p;
    COST_VECTOR bound, fixed;
    std::unique_ptr<MODEL_GENERATOR> g;
    INTERPRETATION I;

    explicit Harness(const char* text, uint64_t costLimit = COST_UNLIMITED) : p(parse(text)) {
        bound = COST_VECTOR(p.levels, costLimit);
        fixed = COST_VECTOR(p.levels, 0);
        g = std::make_unique<MODEL_GENERATOR>(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, nullptr, 0,
                                              &bound, 0, nullptr, nullptr, false, &fixed, false, false, false,
                                              false, p.levels, 0, std::vector<uint32_t>{}, std::vector<uint32_t>{});
        I = INTERPRETATION(groundAtomCount, UNDEFINED, COST_VECTOR(p.levels, 0));
        g->current = &I;
        g->flaggedTrue.assign(groundAtomCount, 0);
        g->initDataStructures(I);
        g->costBound = bound;
        I.trailEnabled = true;
        g->level = 1;
    }
    uint32_t id(const char* name) { return atomId(p, name); }
    int value(const char* name) { return I.values[id(name)]; }
    // Assigns by the letters T (TRUE), F (FALSE), M (MUST_BE_TRUE), C
    // (MUST_BE_TRUE then confirmed), each followed by an atom, and propagates.
    // With `together`, all assignments are made before one propagation.
    bool assign(const std::vector<std::pair<char, const char*>>& steps, bool together = false) {
        for (auto [kind, name] : steps) {
            uint32_t a = id(name);
            switch (kind) {
                case 'T': g->assignTrue(a); break;
                case 'F': g->assignFalse(a); break;
                case 'M': g->assignMustBeTrue(a); break;
                default: g->confirmTrue(a); break;
            }
            if (!together && !g->propagate(I)) return false;
        }
        return !together || g->propagate(I);
    }
};

TEST(Propagation, RuleAndConstraintInferences) {
    struct Case {
        const char* name;
        const char* program;
        std::vector<std::pair<char, const char*>> steps;
        bool consistent;
        std::vector<std::pair<const char*, int>> values;
        bool together = false;
    };
    const Case cases[] = {
        {"last open head atom is derived", "a | b :- c.", {{'T', "c"}, {'F', "a"}}, true, {{"b", TRUE}}},
        {"must-be-true body gives must-be-true head", "a | b :- c.", {{'M', "c"}, {'F', "a"}}, true,
         {{"b", MUST_BE_TRUE}}},
        // c's last supporting rule c | d fires at once (d false, c
        // confirmed), so the body is true when a falls and b is plainly true.
        {"supported body makes the head true", "a | b :- c. c | d.", {{'M', "c"}, {'F', "a"}, {'C', "c"}},
         true, {{"d", FALSE}, {"c", CONFIRMED_TRUE}, {"b", TRUE}}},
        {"constraint forces the negated literal", ":- a, not b.", {{'T', "a"}}, true, {{"b", MUST_BE_TRUE}}},
        {"constraint forces the positive literal", ":- a, not b.", {{'F', "b"}}, true, {{"a", FALSE}}},
        {"violated constraint", ":- a, not b.", {{'T', "a"}, {'F', "b"}}, false, {}, true},
        {"unsupported atom becomes false", "a :- b. c | d.", {{'F', "b"}}, true, {{"a", FALSE}}},
        {"must-be-true atom loses its last support", "a :- b. c | d.", {{'M', "a"}, {'F', "b"}}, false, {}},
        {"two true head atoms support neither", "a | b :- c. c | d.", {{'T', "c"}, {'T', "a"}, {'T', "b"}}, false,
         {}},
        {"a true atom's own rule loses its body", "a :- not a.", {{'T', "a"}}, false, {}},
        {"false body literal forced by a false head", "a :- b, not c.", {{'F', "a"}, {'T', "b"}}, true,
         {{"c", MUST_BE_TRUE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.program);
        EXPECT_EQ(h.assign(c.steps, c.together), c.consistent);
        for (auto [atom, value] : c.values) EXPECT_EQ(h.value(atom), value) << atom;
    }
}

TEST(Propagation, SupportedHeadNamesTheDerivedAtom) {
    Harness h("a | b :- c. c | d.");
    ASSERT_TRUE(h.assign({{'T', "c"}, {'F', "a"}}));
    const GROUND_RULE& r = h.p.rules[0];
    EXPECT_EQ(r.state, 2u);
    EXPECT_EQ(r.supportedHead, 2u) << "b, second in the head";
}

TEST(Propagation, WeakConstraintsCutAtTheBound) {
    // Cost bound 3 at level 1: a violation that would reach it is prevented
    // while equal costs are not accepted, and allowed once they are.
    for (bool acceptEqual : {false, true}) {
        Harness h("a | b. c | d. :~ a. [2@1] :~ c. [1@1]", 3000);
        h.g->acceptEqualCost = acceptEqual;
        ASSERT_TRUE(h.assign({{'T', "a"}}));
        EXPECT_EQ(h.I.cost[0], 2000u);
        EXPECT_EQ(h.value("c"), acceptEqual ? UNDEFINED : FALSE) << "acceptEqualCost " << acceptEqual;
        if (acceptEqual) {
            EXPECT_TRUE(h.assign({{'T', "c"}}));
            EXPECT_EQ(h.I.cost[0], 3000u);
        }
    }
    Harness over("a | b. :~ a. [4@1]", 3000);
    EXPECT_FALSE(over.assign({{'T', "a"}})) << "a violation beyond the bound is a contradiction";
}

TEST(Propagation, ForwardOnlySkipsForcing) {
    Harness h(":- a, not b. c :- d, e.");
    h.g->forwardOnly = true;
    ASSERT_TRUE(h.assign({{'T', "a"}}));
    EXPECT_EQ(h.value("b"), UNDEFINED);
    EXPECT_TRUE(h.assign({{'F', "c"}, {'T', "d"}}));
    EXPECT_EQ(h.value("e"), UNDEFINED);
}

TEST(Simplification, DropsDecidedRulesAndTrueLiterals) {
    Harness h("x | y :- z, not w. p :- q. a | b :- c, not d. :- a, not b. :- q. r | s.");
    // q false makes p :- q. false-bodied; the constraint :- q. is satisfied.
    uint32_t a = h.id("a"), b = h.id("b"), c = h.id("c"), d = h.id("d");
    ASSERT_TRUE(h.assign({{'F', "q"}}));
    std::vector<uint8_t> values = h.I.values;
    values[a] = MUST_BE_TRUE;
    values[b] = FALSE;
    values[c] = TRUE;
    values[d] = FALSE;
    bool rulesChanged = false;
    EXPECT_TRUE(h.g->simplifyProgram(values, rulesChanged));
    EXPECT_TRUE(rulesChanged);
    std::vector<std::string> rules;
    for (const GROUND_RULE& r : h.p.rules) {
        std::string text;
        appendGroundRule(text, r);
        rules.push_back(text);
    }
    EXPECT_EQ(rules, (std::vector<std::string>{"x v y :- z, not w.", "r v s.", "a :- ."}))
        << "the last rule took the removed rule's place; a keeps an empty body";
    ASSERT_EQ(h.p.constraints.size(), 1u) << "the satisfied last constraint is gone";
    EXPECT_EQ(h.p.constraints[0].body.size(), 0u) << ":- a, not b. with a must-be-true and b false";

    // The check mode writes nothing, also when it finds differences.
    std::vector<std::array<uint32_t, 2>> before;
    for (const GROUND_RULE& r : h.p.rules) before.push_back({r.state, r.openHead});
    std::vector<uint8_t> allTrue(values.size(), TRUE);
    EXPECT_TRUE(h.g->recomputeSearchFields(allTrue, true));
    for (size_t i = 0; i < h.p.rules.size(); ++i)
        EXPECT_EQ(before[i], (std::array<uint32_t, 2>{h.p.rules[i].state, h.p.rules[i].openHead}));
}

TEST(Simplification, FalseBodyAndTrueHeadGivesStateThree) {
    Harness h("a :- b. c | d.");
    std::vector<uint8_t> values(h.I.values.size(), UNDEFINED);
    values[h.id("a")] = TRUE;
    values[h.id("b")] = FALSE;
    GROUND_RULE& r = h.p.rules[0];
    h.g->recomputeRuleFields(r, values, false);
    EXPECT_EQ(r.state, 3u);
    EXPECT_EQ(r.supportedHead, 0u);
}

}  // namespace
}  // namespace zeb
