// Basic rewriting: its effect on rules and constraints and the usage flags.
#include <gtest/gtest.h>

#include <sstream>

#include "analysis/basic_rewriting.h"
#include "core/print.h"
#include "core/settings.h"
#include "tests/analysis/program_text.h"

namespace zeb {
namespace {

using testing::ProgramParser;
using testing::ProgramText;

// Gives every head predicate a kind, as reading the program would.
void markDefined(const ProgramText& prog) {
    // A predicate that already has a kind keeps it. One that occurs only in bodies gets none here,
    // and the cases below count on such a predicate being undefined.
    for (const RULE& r : prog.rules)
        for (const ATOM& h : *r.head)
            if (PREDICATE_TABLE.kind(h.predicate) == PRED_UNKNOWN) PREDICATE_TABLE.setKind(h.predicate, PRED_IDB);
}

// Edits its own copy and searches again from the start after each erase. The prefix must not be
// empty, because find would then return 0 for ever and nothing would be erased.
std::string stripped(std::string s, const std::string& prefix) {
    for (size_t at; (at = s.find(prefix)) != std::string::npos;) s.erase(at, prefix.size());
    return s;
}

// Switches for one run: orb goes to basicRewritingOn, ordr to deleteFalseRulesOn, and wellFounded
// is passed as an argument.
struct Settings {
    bool orb = true;
    bool ordr = true;
    bool wellFounded = false;
};

struct Result {
    std::string rules, constraints;
    bool builtins = false, aggregates = false, negation = false;
};

// Parses, marks heads as defined, rewrites, then prints what is left. Each call needs a prefix of
// its own, because kinds set in the global PREDICATE_TABLE outlive the call.
Result rewrite(const std::string& prefix, const std::string& program, Settings s, bool generated = false) {
    ProgramText prog = ProgramParser(prefix, {{"lt", "<"}}).parse(program);
    markDefined(prog);
    for (CONSTRAINT& c : prog.constraints) c.generated = generated;
    std::vector<WEAK_CONSTRAINT> weak;
    basicRewritingOn = s.orb;
    deleteFalseRulesOn = s.ordr;
    Result r;
    basicRewriting(prog.rules, prog.constraints, weak, r.builtins, r.aggregates, r.negation, s.wellFounded);
    // Both switches are globals, so they go back to true for tests that call basicRewriting
    // directly.
    basicRewritingOn = deleteFalseRulesOn = true;
    std::ostringstream rules, constraints;
    printRules(rules, prog.rules, " ");
    printConstraints(constraints, prog.constraints, " ");
    r.rules = stripped(rules.str(), prefix);
    r.constraints = stripped(constraints.str(), prefix);
    return r;
}

TEST(BasicRewriting, EffectOnRulesAndConstraints) {
    struct Case {
        const char* program;
        Settings settings;
        const char* rules;
        const char* constraints;
        bool negation;
    };
    // The values follow the field order of Settings: noDr only keeps false rules, while off stops
    // the rewriting itself. So "a :- not b." still becomes "a." under noDr but stays whole under
    // off.
    const Settings noDr{true, false, false}, wf{true, true, true}, off{false, true, false};
    const Case cases[] = {
        // An undefined positive literal deletes the rule; the last one moves up.
        {"a :- b, c. d. e :- d.", {}, "e :- d. d.", "", false},
        {"a :- b, c. d. e :- d.", noDr, "a :- b, c. d. e :- d.", "", false},
        // An undefined negated literal is dropped, leaving a fact.
        {"a :- not b.", {}, "a.", "", false},
        {"a :- not b.", noDr, "a.", "", false},
        {"a :- not b.", off, "a :- not b.", "", true},
        // Head atoms that the body denies.
        {"a v b :- c, not a. c.", {}, "b :- c, not a. c.", "", true},
        {"a v b :- c, not a. c.", wf, "a v b :- c, not a. c.", "", true},
        {"a :- c, not a. c.", {}, "c.", ":- c, not a.", true},
        // Constraints.
        {"p. :- p, x.", {}, "p.", "", false},
        {"p. :- p, x.", noDr, "p.", ":- p, x.", false},
        {"p. :- p, not q.", {}, "p.", ":- p.", false},
        {"p. :- p, not p.", {}, "p.", ":- p, not p.", true},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The rows reuse names such as a and p, and the numbered prefix keeps the kinds set for
        // one row away from the next.
        std::string prefix = "br" + std::to_string(i++) + "_";
        Result r = rewrite(prefix, c.program, c.settings);
        SCOPED_TRACE(c.program);
        EXPECT_EQ(r.rules, c.rules);
        EXPECT_EQ(r.constraints, c.constraints);
        EXPECT_EQ(r.negation, c.negation);
    }
}

TEST(BasicRewriting, ConstraintWithOnlyUndefinedNegationStaysEmpty) {
    ProgramText prog = ProgramParser("be_").parse(":- not q.");
    std::vector<WEAK_CONSTRAINT> weak;
    // The flags start without a value, so the check of n relies on basicRewriting writing it.
    bool b, a, n;
    basicRewriting(prog.rules, prog.constraints, weak, b, a, n, false);
    ASSERT_EQ(prog.constraints.size(), 1u);
    // Dropping "not q" leaves nothing in the body, yet the constraint itself must stay in the
    // list.
    EXPECT_TRUE(prog.constraints[0].body.empty());
    EXPECT_FALSE(n);
}

// Here p is a fact, so "not p" is not dropped. A generated constraint is exempt when that literal
// is its whole body; with q beside it, negation is reported again.
TEST(BasicRewriting, GeneratedQueryConstraintIsNoNegation) {
    EXPECT_FALSE(rewrite("bq0_", "p. :- not p.", {}, true).negation);
    EXPECT_TRUE(rewrite("bq1_", "p. :- not p.", {}, false).negation);
    EXPECT_TRUE(rewrite("bq2_", "p. q. :- q, not p.", {}, true).negation);
}

// The undefined u ends the scan of the body: lt is seen when it stands before u and missed when it
// stands after.
TEST(BasicRewriting, BuiltinFlagDependsOnItsPlaceBeforeTheUndefinedLiteral) {
    EXPECT_TRUE(rewrite("bb0_", "d(1). a(X) :- d(X), lt(X,Y), u(X,Y).", {}).builtins);
    EXPECT_FALSE(rewrite("bb1_", "d(1). a(X) :- d(X), u(X,Y), lt(X,Y).", {}).builtins);
    Result off = rewrite("bb2_", "d(1). a(X) :- d(X), u(X,Y), lt(X,Y).", {false, true, false});
    EXPECT_TRUE(off.builtins) << "the flags are reported with -ORb- as well";
    // X and Y print as _0 and _1. The searched text stops before the comparison, so its printed
    // form is left open.
    EXPECT_NE(off.rules.find("a(_0) :- d(_0), u(_0,_1), "), std::string::npos) << off.rules;
}

TEST(BasicRewriting, WeakConstraintsOnlyReportTheirPositiveLiterals) {
    ProgramText prog = ProgramParser("bw_", {{"lt", "<"}}).parse("p. :- p, lt(1,2). :- not p.");
    std::vector<WEAK_CONSTRAINT> weak;
    // The bodies are parsed as ordinary constraints and turned into weak ones. The rewriting gets
    // an empty constraint list, so the builtin flag can only come from the weak ones.
    for (CONSTRAINT& c : prog.constraints) weak.emplace_back(c.body, TERM::ofInteger(1000), TERM::ofInteger(1));
    std::vector<CONSTRAINT> none;
    PREDICATE_TABLE.setKind((*prog.rules[0].head)[0].predicate, PRED_IDB);
    bool b, a, n;
    basicRewriting(prog.rules, none, weak, b, a, n, false);
    EXPECT_TRUE(b);
    // The second weak constraint holds "not p", which must not raise the negation flag.
    EXPECT_FALSE(n);
    EXPECT_EQ(weak.size(), 2u);
}

}  // namespace
}  // namespace zeb
