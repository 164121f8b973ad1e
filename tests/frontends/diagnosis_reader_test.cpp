// Reading hypotheses and observations files.
#include <string>

#include "core/print.h"
#include "frontend_fixture.h"
#include "frontends/diagnosis/diagnosis.h"
#include "frontends/diagnosis/diagnosis_input.h"

namespace zeb {
namespace {
using namespace testing_support;

// Reads small hypotheses and observations files and checks the entries left in the global lists,
// the messages on standard error and the error count. Each text goes through a temporary file into
// parseDiagnosisFile, and the lists are then rendered as text for comparison. A hypothesis shows
// its penalty in brackets, an observation its sign.
struct DiagnosisReader : FrontendTest {
    void SetUp() override {
        FrontendTest::SetUp();
        hypotheses.clear();
        observations.clear();
    }
    static void read(const std::string& text, bool observationFile) {
        TextFile file(text);
        parseDiagnosisFile(file.get(), observationFile);
    }
    static std::string hypothesesText() {
        std::string out;
        for (const HYPOTHESIS& h : hypotheses) {
            appendAtom(out, h.atom);
            out += "[" + std::to_string(h.penalty) + "] ";
        }
        return out;
    }
    static std::string observationsText() {
        std::string out;
        for (const OBSERVATION& o : observations) {
            appendLiteral(out, o);
            out += " ";
        }
        return out;
    }
};

TEST_F(DiagnosisReader, ItemsOfBothFileKinds) {
    read("a. not b(c1).\n% comment\np(\"x\ny\", X, 007). q(1_2).", false);
    // In a hypotheses file the "not" has no effect on the stored atom. The number 007 loses its
    // zeros, while 1_2 stays as written.
    EXPECT_EQ(hypothesesText(), "a[0] b(c1)[0] p(\"x\ny\",X,7)[0] q(1_2)[0] ");
    // The negation word is recognised in any mix of cases, but nonp is a name of its own.
    read("NoN p. nonp. o(x).", true);
    EXPECT_EQ(observationsText(), "not p nonp o(x) ");
    EXPECT_EQ(parseErrorCount, 0);
    // The count starts at 1 and grows at the two line ends outside quotes; the second text has
    // none.
    EXPECT_EQ(currentLine, 3u);  // the newline inside the quoted name is not counted
}

TEST_F(DiagnosisReader, EveryNamedPredicateBecomesDerived) {
    // The predicate starts out with a stored fact. Naming it in a hypothesis makes it derived, so
    // the fact has to move from edbFacts into the rules.
    edbFacts.insert(ATOM("dg/1", {makeConstant("b")}, PRED_EDB));
    read("dg(a).", false);
    EXPECT_EQ(PREDICATE_TABLE.kind(hypotheses[0].atom.predicate), PRED_IDB);
    EXPECT_EQ(rulesText(), "dg(b).");  // the stored fact became a rule
    EXPECT_TRUE(edbFacts.setOf(hypotheses[0].atom.predicate)->empty());
}

TEST_F(DiagnosisReader, MincostHypothesesCarryPenalties) {
    DIAGNOSIS_MODE = 3;
    read("h1. [3]\nh2. [0]", false);
    EXPECT_EQ(hypothesesText(), "h1[3] h2[0] ");
}

// Each row: the file text, whether it is an observations file, what stays in
// the lists, the messages and the number of counted input errors.
struct ErrorCase {
    const char* text;
    bool observationFile;
    const char* items;
    const char* messages;
    int counted;
};

TEST_F(DiagnosisReader, InputErrors) {
    // In the first row the missing period loses p(a) as well, and reading stops there. In the
    // second and fourth rows reading goes on after the faulty item. The third keeps p(a), which
    // was complete before the error, and counts two errors for one number. A weight on an
    // observation is reported but not counted.
    const ErrorCase cases[] = {
        {"p(a) q(b). r.", false, "", "in: line 1: syntax error.\n", 1},
        {"-p(a). q.", true, "q ", "in: line 1: syntax error (-).\n", 1},
        {"p(a).\nr(1234567890).", false, "p(a)[0] ",
         "in: line 2: numeric constant 1234567890 is too long.\nin: line 2: syntax error.\n", 2},
        {"o. [2]\nz.", true, "z ", "in: line 1: Weights are not allowed in observations.\n", 0},
    };
    for (const ErrorCase& c : cases) {
        // Line numbers and counts are expected from scratch in each row, so the state of the row
        // before has to go.
        SetUp();
        if (!c.observationFile) DIAGNOSIS_MODE = 0;
        ::testing::internal::CaptureStderr();
        read(c.text, c.observationFile);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.messages) << c.text;
        EXPECT_EQ(c.observationFile ? observationsText() : hypothesesText(), c.items) << c.text;
        EXPECT_EQ(parseErrorCount, c.counted) << c.text;
    }
}

TEST_F(DiagnosisReader, PenaltyWhoseThousandthsDoNotFitIsAnInputError) {
    DIAGNOSIS_MODE = 3;
    ::testing::internal::CaptureStderr();
    // Penalties are scaled by 1000 and have to fit 32 signed bits: 2147483000 is below the maximum
    // of 2147483647, 2147484000 is above it. The hypothesis that fails is not stored.
    read("h. [2147483]\ng. [2147484]", false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "in: line 2: penalty 2147484 is too large.\n");
    EXPECT_EQ(hypothesesText(), "h[2147483] ");
    EXPECT_EQ(parseErrorCount, 1);
}

TEST_F(DiagnosisReader, NextFileStartsAfresh) {
    // The first file stops at its syntax error; nothing of its rest is read
    // with the second file.
    ::testing::internal::CaptureStderr();
    read("p(a) q(b). r.\n", false);
    read("t.", false);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(hypothesesText(), "t[0] ");
}

TEST_F(DiagnosisReader, WeightFormMismatchEndsTheRun) {
    // Mode 3 requires a penalty on each hypothesis and mode 1 forbids one. Either mismatch ends
    // the process instead of being counted.
    DIAGNOSIS_MODE = 3;
    EXPECT_EXIT(read("h.", false), ::testing::ExitedWithCode(1),
                "^in: line 1: -FDmincost selected but unweighted hypothesis encountered..\n$");
    DIAGNOSIS_MODE = 1;
    EXPECT_EXIT(read("h. [1]", false), ::testing::ExitedWithCode(1),
                "^in: line 1: -FD selected but weighted hypothesis encountered. .\n$");
}

}  // namespace
}  // namespace zeb
