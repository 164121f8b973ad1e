// Choice heads: the record with its repeated elements left out, and the rules
// and constraint a choice rule becomes.
#include <gtest/gtest.h>

#include "driver/grammar/choice.h"
#include "tests/driver/reader_fixture.h"

namespace zeb {
namespace {

ATOM atom(std::string_view name, std::vector<TERM> args = {}) {
    std::string key = std::string(name) + "/" + std::to_string(args.size());
    return ATOM(key, std::move(args), PRED_UNKNOWN);
}
LITERAL pos(ATOM a) { return LITERAL(std::move(a), false); }
LITERAL neg(ATOM a) { return LITERAL(std::move(a), true); }
CONJUNCTION conj(std::vector<LITERAL> literals) {
    CONJUNCTION c;
    for (LITERAL& l : literals) c.add(std::move(l));
    return c;
}

struct Element {
    ATOM atom;
    CONJUNCTION condition;
};

struct RecordCase {
    const char* name;
    std::vector<Element> elements;
    size_t kept;
};

class ChoiceRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ChoiceRecord, RepeatedElementsAreLeftOut) {
    CHOICE_HEAD head;
    bool first = true;
    for (const Element& e : GetParam().elements) {
        if (first)
            head.addElement(e.atom, e.condition);
        else
            head.addElementOnce(e.atom, e.condition);
        first = false;
    }
    EXPECT_EQ(head.atoms.size(), GetParam().kept);
    EXPECT_EQ(head.conditions.size(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, ChoiceRecord,
    ::testing::Values(
        RecordCase{"same_atom", {{atom("ca"), {}}, {atom("ca"), {}}}, 1},
        RecordCase{"same_condition", {{atom("ca"), conj({pos(atom("cb"))})}, {atom("ca"), conj({pos(atom("cb"))})}}, 1},
        RecordCase{"condition_reordered",
                   {{atom("ca"), conj({pos(atom("cb")), pos(atom("cc")), neg(atom("cd")), neg(atom("ce"))})},
                    {atom("ca"), conj({neg(atom("ce")), pos(atom("cc")), neg(atom("cd")), pos(atom("cb"))})}},
                   1},
        RecordCase{"negation_differs", {{atom("ca"), conj({pos(atom("cb"))})}, {atom("ca"), conj({neg(atom("cb"))})}}, 2},
        RecordCase{"condition_added", {{atom("ca"), {}}, {atom("ca"), conj({pos(atom("cb"))})}}, 2},
        RecordCase{"other_arguments",
                   {{atom("cp", {TERM::ofInteger(1)}), {}}, {atom("cp", {TERM::ofInteger(2)}), {}},
                    {atom("cp", {TERM::ofInteger(1)}), {}}},
                   2}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

TEST(ChoiceRecord, CollectsVariablesOfAtomsConditionsAndBounds) {
    const TERM X = TERM::variable(0), Y = TERM::variable(1), Z = TERM::variable(2), N = TERM::variable(3);
    CHOICE_HEAD head;
    EXPECT_EQ(head.lower, TERM::ofInteger(0));
    EXPECT_EQ(head.upper, TERM::ofInteger(2147483647));
    EXPECT_TRUE(head.lowerNonStrict && head.upperNonStrict && !head.notEqual);
    TERM fz = makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert("cf").index, {Z});
    head.addElement(atom("cp", {X}), conj({pos(atom("cq", {X, Y})), neg(atom("cr", {fz}))}));
    head.addTermVariables(N);
    head.addTermVariables(TERM::ofInteger(4));
    EXPECT_EQ(head.variables, (TERM_SET{X, Y, Z, N}));
}

// ---- choice rules as the reader stores them ---------------------------------

struct RuleCase {
    const char* name;
    const char* text;
    const char* stored;
};

class ChoiceRules : public ::testing::TestWithParam<RuleCase> {};

// The generated names are numbered for the whole run; each case gets numbers
// of its own, written "K" (and "L" for the next choice rule) in the cases.
std::string numbered(std::string text, uint32_t k) {
    for (auto [mark, value] : {std::pair{"_K", k}, std::pair{"_L", k + 1}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 2, "_" + std::to_string(value));
    return text;
}

TEST_P(ChoiceRules, Listing) {
    static uint32_t nextCounter = 1000;
    testing::clearProgram();
    choiceRuleCounter = nextCounter;
    nextCounter += 10;
    std::string expected = numbered(GetParam().stored, choiceRuleCounter);
    testing::ReadResult r = testing::readText(GetParam().text);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(testing::listing(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ChoiceRules,
    ::testing::Values(
        RuleCase{"no_bounds", "{ca; cb}.", "{}\nca v #choice-out_ca.\ncb v #choice-out_cb.\n"},
        RuleCase{"body_of_two",
                 "1 <= {cp(X) : cq(X)} :- cr, cs.",
                 "{}\n#choice_K :- cr, cs.\n"
                 "cp(_0) v #choice-out_cp(_0) :- #choice_K, cq(_0).\n"
                 "#choice-in_K(cp/1(_0)) :- #choice_K, cq(_0), cp(_0).\n"
                 ":- #choice_K, not 1 <= #count{_1 : #choice-in_K(_1)} <= 2147483647.\n"},
        RuleCase{"body_of_one",
                 "{cp(X) : cq(X)} <= 1 :- cr(X).",
                 "{}\ncp(_0) v #choice-out_cp(_0) :- cr(_0), cq(_0).\n"
                 "#choice-in_K(_0,cp/1(_0)) :- cr(_0), cq(_0), cp(_0).\n"
                 ":- cr(_0), not 0 <= #count{_1 : #choice-in_K(_0,_1)} <= 1.\n"},
        RuleCase{"not_equal", "{ca; cb} != 1.",
                 "{}\nca v #choice-out_ca.\ncb v #choice-out_cb.\n#choice-in_K(ca/0) :- ca.\n"
                 "#choice-in_K(cb/0) :- cb.\n:- 1 <= #count{_0 : #choice-in_K(_0)} <= 1.\n"},
        RuleCase{"strict_bounds", "0 < {ca} < 2.",
                 "{}\nca v #choice-out_ca.\n#choice-in_K(ca/0) :- ca.\n"
                 ":- not 1 <= #count{_0 : #choice-in_K(_0)} <= 1.\n"},
        RuleCase{"bounds_written_downwards", "3 >= {ca} >= 1.",
                 "{}\nca v #choice-out_ca.\n#choice-in_K(ca/0) :- ca.\n"
                 ":- not 1 <= #count{_0 : #choice-in_K(_0)} <= 3.\n"},
        RuleCase{"variable_bound_is_global", "{cp(X) : cq(X)} = N :- cn(N).",
                 "{}\ncp(_0) v #choice-out_cp(_0) :- cn(_1), cq(_0).\n"
                 "#choice-in_K(_1,cp/1(_0)) :- cn(_1), cq(_0), cp(_0).\n"
                 ":- cn(_1), not _1 <= #count{_2 : #choice-in_K(_1,_2)} <= _1.\n"},
        // An assignment aggregate of the body shows its guard to the head.
        RuleCase{"bound_assigned_by_body_aggregate", "{cp(X) : cq(X)} = N :- cr, N = #count{Y : cs(Y)}.",
                 "{}\n#choice_K(_1) :- cr, _1 <= #count{_2 : cs(_2)} <= _1.\n"
                 "cp(_0) v #choice-out_cp(_0) :- #choice_K(_1), cq(_0).\n"
                 "#choice-in_K(_1,cp/1(_0)) :- #choice_K(_1), cq(_0), cp(_0).\n"
                 ":- #choice_K(_1), not _1 <= #count{_3 : #choice-in_K(_1,_3)} <= _1.\n"},
        RuleCase{"out_predicate_shared", "{cp(X) : cq(X)} :- cr. 1 <= {cp(X) : cq(X)} :- cs.",
                 "{}\ncp(_0) v #choice-out_cp(_0) :- cr, cq(_0).\ncp(_0) v #choice-out_cp(_0) :- cs, cq(_0).\n"
                 "#choice-in_L(cp/1(_0)) :- cs, cq(_0), cp(_0).\n"
                 ":- cs, not 1 <= #count{_1 : #choice-in_L(_1)} <= 2147483647.\n"},
        RuleCase{"duplicate_elements", "{ca; ca; cb : cc; cb : cc; cd : ce, cf; cd : cf, ce}.",
                 "{}\nca v #choice-out_ca.\ncb v #choice-out_cb :- cc.\ncd v #choice-out_cd :- ce, cf.\n"}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// Every bound form of the choice-head grammar, on three elements: a strict
// bound becomes the next non-strict one, bounds written downwards swap, and
// "!=" refuses the one count. In `count`, "#" stands for the counting set;
// an empty `count` means no counting constraint.
struct BoundCase {
    const char* name;
    const char* text;
    const char* count;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.text; }

class ChoiceBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(ChoiceBounds, CountingConstraint) {
    static uint32_t nextCounter = 2000;
    testing::clearProgram();
    choiceRuleCounter = nextCounter;
    nextCounter += 10;
    std::string expected = "{}\nya v #choice-out_ya.\nyb v #choice-out_yb.\nyc v #choice-out_yc.\n";
    std::string count = GetParam().count;
    if (!count.empty()) {
        count.replace(count.find('#'), 1, "#count{_0 : #choice-in_K(_0)}");
        expected += "#choice-in_K(ya/0) :- ya.\n#choice-in_K(yb/0) :- yb.\n#choice-in_K(yc/0) :- yc.\n:- " + count + ".\n";
    }
    expected = numbered(expected, choiceRuleCounter);
    testing::ReadResult r = testing::readText(GetParam().text);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(testing::listing(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    AllForms, ChoiceBounds,
    ::testing::Values(BoundCase{"none", "{ya; yb; yc}.", ""},
                      BoundCase{"set_ge", "{ya; yb; yc} >= 2.", "not 2 <= # <= 2147483647"},
                      BoundCase{"set_gt", "{ya; yb; yc} > 2.", "not 3 <= # <= 2147483647"},
                      BoundCase{"set_le", "{ya; yb; yc} <= 2.", "not 0 <= # <= 2"},
                      BoundCase{"set_lt", "{ya; yb; yc} < 2.", "not 0 <= # <= 1"},
                      BoundCase{"set_eq", "{ya; yb; yc} = 2.", "not 2 <= # <= 2"},
                      BoundCase{"set_ne", "{ya; yb; yc} != 2.", "2 <= # <= 2"},
                      BoundCase{"ge_set", "2 >= {ya; yb; yc}.", "not 0 <= # <= 2"},
                      BoundCase{"gt_set", "2 > {ya; yb; yc}.", "not 0 <= # <= 1"},
                      BoundCase{"le_set", "2 <= {ya; yb; yc}.", "not 2 <= # <= 2147483647"},
                      BoundCase{"lt_set", "2 < {ya; yb; yc}.", "not 3 <= # <= 2147483647"},
                      BoundCase{"eq_set", "2 = {ya; yb; yc}.", "not 2 <= # <= 2"},
                      BoundCase{"ne_set", "2 != {ya; yb; yc}.", "2 <= # <= 2"},
                      BoundCase{"le_set_le", "1 <= {ya; yb; yc} <= 3.", "not 1 <= # <= 3"},
                      BoundCase{"lt_set_le", "1 < {ya; yb; yc} <= 3.", "not 2 <= # <= 3"},
                      BoundCase{"le_set_lt", "1 <= {ya; yb; yc} < 3.", "not 1 <= # <= 2"},
                      BoundCase{"lt_set_lt", "1 < {ya; yb; yc} < 3.", "not 2 <= # <= 2"},
                      BoundCase{"ge_set_ge", "3 >= {ya; yb; yc} >= 1.", "not 1 <= # <= 3"},
                      BoundCase{"gt_set_ge", "3 > {ya; yb; yc} >= 1.", "not 1 <= # <= 2"},
                      BoundCase{"ge_set_gt", "3 >= {ya; yb; yc} > 1.", "not 2 <= # <= 3"},
                      BoundCase{"gt_set_gt", "3 > {ya; yb; yc} > 1.", "not 2 <= # <= 2"}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

TEST(ChoiceRules, UnsafeElementIsReported) {
    testing::clearProgram();
    testing::ReadResult r = testing::readText("{cp(X)} :- cr.");
    EXPECT_EQ(r.err, "t.dl: line 1: Rule is not safe.\n");
    EXPECT_EQ(r.errors, 1);
}

TEST(ChoiceRules, AggregateInConditionIsRefused) {
    testing::clearProgram();
    testing::ReadResult r = testing::readText("cq(1).\n{ca : #count{X : cq(X)} > 0}.");
    EXPECT_EQ(r.err, "t.dl: line 2: Aggregate atoms are not supported in the conditions of choice elements.\n");
    EXPECT_EQ(r.errors, 1);
}

}  // namespace
}  // namespace zeb
