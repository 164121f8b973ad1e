// The core-language reader: what a text stores, and what it reports.
#include <gtest/gtest.h>

#include <regex>

#include "driver/grammar/import_export.h"
#include "tests/driver/reader_fixture.h"

namespace zeb {
namespace {

using testing::clearProgram;
using testing::listing;
using testing::readText;

struct StoreCase {
    const char* name;
    const char* text;
    const char* stored;
};
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.text; }

class ReaderStores : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ReaderStores, ListingMatches) {
    clearProgram();
    testing::ReadResult r = readText(GetParam().text);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(listing(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ReaderStores,
    ::testing::Values(
        StoreCase{"facts_and_quoted_text", "sa(1). sa(2). sb(a, \"x y\").", "{sa(1) sa(2) sb(a,\"x y\") }\n"},
        StoreCase{"disjunction_separators", "sc(X) v sd(X) | se(X) ; sf(X) :- sa(X), not sb(X, X).",
                  "{}\nsc(_0) v sd(_0) v se(_0) v sf(_0) :- sa(_0), not sb(_0,_0).\n"},
        // Facts of a predicate that becomes IDB move into the rules.
        StoreCase{"facts_move_to_rules_when_idb", "sg(1). sg(2). sg(3) :- sh. sg(4).", "{}\nsg(1).\nsg(2).\nsg(3) :- sh.\nsg(4).\n"},
        StoreCase{"true_negation_forms", "-si(1). ~si(2). si(3).", "{-si(1) -si(2) si(3) }\n"},
        StoreCase{"repeated_body_literal_once", "sj :- sk, sk, not sk.", "{}\nsj :- sk, not sk.\n"},
        StoreCase{"constraint_and_weights", ":- sa(X), not sb(X, Y), sb(Y, X).\n:~ sa(X). [X:2]\n:~ sb(X, Y). [1.5:1]",
                  "{}\n:- sa(_0), sb(_1,_0), not sb(_0,_1).\n:~ sa(_0). [_0:2]\n:~ sb(_0,_1). [1:1]\n"}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// Arithmetic on integers folds while reading, in 64 bits; a result that is
// no 32-bit integer, or a division by zero, stays a builtin literal.
INSTANTIATE_TEST_SUITE_P(
    Folding, ReaderStores,
    ::testing::Values(
        StoreCase{"integer_operators", "fa(3+4). fa(2*3+1). fa(1+2*3). fa(2**3*2). fa(8-2-3). fa(7/2). fa(7 #mod 3). fa(3 #absdiff 5).",
                  "{fa(1) fa(2) fa(3) fa(7) fa(64) }\n"},
        StoreCase{"unary_minus_and_abs", "fb(-3). fb(#abs(5)). fb(- 2 * - 3).", "{fb(-3) fb(5) fb(6) }\n"},
        StoreCase{"overflow_stays_builtin", "fc(999999999 * 3). fc(0 - 999999999 * 3).",
                  "{}\nfc(_0) :- *(999999999,3,_0).\nfc(_1) :- *(999999999,3,_0), -(0,_0,_1).\n"},
        StoreCase{"division_by_zero_stays_builtin", "fd(5 / 0). fd(5 #mod 0).", "{}\nfd(_0) :- /(5,0,_0).\nfd(_0) :- #mod(5,0,_0).\n"},
        StoreCase{"power_beyond_int_stays_builtin", "fe(2 ** 40).", "{}\nfe(_0) :- **(2,40,_0).\n"},
        // Arithmetic over variables: a fresh variable and a builtin literal
        // in the body of the statement, head arithmetic included.
        StoreCase{"head_arithmetic", "ff(X+1) :- fg(X).", "{}\nff(_1) :- fg(_0), +(_0,1,_1).\n"},
        StoreCase{"minus_and_abs_over_variable", "ff(-X, #abs(X)) :- fg(X).", "{}\nff(_1,_2) :- fg(_0), *(-1,_0,_1), #abs(_0,_2).\n"},
        StoreCase{"two_operators", "ff(X+Y*2) :- fg(X), fg(Y).", "{}\nff(_3) :- fg(_0), fg(_1), *(_1,2,_2), +(_0,_2,_3).\n"},
        StoreCase{"equality_with_product", "ff(Z) :- fg(X), Z = X * 2.", "{}\nff(_0) :- fg(_1), *(_1,2,_0).\n"}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// Arithmetic joins the conjunction it is written in: head arithmetic the
// rule body, arithmetic in an aggregate or in a choice element with a
// condition that conjunction, in a choice element without one the body.
// Names of generated predicates are masked (they hold run-long counters and
// predicate indices).
class ScopedStores : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ScopedStores, ListingMatches) {
    clearProgram();
    testing::ReadResult r = readText(GetParam().text);
    EXPECT_EQ(r.err, "");
    std::string masked = std::regex_replace(listing(), std::regex("(aux#|#choice_)[^( ]*"), "$1");
    EXPECT_EQ(masked, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    ArithmeticScopes, ScopedStores,
    ::testing::Values(
        StoreCase{"aggregate_keeps_its_arithmetic", "sq(1). sr(1, 2). sp(X + 1) :- sq(X), #count{Z : sr(Z, W), W = Z + 1} > 0.",
                  "{sq(1) sr(1,2) }\naux#(_2) :- sr(_2,_3), +(_2,1,_3).\n"
                  "sp(_1) :- sq(_0), 1 <= #count{_2 : aux#(_2)} <= 2147483647, +(_0,1,_1).\n"},
        StoreCase{"choice_condition_keeps_its_arithmetic", "{ st(X + 1) : sq(X) } :- sq(1).", "{}\nst(_1) v #choice-out_st(_1) :- sq(1), sq(_0), +(_0,1,_1).\n"},
        StoreCase{"choice_without_condition_uses_body", "{ su(X * 2) } :- sq(X).",
                  "{}\n#choice_(_1) :- sq(_0), *(_0,2,_1).\nsu(_1) v #choice-out_su(_1) :- #choice_(_1).\n"}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// The literal order of an aggregate's defining rule follows predicate
// indices, so only where the addition went is checked.
TEST(Reader, ArithmeticInsideAnAggregateStaysThere) {
    clearProgram();
    testing::ReadResult r = readText("ss(Y) :- sq(Y), #count{Z : sr(Z, Y + 1)} > 0.");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(programRules.size(), 2u);
    std::ostringstream aux, rule;
    aux << programRules[0];
    rule << programRules[1];
    EXPECT_NE(aux.str().find("+(_0,1,_2)"), std::string::npos) << aux.str();
    EXPECT_EQ(std::regex_replace(rule.str(), std::regex("aux#[^(]*"), "aux#"),
              "ss(_0) :- sq(_0), 1 <= #count{_1 : aux#(_0,_1)} <= 2147483647.");
}

INSTANTIATE_TEST_SUITE_P(
    Equalities, ReaderStores,
    ::testing::Values(
        StoreCase{"constant_substituted", "ea(X) :- eb(X), X = a.", "{}\nea(a) :- eb(a).\n"},
        StoreCase{"variables_merged", "ea(X) :- ec(X, Y), X = Y.", "{}\nea(_0) :- ec(_0,_0).\n"},
        // Equalities that can never hold drop the statement.
        StoreCase{"never_holding_drops_statement", "ea(X) :- eb(X), a = b. :- eb(X), X = f(X). ea(X) :- eb(X), f(a, b) = f(a).", "{}\n"},
        // Arguments are unified after the substitutions made before them.
        StoreCase{"unify_after_substitution", "ea(X) :- eb(X), f(X, X) = f(a, b).", "{}\n"},
        // A negated equality is a test; it is kept as written.
        StoreCase{"negated_equality_kept", "ea(X) :- eb(X), not X = a.", "{}\nea(_0) :- eb(_0), not ==(_0,a).\n"},
        StoreCase{"list_equalities", "ed(L) :- eb(X), L = [X | T], T = [b, c], X = a.", "{}\ned([a,b,c]) :- eb(a).\n"},
        StoreCase{"constraint_equalities", ":- eb(X), ec(Y, Z), Y = X, g(Z) = g(a).", "{}\n:- eb(_0), ec(_0,a).\n"},
        // A weak constraint's weight and level take the substitutions too; a
        // weight variable stands for whole units.
        StoreCase{"weak_constraint_weight_and_level", ":~ ec(X, Y), Y = 2, L = 3, X = Z. [Y:L]", "{}\n:~ ec(_0,2). [2:3]\n"}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    TermsAndConstants, ReaderStores,
    ::testing::Values(
        StoreCase{"named_constants", "#const tn = 3. #const ts = foo. ta(tn, ts, tnx).", "{ta(3,foo,tnx) }\n"},
        StoreCase{"lists_and_function_terms", "tb([a | [b, c]]). tb([]). tb(f(g(1), \"q\")).", "{tb([a,b,c]) tb([]) tb(f(g(1),\"q\")) }\n"},
        StoreCase{"list_tails", "tc([X | T]) :- td(X, T). tc([X | [b]]) :- td(X, X).",
                  "{}\ntc([_0|_1]) :- td(_0,_1).\ntc([_0|[b]]) :- td(_0,_0).\n"},
        StoreCase{"ranges", "te(1..3). te(5..4). -tf(1..2). ~tf(3).", "{te(1) te(2) te(3) -tf(1) -tf(2) -tf(3) }\n"},
        StoreCase{"v_as_constant", "tg(v) v th(v).", "{}\ntg(v) v th(v).\n"},
        StoreCase{"anonymous_variables", "ti(X) :- tj(X, _, _).", "{}\nti(_0) :- tj(_0,_1,_2).\n"},
        StoreCase{"int_rand_succ", "tk(X) :- tj(X, Y, Z), #int(4), #rand(Y), #succ(Y, Z).",
                  "{}\ntk(_0) :- tj(_0,_1,_2), #int(0,4,4), #rand(0,2147483647,_1), #succ(_1,_2).\n"}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// How the scanner cuts text: keywords need no delimiter, words are tokens
// only when they stand alone, comments end before their newline.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ReaderStores,
    ::testing::Values(StoreCase{"const_without_blank", "#constkx = 3. ka(kx).", "{ka(3) }\n"},
                      StoreCase{"negation_words_and_inequalities", "nota(vx, V) <- nonx(V), kb(v), not kc, non kd, V <> 1, V != 2.",
                                "{}\nnota(vx,_0) :- nonx(_0), kb(v), !=(_0,1), !=(_0,2), not kc, not kd.\n"},
                      StoreCase{"comments_and_carriage_return", "ke(1). % a comment\r\nke(2). %", "{ke(1) ke(2) }\n"}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// A plain fact at the start of a statement is read as one token; the store
// is what the token-by-token reading gives.
INSTANTIATE_TEST_SUITE_P(
    PlainFacts, ReaderStores,
    ::testing::Values(StoreCase{"blanks_propositions_and_v", "pa(1, b). pa ( 2 ,\tc ) . pb. v. pc(v, nota, nonb).",
                                "{pa(1,b) pa(2,c) pb v pc(v,nota,nonb) }\n"},
                      StoreCase{"mixed_with_other_statements", "pd(1) :- pe. pd(2). :- pe. pf(3). pf(4) v pg.",
                                "{}\npd(1) :- pe.\npd(2).\npf(3).\npf(4) v pg.\n:- pe.\n"}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    const char* text;
    const char* messages;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.text; }

class ReaderReports : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReaderReports, MessagesMatch) {
    clearProgram();
    testing::ReadResult r = readText(GetParam().text);
    EXPECT_EQ(r.err, GetParam().messages);
    EXPECT_GT(r.errors, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ReaderReports,
    ::testing::Values(
        ErrorCase{"true_negated_symbol", "ra(-a).", "t.dl: line 1: Cannot use true negation for non integer terms.\n"},
        ErrorCase{"capital_functor", "ra(F(X)) :- rb(X).", "t.dl: line 1: Functional terms must begin with a lowercase letter.\n"},
        ErrorCase{"list_tail_not_list", "ra([a | b]).",
                  "t.dl: line 1: Syntax for Lists require a variable or a list after the vertical bar '|'.\n"},
        ErrorCase{"symbolic_range_bound", "ra(a..3).", "t.dl: line 1: integer range boundaries must be numeric constants.\n"},
        ErrorCase{"length_output_not_simple", "ra(X) :- rb(L), #length(L, [X | T]).",
                  "t.dl: line 1: The last argument of #length must be either a constant or a variable.\n"},
        // Negated literals never bind, builtins included.
        ErrorCase{"negated_builtin_in_rule_binds_nothing", "ra(Y) :- rb(X), not #succ(X, Y).", "t.dl: line 1: Rule is not safe.\n"},
        ErrorCase{"negated_builtin_in_constraint_binds_nothing", ":- rb(X), not #succ(X, Y).", "t.dl: line 1: Constraint is not safe.\n"},
        // A quoted string that spans lines counts them.
        ErrorCase{"weak_constraint_weight_bound_to_constant", ":~ rb(X), W = x. [W:1]",
                  "t.dl: line 1: A weight should be a number or a variable.\n"},
        ErrorCase{"weak_constraint_weight_bound_beyond_thousandths", ":~ rb(X), W = 3000000. [W:1]",
                  "t.dl: line 1: Weight must be a non-negative integer..\n"},
        ErrorCase{"weak_constraint_level_bound_to_zero", ":~ rb(X), L = 0. [1:L]", "t.dl: line 1: Level must be a positive integer..\n"},
        ErrorCase{"quoted_text_spans_lines", "ra(\"a\nb\").\nra(X).", "t.dl: line 3: Rule is not safe.\n"},
        // What looks like a plain fact but holds a keyword or an overlong
        // number is read token by token, and refused as before.
        ErrorCase{"keyword_in_plain_fact", "ra(not). rb(1).\nra(non).", "t.dl: line 1: syntax error.\nt.dl: line 2: syntax error.\n"},
        ErrorCase{"overlong_number_in_plain_fact", "ra(1234567890).",
                  "t.dl: line 1: numeric constant 1234567890 is too long.\nt.dl: line 1: syntax error.\n"},
        ErrorCase{"plain_fact_beyond_maxint", "#maxint = 3. ra(4, 2).", "t.dl: line 1: number outside of given integer range.\n"},
        // A weak constraint without weight reads the next token to see
        // whether a weight follows; what comes after that token is no
        // statement start, so the recovery from the error at rc sees the
        // tokens of the text and reports the second error.
        ErrorCase{"lookahead_after_weak_constraint_ends_no_statement", ":~ ra.\nrb rc(1). ) .",
                  "t.dl: line 2: syntax error.\nt.dl: line 2: syntax error.\n"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(Reader, SecondQueryReplacesTheFirst) {
    clearProgram();
    testing::ReadResult r = readText("qa(X)?\nqb, not qc?");
    EXPECT_EQ(r.out, "Query qb, not qc replaces qa(_0).\n");
    EXPECT_EQ(r.errors, 0);
    ASSERT_TRUE(queryConjunction);
    EXPECT_EQ(queryConjunction->size(), 2u);
    EXPECT_TRUE(groundOutputEndsWithMinusSix);
}

// Arithmetic in the ignored term list of a weight joins no conjunction.
TEST(Reader, IgnoredWeightTermsLeaveNoLiterals) {
    clearProgram();
    testing::ReadResult r = readText(":~ wa(X). [1@2, X + 1, f(X * 2)]");
    EXPECT_EQ(r.err, "WARNING: term list is ignored in weak constraints.\n");
    EXPECT_EQ(listing(), "{}\n:~ wa(_0). [1:2]\n");
}

TEST(Reader, ImportsOfOneDatabaseStayTogetherNewestFirst) {
    clearProgram();
    importStatements.clear();
    exportStatements.clear();
    readText("#import(a, \"u\", \"p\", \"q1\", ia).\n#import(b, \"u\", \"p\", \"q2\", ib, type: T1, T2).\n"
             "#import(a, \"u\", \"p\", \"q3\", ic).\n#exportQueryResult(a, \"u\", \"p\", tab).\n");
    ASSERT_EQ(importStatements.size(), 3u);
    EXPECT_EQ(importStatements[0].queryOrTable, "q3");
    EXPECT_EQ(importStatements[1].queryOrTable, "q1");
    EXPECT_EQ(importStatements[2].lastField, "T1, T2");
    EXPECT_EQ(importStatements[2].user, "u");
    ASSERT_EQ(exportStatements.size(), 1u);
    EXPECT_EQ(exportStatements[0].predicate, "");
    EXPECT_EQ(exportStatements[0].queryOrTable, "tab");
}

TEST(Reader, GeneratedTextAcceptsDollarNamesAndReportsInternally) {
    clearProgram();
    readText("pa0.");  // a file read before: its scan buffer must not leak
    clearProgram();
    std::ostringstream text;
    text << "$pa(1). X$b(Y) :- $pa(Y).";
    EXPECT_TRUE(parseString(text));
    EXPECT_EQ(text.str(), "");
    EXPECT_EQ(listing(), "{$pa(1) }\nX$b(_0) :- $pa(_0).\n");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(parseString(std::string("pz(X).")));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Internal parser invocation: Rule is not safe.\n");
}

// Thousands of nesting levels are read, resolved, compared and printed
// without deep native recursion.
TEST(Reader, DeeplyNestedTermsStayOffTheNativeStack) {
    clearProgram();
    const int depth = 3000;
    auto nested = [&](const std::string& inner) {
        std::string t;
        for (int i = 0; i < depth; ++i) t += "f(";
        return t + inner + std::string(depth, ')');
    };
    // The first rule substitutes a into the nested term, then the term for X.
    testing::ReadResult r = readText("na(X) :- nb(X, Y), Y = a, X = " + nested("Y") + ".\nna(" + nested("a") +
                                     ") :- nb(" + nested("a") + ", a).");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(programRules.size(), 2u);
    EXPECT_EQ(ATOM::compare((*programRules[0].head)[0], (*programRules[1].head)[0]), 0);
    EXPECT_EQ(ATOM::compare((*programRules[0].body)[0].atom, (*programRules[1].body)[0].atom), 0);
    std::string printed;
    appendAtom(printed, (*programRules[0].head)[0]);
    EXPECT_EQ(printed, "na(" + nested("a") + ")");
}

// Tokens far longer than the scanner's buffer come out whole, however the
// reads cut them: a comment of NUL bytes, a quoted string of escape bytes
// (both stuffed into pairs on the way) and an identifier.
TEST(Reader, LongTokensSpanManyReads) {
    clearProgram();
    std::string quoted(300000, 'q');
    for (size_t i = 0; i < quoted.size(); i += 999) quoted[i] = '\x01';
    const std::string name = "l" + std::string(300000, 'n');
    testing::ReadResult r = readText("%" + std::string(300000, '\0') + "\nlt(\"" + quoted + "\").\nlt(" + name + ").");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(listing(), "{lt(\"" + quoted + "\") lt(" + name + ") }\n");
}

}  // namespace
}  // namespace zeb
