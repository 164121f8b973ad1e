// Magic-sets rewriting on the two classic shapes: a recursive path query and
// a disjunctive rule under a ground query.
#include <gtest/gtest.h>

#include "analysis/magic_sets.h"
#include "core/errors.h"
#include "core/settings.h"
#include "program_builder.h"

namespace zeb {
namespace {
using namespace testing_support;

// Checks the magic-sets rewriting by comparing the printed rules with the expected text. A test
// fills the global program through pathProgram, disjunctiveProgram or by hand, sets the option
// flags, calls applyMagicSets and reads programRules back. Rules, constraints, query and flags are
// process globals, so SetUp restores them before a test, and a test that rewrites several programs
// calls it again in between. The predicate table is not reset there, so names entered by one test
// are still known to the next.
struct MagicSets : ::testing::Test {
    void SetUp() override {
        programRules.clear();
        programConstraints.clear();
        queryConjunction.reset();
        // queryIsGround is not reset here, so code that sets queryConjunction has to set it as
        // well.
        disjunctiveMagicSetsOn = true;
        optimizedMagicSetsOn = false;
        magicSetsFinalSubsumptionOn = false;
        magicSetsRequested = false;
        printMagicOnly = false;
    }
    static ATOM make(std::string_view name, std::vector<TERM> args, int32_t kind) {
        // The key is built before args is moved away, since the moved vector would give the wrong
        // arity. "path" with two arguments becomes "path/2".
        std::string key = std::string(name) + "/" + std::to_string(args.size());
        return ATOM(key, std::move(args), kind);
    }
    ATOM edb(std::string_view name, std::vector<TERM> args) { return make(name, std::move(args), PRED_EDB); }
    ATOM idb(std::string_view name, std::vector<TERM> args) { return make(name, std::move(args), PRED_IDB); }
    void pathProgram() {
        TERM X = V(0), Y = V(1), Z = V(2);
        programRules.push_back(R({idb("path", {X, Y})}, {P(edb("e", {X, Y}))}));
        programRules.push_back(R({idb("path", {X, Y})}, {P(edb("e", {X, Z})), P(idb("path", {Z, Y}))}));
        // The query is path(1, X): first argument bound, second free. That pattern is the "bf" in
        // the key looked up later.
        queryConjunction = std::make_unique<CONJUNCTION>(std::vector<LITERAL>{P(idb("path", {I(1), V(0)}))});
        queryIsGround = false;
        // A query with variables is held a second time as a rule for #query, whose head carries
        // the answer variable. The body must repeat the conjunction above.
        programRules.push_back(R({ATOM("#query", {V(0)}, PRED_QUERY)}, {P(idb("path", {I(1), V(0)}))}));
    }
    void disjunctiveProgram() {
        TERM X = V(0);
        programRules.push_back(R({idb("a", {X}), idb("b", {X})}, {P(edb("c", {X}))}));
        queryConjunction = std::make_unique<CONJUNCTION>(std::vector<LITERAL>{P(idb("a", {I(1)}))});
        queryIsGround = true;
        // The flag true matters: with this constraint alone the rewriting runs, while the refusal
        // test adds one flagged false and gets a warning.
        programConstraints.emplace_back(CONJUNCTION({N(idb("a", {I(1)}))}), true);
    }
};

TEST_F(MagicSets, RecursivePathQuery) {
    pathProgram();
    applyMagicSets(false, 0);
    // The seed magic#path(1) comes from the query constant. In the recursive rule e(_0,_2) binds
    // _2, the first argument of the inner path, so the binding is passed on by magic#path(_2) :-
    // magic#path(_0), e(_0,_2).
    EXPECT_EQ(text(programRules),
              "path(_0,_1) :- magic#path(_0), e(_0,_1).\n"
              "path(_0,_1) :- magic#path(_0), e(_0,_2), path(_2,_1).\n"
              "magic#path(_2) :- magic#path(_0), e(_0,_2).\n"
              "magic#path(1).\n"
              "#query(_0) :- path(1,_0).");
    // The printed name leaves out the arity and the binding pattern, but the key holds both. The 2
    // is the arity of path, although the magic atom has one argument.
    EXPECT_TRUE(PREDICATE_TABLE.find("magic#path/2#bf").ok);
}

TEST_F(MagicSets, PrintableNamesAvoidTakenOnes) {
    pathProgram();
    ATOM("magic_path/2_bf", {}, PRED_IDB);  // a predicate whose key is the printable form
    printMagicOnly = true;
    applyMagicSets(false, 0);
    // The lookup still uses the old key, as only the name changes. Replacing # by _ gives
    // "magic_path/2_bf", which is taken, so _0 is appended.
    EXPECT_EQ(PREDICATE_TABLE.name(PREDICATE_TABLE.find("magic#path/2#bf").index), "magic_path/2_bf_0");
}

TEST_F(MagicSets, DisjunctiveRuleInThreeVariants) {
    // The disjunctive rule appears once for each head atom, with that atom first, and both copies
    // are guarded by both magic atoms. Relevance also passes between a and b, since either may be
    // derived in place of the other.
    const char* plain =
        "a(_0) v b(_0) :- magic#b(_0), magic#a(_0), c(_0).\n"
        "b(_0) v a(_0) :- magic#a(_0), magic#b(_0), c(_0).\n"
        "magic#b(_0) :- magic#a(_0), c(_0).\n"
        "magic#a(_0) :- magic#b(_0), c(_0).\n"
        "magic#a(1).";
    disjunctiveProgram();
    applyMagicSets(false, 1);
    EXPECT_EQ(text(programRules), plain);

    // The first call left its rewritten rules in programRules, so the program must be rebuilt
    // before another variant is tried.
    SetUp();
    disjunctiveProgram();
    magicSetsFinalSubsumptionOn = true;
    applyMagicSets(false, 1);
    // The two disjunctive copies differ only in the order of their atoms, so one subsumes the
    // other. The first is removed and the last rule, magic#a(1), fills its place, which explains
    // the new order.
    EXPECT_EQ(text(programRules),
              "magic#a(1).\n"
              "b(_0) v a(_0) :- magic#a(_0), magic#b(_0), c(_0).\n"
              "magic#b(_0) :- magic#a(_0), c(_0).\n"
              "magic#a(_0) :- magic#b(_0), c(_0).");

    SetUp();
    disjunctiveProgram();
    optimizedMagicSetsOn = true;
    applyMagicSets(false, 1);
    EXPECT_EQ(text(programRules),
              "a(_0) v b(_0) :- magic#b(_0), magic#a(_0), c(_0).\n"
              "magic#b(_0) :- magic#a(_0), c(_0).\n"
              "magic#a(1).");
}

TEST_F(MagicSets, RefusalsAreReportedOnlyWhenRequested) {
    disjunctiveProgram();
    // This constraint, flagged false, is what makes the rewriting refuse the program.
    programConstraints.emplace_back(CONJUNCTION({P(idb("a", {I(2)}))}), false);
    std::string before = text(programRules);
    ::testing::internal::CaptureStderr();
    applyMagicSets(false, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    magicSetsRequested = true;
    ::testing::internal::CaptureStderr();
    applyMagicSets(false, 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Warning: The program contains integrity constraints.\nWarning: Magic Sets not applied.\n");
    // Compared after both calls, so it shows that neither the silent nor the reported refusal
    // touched the rules.
    EXPECT_EQ(text(programRules), before);
}

TEST_F(MagicSets, QueryWithoutBindingIsLeftAloneUnlessRequested) {
    TERM X = V(0);
    programRules.push_back(R({idb("q", {X})}, {P(edb("r", {X}))}));
    queryConjunction = std::make_unique<CONJUNCTION>(std::vector<LITERAL>{P(idb("q", {X}))});
    queryIsGround = false;
    programRules.push_back(R({ATOM("#query", {X}, PRED_QUERY)}, {P(idb("q", {X}))}));
    std::string before = text(programRules);
    // q(X) has no bound argument, so a magic predicate could not narrow anything. The rules stay
    // as they are, which lets the second call start from the same program.
    applyMagicSets(false, 0);
    EXPECT_EQ(text(programRules), before);
    magicSetsRequested = true;
    applyMagicSets(false, 0);
    // With no bound argument magic#q is propositional and given as a fact, so the guard added to
    // the rule for q holds at once.
    EXPECT_EQ(text(programRules),
              "q(_0) :- magic#q, r(_0).\n"
              "magic#q.\n"
              "#query(_0) :- q(_0).");
}

}  // namespace
}  // namespace zeb
