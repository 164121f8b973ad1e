// Safety: which bodies bind every variable they need.
#include <gtest/gtest.h>

#include "analysis/safety.h"
#include "builtins/aggregate_kinds.h"
#include "tests/driver/reader_fixture.h"

namespace zeb {
namespace {

struct SafetyCase {
    const char* name;
    const char* body;
    bool safe;
};
void PrintTo(const SafetyCase& c, std::ostream* os) { *os << c.body; }

class BodySafety : public ::testing::TestWithParam<SafetyCase> {};

// A query keeps its body as written (no equality is resolved), so it shows
// the test on every kind of literal.
TEST_P(BodySafety, AsExpected) {
    testing::clearProgram();
    testing::readText(std::string(GetParam().body) + "?");
    ASSERT_TRUE(queryConjunction);
    EXPECT_EQ(queryConjunction->isSafe(), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Safety, BodySafety,
    ::testing::Values(SafetyCase{"positive_then_negated", "sp(X), not sq(X)", true}, SafetyCase{"negated_then_positive", "not sq(X), sp(X)", true},
                      SafetyCase{"negated_unbound", "sp(X), not sq(X, Y)", false}, SafetyCase{"negated_ground_first", "not sr, sp(X)", true},
                      SafetyCase{"negated_ground_only", "not sr", true}, SafetyCase{"function_term_binds", "sp(f(X)), not sq(X)", true},
                      SafetyCase{"comparison_unbound", "sp(X), X < Y", false}, SafetyCase{"succ_binds_output", "sp(X), #succ(X, Y), not sq(Y)", true},
                      SafetyCase{"succ_alone", "#succ(X, Y)", false}, SafetyCase{"succ_input_unbound", "#succ(X, Y), sp(Y)", false},
                      // A negated builtin only tests: it binds not even its output.
                      SafetyCase{"negated_succ_unbound", "sp(X), not #succ(X, Y)", false},
                      SafetyCase{"negated_succ_bound", "sp(X), sp(Y), not #succ(X, Y)", true},
                      // Equalities bind a variable only against a constant or integer.
                      SafetyCase{"equality_between_variables", "sp(X), X = Y", false}, SafetyCase{"equality_with_integer", "sp(X), X = 3, not sq(X)", true},
                      SafetyCase{"negated_equality_unbound", "sp(X), not X = Y", false}, SafetyCase{"addition_binds_result", "sp(X), Y = X + 1, not sq(Y)", true},
                      SafetyCase{"length_binds_output", "sp(L), #length(L, N), N < 3", true},
                      SafetyCase{"list_tail_binds", "sp(X), sq([X | T]), #length(T, N)", true},
                      // Each literal waits for the one written after it; one
                      // missing link leaves the whole chain waiting.
                      SafetyCase{"chain_written_backwards", "not sq(W), #succ(Z, W), #succ(Y, Z), #succ(X, Y), sp(X)", true},
                      SafetyCase{"chain_missing_a_link", "not sq(W), #succ(Z, W), #succ(Y, Z), sp(X)", false},
                      SafetyCase{"complex_argument_waits_for_all", "not sq(f(X, Y)), sp(X), #succ(X, Y)", true},
                      SafetyCase{"complex_argument_one_unbound", "not sq(f(X, Y)), sp(X), #succ(Y, X)", false}),
    [](const ::testing::TestParamInfo<SafetyCase>& info) { return std::string(info.param.name); });

// Aggregate literals, built directly: X is variable 0, Y 1, N 2.
TERM var(uint32_t n) { return TERM::variable(n); }
LITERAL plain(const char* name, std::vector<TERM> args, bool negated = false) {
    std::string full = std::string(name) + "/" + std::to_string(args.size());
    return LITERAL(ATOM(full, std::move(args), PRED_UNKNOWN), negated);
}
LITERAL countOf(std::vector<LITERAL> inner, TERM lower, TERM upper, bool negated = false) {
    AGGREGATE_SPEC spec;
    spec.kind = AGGR_COUNT;
    spec.terms = {var(0)};
    spec.conjunction = CONJUNCTION(std::move(inner));
    ATOM atom("#count", {}, PRED_AGGREGATE);
    atom.aggregate = std::make_unique<AGGREGATE_ATOM>();
    atom.aggregate->function = makeAggregateFunction(spec);
    atom.aggregate->lowerGuard = lower;
    atom.aggregate->upperGuard = upper;
    atom.aggregate->assignment = lower.isVariable() && TERM::compare(lower, upper) == 0;
    return LITERAL(std::move(atom), negated);
}

TEST(Safety, AggregateGuardsAndConjunctions) {
    const TERM zero = TERM::ofInteger(0), top = TERM::ofInteger(2147483647);
    // N = #count{X : q(X)} binds N, so p(N) is safe.
    CONJUNCTION assign({countOf({plain("aq", {var(0)})}, var(2), var(2))});
    RULE rule({ATOM("ap/1", {var(2)}, PRED_UNKNOWN)}, assign);
    EXPECT_TRUE(rule.isSafe());
    // A guard nothing binds.
    EXPECT_FALSE(CONJUNCTION({countOf({plain("aq", {var(0)})}, var(1), top)}).isSafe());
    EXPECT_TRUE(CONJUNCTION({plain("ar", {var(1)}), countOf({plain("aq", {var(0)})}, var(1), top)}).isSafe());
    // Inside: Y of not t(X, Y) is bound by the enclosing body or by nothing.
    auto inner = [&] { return std::vector<LITERAL>{plain("aq", {var(0)}), plain("at", {var(0), var(1)}, true)}; };
    EXPECT_TRUE(CONJUNCTION({plain("ar", {var(1)}), countOf(inner(), zero, top)}).isSafe());
    EXPECT_FALSE(CONJUNCTION({countOf(inner(), zero, top)}).isSafe());
    // A negated propositional atom inside never needs anything.
    EXPECT_TRUE(CONJUNCTION({countOf({plain("aq", {var(0)}), plain("au", {}, true)}, zero, top)}).isSafe());
}

// A head of many arguments is checked against the body's binders once, not
// against every body argument for every head argument; a builtin chain
// binds a long negated literal one variable at a time. Same verdicts.
TEST(Safety, ManyArgumentsAreCheckedInLinearTime) {
    const uint32_t n = 20000;
    std::vector<TERM> all;
    for (uint32_t v = 0; v < n; ++v) all.push_back(var(v));
    std::vector<TERM> allButLast(all.begin(), all.end() - 1);
    const CONJUNCTION body({plain("wq", allButLast)});
    EXPECT_TRUE(RULE({ATOM("wp/" + std::to_string(n - 1), allButLast, PRED_UNKNOWN)}, body).isSafe());
    EXPECT_FALSE(RULE({ATOM("wp/" + std::to_string(n), all, PRED_UNKNOWN)}, body).isSafe());

    const uint32_t links = 4000;
    auto chain = [&](uint32_t missing) {
        std::string text = "wr(X0), not wq(X0";
        for (uint32_t v = 1; v < links; ++v) text += ",X" + std::to_string(v);
        text += ")";
        for (uint32_t v = links - 1; v-- > 0;)
            if (v != missing) text += ", #succ(X" + std::to_string(v) + ",X" + std::to_string(v + 1) + ")";
        testing::clearProgram();
        testing::readText(text + "?");
        return queryConjunction && queryConjunction->isSafe();
    };
    EXPECT_TRUE(chain(links));
    EXPECT_FALSE(chain(links / 2));
}

}  // namespace
}  // namespace zeb
