// The output builder and the numeric format, fed with hand-built statements.
#include <gtest/gtest.h>

#include <sstream>

#include "core/store.h"
#include "core/errors.h"
#include "grounding/output_builder.h"

namespace zeb {
namespace {

ATOM atom(std::string_view name, std::vector<TERM> args = {}) {
    return ATOM(std::string(name) + "/" + std::to_string(args.size()), std::move(args), PRED_UNKNOWN);
}

class OutputBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        edbFacts.clear();
        globalInterpretation.truePart.clear();
        programInconsistent = false;
        groundOutputEndsWithMinusSix = false;
        outputFilter.clear();
        positiveOutputFilter.clear();
    }

    // Everything after the header that beginOutput wrote.
    std::string finish() {
        builder.endOutput();
        std::string s = out.str();
        EXPECT_EQ(s.substr(0, 7), "0 2 0\n\n");
        return s.substr(7);
    }
    void rule(std::vector<std::string_view> head, std::vector<std::pair<std::string_view, bool>> body) {
        uint32_t n = builder.beginRule();
        for (auto h : head) builder.addHeadAtom(n, atom(h));
        for (auto [b, neg] : body) builder.addBodyAtom(n, neg, atom(b));
        builder.endRule(n);
    }
    bool constraint(std::vector<std::pair<std::string_view, bool>> body) {
        uint32_t n = builder.beginConstraint();
        for (auto [b, neg] : body) builder.addBodyAtom(n, neg, atom(b));
        return builder.endConstraint();
    }
    void weak(std::vector<std::string_view> body, int32_t thousandths, int32_t level) {
        uint32_t n = builder.beginWeakConstraint();
        for (auto b : body) builder.addBodyAtom(n, false, atom(b));
        builder.endWeakConstraint(n, TERM::ofInteger(thousandths), TERM::ofInteger(level));
    }

    std::ostringstream out;
    PrinterOutputBuilder builder{out};
};

TEST_F(OutputBuilderTest, FactChoiceLoopConstraintAndTwoLevels) {
    edbFacts.insert(atom("p"));
    builder.beginOutput();
    EXPECT_EQ(out.str(), "0 2 0\n\n") << "the header is written at once";
    rule({"q"}, {{"r", true}});
    rule({"r"}, {{"q", true}});
    EXPECT_TRUE(constraint({{"q", false}}));
    weak({"r"}, 2000, 1);
    weak({}, 3000, 2);
    EXPECT_EQ(finish(),
              "-1 Names Table\n-2\n0\t\t#false\n1\t\tq\n2\t\tr\n3\t\tp\n-4 5\n\n-1 Parsed program:\n"
              "1 2 1 -1 -2 \n1 2 1 -2 -1 \n15 2 1 1 2 \n15 3 2 1 4 \n2 2 3 4\n4 1 1\n");
}

TEST_F(OutputBuilderTest, EmptyProgram) {
    builder.beginOutput();
    EXPECT_EQ(finish(), "-1 Names Table\n-2\n0\t\t#false\n-4 1\n\n-1 Parsed program:\n");
}

// Head atoms are written last-added first; sets keep one copy of a member,
// but a and not a are two members.
TEST_F(OutputBuilderTest, HeadAndBodySets) {
    builder.beginOutput();
    rule({"a", "b", "a"}, {{"c", false}, {"c", true}, {"c", false}});
    rule({}, {});  // nothing at all: no record
    rule({"a", "b"}, {});
    constraint({{"a", true}});
    constraint({{"b", false}, {"c", false}});
    EXPECT_EQ(builder.storedRuleCount(), 4u);
    EXPECT_EQ(finish(),
              "-1 Names Table\n-2\n0\t\t#false\n1\t\ta\n2\t\tb\n3\t\tc\n-4 4\n\n-1 Parsed program:\n"
              "1 4 2 -2 -1 3 -3 \n1 2 2 -2 -1 \n1 2 0 2 3 \n3 1 1\n");
}

// Beyond a few dozen members the set answers membership from an index; it
// must keep first-insertion order and tell n from -n as the scan does.
TEST(AtomsSetTest, LongSetKeepsOrderAndDropsDuplicates) {
    AtomsSet set;
    for (int round = 0; round < 2; ++round) {
        set.clear();
        std::vector<int32_t> expected;
        for (int32_t i = 1; i <= 5000; ++i) {
            int32_t x = (i * 7919) % 5003 + 1;
            if (i % 3 == 0) x = -x;
            set.insert(x);
            set.insert(x);
            expected.push_back(x);
        }
        for (int32_t x : expected) set.insert(x);  // every one a duplicate
        set.insert(-expected[40]);                  // the twin of a member is new
        expected.push_back(-expected[40]);
        EXPECT_EQ(set.members(), expected);
    }
}

