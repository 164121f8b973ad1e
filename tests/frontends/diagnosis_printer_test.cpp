// The printer of diagnoses over hand-made answer sets: the order of the
// hypotheses, _sol atoms that name no hypothesis, -silent, and the counting
// that stops the search at the model limit.
#include <gtest/gtest.h>

#include "core/store.h"
#include "core/settings.h"
#include "frontends/diagnosis/diagnosis_input.h"
#include "frontends/diagnosis/diagnosis_printer.h"
#include "search/model_generator.h"

namespace zeb {
namespace {

// Hands printDiagnosis answer sets built by hand and compares what it writes to standard output.
// The fixture installs two hypotheses, rained as number 1 and broken(pump) as number 2, and _sol
// atoms select them by these numbers. The atoms arrive as a set of data, as an interpretation
// indexed by ground atom id, or both, and either may be null.
ATOM sol(TERM argument) { return ATOM("_sol/1", {argument}, PRED_IDB); }
ATOM sol(const char* number) { return sol(makeConstant(number)); }

class DiagnosisPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global, so its content is set aside here and put back in TearDown. The clear
        // is needed because a moved-from vector is not guaranteed to be empty.
        saved_ = std::move(hypotheses);
        hypotheses.clear();
        hypotheses.push_back({ATOM("rained/0", {}, PRED_IDB), 0});
        hypotheses.push_back({ATOM("broken/1", {makeConstant("pump")}, PRED_IDB), 0});
    }
    void TearDown() override {
        hypotheses = std::move(saved_);
        silentOutput = false;
    }
    static std::string printed(MODEL_GENERATOR* g, PREDICATE_ATOM_SETS* data, INTERPRETATION* I) {
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(printDiagnosis(g, data, I));
        return ::testing::internal::GetCapturedStdout();
    }

private:
    std::vector<HYPOTHESIS> saved_;
};

TEST_F(DiagnosisPrinter, HypothesesInAtomOrderThenEmptyLine) {
    PREDICATE_ATOM_SETS data;
    data.insert(sol("2"));
    data.insert(sol("1"));
    data.insert(ATOM("other/1", {makeConstant("1")}, PRED_IDB));
    // Constants are ordered by interning, which other tests may have done.
    bool oneFirst = makeConstant("1").value < makeConstant("2").value;
    std::string both = oneFirst ? "rained broken(pump)" : "broken(pump) rained";
    EXPECT_EQ(printed(nullptr, &data, nullptr), "Diagnosis: " + both + "\n\n");
    // Silent output only drops the empty line after the diagnosis.
    silentOutput = true;
    EXPECT_EQ(printed(nullptr, &data, nullptr), "Diagnosis: " + both + "\n");
    PREDICATE_ATOM_SETS none;
    // An empty diagnosis still prints its heading, without a trailing space.
    EXPECT_EQ(printed(nullptr, &none, nullptr), "Diagnosis:\n");
    EXPECT_EQ(printed(nullptr, nullptr, nullptr), "Diagnosis:\n");
}

TEST_F(DiagnosisPrinter, SolAtomsThatNameNoHypothesisAreSkipped) {
    PREDICATE_ATOM_SETS data;
    // With two hypotheses, 0 and 3 lie just outside the valid numbers. The long one does not fit
    // an integer type and must not wrap into range.
    for (const char* bad : {"0", "3", "x", "-1", "99999999999999999999999", ""}) data.insert(sol(bad));
    data.insert(sol(TERM::ofInteger(1)));
    data.insert(ATOM("_sol/0", {}, PRED_IDB));
    data.insert(ATOM("_sol/2", {makeConstant("1"), makeConstant("2")}, PRED_IDB));
    silentOutput = true;
    EXPECT_EQ(printed(nullptr, &data, nullptr), "Diagnosis: rained rained\n")
        << "the integer 1 and _sol/2's first argument name hypothesis 1";
}

TEST_F(DiagnosisPrinter, InterpretationInAtomIdOrderAfterData) {
    uint32_t two = internGroundAtom(sol("2"));
    uint32_t one = internGroundAtom(sol("1"));
    uint32_t beyond = internGroundAtom(sol("7"));
    // The count has to be taken after interning, so that the interpretation has a slot for each of
    // the three ids.
    groundAtomCount = GROUND_ATOM_TABLE.size();
    INTERPRETATION I(static_cast<uint32_t>(groundAtomCount), FALSE, COST_VECTOR());
    I.values[one] = TRUE;
    I.values[two] = CONFIRMED_TRUE;
    I.values[beyond] = TRUE;
    PREDICATE_ATOM_SETS data;
    data.insert(sol("1"));
    silentOutput = true;
    // The leading rained comes from the data; the interpretation adds both hypotheses in id order
    // and does not drop the repeated one. _sol(7) is true but names nothing.
    std::string expected = two < one ? "Diagnosis: rained broken(pump) rained\n" : "Diagnosis: rained rained broken(pump)\n";
    EXPECT_EQ(printed(nullptr, &data, &I), expected);
    I.values[two] = MUST_BE_TRUE;
    EXPECT_EQ(printed(nullptr, nullptr, &I), "Diagnosis: rained\n") << "must-be-true is not true in an answer set";
}

TEST_F(DiagnosisPrinter, ModelLimitStopsTheSearchAtTheLastDiagnosis) {
    std::vector<GROUND_RULE> rules;
    std::vector<GROUND_CONSTRAINT> constraints;
    std::vector<GROUND_WEAK_CONSTRAINT> weak;
    // The 2 is the limit on printed answer sets. The first call only counts, and the second
    // reaches the limit and sets searchState to 1, which ends the search.
    MODEL_GENERATOR g(&rules, &constraints, &weak, nullptr, nullptr, nullptr, 2, nullptr, 0, printDiagnosis,
                      nullptr, false, nullptr, false, false, false, false, 0, 0, {}, {});
    silentOutput = true;
    printed(&g, nullptr, nullptr);
    EXPECT_EQ(g.answerSetsPrinted, 1u);
    EXPECT_EQ(g.searchState, 0);
    printed(&g, nullptr, nullptr);
    EXPECT_EQ(g.answerSetsPrinted, 2u);
    EXPECT_EQ(g.searchState, 1);
}

}  // namespace
}  // namespace zeb
