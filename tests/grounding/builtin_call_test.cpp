// Prepared builtin calls against the builtin objects themselves: the same
// answer, the same substitution afterwards, and exactly the bound output on
// the trail, for integer and non-integer arguments, negation and the limits.
#include <gtest/gtest.h>

#include "grounding/builtin_call.h"
#include "tests/builtins/builtin_cases.h"

namespace zeb {
namespace {

using testing_builtins::MaxIntScope;
using testing_builtins::TermReader;

struct CallCase {
    const char* builtin;
    const char* args;
    const char* bindings;  // "X=1;Y=a"
};

// Evaluates through BUILTIN_CALL and through the builtin object, negated and
// not, and compares what each leaves behind.
void expectSameAsBuiltin(const CallCase& c) {
    for (bool negated : {false, true}) {
        TermReader reader;
        std::vector<TERM> args = reader.readList(c.args);
        SUBSTITUTION s(8, TERM::null());
        std::string bindings = c.bindings;
        for (size_t start = 0; start < bindings.size();) {
            size_t end = std::min(bindings.find(';', start), bindings.size());
            std::string one = bindings.substr(start, end - start);
            size_t eq = one.find('=');
            s[reader.variable(one.substr(0, eq)).variableNumber()] = reader.read(one.substr(eq + 1));
            start = end + 1;
        }
        std::unique_ptr<BUILTIN_TYPE> builtin = createBuiltin(c.builtin);
        ASSERT_TRUE(builtin);
        LITERAL literal(ATOM(0u, args), negated);

        const SUBSTITUTION before = s;
        SUBSTITUTION expected = s;
        LiteralMatchState state;
        bool r = builtin->evaluate(literal.atom, expected, &state);
        bool holds = negated ? !r : r;
        if (!holds) expected = s;

        BUILTIN_CALL call;
        call.prepare(literal, *builtin, s.size());
        std::vector<uint32_t> trail{7};  // an earlier binding stays
        LiteralMatchState callState;
        SCOPED_TRACE(std::string(c.builtin) + "(" + c.args + ") {" + c.bindings + "}" + (negated ? " negated" : ""));
        EXPECT_EQ(call.evaluate(s, trail, callState), holds);
        for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(TERM::compare(s[i], expected[i]), 0) << "entry " << i;
        // The trail gains the output variable when the call bound it.
        std::vector<uint32_t> expectedTrail{7};
        for (uint32_t v = 0; v < s.size(); ++v)
            if (before[v].isNull() && !s[v].isNull()) expectedTrail.push_back(v);
        EXPECT_EQ(trail, expectedTrail);
    }
}

TEST(BuiltinCall, AgreesWithTheBuiltinObjects) {
    const CallCase cases[] = {
        // Comparisons: integers, symbols by name, unbound and mixed values.
        {"<", "X,Y", "X=1;Y=2"}, {"<", "X,Y", "X=2;Y=2"}, {">=", "X,3", "X=3"}, {"==", "X,Y", "X=-4;Y=-4"},
        {"!=", "X,Y", "X=-4;Y=4"}, {"<=", "X,b", "X=a"}, {">", "X,Y", "X=b;Y=a"}, {"<", "X,Y", "X=1;Y=a"},
        {"<", "X,Y", "X=1"}, {"==", "X,f(1)", "X=f(1)"}, {"<", "1,2,3", ""},
        // Arithmetic in compute and check mode, with limits and wrong types.
        {"-", "X,Y,D", "X=3;Y=10"}, {"-", "X,Y,D", "X=3;Y=10;D=-7"}, {"-", "X,Y,D", "X=3;Y=10;D=7"},
        {"-", "X,Y,-7", "X=3;Y=10"}, {"+", "X,Y,Z", "X=2147483647;Y=1"}, {"+", "X,1,Z", "X=-2147483648"},
        {"-", "X,Y,D", "X=-2147483648;Y=1"}, {"*", "X,Y,Z", "X=65536;Y=65536"}, {"*", "X,Y,Z", "X=-5;Y=3"},
        {"*", "X,Y,Z", "X=31623;Y=31623"}, {"*", "X,Y,Z", "X=-100000;Y=100000"}, {"+", "X,Y,Z", "X=a;Y=1"},
        {"+", "X,Y,Z", "X=1"}, {"+", "X,Y,Z", "X=1;Y=2;Z=b"}, {"+", "X,Y,X", "X=0;Y=0"}, {"+", "X,Y,X", "X=1;Y=1"},
        {"-", "X,Y,f(Z)", "X=1;Y=1"}, {"+", "1,2", ""},
        // Builtins without a fast path go through the object.
        {"#succ", "X,Y", "X=4"}, {"#mod", "X,Y,Z", "X=7;Y=0"}, {"#int", "0,3,X", ""},
    };
    for (int32_t limit : {-1, 5, 2147483647}) {
        MaxIntScope scope(limit);
        for (const CallCase& c : cases) expectSameAsBuiltin(c);
    }
}

}  // namespace
}  // namespace zeb