TEST_F(OutputBuilderTest, InternNameAndFalse) {
    builder.beginOutput();
    EXPECT_EQ(builder.internName("x"), std::make_pair(1, true));
    EXPECT_EQ(builder.internName("x"), std::make_pair(1, false));
    EXPECT_EQ(builder.internName("#false"), std::make_pair(2, true)) << "number 0 is not found by name";
}

// Numbers stay dense and every name stays findable while the index grows.
TEST_F(OutputBuilderTest, NamesSurviveIndexGrowth) {
    builder.beginOutput();
    const int32_t count = 50000;
    for (int32_t i = 1; i <= count; ++i) ASSERT_EQ(builder.internName("n" + std::to_string(i)).first, i);
    for (int32_t i = count; i >= 1; i -= 7) {
        EXPECT_EQ(builder.internName("n" + std::to_string(i)), std::make_pair(i, false));
        EXPECT_EQ(builder.nameOf(i), "n" + std::to_string(i));
    }
    EXPECT_EQ(builder.nameCount(), static_cast<size_t>(count) + 1);
}

// A bodiless rule's head joins list 2 after the facts, as often as stored;
// a hidden fact has no name line but is listed.
TEST_F(OutputBuilderTest, TrueListKeepsDuplicatesAndHiddenFacts) {
    outputFilter.insert("shown/0");
    edbFacts.insert(atom("shown"));
    edbFacts.insert(atom("secret"));
    builder.beginOutput();
    rule({"shown"}, {});
    rule({"shown"}, {});
    EXPECT_EQ(finish(),
              "-1 Names Table\n-2\n0\t\t#false\n1\t\tshown\n-4 3\n\n-1 Parsed program:\n"
              "2 4 1 2 1 1\n");
}

struct VariantCase {
    bool inconsistent;
    bool query;
    const char* tail;
};

// A violated constraint replaces everything stored by the inconsistent
// variant; a query without any stored rule gives the query variant even
// with facts.
TEST_F(OutputBuilderTest, InconsistentAndQueryVariants) {
    const VariantCase cases[] = {
        {true, false, "3 1 1\n"},
        {true, true, "3 1 1\n-6 1\n"},
        {false, true, "2 1 1\n-6 1\n"},
    };
    for (const VariantCase& c : cases) {
        reset();
        std::ostringstream text;
        PrinterOutputBuilder b(text);
        edbFacts.insert(atom("fct"));
        groundOutputEndsWithMinusSix = c.query;
        b.beginOutput();
        uint32_t n = b.beginWeakConstraint();
        b.addBodyAtom(n, false, atom("a"));
        b.endWeakConstraint(n, TERM::ofInteger(1000), TERM::ofInteger(1));
        if (c.inconsistent) {
            n = b.beginRule();
            b.addHeadAtom(n, atom("a"));
            b.addBodyAtom(n, true, atom("b"));
            b.endRule(n);
            n = b.beginConstraint();
            EXPECT_FALSE(b.endConstraint());
            EXPECT_TRUE(programInconsistent);
        }
        b.endOutput();
        EXPECT_EQ(text.str(), std::string("0 2 0\n\n-1 Names Table\n-2\n0\t\t#false\n1\t\t#fakeAtom\n-4 2\n\n"
                                          "-1 Parsed program:\n") + c.tail);
    }
}

// Weights are written in whole units, truncated; a weak constraint without
// body or with weight 0 only adds a constant cost to its level. A level
// gets a level record when its cost is not 0 or it has no record.
TEST_F(OutputBuilderTest, WeightsAndLevels) {
    builder.beginOutput();
    weak({"a"}, 1500, 1);
    weak({"a"}, 500, 1);
    weak({}, 1500, 2);
    weak({}, 500, 2);
    weak({"b"}, 0, 3);     // level 3: only a cost of 0, no record
    weak({"b"}, 4000, 4);  // level 4 is declared with 0 below and has a record
    builder.declareLevel(4);
    builder.declareLevel(5);
    weak({}, 7000, 4);
    EXPECT_EQ(finish(),
              "-1 Names Table\n-2\n0\t\t#false\n1\t\ta\n2\t\tb\n-4 4\n\n-1 Parsed program:\n"
              "15 1 1 1 1 \n15 0 1 1 1 \n15 4 4 1 2 \n"
              "15 1 2 1 3 \n15 0 3 1 3 \n15 7 4 1 3 \n15 0 5 1 3 \n2 1 3\n");
}

