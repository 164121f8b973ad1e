// The comparison builtins: the term order they share, and that they never bind.
#include "tests/builtins/builtin_cases.h"

namespace zeb {
namespace {

using testing_builtins::BuiltinCase;
using testing_builtins::runCase;

TEST(ComparisonBuiltins, Table) {
    const BuiltinCase cases[] = {
        // equality: integers by value, constants and complex terms by identity
        {"==", "1,1", "", "true"},
        {"==", "X,1", "X=1", "true"},
        {"==", "cmp_a,cmp_a", "", "true"},
        {"==", "cmp_a,1", "", "false"},
        {"!=", "cmp_a,1", "", "true"},
        {"!=", "2,2", "", "false"},
        // constants by name, whichever was interned first (cmp_y before cmp_x)
        {"<", "cmp_y,cmp_x", "", "false"},
        {">", "cmp_y,cmp_x", "", "true"},
        {"<", "cmp_x,cmp_y", "", "true"},
        {"<=", "cmp_x,cmp_x", "", "true"},
        // complex terms by first interning, not by structure
        {"<", "cmp_f(cmp_y),cmp_f(cmp_x)", "", "true"},
        {">=", "cmp_f(cmp_y),cmp_f(cmp_x)", "", "false"},
        // across types: constant < integer < complex
        {"<", "cmp_x,1", "", "true"},
        {"<", "1,cmp_x", "", "false"},
        {"<", "5,cmp_f(cmp_x)", "", "true"},
        {">", "-3,-7", "", "true"},
        {">=", "2,3", "", "false"},
        // unbound arguments take part as TERM_NULL and stay unbound
        {"==", "X,Y", "", "true"},
        {"<=", "X,Y", "", "true"},
        {"<", "X,Y", "", "false"},
        {">", "X,Y", "", "false"},
        // complex arguments are compared under the substitution
        {"==", "cmp_f(X),cmp_f(cmp_x)", "X=cmp_x", "true"},
        {"==", "[H|T],[1,2,3]", "H=1;T=[2,3]", "true"},
        {"!=", "cmp_f(X),cmp_f(cmp_x)", "X=cmp_y", "true"},
    };
    for (const BuiltinCase& c : cases) EXPECT_EQ(runCase(c), c.expected) << c;
}

TEST(ComparisonBuiltins, ConstantNamesCompareAsUnsignedBytes) {
    TERM accented = makeConstant("\xc3\xa9t\xc3\xa9");
    TERM plain = makeConstant("zz");
    EXPECT_GT(compareBuiltinTerms(accented, plain), 0);
    EXPECT_LT(compareBuiltinTerms(makeConstant("ab"), makeConstant("abc")), 0);
}

}  // namespace
}  // namespace zeb
