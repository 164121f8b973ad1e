// The propositional grounder over small stored programs, down to the bytes
// of the numeric output.
#include <gtest/gtest.h>

#include <sstream>

#include "core/store.h"
#include "core/errors.h"
#include "grounding/output_builder.h"
#include "grounding/propositional.h"

namespace zeb {
namespace {

// Small programs are put straight into the global rule, constraint and fact tables, grounded, and
// compared with the expected numeric text and the global state left behind. Helper functions build
// the atoms, literals and weak constraints, and the fixture empties the tables before and after
// each test. Its run method grounds whatever is stored at that moment and returns the text. A test
// therefore has to store its program first, call run, and only then look at the fixed weak
// constraints, the highest level or the inconsistency flag.
ATOM atom(std::string_view name) { return ATOM(std::string(name) + "/0", {}, PRED_UNKNOWN); }
// An atom of an input-fact predicate; a fact when `holds`.
ATOM edb(std::string_view name, bool holds) {
    ATOM a = atom(name);
    // The kind makes the atom decided by the input: when `holds` is false it is missing from
    // edbFacts and so counts as false, not as open.
    PREDICATE_TABLE.setKind(a.predicate, PRED_EDB);
    if (holds) edbFacts.insert(a);
    return a;
}
LITERAL pos(ATOM a) { return LITERAL(std::move(a), false); }
LITERAL neg(ATOM a) { return LITERAL(std::move(a), true); }
CONJUNCTION body(std::vector<LITERAL> literals) { return CONJUNCTION(std::move(literals)); }
WEAK_CONSTRAINT weak(std::vector<LITERAL> literals, int32_t thousandths, int32_t level) {
    return WEAK_CONSTRAINT(body(std::move(literals)), TERM::ofInteger(thousandths), TERM::ofInteger(level));
}

class PropositionalTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // PREDICATE_TABLE is not emptied here, so a kind set by edb outlives the test within one
    // process.
    static void reset() {
        programRules.clear();
        programConstraints.clear();
        programWeakConstraints.clear();
        edbFacts.clear();
        fixedWeakConstraints.clear();
        maxWeakConstraintLevel = 0;
        programInconsistent = false;
        groundOutputEndsWithMinusSix = false;
    }
    std::string run(bool expectComplete = true) {
        std::ostringstream out;
        PrinterOutputBuilder builder(out);
        EXPECT_EQ(groundPropositionalWith(builder), expectComplete);
        return out.str();
    }
};

// p. q :- not r. r :- not q. :- q. :~ r. [2:1] :~ p. [3:2]
TEST_F(PropositionalTest, FactChoiceLoopConstraintAndTwoLevels) {
    ATOM p = edb("p", true);
    programRules.emplace_back(std::vector<ATOM>{atom("q")}, body({neg(atom("r"))}));
    programRules.emplace_back(std::vector<ATOM>{atom("r")}, body({neg(atom("q"))}));
    programConstraints.emplace_back(body({pos(atom("q"))}));
    programWeakConstraints.push_back(weak({pos(atom("r"))}, 2000, 1));
    programWeakConstraints.push_back(weak({pos(p)}, 3000, 2));
    // A rule line gives its literal count and head count, then heads and negated body atoms as
    // negative numbers: "1 2 1 -1 -2" is q :- not r. Since p holds, its weak constraint is written
    // on atom 4, which has no name and which the fact line "2 2 3 4" makes true beside p. The
    // number after -4 is one above the highest in use.
    EXPECT_EQ(run(),
              "0 2 0\n\n-1 Names Table\n-2\n0\t\t#false\n1\t\tq\n2\t\tr\n3\t\tp\n-4 5\n\n-1 Parsed program:\n"
              "1 2 1 -1 -2 \n1 2 1 -2 -1 \n15 2 1 1 2 \n15 3 2 1 4 \n2 2 3 4\n4 1 1\n");
    ASSERT_EQ(fixedWeakConstraints.size(), 1u) << "only the weak constraint whose body held is certain";
    // The stored weight stays in thousandths, while the text shows 3.
    EXPECT_EQ(fixedWeakConstraints[0].weight.integerValue(), 3000);
    EXPECT_TRUE(fixedWeakConstraints[0].body.empty());
    EXPECT_EQ(maxWeakConstraintLevel, 2u);
}

// Input-fact literals are decided: a false one drops the statement (its head
// was numbered already), true ones vanish from the body.
TEST_F(PropositionalTest, InputFactLiteralsAreDecided) {
    ATOM f = edb("f", true);
    ATOM g = edb("g", false);
    programRules.emplace_back(std::vector<ATOM>{atom("a")}, body({pos(g)}));
    programRules.emplace_back(std::vector<ATOM>{atom("b")}, body({pos(f)}));
    programRules.emplace_back(std::vector<ATOM>{atom("c"), atom("d")}, body({pos(f), neg(g)}));
    programConstraints.emplace_back(body({pos(g)}));
    programConstraints.emplace_back(body({neg(f)}));
    programWeakConstraints.push_back(weak({pos(g)}, 5000, 3));
    programWeakConstraints.push_back(weak({pos(atom("a"))}, 0, 1));
    programWeakConstraints.push_back(weak({pos(f)}, 2000, 1));
    // False g still leaves "15 0 3 1 6", a weight of 0 that keeps level 3 in the output; the weak
    // constraint of weight 0 on a writes nothing. Atom 6 is the unnamed true atom.
    EXPECT_EQ(run(),
              "0 2 0\n\n-1 Names Table\n-2\n0\t\t#false\n1\t\ta\n2\t\tb\n3\t\tc\n4\t\td\n5\t\tf\n-4 7\n\n"
              "-1 Parsed program:\n1 2 2 -4 -3 \n15 0 3 1 6 \n15 2 1 1 6 \n2 3 5 6 2\n");
    EXPECT_EQ(fixedWeakConstraints.size(), 1u);
    EXPECT_EQ(maxWeakConstraintLevel, 3u) << "levels 3 then 1";
}

// A constraint whose literals all hold makes the output inconsistent and the
// rest is still processed; one without any literal stops at once.
TEST_F(PropositionalTest, ViolatedConstraints) {
    const char* inconsistent =
        "0 2 0\n\n-1 Names Table\n-2\n0\t\t#false\n1\t\t#fakeAtom\n-4 2\n\n-1 Parsed program:\n3 1 1\n";
    ATOM f = edb("f", true);
    programRules.emplace_back(std::vector<ATOM>{atom("a")}, body({neg(atom("b"))}));
    programConstraints.emplace_back(body({pos(f)}));
    programWeakConstraints.push_back(weak({pos(f)}, 1000, 1));
    // The rule for a leaves no trace, because an inconsistent program is written as this fixed
    // text whatever else was stored.
    EXPECT_EQ(run(), inconsistent);
    EXPECT_TRUE(programInconsistent);
    EXPECT_EQ(fixedWeakConstraints.size(), 1u);

    reset();
    programConstraints.emplace_back(CONJUNCTION());
    programWeakConstraints.push_back(weak({}, 1000, 1));
    EXPECT_EQ(run(false), inconsistent);
    EXPECT_TRUE(fixedWeakConstraints.empty()) << "nothing after the empty constraint is processed";
}

}  // namespace
}  // namespace zeb