// Once an aggregate record exists the names table carries a status column:
// 1 for element atoms, 2 for aggregate atoms (hidden ones as "#h"), and
// hidden atoms of status 0 have no line.
TEST_F(OutputBuilderTest, AggregateRecordsAndStatusForm) {
    builder.beginOutput();
    uint32_t n = builder.beginRule();
    builder.addHeadAtom(n, atom("e1"));
    builder.addHeadAtom(n, atom("e2"));
    builder.addHeadAtom(n, atom("aux#x"));
    builder.endRule(n);
    int32_t count = builder.internName("#count_atom").first;
    int32_t sum = builder.internName("#sum_atom").first;
    OutputAggregate c;
    c.atomId = count;
    c.kind = 2;
    c.lower = 1;
    c.elements = {{1, 1}, {2, 1}};
    builder.addAggregateRecord(c);
    OutputAggregate s;
    s.atomId = sum;
    s.kind = 5;
    s.lower = 3;
    s.elements = {{1, -2}, {2, 5}};
    builder.addAggregateRecord(s);
    n = builder.beginRule();
    builder.addHeadAtom(n, atom("h"));
    builder.addBodyLiteral(count);
    builder.addBodyLiteral(-sum);
    builder.endRule(n);
    EXPECT_EQ(finish(),
              "-1 Names Table\n-5\n0 0\t\t#false\n1 1\t\te1\n2 1\t\te2\n4 2\t\t#h\n5 2\t\t#h\n6 0\t\th\n-4 7\n\n"
              "-1 Parsed program:\n1 3 3 -3 -2 -1 \n1 3 1 -6 4 -5 \n"
              "10 4 1 2147483647 2 1 2\n11 5 3 2147483647 2 1 -2 2 5\n");
}

TEST_F(OutputBuilderTest, UnsupportedAggregateKindEndsTheRun) {
    builder.beginOutput();
    OutputAggregate t;
    t.atomId = builder.internName("#times_atom").first;
    t.kind = 6;
    builder.addAggregateRecord(t);
    EXPECT_EXIT(builder.endOutput(), ::testing::ExitedWithCode(1),
                "^Error, only #COUNT,#SUM,#MIN,#MAX are currently supported.\n$");
}

// Output far beyond one buffer block arrives complete and in order.
TEST_F(OutputBuilderTest, LargeOutputIsWrittenWhole) {
    builder.beginOutput();
    const int rules = 100000;
    std::string expected;
    for (int i = 0; i < rules; ++i) {
        rule({"big_a"}, {{"big_b", (i & 1) != 0}});
        expected += (i & 1) ? "1 2 1 -1 -2 \n" : "1 2 1 -1 2 \n";
    }
    std::string s = finish();
    EXPECT_TRUE(s.substr(s.find("-1 Parsed program:\n") + 19) == expected);
}

// Records are kept in blocks of fixed capacity: records of varying length
// that do not fill a block evenly, rule and weak-constraint records alike,
// come out whole and in order.
TEST_F(OutputBuilderTest, RecordsOfMixedLengthsAcrossBlocks) {
    builder.beginOutput();
    const int count = 120000;
    std::string rules, weaks;
    for (int i = 0; i < count; ++i) {
        std::vector<std::pair<std::string_view, bool>> body{{"mx_b", false}, {"mx_c", true}, {"mx_d", false}};
        body.resize(1 + i % 3);
        rule({"mx_a"}, body);
        rules += "1 " + std::to_string(2 + i % 3) + " 1 -1 2 " + (i % 3 >= 1 ? "-3 " : "") + (i % 3 == 2 ? "4 " : "");
        rules += '\n';
        weak(std::vector<std::string_view>(1 + i % 2, "mx_b"), 1000 * (1 + i % 5), 1);
        weaks += "15 " + std::to_string(1 + i % 5) + " 1 1 2 \n";
    }
    std::string s = finish();
    std::string program = s.substr(s.find("-1 Parsed program:\n") + 19);
    EXPECT_TRUE(program == rules + weaks) << program.substr(0, 200);
}

}  // namespace
}  // namespace zeb
