// The model checker on hand-made candidates: which candidates pass in each
// check mode, which unfounded set a failing check reports, and the quick
// re-test of a recorded unfounded set.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "search/interpretation.h"
#include "search/model_checker.h"
#include "tests/search/ground_text.h"

namespace zeb {
namespace {

using testing_ground::atomId;
using testing_ground::GroundProgram;
using testing_ground::parse;

// A program, the candidate (atoms written "a" are TRUE, "!a" MUST_BE_TRUE,
// every other atom FALSE) and the flagged atoms.
struct Candidate {
    GroundProgram program;
    INTERPRETATION I;
    std::vector<uint8_t> flagged;
    std::unique_ptr<GDG> gdg;
};

Candidate makeCandidate(const std::string& text, const std::vector<std::string>& trueAtoms,
                        const std::vector<std::string>& flaggedAtoms) {
    Candidate c;
    c.program = parse(text);
    for (const std::string& name : trueAtoms) atomId(c.program, name[0] == '!' ? name.substr(1) : name);
    for (const std::string& name : flaggedAtoms) atomId(c.program, name);
    uint32_t n = static_cast<uint32_t>(groundAtomCount);
    c.I = INTERPRETATION(n, FALSE, COST_VECTOR());
    for (const std::string& name : trueAtoms) {
        bool must = name[0] == '!';
        c.I.values[atomId(c.program, must ? name.substr(1) : name)] = must ? MUST_BE_TRUE : TRUE;
    }
    c.flagged.assign(n, 0);
    for (const std::string& name : flaggedAtoms) c.flagged[atomId(c.program, name)] = 1;
    c.gdg = std::make_unique<GDG>(c.program.rules, std::vector<GROUND_CONSTRAINT>{}, 0);
    return c;
}

struct CheckResult {
    bool passed;
    std::string reported;  // the reported unfounded set, atom names in id order
};

CheckResult runCheck(Candidate& c, int mode, bool assumeHCF = false) {
    int saved = MC_MODE;
    MC_MODE = mode;
    std::vector<uint8_t> unfounded;
    bool found = false;
    bool passed = checkModel(c.I, c.program.rules, assumeHCF, *c.gdg, c.flagged, unfounded, found);
    MC_MODE = saved;
    CheckResult r{passed, ""};
    if (found)
        for (uint32_t a = 0; a < unfounded.size(); ++a)
            if (unfounded[a]) r.reported += (r.reported.empty() ? "" : " ") + toString(GROUND_ATOM_TABLE.atomOf(a));
    return r;
}

struct CheckCase {
    const char* name;
    const char* program;
    std::vector<std::string> trueAtoms, flagged;
    bool passes;
};

// Every mode decides these candidates alike.
TEST(ModelChecker, CandidatesInEveryMode) {
    const CheckCase cases[] = {
        {"no true atom", "mc1a | mc1b.", {}, {}, true},
        {"a fact", "mc2a. mc2b :- mc2a.", {"mc2a", "mc2b"}, {}, true},
        {"atoms that only support each other", "mc3a :- mc3b. mc3b :- mc3a.", {"mc3a", "mc3b"}, {"mc3a", "mc3b"},
         false},
        {"both atoms of a disjunctive fact", "mc4a | mc4b.", {"mc4a", "mc4b"}, {"mc4a"}, false},
        {"one atom of a disjunctive fact", "mc5a | mc5b.", {"mc5a"}, {"mc5a"}, true},
        {"disjunction closed by a cycle", "mc6a | mc6b. mc6a :- mc6b. mc6b :- mc6a.", {"mc6a", "mc6b"},
         {"mc6a", "mc6b"}, true},
        {"own head in the body", "mc7a | mc7b :- mc7a.", {"mc7a"}, {"mc7a"}, false},
        {"saturation with an answer set",
         "mc8p | mc8q. mc8p :- mc8w. mc8q :- mc8w. mc8w :- mc8p, mc8q.",
         {"mc8p", "mc8q", "mc8w"}, {"mc8p", "mc8q", "mc8w"}, false},
        {"saturation closed by its guess",
         "mc9p | mc9q. mc9p :- mc9w. mc9q :- mc9w. mc9w :- mc9p. mc9w :- mc9q.",
         {"mc9p", "mc9q", "mc9w"}, {"mc9p", "mc9q", "mc9w"}, true},
    };
    for (const CheckCase& k : cases) {
        for (int mode : {0, 1, 5, 9}) {
            SCOPED_TRACE(std::string(k.name) + ", mode " + std::to_string(mode));
            Candidate c = makeCandidate(k.program, k.trueAtoms, k.flagged);
            EXPECT_EQ(runCheck(c, mode).passed, k.passes);
        }
    }
}

// The unfounded set that a failing satisfiability check reports.
TEST(ModelChecker, ReportedUnfoundedSets) {
    struct ReportCase {
        const char* name;
        const char* program;
        std::vector<std::string> trueAtoms, flagged;
        int mode;
        std::string reported;
    };
    const ReportCase cases[] = {
        // Check program: the fact a, the constraint :- a, b; U = {a}.
        {"flagged atom of a disjunctive fact", "mr1a | mr1b.", {"mr1a", "mr1b"}, {"mr1a"}, 9, "mr1a"},
        {"must-be-true atom of a disjunctive fact", "mr2a | mr2b.", {"mr2a", "!mr2b"}, {}, 9, "mr2b"},
        // No applicable rule: the first atom of the disjunctive fact.
        {"no applicable rule", "mr3a | mr3b :- mr3a.", {"mr3a"}, {"mr3a"}, 9, "mr3a"},
        {"no applicable rule, lowest flagged", "mr4a | mr4b :- mr4a, mr4b.", {"mr4a", "mr4b"}, {"mr4b", "mr4a"},
         9, "mr4a"},
    };
    for (const ReportCase& k : cases) {
        SCOPED_TRACE(k.name);
        Candidate c = makeCandidate(k.program, k.trueAtoms, k.flagged);
        CheckResult r = runCheck(c, k.mode);
        EXPECT_FALSE(r.passed);
        EXPECT_EQ(r.reported, k.reported);
    }
}

// Only the flagged and must-be-true atoms enter the disjunctive fact: with
// none of them, the whole-program check without elimination passes.
TEST(ModelChecker, UnflaggedCycleIsNotCheckedWithoutElimination) {
    Candidate c = makeCandidate("mu1a :- mu1b. mu1b :- mu1a.", {"mu1a", "mu1b"}, {});
    EXPECT_TRUE(runCheck(c, 9).passed);
    EXPECT_FALSE(runCheck(c, 0).passed);  // the elimination fails it without a full check
}

// A program declared head-cycle-free that is not: the solver decides instead
// of an internal error.
TEST(ModelChecker, AssumedHeadCycleFreedomFallsBackToTheSolver) {
    Candidate failing = makeCandidate("ma1p | ma1q. ma1p :- ma1w. ma1q :- ma1w. ma1w :- ma1p, ma1q.",
                                      {"ma1p", "ma1q", "ma1w"}, {"ma1p"});
    EXPECT_FALSE(runCheck(failing, 0, true).passed);
    Candidate passing = makeCandidate("ma2p | ma2q. ma2p :- ma2w. ma2q :- ma2w. ma2w :- ma2p. ma2w :- ma2q.",
                                      {"ma2p", "ma2q", "ma2w"}, {"ma2p"});
    EXPECT_TRUE(runCheck(passing, 0, true).passed);
}

// Mode 5 fails a candidate whose remaining atoms are not all in the reduct,
// even though the reduct's own components pass.
TEST(ModelChecker, ReductModeCountsAtomsOutsideTheReduct) {
    Candidate c = makeCandidate("m5a | m5b. m5a :- m5b. m5b :- m5a. m5x :- m5y.", {"m5a", "m5b", "m5x"},
                                {"m5a", "m5b"});
    EXPECT_FALSE(runCheck(c, 5).passed);
    Candidate without = makeCandidate("m6a | m6b. m6a :- m6b. m6b :- m6a.", {"m6a", "m6b"}, {"m6a", "m6b"});
    EXPECT_TRUE(runCheck(without, 5).passed);
}

TEST(ModelCheckerDeathTest, InvalidModeIsAnInternalError) {
    Candidate c = makeCandidate("md1a.", {"md1a"}, {});
    EXPECT_EXIT(runCheck(c, 2), ::testing::ExitedWithCode(99), "model check");
}

TEST(ModelChecker, QuickUnfoundedSetTest) {
    // U = {a}: "a :- b." supports it while b is true and outside U; with b
    // false it does not, and "a | c." does not while c is true.
    Candidate c = makeCandidate("mq1a :- mq1b. mq1a | mq1c.", {"mq1a", "mq1b", "mq1c"}, {});
    std::vector<uint8_t> U(groundAtomCount, 0);
    U[atomId(c.program, "mq1a")] = 1;
    std::vector<uint32_t> collected;
    EXPECT_FALSE(collectSupportingRules(U, c.I, c.program.rules, collected));
    c.I.values[atomId(c.program, "mq1b")] = FALSE;
    collected.clear();
    EXPECT_TRUE(collectSupportingRules(U, c.I, c.program.rules, collected));
    EXPECT_EQ(collected, (std::vector<uint32_t>{0, 1}));
    EXPECT_TRUE(isUnfoundedSet(U, c.I, c.program.rules, collected));
    // c becomes false: "a | c." now supports U.
    c.I.values[atomId(c.program, "mq1c")] = FALSE;
    EXPECT_FALSE(isUnfoundedSet(U, c.I, c.program.rules, collected));
    EXPECT_TRUE(isUnfoundedSet(U, c.I, c.program.rules, {}));
}

}  // namespace
}  // namespace zeb
