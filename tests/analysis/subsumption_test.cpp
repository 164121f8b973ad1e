// Rule subsumption.
#include <gtest/gtest.h>

#include "analysis/subsumption.h"
#include "program_builder.h"

namespace zeb {
namespace {
using namespace testing_support;

// Checks when one rule makes another redundant and how redundant rules leave a list. A rule
// subsumes another if one mapping of its variables turns its head and body atoms into atoms of the
// other. The first test puts pairs of rules to ruleSubsumesRule, with f and g building the nested
// terms, and the others run removeSubsumedRules on a list and inspect what remains.
TERM f(TERM x) { return makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert("f").index, {x}); }
TERM g(TERM x) { return makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert("g").index, {x}); }

TEST(Subsumption, WhichRulesSubsume) {
    TERM X = V(0), Y = V(1), a = C("a"), b = C("b");
    struct Case {
        const char* what;
        // r1 is the general rule and r2 the one it may cover, and the order matters: p(X) can
        // become p(a), but the constant a cannot become X. A variable has one value throughout, so
        // q(X, X) does not fit q(a, b), while q(X, Y) does.
        RULE r1, r2;
        // In "function term with another binder" the heads p(f(X)) force X to stand for X. The
        // body then needs e(X), but r2 has only e(Y), so the result is false although each atom
        // fits by itself.
        bool subsumes;
    } cases[] = {
        {"sub-body", R({A("p", {X})}, {P(A("q", {X}))}), R({A("p", {a})}, {P(A("q", {a})), P(A("r", {a}))}), true},
        {"sub-head", R({A("p", {X})}, {P(A("q", {X}))}), R({A("p", {X}), A("s", {X})}, {P(A("q", {X}))}), true},
        {"other body", R({A("p", {X})}, {P(A("q", {X}))}), R({A("p", {a})}, {P(A("r", {a}))}), false},
        {"free variable", R({A("p", {X})}, {P(A("q", {X, Y}))}), R({A("p", {a})}, {P(A("q", {a, b}))}), true},
        {"repeated variable", R({A("p", {X})}, {P(A("q", {X, X}))}), R({A("p", {a})}, {P(A("q", {a, b}))}), false},
        {"constant to variable", R({A("p", {a})}, {P(A("q", {a}))}), R({A("p", {X})}, {P(A("q", {X}))}), false},
        // Variables inside function terms map like any other.
        {"inside a function term", R({A("p", {X})}, {P(A("q", {f(X)}))}), R({A("p", {a})}, {P(A("q", {f(a)}))}),
         true},
        {"function term with another binder", R({A("p", {f(X)})}, {P(A("e", {X}))}),
         R({A("p", {f(X)})}, {P(A("h", {X})), P(A("e", {Y}))}), false},
        {"body function term with another binder", R({A("p")}, {P(A("q", {f(X)})), P(A("e", {X}))}),
         R({A("p")}, {P(A("q", {f(X)})), P(A("e", {Y})), P(A("h", {X}))}), false},
        {"nested, another binder", R({A("p", {f(g(X))})}, {P(A("e", {X}))}),
         R({A("p", {f(g(X))})}, {P(A("h", {X})), P(A("e", {Y}))}), false},
        {"nested, subsumed", R({A("p", {f(g(X))})}, {P(A("e", {X}))}),
         R({A("p", {f(g(a))})}, {P(A("e", {a})), P(A("h", {a}))}), true},
        {"other functor", R({A("p", {f(X)})}, {P(A("e", {X}))}), R({A("p", {g(a)})}, {P(A("e", {a}))}), false},
        {"variable is no function term", R({A("p", {f(X)})}, {P(A("e", {X}))}), R({A("p", {Y})}, {P(A("e", {Y}))}),
         false},
        {"sign", R({A("p", {X})}, {P(A("r", {X})), N(A("q", {X}))}), R({A("p", {X})}, {P(A("r", {X})), P(A("q", {X}))}), false},
        {"symmetric ==", R({A("p", {X})}, {P(A("r", {X, Y})), P(B(BI_EQUAL, "==", {X, Y}))}),
         R({A("p", {X})}, {P(A("r", {X, Y})), P(B(BI_EQUAL, "==", {Y, X}))}), true},
        {"< is not >", R({A("p", {X})}, {P(A("r", {X, Y})), P(B(BI_LESS, "<", {X, Y}))}),
         R({A("p", {X})}, {P(A("r", {X, Y})), P(B(BI_GREATER, ">", {Y, X}))}), false},
    };
    // The text of a case is added to a failure message, and the loop goes on to the remaining
    // cases.
    for (const Case& c : cases) EXPECT_EQ(ruleSubsumesRule(c.r1, c.r2), c.subsumes) << c.what;
}

TEST(Subsumption, RemovalFillsGapsWithTheLastRule) {
    TERM X = V(0), Y = V(1);
    std::vector<RULE> rules;
    rules.push_back(R({A("p", {X})}, {P(A("q", {X}))}));
    rules.push_back(R({A("t", {X})}, {P(A("u", {X}))}));
    rules.push_back(R({A("p", {Y})}, {P(A("q", {Y}))}));  // equal to the first up to renaming
    rules.push_back(R({A("z", {X})}, {P(A("w", {X}))}));
    EXPECT_TRUE(removeSubsumedRules(rules, 0));
    // The first and third rules subsume each other, yet just one is removed. The last rule, for z,
    // moves into the gap at the front, so callers cannot rely on the order of the rules.
    EXPECT_EQ(text(rules), "z(_0) :- w(_0).\nt(_0) :- u(_0).\np(_1) :- q(_1).");
}

TEST(Subsumption, RulesBelowStartStay) {
    TERM X = V(0);
    std::vector<RULE> rules;
    rules.push_back(R({A("p", {C("a")})}, {P(A("q", {C("a")})), P(A("r", {C("a")}))}));
    rules.push_back(R({A("p", {C("a")})}, {P(A("q", {C("a")})), P(A("r", {C("a")}))}));
    rules.push_back(R({A("p", {X})}, {P(A("q", {X}))}));
    // The first two rules equal each other and are covered by the third, but they lie below the
    // start index 2 and are kept. With start 0 both go.
    removeSubsumedRules(rules, 2);
    EXPECT_EQ(rules.size(), 3u);
    removeSubsumedRules(rules, 0);
    EXPECT_EQ(text(rules), "p(_0) :- q(_0).");
}

}  // namespace
}  // namespace zeb
