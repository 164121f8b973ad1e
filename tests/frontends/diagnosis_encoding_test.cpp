// The diagnosis encodings of every mode and their refusals.
#include <algorithm>
#include <string>

#include "../analysis/program_builder.h"
#include "core/rule_runs.h"
#include "frontend_fixture.h"
#include "frontends/diagnosis/diagnosis.h"
#include "frontends/diagnosis/diagnosis_input.h"

namespace zeb {
namespace {
using namespace testing_support;

// Checks the program that translateDiagnosis builds from a theory, a list of hypotheses and a list
// of observations. A test fills the global lists, picks front-end 3 (abductive) or 4 (Reiter) and
// a mode, translates, and compares the stored statements, printed as text, with the expected ones.
// All of this state is global, so SetUp empties the two input lists as well as the store, and
// tests that loop over rows call it again for each row. Where several similar rules are stored as
// one run, the tests look at the compact form before they expand it.
struct DiagnosisEncoding : FrontendTest {
    void SetUp() override {
        FrontendTest::SetUp();
        hypotheses.clear();
        observations.clear();
    }
    static void hypothesis(ATOM a, int32_t penalty = 0) { hypotheses.push_back({std::move(a), penalty}); }
    static void observation(ATOM a, bool negated = false) { observations.emplace_back(std::move(a), negated); }
    // Everything the encoding reads has to be in the lists and the store before this call, since
    // it translates at once and appends its statements to the store.
    static void translate(int frontend, int mode) {
        FRONTEND_MODE = frontend;
        DIAGNOSIS_MODE = mode;
        translateDiagnosis();
    }
};

TEST_F(DiagnosisEncoding, AbductiveModes) {
    struct Row {
        int mode;
        const char* rules;
        const char* weak;
    };
    // Hypotheses are numbered from 1 in list order, and number i is derived from _sol(i). Mode 0
    // guesses each one on its own against _notsol(i). Mode 2 puts all _sol atoms into one
    // disjunction, as it looks for a single error. Mode 3 guesses like mode 0 and adds a weak
    // constraint for each hypothesis, even for one with penalty 0.
    const Row rows[] = {
        {0, "h :- _sol(1).\nk(c) :- _sol(2).\n_sol(1) v _notsol(1).\n_sol(2) v _notsol(2).", ""},
        {2, "h :- _sol(1).\nk(c) :- _sol(2).\n_sol(1) v _sol(2).", ""},
        {3, "h :- _sol(1).\nk(c) :- _sol(2).\n_sol(1) v _notsol(1).\n_sol(2) v _notsol(2).",
         ":~ h. [3:1]\n:~ k(c). [0:1]"},
    };
    for (const Row& row : rows) {
        SetUp();
        hypothesis(A("h"), 3);
        hypothesis(A("k", {C("c")}), 0);
        observation(A("o"));
        observation(A("no"), true);
        translate(3, row.mode);
        EXPECT_EQ(rulesText(), row.rules) << row.mode;
        // An observation must be derivable, so o becomes ":- not o."; a negated one must not be,
        // so it becomes ":- no.".
        EXPECT_EQ(constraintsText(), ":- not o.\n:- no.") << row.mode;
        EXPECT_TRUE(programConstraints[0].generated);
        EXPECT_EQ(weakConstraintsText(), row.weak) << row.mode;
    }
    // The store still holds the last row, mode 3. Weights are kept in thousandths, so penalty 3 is
    // stored as 3000 although it prints as 3.
    EXPECT_EQ(programWeakConstraints[0].weight.integerValue(), 3000);
    EXPECT_EQ(programWeakConstraints[0].level.integerValue(), 1);
}

TEST_F(DiagnosisEncoding, HypothesisNumbersAreConstants) {
    for (int i = 0; i < 10; ++i) hypothesis(A("hn", {I(i)}));
    translate(3, 0);
    // Without a theory the hypothesis rules come first, so index 9 is the tenth hypothesis and its
    // number is 10. The number has to be a constant term, not an integer term, even with two
    // digits.
    EXPECT_TRUE(programRules[9].body->literals()[0].atom.args[0].isConstant());
    EXPECT_EQ(toString(programRules[9].body->literals()[0].atom), "_sol(10)");
}

TEST_F(DiagnosisEncoding, ReiterPlain) {
    programRules.push_back(R({A("p")}, {P(A("q")), N(A("ab", {C("c1")}))}));
    hypothesis(A("ab", {C("c1")}));
    observation(A("o"));
    observation(A("no"), true);
    translate(4, 0);
    // Unlike in the abductive encoding, a positive observation becomes a fact here, while a
    // negated one is still a constraint. The last constraint ties the hypothesis to its guess from
    // the other side: ab(c1) may not hold unless _sol(1) was chosen.
    EXPECT_EQ(rulesText(), "p :- q, not ab(c1).\no.\nab(c1) :- _sol(1).\n_sol(1) v _notsol(1).");
    EXPECT_EQ(constraintsText(), ":- no.\n:- ab(c1), not _sol(1).");
}

// A Reiter theory under subset minimality: each copied theory rule keeps its
// EDB literals as they are and gains the copy variable.
TEST_F(DiagnosisEncoding, ReiterSubsetMinimal) {
    TERM X = V(0);
    ATOM e = A("e", {X});
    // The kind decides how the literal is copied: e is EDB and stays e(V0) in the copied rule,
    // while q, which is not, becomes =q(V0,V27).
    PREDICATE_TABLE.setKind(e.predicate, PRED_EDB);
    programRules.push_back(R({A("p", {X})}, {P(A("q", {X})), P(e), N(A("ab", {X}))}));
    programConstraints.emplace_back(CONJUNCTION({P(A("p", {C("c")})), N(A("ab", {C("c")}))}));
    hypothesis(A("ab", {C("c")}));
    observation(A("o"));
    observation(A("no"), true);
    translate(4, 1);
    // The atoms with "=" describe a second world for each hypothesis V27, in which that hypothesis
    // is taken out of the diagnosis: _sol1(V28,V27) keeps each chosen V28 except V27 itself.
    // _notobs(V27) holds when that smaller diagnosis fails, by deriving a negated observation or
    // by violating a constraint of the theory. _isntsol then walks along _succ from 0 and passes a
    // number only if its hypothesis was not chosen or cannot be left out.
    EXPECT_EQ(rulesText(),
              "p(V0) :- q(V0), e(V0), not ab(V0).\n"
              "o.\n"
              "ab(c) :- _sol(1).\n"
              "_sol(1) v _notsol(1).\n"
              "=p(V0,V27) :- =q(V0,V27), e(V0), _hyp(V27), not =ab(V0,V27).\n"
              "_sol1(V28,V27) :- _sol(V28), _hyp(V27), not _eq(V28,V27).\n"
              "_eq(V29,V29) :- _hyp(V29).\n"
              "_fact(0).\n"
              "_isntsol(V26) :- _fact(V26).\n"
              "_isntsol(V27) :- _isntsol(V28), _succ(V28,V27), _notobs(V27).\n"
              "_isntsol(V27) :- _isntsol(V28), _succ(V28,V27), not _sol(V27).\n"
              "=o(V27) :- _hyp(V27).\n"
              "_notobs(V27) :- _hyp(V27), =no(V27).\n"
              "_notobs(V27) :- =p(c,V27), _hyp(V27), not =ab(c,V27).\n"
              "_notobs(V27) :- =ab(c,V27), _hyp(V27), not _sol1(1,V27).\n"
              "_hyp(1).\n"
              "_succ(0,1).\n"
              "=ab(c,V27) :- _sol1(1,V27).");
    // The theory's own constraint stays in front. The final one demands that the walk reaches the
    // last hypothesis, here 1, which rejects a diagnosis with a superfluous member.
    EXPECT_EQ(constraintsText(), ":- p(c), not ab(c).\n:- no.\n:- ab(c), not _sol(1).\n:- not _isntsol(1).");
}

TEST_F(DiagnosisEncoding, AbductiveSubsetMinimalCopiesOnlyTheTheory) {
    programRules.push_back(F({A("fq")}));
    hypothesis(A("a"));
    hypothesis(A("b"));
    observation(A("o"));
    translate(3, 1);
    const std::string rules = rulesText();
    // A fact has no body to bind the copy variable, so its copy gets _hyp(V27).
    EXPECT_NE(rules.find("\n=fq(V27) :- _hyp(V27).\n"), std::string::npos);
    EXPECT_EQ(rules.find("=a(V27) :- =_sol"), std::string::npos);  // appended rules are not copied
    EXPECT_NE(rules.find("\n_notobs(V27) :- _hyp(V27), not =o(V27).\n"), std::string::npos);
    // Each hypothesis adds its _hyp fact and a _succ link from the number before it, starting at
    // 0. The copies of the hypotheses follow after all of these.
    EXPECT_NE(rules.find("\n_hyp(1).\n_succ(0,1).\n_hyp(2).\n_succ(1,2).\n=a(V27) :- _sol1(1,V27).\n"
                         "=b(V27) :- _sol1(2,V27)."),
              std::string::npos);
    // With two hypotheses the walk has to reach 2, not 1.
    EXPECT_EQ(constraintsText(), ":- not o.\n:- not _isntsol(2).");
}

// The program's rules hold one run of three members and one of two.
void expectRunsOfThreeAndTwo() {
    std::vector<size_t> members;
    // Each stored rule reports how many rules it stands for. Exactly one may report 3 and exactly
    // one 2, so any further run must have another length.
    for (const RULE& r : programRules) members.push_back(programRuleRuns.memberCount(r));
    EXPECT_EQ(std::count(members.begin(), members.end(), 3u), 1);
    EXPECT_EQ(std::count(members.begin(), members.end(), 2u), 1);
}

// The _notobs rules of consecutive observations of one predicate with
// arguments form a run; spelled out, they are one rule per observation.
TEST_F(DiagnosisEncoding, AbductiveSubsetMinimalObservationRulesFormRuns) {
    hypothesis(A("a"));
    // The repeated 2 is deliberate: duplicates stay separate members, which makes this a run of
    // three. The two q observations give the run of two, r has no arguments and forms none, and
    // the late o(9) is cut off from the first run by the observations between them.
    for (int i : {1, 2, 2}) observation(A("o", {I(i)}));
    observation(A("q", {C("x"), I(5)}));
    observation(A("q", {C("y"), I(6)}));
    observation(A("r"));
    observation(A("r"));
    observation(A("o", {I(9)}));
    translate(3, 1);
    const std::string spelled =
        "_notobs(V27) :- _hyp(V27), not =o(1,V27).\n"
        "_notobs(V27) :- _hyp(V27), not =o(2,V27).\n"
        "_notobs(V27) :- _hyp(V27), not =o(2,V27).\n"
        "_notobs(V27) :- _hyp(V27), not =q(x,5,V27).\n"
        "_notobs(V27) :- _hyp(V27), not =q(y,6,V27).\n"
        "_notobs(V27) :- _hyp(V27), not =r(V27).\n"
        "_notobs(V27) :- _hyp(V27), not =r(V27).\n"
        "_notobs(V27) :- _hyp(V27), not =o(9,V27).\n";
    // The run lengths have to be checked before expand, which replaces each run by its members.
    expectRunsOfThreeAndTwo();
    EXPECT_EQ(rulesText().find(spelled), std::string::npos);
    programRuleRuns.expand(programRules);
    EXPECT_NE(rulesText().find(spelled), std::string::npos);
    // The constraints of the observations form runs alike.
    EXPECT_EQ(programConstraints.size(), 6u);
    // The six stored constraints are the runs for o and q, two for r, one for o(9) and the one on
    // _isntsol. Expanded they are nine.
    programRuleRuns.expand(programConstraints);
    EXPECT_EQ(constraintsText(),
              ":- not o(1).\n:- not o(2).\n:- not o(2).\n:- not q(x,5).\n:- not q(y,6).\n:- not r.\n:- not r.\n"
              ":- not o(9).\n:- not _isntsol(1).");
    // Rules and constraints share this table, so it is empty only once both lists have been
    // expanded.
    EXPECT_TRUE(programRuleRuns.empty());
}

// Reiter's observation rules: a run of positive observations varies in the
// head, one of negated observations in the body; a change of sign ends a run.
TEST_F(DiagnosisEncoding, ReiterSubsetMinimalObservationRulesFormRuns) {
    hypothesis(A("ab", {C("c")}));
    for (int i : {1, 2}) observation(A("o", {I(i)}));
    // The sign changes before 7 and after 9, so the positive 1 and 2, the negated 7 to 9 and the
    // positive 3 are kept apart, although all are observations of o.
    for (int i : {7, 8, 9}) observation(A("o", {I(i)}), true);
    observation(A("o", {I(3)}));
    translate(4, 1);
    const std::string spelled =
        "=o(1,V27) :- _hyp(V27).\n"
        "=o(2,V27) :- _hyp(V27).\n"
        "_notobs(V27) :- _hyp(V27), =o(7,V27).\n"
        "_notobs(V27) :- _hyp(V27), =o(8,V27).\n"
        "_notobs(V27) :- _hyp(V27), =o(9,V27).\n"
        "=o(3,V27) :- _hyp(V27).\n";
    expectRunsOfThreeAndTwo();
    programRuleRuns.expand(programRules);
    EXPECT_NE(rulesText().find(spelled), std::string::npos);
    // Only negated observations become constraints in Reiter's encoding, so the run of three comes
    // first in this list.
    EXPECT_EQ(programRuleRuns.memberCount(programConstraints[0]), 3u);
    programRuleRuns.expand(programConstraints);
    // Three constraints of nine characters each, line break included, and the nine characters of
    // ":- ab(c)," make 36.
    EXPECT_EQ(constraintsText().substr(0, 36), ":- o(7).\n:- o(8).\n:- o(9).\n:- ab(c),");
}

TEST_F(DiagnosisEncoding, CopyVariableAvoidsTheRulesOwnVariables) {
    std::vector<TERM> many;
    // The rule uses V0 to V27, so V27, the copy variable in the other tests, is taken and the copy
    // has to use V28.
    for (uint32_t i = 0; i < 28; ++i) many.push_back(V(i));
    programRules.push_back(R({A("wide", {V(27)})}, {P(A("src", many))}));
    hypothesis(A("ha"));
    translate(3, 1);
    std::string copy;
    // Index 0 is the theory rule, 1 the hypothesis rule and 2 its guess; the first copied rule
    // follows at 3.
    appendRule(copy, programRules[3]);
    EXPECT_EQ(copy.substr(0, copy.find(" :-")), "=wide(V27,V28)");
    EXPECT_NE(copy.find("_hyp(V28)"), std::string::npos);
}

// Each row: front-end, mode, a theory-building step, the message.
struct Refusal {
    int frontend;
    int mode;
    void (*setUp)();
    const char* message;
};

TEST_F(DiagnosisEncoding, Refusals) {
    // The messages are used as regular expressions, which is why the dollar signs and the caret in
    // the text are escaped.
    const Refusal rows[] = {
        {3, 0, [] { queryConjunction = std::make_unique<CONJUNCTION>(); },
         "Cannot perform diagnostic reasoning in the presence of a query."},
        {3, 2, [] {}, "Cannot perform single error diagnostic reasoning without hypotheses."},
        {3, 1, [] { programRules.push_back(F({A("x"), A("y")})); },
         "Cannot perform minimal diagnostic reasoning for disjunctive theories -- that task is \\$Sigma\\^P_3\\$ "
         "hard!"},
        {3, 1, [] { programRules.push_back(R({A("x")}, {N(A("y"))})); },
         "Minimal diagnostic reasoning not yet implemented for theories with negation or negative observations."},
        {3, 1, [] { observations.emplace_back(A("y"), true); },
         "Minimal diagnostic reasoning not yet implemented for theories with negation or negative observations."},
        {4, 0, [] { hypotheses.push_back({A("abnormal"), 0}); },
         "Cannot perform Reiter diagnostic reasoning for hypotheses with predicate different from \"ab\"."},
        {4, 1, [] { programRules.push_back(F({A("x"), A("y")})); },
         "Cannot perform Reiter subset minimal diagnostic reasoning on disjunctive theories."},
        {4, 1, [] { programRules.push_back(F({A("ab")})); },
         "\"ab\" may not be used as a head literal for Reiter subset minimal diagnostic reasoning."},
        {4, 1, [] { programRules.push_back(R({A("x")}, {P(A("ab"))})); },
         "\"ab\" may not be used in the positive body for Reiter subset minimal diagnostic reasoning."},
        {4, 0, [] { programRules.push_back(R({A("x")}, {N(A("abc"))})); },
         "Cannot perform Reiter diagnostic reasoning for theories with negative body literals different from "
         "\"ab\"."},
        {4, 0, [] { programConstraints.emplace_back(CONJUNCTION({N(A("a"))})); },
         "Cannot perform Reiter diagnostic reasoning for theories with constraints with negative body literals "
         "different from \"ab\"."},
    };
    for (const Refusal& row : rows) {
        SetUp();
        // This step runs in the test process itself and only translate runs in the child, so
        // whatever a row adds stays until the next SetUp. A leftover query or rule could otherwise
        // bring up the wrong refusal.
        row.setUp();
        EXPECT_EXIT(translate(row.frontend, row.mode), ::testing::ExitedWithCode(1),
                    std::string("^") + row.message + "\n$");
    }
}

TEST_F(DiagnosisEncoding, ReiterAcceptsAbHeadOutsideMinimalMode) {
    programRules.push_back(F({A("ab")}));
    hypothesis(A("ab"));
    translate(4, 0);
    // The fact, the hypothesis rule and the guess: mode 0 takes ab as a head, which mode 1
    // refuses.
    EXPECT_EQ(programRules.size(), 3u);
}

TEST_F(DiagnosisEncoding, SubsetMinimalRefusesAggregates) {
    // The kind PRED_AGGREGATE and the attached AGGREGATE_ATOM make this an aggregate by hand,
    // without going through the parser.
    ATOM count("#count", {}, PRED_AGGREGATE);
    count.aggregate = std::make_unique<AGGREGATE_ATOM>();
    programRules.push_back(R({A("x")}, {P(std::move(count))}));
    hypothesis(A("hx"));
    EXPECT_EXIT(translate(3, 1), ::testing::ExitedWithCode(1),
                "^Cannot perform subset minimal diagnostic reasoning for theories with aggregates.\n$");
}

}  // namespace
}  // namespace zeb
