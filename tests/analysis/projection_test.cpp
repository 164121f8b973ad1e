// Projection rewriting and the renaming of internal predicates.
#include <gtest/gtest.h>

#include "analysis/projection.h"
#include "core/errors.h"
#include "program_builder.h"

namespace zeb {
namespace {
using namespace testing_support;

// Checks how projection moves variables and builtins out of rule bodies into generated
// definitions, and how generated predicates are then renamed. project runs the rules, then the
// constraints, then the renaming if wanted, and prints what is left in the globals. Lookups in
// PREDICATE_TABLE check the keys, which record the projected argument pattern that the printed
// names leave out. SetUp clears the program but not that table, so names outlive a test.
struct Projection : ::testing::Test {
    void SetUp() override {
        programRules.clear();
        programConstraints.clear();
    }
    std::string project(bool rename = true) {
        variableSlots = variableSlotCount();
        projectAllRules();
        // Definitions made for constraints are appended to programRules, so this must run before
        // the rules are printed.
        projectAllConstraints();
        if (rename) renameInternalPredicates();
        std::ostringstream os;
        printRules(os, programRules, "\n");
        if (!programConstraints.empty()) {
            os << "\n";
            printConstraints(os, programConstraints, "\n");
        }
        return os.str();
    }
};

TEST_F(Projection, LocalVariableMovesIntoDefinition) {
    TERM X = V(0), Y = V(1);
    programRules.push_back(R({A("a", {X})}, {P(A("p", {X, Y})), P(A("q", {X}))}));
    // Y occurs in p alone, so p(X, Y) is replaced by a definition over X. q(X) has nothing to drop
    // and stays.
    EXPECT_EQ(project(false), "a(_0) :- \"_p(_0), q(_0).\n\"_p(_0) :- p(_0,_1).");
    // The key reads as arity 2, then argument 2 dropped.
    EXPECT_TRUE(PREDICATE_TABLE.find("\"_p/2,2\"").ok);
    // Projecting again changes nothing but the names: the rule has no local variable left, and the
    // definition has a single body literal.
    EXPECT_EQ(project(), "a(_0) :- pred0(_0), q(_0).\npred0(_0) :- p(_0,_1).");
}

TEST_F(Projection, SharedPatternHasOneDefinition) {
    TERM X = V(0), Y = V(1), Z = V(2);
    // Neither variable is used elsewhere, so both literals lose their only argument. The next rule
    // reuses the definition for sp, but keeps sq(Z) because Z is in the head.
    programRules.push_back(R({A("a")}, {P(A("sp", {X})), P(A("sq", {Y}))}));
    programRules.push_back(R({A("b", {Z})}, {P(A("sp", {X})), P(A("sq", {Z}))}));
    EXPECT_EQ(project(false),
              "a :- \"_sp, \"_sq.\nb(_2) :- \"_sp, sq(_2).\n\"_sp :- sp(_0).\n\"_sq :- sq(_1).");
}

TEST_F(Projection, MarksOfRepeatsAndConstants) {
    TERM X = V(0), Y = V(1);
    // The literal s(X) is there because a rule with a single body literal is not projected.
    programRules.push_back(R({A("h", {X})}, {P(A("p", {X, Y, Y})), P(A("s", {X}))}));
    programRules.push_back(R({A("h", {X})}, {P(A("r", {X, C("a"), Y, I(3)})), P(A("s", {X}))}));
    project(false);
    // Arity 3, argument 2 dropped, argument 3 equal to argument 2.
    EXPECT_TRUE(PREDICATE_TABLE.find("\"_p/3,2,3=2\"").ok);
    // Arity 4, argument 2 is the constant a, argument 3 is dropped and argument 4 is the integer
    // 3.
    EXPECT_TRUE(PREDICATE_TABLE.find("\"_r/4,[2=a],3,[4=int[3]]\"").ok);
}

TEST_F(Projection, BuiltinMovesInPassTwo) {
    TERM X = V(0), Y = V(1);
    programRules.push_back(R({A("a", {X, Y})}, {P(A("p", {X, Y})), P(A("q", {Y})), P(B(BI_LESS, "<", {X, Y}))}));
    // No variable is dropped here, since Y is also in q and in the head. The gain is the
    // comparison: p binds both its variables, so it moves into the definition, and its arguments 1
    // and 2 are noted in the key.
    EXPECT_EQ(project(false), "a(_0,_1) :- \"_p(_0,_1), q(_1).\n\"_p(_0,_1) :- <(_0,_1), p(_0,_1).");
    EXPECT_TRUE(PREDICATE_TABLE.find("\"_p/2<,1,2\"").ok);
}

TEST_F(Projection, IneligibleRulesStay) {
    TERM X = V(0), Y = V(1);
    TERM fX = makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert("f").index, {X});
    // Stays because its body has one literal. The next rule stays because of the function term in
    // its head, as the constraint with the same body is projected.
    programRules.push_back(R({A("a", {X})}, {P(A("ip", {X, Y}))}));
    programRules.push_back(R({A("a", {fX})}, {P(A("ip", {X, Y})), P(A("q", {X}))}));
    programConstraints.emplace_back(CONJUNCTION({P(A("ip", {X, Y})), P(A("q", {X}))}), true);
    std::string out = project(false);
    EXPECT_EQ(programRules.size(), 3u);
    EXPECT_EQ(out, "a(_0) :- ip(_0,_1).\na(f(_0)) :- ip(_0,_1), q(_0).\n\"_ip(_0) :- ip(_0,_1).\n:- \"_ip(_0), q(_0).");
    // The constraint was built with the flag true, and its projected form no longer carries it.
    EXPECT_FALSE(programConstraints[0].generated);
}

// The occurrence table is as large as the statement, not as its literals
// times the variable slots of the whole program: a body of many literals
// with a local variable each, and a short rule in a program whose
// statements number their variables far up.
TEST_F(Projection, TableIsSparseInLiteralsAndVariables) {
    const uint32_t n = 20000;
    std::vector<LITERAL> body;
    for (uint32_t v = 0; v < n; ++v) body.push_back(P(A("tq", {V(v)})));
    programRules.push_back(R({A("th")}, body));
    programRules.push_back(R({A("tg", {V(0)})}, {P(A("tp", {V(0), V(1)})), P(A("tq", {V(0)}))}));
    const uint32_t slots = variableSlots;
    // A table of literals times slots would need 20000 * 2^30 cells, about 2 * 10^13, so such a
    // layout could not pass.
    variableSlots = 1u << 30;
    projectAllRules();
    // Restored before the first ASSERT, which would leave the test on failure and let the huge
    // value reach later tests.
    variableSlots = slots;
    // Two rules and two definitions: the 20000 literals over tq share one pattern.
    ASSERT_EQ(programRules.size(), 4u);
    const CONJUNCTION& projected = *programRules[0].body;
    ASSERT_EQ(projected.size(), n);
    EXPECT_EQ(PREDICATE_TABLE.name(projected[n - 1].atom.predicate), "\"_tq/1,1\"");
    std::ostringstream os;
    printRules(os, {programRules[1], programRules[2], programRules[3]}, "\n");
    EXPECT_EQ(os.str(), "tg(_0) :- \"_tp(_0), tq(_0).\n\"_tq :- tq(_0).\n\"_tp(_0) :- tp(_0,_1).");
}

TEST_F(Projection, RenamingSkipsTakenNamesAndAggregates) {
    // The numbering starts from the first free name of the whole process.
    if (PREDICATE_TABLE.find("pred0").ok) GTEST_SKIP() << "internal predicates were renamed earlier in this process";
    A("pred0");  // a user predicate named pred0/0 (its key is "pred0/0", not "pred0")
    // This key is exactly "pred1", so the number 1 is taken and must be skipped.
    ATOM("pred1", {}, PRED_EDB);
    ATOM("aux#1/1", {V(0)}, PRED_IDB);
    ATOM("#count", {}, PRED_AGGREGATE);
    ATOM("#query", {V(0)}, PRED_QUERY);
    ATOM("#choice_1/1", {V(0)}, PRED_IDB);
    renameInternalPredicates();
    // The numbering gives pred0 to aux#1/1, passes over the taken pred1 and gives pred2 to
    // #choice_1/1. The aggregate and the query predicate keep their names and use up no number.
    EXPECT_EQ(PREDICATE_TABLE.name(PREDICATE_TABLE.find("aux#1/1").index), "pred0");
    EXPECT_EQ(PREDICATE_TABLE.name(PREDICATE_TABLE.find("#count").index), "#count");
    EXPECT_EQ(PREDICATE_TABLE.name(PREDICATE_TABLE.find("#query").index), "#query");
    EXPECT_EQ(PREDICATE_TABLE.name(PREDICATE_TABLE.find("#choice_1/1").index), "pred2");
}

}  // namespace
}  // namespace zeb
