// Aggregate atoms in the reader: guards, the checks and their messages, and
// the rewriting of aggregate conjunctions over "aux#" predicates.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "driver/grammar/aggregates.h"
#include "driver/grammar/choice.h"
#include "tests/driver/reader_fixture.h"

namespace zeb {
namespace {

// The listing with each "~<predicate index>" of an auxiliary name spelled
// "~<predicate name>", so the cases do not depend on the predicates earlier
// tests registered. Literals of a defining conjunction are sorted by
// predicate index: a case whose order matters uses predicates of its own,
// first written in that order.
std::string readableListing() {
    std::string text = testing::listing();
    std::string out;
    std::regex index("~([0-9]+)");
    auto begin = std::sregex_iterator(text.begin(), text.end(), index);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out.append(text, last, static_cast<size_t>(it->position()) - last);
        out += "~";
        out += PREDICATE_TABLE.shortName(std::stoull((*it)[1].str()));
        last = static_cast<size_t>(it->position() + it->length());
    }
    out.append(text, last);
    return out;
}

struct RewriteCase {
    const char* name;
    const char* text;
    const char* stored;
};

class AggregateRewriting : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(AggregateRewriting, Listing) {
    testing::clearProgram();
    std::string expected = GetParam().stored;
    if (size_t at = expected.find('@'); at != std::string::npos) {
        std::string k = std::to_string(choiceRuleCounter);
        for (; at != std::string::npos; at = expected.find('@')) expected.replace(at, 1, k);
    }
    testing::ReadResult r = testing::readText(GetParam().text);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(readableListing(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, AggregateRewriting,
    ::testing::Values(
        RewriteCase{"strict_guards_become_inclusive", "ga :- 1 < #count{X : gp(X)} < 5.",
                    "{}\nga :- 2 <= #count{_0 : gp(_0)} <= 4.\n"},
        RewriteCase{"guard_after_aggregate", "ga :- #sum{X : gp(X)} >= 3. gb :- #max{X : gp(X)} < 3.",
                    "{}\nga :- 3 <= #sum{_0 : gp(_0)} <= 2147483647.\ngb :- 0 <= #max{_0 : gp(_0)} <= 2.\n"},
        RewriteCase{"assignment", "ga(N) :- N = #min{X : gp(X)}.", "{}\nga(_0) :- _0 <= #min{_1 : gp(_1)} <= _0.\n"},
        RewriteCase{"same_variable_strict_guards", "ga(N) :- gn(N), N < #times{X : gp(X)} < N.",
                    "{}\nga(_0) :- gn(_0), _0 < #times{_1 : gp(_1)} < _0.\n"},
        RewriteCase{"single_literal_kept", "ga :- #count{X : gp(X, c), gp(X, c)} > 0.",
                    "{}\nga :- 1 <= #count{_0 : gp(_0,c)} <= 2147483647.\n"},
        // The example of the auxiliary names: global variables first, then
        // the aggregated ones; the shape of the conjunction follows.
        RewriteCase{"global_and_local_variables", "ga :- gp(Y), #count{X : gq(X, Y), not gr(X)} > 1.",
                    "{}\naux#_0_1~gq_1_0!~gr_1|2(_0,_1) :- gq(_1,_0), not gr(_1).\n"
                    "ga :- gp(_0), 2 <= #count{_1 : aux#_0_1~gq_1_0!~gr_1|2(_0,_1)} <= 2147483647.\n"},
        RewriteCase{"local_variable_only", "ga :- #count{X : gq(X, Y)} > 0.",
                    "{}\naux#_0~gq_0_1|1(_0) :- gq(_0,_1).\nga :- 1 <= #count{_0 : aux#_0~gq_0_1|1(_0)} <= 2147483647.\n"},
        RewriteCase{"equal_conjunctions_share_a_predicate",
                    "ga :- #count{X : hq(X), hp(X)} > 0. gb :- #count{Y : hp(Y), hq(Y)} > 1.",
                    "{}\naux#_0~hq_0~hp_0|1(_0) :- hq(_0), hp(_0).\n"
                    "ga :- 1 <= #count{_0 : aux#_0~hq_0~hp_0|1(_0)} <= 2147483647.\n"
                    "gb :- 2 <= #count{_0 : aux#_0~hq_0~hp_0|1(_0)} <= 2147483647.\n"},
        RewriteCase{"binder_copied_from_body", "ga :- mr(Y), #count{X : mp(X), not mq(X, Y)} > 0.",
                    "{}\naux#_0_1~mr_0~mp_1!~mq_1_0|2(_0,_1) :- mr(_0), mp(_1), not mq(_1,_0).\n"
                    "ga :- mr(_0), 1 <= #count{_1 : aux#_0_1~mr_0~mp_1!~mq_1_0|2(_0,_1)} <= 2147483647.\n"},
        RewriteCase{"constraint_and_weak_constraint",
                    ":- #count{X : ip(X), iq(X)} > 1.\n:~ #count{X : ip(X), iq(X)} > 2. [1:1]",
                    "{}\naux#_0~ip_0~iq_0|1(_0) :- ip(_0), iq(_0).\n"
                    ":- 2 <= #count{_0 : aux#_0~ip_0~iq_0|1(_0)} <= 2147483647.\n"
                    ":~ 3 <= #count{_0 : aux#_0~ip_0~iq_0|1(_0)} <= 2147483647. [1:1]\n"},
        RewriteCase{"choice_body", "{ga} :- #count{X : jp(X), jq(X)} > 1, gr.",
                    "{}\naux#_0~jp_0~jq_0|1(_0) :- jp(_0), jq(_0).\n"
                    "#choice_@ :- 2 <= #count{_0 : aux#_0~jp_0~jq_0|1(_0)} <= 2147483647, gr.\n"
                    "ga v #choice-out_ga :- #choice_@.\n"}),
    [](const ::testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

// The aggregate that needs N from an assignment aggregate waits for it and
// then takes the assignment into its defining rule.
TEST(AggregateRewriting, WaitingAggregateTakesTheAssignment) {
    testing::clearProgram();
    testing::ReadResult r = testing::readText("ga :- N = #count{X : lp(X)}, #sum{Y : lq(Y), Y < N} > 1.");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(programRules.size(), 2u);
    std::vector<std::string> defining;
    for (const LITERAL& l : *programRules[0].body) {
        defining.emplace_back();
        appendLiteral(defining.back(), l);
    }
    std::sort(defining.begin(), defining.end());
    EXPECT_EQ(defining, (std::vector<std::string>{"<(_2,_0)", "_0 <= #count{_1 : lp(_1)} <= _0", "lq(_2)"}));
    std::string head;
    appendAtom(head, (*programRules[0].head)[0]);
    std::ostringstream rule;
    rule << programRules[1];
    EXPECT_EQ(rule.str(), "ga :- _0 <= #count{_1 : lp(_1)} <= _0, 2 <= #sum{_2 : " + head + "} <= 2147483647.");
    EXPECT_EQ(head.substr(0, 8), "aux#_0_1");
    EXPECT_EQ(head.substr(head.size() - 9), "|2(_0,_2)");
}

TEST(AggregateRewriting, QueryConjunctionIsRewritten) {
    testing::clearProgram();
    testing::ReadResult r = testing::readText("#count{X : kp(X), kq(X)} > 1?");
    EXPECT_EQ(r.errors, 0);
    ASSERT_TRUE(queryConjunction);
    std::string query;
    appendLiterals(query, queryConjunction->literals(), ", ");
    EXPECT_EQ(query, "2 <= #count{_0 : aux#_0~" + std::to_string(PREDICATE_TABLE.find("kp/1").index) + "_0~" +
                         std::to_string(PREDICATE_TABLE.find("kq/1").index) + "_0|1(_0)} <= 2147483647");
    EXPECT_EQ(programRules.size(), 1u);
}

// Guards that the grammar cannot produce (negative numbers, the largest
// integer) still meet their checks: named constants and generated bounds
// reach checkGuard too.
TEST(AggregateGuards, CheckGuard) {
    struct Case {
        TERM term;
        bool nonStrict, isLower;
        TERM result;
        const char* err;
    };
    const TERM invalid = makeConstant("#invalid_guard#");
    const TERM N = TERM::variable(3);
    const Case cases[] = {
        {TERM::ofInteger(4), true, true, TERM::ofInteger(4), ""},
        {TERM::ofInteger(4), false, true, TERM::ofInteger(5), ""},
        {TERM::ofInteger(4), false, false, TERM::ofInteger(3), ""},
        {N, false, true, N, ""},
        {makeConstant("gc"), true, true, invalid, "Internal parser invocation: A guard should be a number or a variable.\n"},
        {TERM::ofInteger(-1), true, true, invalid,
         "Internal parser invocation: Lower guard should be greater-or-equal than 0.\n"},
        {TERM::ofInteger(-1), true, false, invalid,
         "Internal parser invocation: Upper guard should be greater-or-equal than 0.\n"},
        {TERM::ofInteger(0), false, false, invalid, "Internal parser invocation: Upper guard should be greater than 0.\n"},
        {TERM::ofInteger(2147483647), false, true, invalid,
         "Internal parser invocation: Lower guard should be less than MAXINT.\n"},
        {TERM::ofInteger(2147483647), true, true, TERM::ofInteger(2147483647), ""},
    };
    for (const Case& c : cases) {
        int before = parseErrorCount;
        ::testing::internal::CaptureStderr();
        GUARD g = checkGuard(c.term, c.nonStrict, c.isLower);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(g.term, c.result) << c.err;
        EXPECT_EQ(g.nonStrict, c.term.isVariable() ? c.nonStrict : true);
        EXPECT_EQ(parseErrorCount - before, *c.err ? 1 : 0);
    }
}

struct ErrorCase {
    const char* name;
    const char* text;
    const char* err;
};

class AggregateErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AggregateErrors, Reported) {
    testing::clearProgram();
    testing::ReadResult r = testing::readText(GetParam().text);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_GT(r.errors, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, AggregateErrors,
    ::testing::Values(
        ErrorCase{"symbolic_guard", "ga :- #count{X : gp(X)} > c.", "t.dl: line 1: A guard should be a number or a variable.\n"},
        ErrorCase{"strict_upper_zero", "ga :- #count{X : gp(X)} < 0.", "t.dl: line 1: Upper guard should be greater than 0.\n"},
        ErrorCase{"avg", "ga :- #avg{X : gp(X)} = 1.", "t.dl: line 1: Unsupported aggregate predicate #avg.\n"},
        ErrorCase{"function_term_aggregated", "ga :- #count{f(X) : gp(X)} > 1.",
                  "t.dl: line 1: Terms to be aggregated over must be free variables.\n"},
        ErrorCase{"variable_not_in_conjunction", "ga :- #count{X : gp(Y)} > 1.",
                  "t.dl: line 1: Terms to be aggregated over must be free variables.\n"},
        ErrorCase{"variable_in_body", "ga :- gq(X), #count{X : gp(X)} > 1.",
                  "t.dl: line 1: Terms to be aggregated over must be free variables.\n"},
        ErrorCase{"variable_is_guard", "ga(X) :- X = #count{X : gp(X)}.",
                  "t.dl: line 1: Terms to be aggregated over must be free variables.\n"},
        ErrorCase{"shared_with_other_aggregate", "ga :- #count{X : gp(X, Y)} > 1, #sum{Y : gq(Y, X)} > 2.",
                  "t.dl: line 1: Variables to be aggregated over can not be used in a different aggregate atom.\n"
                  "t.dl: line 1: Variables to be aggregated over can not be used in a different aggregate atom.\n"},
        ErrorCase{"unsafe_conjunction", "ga :- #count{X : gp(X), not gq(X, Y)} > 0.",
                  "t.dl: line 1: Aggregate conjunction is not safe.\nt.dl: line 1: Rule is not safe.\n"},
        ErrorCase{"cyclic_assignments", "ga :- N = #count{X : gp(X), X < M}, M = #count{Y : gq(Y), Y < N}.",
                  "t.dl: line 1: Cyclic dependency among aggregates.\n"},
        ErrorCase{"nested_aggregate", "ga :- #count{X : gp(X), #count{Y : gq(Y)} > 1} > 1.",
                  "t.dl: line 1: Nested aggregates are not supported.\n"},
        // Builtins that bind each other's inputs cannot bind either.
        ErrorCase{"cyclic_builtins", "ga :- A = B + 1, B = A - 1, #count{X : gp(X), not gq(X, A)} > 0.",
                  "t.dl: line 1: Aggregate conjunction is not safe.\nt.dl: line 1: Rule is not safe.\n"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// The body binds the aggregate's global variable A whatever the order of its
// literals, also where A's first binder needs B and B's first binder needs
// A: B then comes from #int(B).
TEST(AggregateChecks, BinderFoundInEveryBodyOrder) {
    std::vector<std::string> literals = {"A = B + 1", "B = A - 1", "#int(B)", "#count{X : gp(X), not gq(X, A)} > 0"};
    std::vector<size_t> order = {0, 1, 2, 3};
    do {
        testing::clearProgram();
        std::string text = "#maxint = 3. ga :- ";
        for (size_t k = 0; k < order.size(); ++k) text += (k ? ", " : "") + literals[order[k]];
        testing::ReadResult r = testing::readText(text + ".");
        EXPECT_EQ(r.err, "") << text;
        EXPECT_EQ(r.errors, 0) << text;
    } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
}  // namespace zeb
