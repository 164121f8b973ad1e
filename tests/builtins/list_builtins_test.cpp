// The list builtins on empty, one-element and nested lists, in check and
// compute mode, and with arguments that are not lists.
#include "tests/builtins/builtin_cases.h"

namespace zeb {
namespace {

using testing_builtins::BuiltinCase;
using testing_builtins::runCase;

// Runs the list builtins through tables of text cases, each evaluated by runCase with its own
// variables and match state. The tables are grouped by what a builtin does: take a list apart,
// build a new one, or only test. Two more cover inputs that are not lists and outputs that are
// complex terms with variables in them. An expected "false" also requires that no binding was
// changed, since runCase reports such a change as a different text.
TEST(ListBuiltins, TakingApart) {
    // Positions count from 1, so in [a,b,c] both 0 and 4 fail, as does the constant k. [H|T] with
    // H=1 and T=[2,3] is measured after substitution and has length 3.
    const BuiltinCase cases[] = {
        {"#head", "[],X", "", "false"},
        {"#head", "[a],X", "", "a"},
        {"#head", "[[a,b],c],X", "", "[a,b]"},
        {"#last", "[],X", "", "false"},
        {"#last", "[a],X", "", "a"},
        {"#last", "[a,f([b])],X", "", "f([b])"},
        {"#tail", "[],T", "", "false"},
        {"#tail", "[a],T", "", "[]"},
        {"#tail", "[[a],b,[c]],T", "", "[b,[c]]"},
        {"#length", "[],N", "", "0"},
        {"#length", "[a],N", "", "1"},
        {"#length", "[[a,b],[c]],N", "", "2"},
        {"#length", "[H|T],N", "H=1;T=[2,3]", "3"},
        {"#length", "[a,b],2", "", "true"},
        {"#getnth", "[a,b,c],1,X", "", "a"},
        {"#getnth", "[a,b,c],3,X", "", "c"},
        {"#getnth", "[a,b,c],0,X", "", "false"},
        {"#getnth", "[a,b,c],4,X", "", "false"},
        {"#getnth", "[a,b,c],k,X", "", "false"},
        {"#getnth", "[a,b,c],N,X", "N=2", "b"},
        {"#getnth", "[a,[b]],2,[b]", "", "true"},
    };
    for (const BuiltinCase& c : cases) EXPECT_EQ(runCase(c), c.expected) << c;
}

TEST(ListBuiltins, Building) {
    // "#insnth" accepts one position past the end: in [a,b], 3 appends x and 4 fails. "#delnth"
    // needs an existing element, so it fails on the empty list. "#append" requires a list as
    // second argument, while "#insLast" takes any term and adds a list as a single element, giving
    // [[a]].
    const BuiltinCase cases[] = {
        {"#reverse", "[],R", "", "[]"},
        {"#reverse", "[a],R", "", "[a]"},
        {"#reverse", "[a,[b,c]],R", "", "[[b,c],a]"},
        {"#reverse", "[X,b],R", "X=a", "[b,a]"},
        {"#reverse", "[a,b],[b,a]", "", "true"},
        {"#reverse", "[a,b],[a,b]", "", "false"},
        {"#flatten", "[],R", "", "[]"},
        {"#flatten", "[[]],R", "", "[]"},
        {"#flatten", "[a],R", "", "[a]"},
        {"#flatten", "[a,[b,[c]],f([d])],R", "", "[a,b,c,f([d])]"},
        {"#append", "[a],[],R", "", "[a]"},
        {"#append", "[],[],R", "", "[]"},
        {"#append", "[[a]],[b],R", "", "[[a],b]"},
        {"#append", "[a],c,R", "", "false"},
        {"#append", "[a],L,R", "", "false"},
        {"#append", "[a],L,R", "L=f(b)", "false"},
        {"#insLast", "[a],f(b),R", "", "[a,f(b)]"},
        {"#insLast", "[],[a],R", "", "[[a]]"},
        {"#insnth", "[a,b],x,1,R", "", "[x,a,b]"},
        {"#insnth", "[a,b],x,2,R", "", "[a,x,b]"},
        {"#insnth", "[a,b],x,3,R", "", "[a,b,x]"},
        {"#insnth", "[a,b],x,4,R", "", "false"},
        {"#insnth", "[],x,1,R", "", "[x]"},
        {"#insnth", "[],x,0,R", "", "false"},
        {"#insnth", "[],x,2,R", "", "false"},
        {"#delnth", "[a,b,c],2,R", "", "[a,c]"},
        {"#delnth", "[a],1,R", "", "[]"},
        {"#delnth", "[[a],b],1,R", "", "[b]"},
        {"#delnth", "[a],0,R", "", "false"},
        {"#delnth", "[],1,R", "", "false"},
    };
    for (const BuiltinCase& c : cases) EXPECT_EQ(runCase(c), c.expected) << c;
}

TEST(ListBuiltins, Testing) {
    // These two have no output, so an unbound X in "#member" fails instead of being bound to a. A
    // sublist must be contiguous: [b,c] is found in [a,b,c] but not in [b,a,c].
    const BuiltinCase cases[] = {
        {"#member", "b,[a,b]", "", "true"},
        {"#member", "2,[1,2]", "", "true"},
        {"#member", "f(a),[f(a)]", "", "true"},
        {"#member", "[a],[[a],b]", "", "true"},
        {"#member", "c,[a,b]", "", "false"},
        {"#member", "a,[]", "", "false"},
        {"#member", "X,[a]", "", "false"},
        {"#member", "X,[a]", "X=a", "true"},
        {"#subList", "[],[a]", "", "true"},
        {"#subList", "[],[]", "", "true"},
        {"#subList", "[a],[a]", "", "true"},
        {"#subList", "[b,c],[a,b,c]", "", "true"},
        {"#subList", "[b,c],[b,a,c]", "", "false"},
        {"#subList", "[a,b],[a]", "", "false"},
        {"#subList", "[[a]],[b,[a]]", "", "true"},
        {"#subList", "a,[a]", "", "false"},
    };
    for (const BuiltinCase& c : cases) EXPECT_EQ(runCase(c), c.expected) << c;
}

TEST(ListBuiltins, ArgumentsThatAreNotLists) {
    // A wrong kind of input is an ordinary failure, whether it is a function term, a constant, an
    // integer or an unbound variable.
    const BuiltinCase cases[] = {
        {"#length", "L,N", "L=f(a)", "false"},
        {"#length", "L,N", "L=a", "false"},
        {"#length", "L,N", "L=3", "false"},
        {"#length", "L,N", "", "false"},
        {"#length", "f(a),N", "", "false"},
        {"#head", "7,X", "", "false"},
        // a tail bound to something other than a list leaves no flat list
        {"#length", "[H|T],N", "H=1;T=b", "false"},
        {"#length", "[H|T],N", "H=1", "false"},
    };
    for (const BuiltinCase& c : cases) EXPECT_EQ(runCase(c), c.expected) << c;
}

// A complex output is compared with its bound variables replaced; variables
// left unbound inside it are never bound.
TEST(ListBuiltins, ComplexOutputComparedUnderSubstitution) {
    // With X=a the output f(X) becomes f(a) and equals the head; with X unbound it stays f(X) and
    // fails. Since the last argument is not a plain variable here, runCase would report a binding
    // of X as "changed entry".
    const BuiltinCase cases[] = {
        {"#head", "[f(a)],f(X)", "X=a", "true"},
        {"#head", "[f(a)],f(X)", "X=b", "false"},
        {"#head", "[f(a)],f(X)", "", "false"},
        {"#reverse", "[a,b],[X,a]", "X=b", "true"},
    };
    for (const BuiltinCase& c : cases) EXPECT_EQ(runCase(c), c.expected) << c;
}

}  // namespace
}  // namespace zeb
