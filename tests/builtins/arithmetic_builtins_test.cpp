// The integer builtins, "#int" and "#rand": check and compute mode, limits,
// overflow and zero divisors.
#include <set>

#include "tests/builtins/builtin_cases.h"

namespace zeb {
namespace {

using testing_builtins::BuiltinCase;
using testing_builtins::MaxIntScope;
using testing_builtins::runCase;

// Checks the integer builtins at two levels. The tables pass text cases to runCase, which
// evaluates each with a fresh match state and returns the outcome as text; one of them does so
// under a lowered maxInt. The tests for "#int" and "#rand" call evaluate directly, because they
// depend on what happens over several calls: "#int" keeps its place in the match state passed in,
// while "#rand" works with a null state.
TEST(ArithmeticBuiltins, Table) {
    // Overflow must fail instead of wrapping. 65536*65536 is 2^32, whose low 32 bits are 0, so the
    // check against 0 would pass if the product wrapped; 2147483647+1 against -2147483648 does the
    // same for addition. Division truncates toward zero, 7/-2=-3, and the remainder takes the sign
    // of the dividend, -7 mod 2=-1. For -2147483648 and -1 the quotient does not fit, but the
    // remainder is 0.
    const BuiltinCase cases[] = {
        {"+", "2,3,Z", "", "5"},
        {"+", "2,3,5", "", "true"},
        {"+", "2,3,6", "", "false"},
        {"+", "X,Y,Z", "X=2;Y=3", "5"},
        {"+", "X,3,Z", "", "false"},  // an unbound input
        {"+", "a,3,Z", "", "false"},
        {"+", "f(1),1,Z", "", "false"},
        {"+", "2147483647,1,Z", "", "false"},
        {"+", "2147483647,1,-2147483648", "", "false"},
        {"-", "3,10,Z", "", "-7"},
        {"-", "-2147483648,1,Z", "", "false"},
        {"-", "0,2147483647,Z", "", "-2147483647"},
        {"#succ", "4,Y", "", "5"},
        {"#succ", "4,5", "", "true"},
        {"#succ", "2147483647,Y", "", "false"},
        {"#prec", "5,Y", "", "4"},
        {"#prec", "0,Y", "", "false"},
        {"#prec", "0,-1", "", "true"},
        {"*", "-5,3,Z", "", "-15"},
        {"*", "3,4,12", "", "true"},
        {"*", "65536,65536,Z", "", "false"},
        {"*", "65536,65536,0", "", "false"},
        {"*", "-100000,100000,Z", "", "false"},
        {"**", "2,10,Z", "", "1024"},
        {"**", "2,10,1024", "", "true"},
        {"**", "7,0,Z", "", "1"},
        {"**", "2,-1,Z", "", "0"},
        {"**", "2,-1,0", "", "false"},
        {"**", "0,-1,Z", "", "false"},
        {"**", "2,30,Z", "", "false"},
        {"**", "-2,31,Z", "", "-2147483648"},
        {"**", "-2,33,Z", "", "false"},
        {"**", "3,-2147483648,Z", "", "0"},
        {"/", "7,-2,Z", "", "-3"},
        {"/", "7,2,3", "", "true"},
        {"/", "7,0,Z", "", "false"},
        {"/", "0,0,0", "", "false"},
        {"/", "-2147483648,-1,Z", "", "false"},
        {"#mod", "-7,2,Z", "", "-1"},
        {"#mod", "7,0,Z", "", "false"},
        {"#mod", "7,0,7", "", "false"},
        {"#mod", "-2147483648,-1,Z", "", "0"},
        {"#abs", "-5,Y", "", "5"},
        {"#abs", "-5,5", "", "true"},
        {"#abs", "-2147483648,Y", "", "false"},
        {"#absdiff", "3,10,Z", "", "7"},
        {"#absdiff", "-2147483648,2147483647,Z", "", "false"},
        {"#int", "3,1,X", "", "false"},
        {"#int", "0,5,3", "", "true"},
        {"#int", "0,5,6", "", "false"},
        {"#int", "a,5,X", "", "false"},
        {"#rand", "4,4,X", "", "4"},
        {"#rand", "1,6,6", "", "true"},
        {"#rand", "1,6,7", "", "false"},
        {"#rand", "5,1,X", "", "false"},
    };
    for (const BuiltinCase& c : cases) EXPECT_EQ(runCase(c), c.expected) << c;
}

TEST(ArithmeticBuiltins, MaxIntBoundsComputedResults) {
    // Must be a named object that outlives the loop: its destructor restores maxInt for the tests
    // that follow.
    MaxIntScope bound(4);
    // The limit is an upper one only: 2-9=-7 passes under 4, while -9/-1=9 is refused.
    const BuiltinCase cases[] = {
        {"+", "2,2,Z", "", "4"},
        {"+", "2,3,Z", "", "false"},
        {"+", "2,3,5", "", "true"},  // check mode tests the relation only
        {"+", "2,3,6", "", "false"},
        {"#succ", "3,Y", "", "4"},
        {"#succ", "4,Y", "", "false"},
        {"*", "2,3,Z", "", "false"},
        {"**", "2,3,Z", "", "false"},
        {"**", "2,2,Z", "", "4"},
        {"-", "2,9,Z", "", "-7"},
        // every computed result above #maxint is refused, not only growing ones
        {"-", "2,-3,Z", "", "false"},
        {"#abs", "-9,Y", "", "false"},
        {"#absdiff", "-3,4,Z", "", "false"},
        {"/", "-9,-1,Z", "", "false"},
    };
    for (const BuiltinCase& c : cases) EXPECT_EQ(runCase(c), c.expected) << c;
}

// Calls "#int"(low, high, X) with one match state the way the grounder
// re-enters it, unbinding X before each call, and collects the values.
std::vector<int32_t> enumerate(int32_t low, int32_t high, size_t limit = 100) {
    std::unique_ptr<BUILTIN_TYPE> b = createBuiltin("#int");
    ATOM atom(0u, {TERM::ofInteger(low), TERM::ofInteger(high), TERM::variable(0)});
    SUBSTITUTION s(1);
    // Declared outside the loop because it carries the position from one call to the next; a new
    // state would start again at low.
    LiteralMatchState state;
    std::vector<int32_t> values;
    // The limit lets a caller look at the start of a huge range, such as the full int32 one,
    // without walking all of it.
    while (values.size() < limit) {
        // If X kept its last value, the next call would check that value instead of producing a
        // new one.
        s[0] = TERM::null();
        if (!b->evaluate(atom, s, &state)) {
            EXPECT_TRUE(s[0].isNull());
            EXPECT_FALSE(b->evaluate(atom, s, &state)) << "stays exhausted";
            break;
        }
        values.push_back(s[0].integerValue());
    }
    return values;
}

TEST(IntBuiltin, EnumeratesAcrossReentry) {
    EXPECT_EQ(enumerate(-2, 2), (std::vector<int32_t>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(enumerate(5, 5), (std::vector<int32_t>{5}));
    EXPECT_EQ(enumerate(3, 1), (std::vector<int32_t>{}));
    EXPECT_EQ(enumerate(0, 0), (std::vector<int32_t>{0}));
    // The upper bound is the largest int32, so the walk has to stop there without stepping past
    // it.
    EXPECT_EQ(enumerate(2147483646, 2147483647), (std::vector<int32_t>{2147483646, 2147483647}));
    EXPECT_EQ(enumerate(-2147483648, 2147483647, 3), (std::vector<int32_t>{-2147483648, -2147483647, -2147483646}));
}

TEST(IntBuiltin, CheckModeAnswersOncePerState) {
    std::unique_ptr<BUILTIN_TYPE> b = createBuiltin("#int");
    ATOM atom(0u, {TERM::ofInteger(0), TERM::ofInteger(5), TERM::variable(0)});
    // X is already bound to 3, which makes this a check rather than an enumeration.
    SUBSTITUTION s{TERM::ofInteger(3)};
    LiteralMatchState state;
    EXPECT_TRUE(b->evaluate(atom, s, &state));
    // A check that held again on re-entry would keep a loop like the one in enumerate from ending.
    EXPECT_FALSE(b->evaluate(atom, s, &state));
    LiteralMatchState fresh;
    EXPECT_TRUE(b->evaluate(atom, s, &fresh)) << "a new arrival answers again";
    // U < L leaves the state untouched.
    ATOM empty(0u, {TERM::ofInteger(4), TERM::ofInteger(1), TERM::variable(0)});
    LiteralMatchState untouched;
    EXPECT_FALSE(b->evaluate(empty, s, &untouched));
    EXPECT_EQ(untouched.intCounter, 0);
}

TEST(RandBuiltin, DrawsWithinBoundsOnEveryCall) {
    std::unique_ptr<BUILTIN_TYPE> b = createBuiltin("#rand");
    std::set<int32_t> seen;
    // Written as -2147483647 - 1 because 2147483648 does not fit an int, and both pairs must have
    // the same type.
    for (auto [low, high] : {std::pair{1, 6}, std::pair{-2147483647 - 1, 2147483647}}) {
        ATOM atom(0u, {TERM::ofInteger(low), TERM::ofInteger(high), TERM::variable(0)});
        for (int i = 0; i < 200; ++i) {
            SUBSTITUTION s(1);
            ASSERT_TRUE(b->evaluate(atom, s, nullptr));
            EXPECT_GE(s[0].integerValue(), low);
            EXPECT_LE(s[0].integerValue(), high);
            if (low == 1) seen.insert(s[0].integerValue());
        }
    }
    EXPECT_GT(seen.size(), 1u) << "every call draws anew";
}

}  // namespace
}  // namespace zeb
