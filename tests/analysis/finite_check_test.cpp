// The finite-domain check: which recursive programs are refused, with which
// report, and what the limits -maxnesting, -maxlist and #maxint let through.
#include <gtest/gtest.h>

#include <sstream>

#include "analysis/depgraph.h"
#include "analysis/finite_check.h"
#include "core/print.h"
#include "core/settings.h"
#include "tests/analysis/program_text.h"

namespace zeb {
namespace {

using testing::ProgramParser;
using testing::ProgramText;

// The table points to these two texts, and a row that passes has a null pointer instead.
const std::string NOFINITECHECK = "Use option -nofinitecheck in order to evaluate this program anyway.";
const std::string MAXINT = "Set #maxint in order to evaluate this program.";

// A row gives the values in field order: {-1, 3, 0} sets only the nesting limit, {10, 0, 0} only
// the integer one.
struct Limits {
    int32_t maxInt = -1;
    uint32_t maxNesting = 0;
    uint32_t maxList = 0;
};

// Puts the limits into the global settings for one block. The destructor writes the defaults, not
// the earlier values, so scopes must not be nested.
class LimitsScope {
public:
    explicit LimitsScope(const Limits& l) {
        maxInt = l.maxInt;
        maxNesting = l.maxNesting;
        maxListLength = l.maxList;
    }
    ~LimitsScope() {
        maxInt = -1;
        maxNesting = 0;
        maxListLength = 0;
    }
};

TEST(FiniteCheck, ProgramsAndTheirReports) {
    struct Case {
        const char* program;
        Limits limits;
        int refusedRule;  // index of the reported rule, -1 when the program passes
        const std::string* advice;
    };
    const std::string* none = nullptr;
    // What counts is where the input of a builtin comes from. In "p(Y) :- p(X), plus(X,1,Y)." each
    // round can feed a larger number to the next, so #maxint is needed. When X comes from the
    // non-recursive q instead, the same sum has a fixed set of inputs and passes without a limit.
    const Case cases[] = {
        {"p(a). q(b). r(X) :- p(X), q(X).", {}, -1, none},
        {"p(a). p(X) :- p(X), q(X). q(X) :- p(X).", {}, -1, none},
        // A growing function term, in one predicate or through two.
        {"p(a). p(f(X)) :- p(X).", {}, 1, &NOFINITECHECK},
        {"p(a). p(f(X)) :- p(X).", {-1, 3, 0}, -1, none},
        {"p(f(a)). p(X) :- p(f(X)).", {}, -1, none},
        {"p(a). p(f(X)) :- q(X). q(X) :- p(X).", {}, 1, &NOFINITECHECK},
        {"p([a]). q(b). p([X|T]) :- p(T), q(X).", {}, 2, &NOFINITECHECK},
        // A negated literal binds nothing, so it cannot bound the growth.
        {"p(a). q(b). p(f(X)) :- p(X), not q(g(X)).", {}, 2, &NOFINITECHECK},
        {"p(a). q(g(a)). p(f(X)) :- p(X), q(g(X)).", {}, -1, none},
        // Arithmetic that may exceed its inputs.
        {"p(0). p(Y) :- p(X), plus(X,1,Y).", {}, 1, &MAXINT},
        {"p(0). p(Y) :- p(X), plus(X,1,Y).", {10, 0, 0}, -1, none},
        {"p(0). q(1). p(Y) :- p(Z), q(X), plus(X,1,Y).", {}, -1, none},
        {"p(0). p(Y) :- p(Z), plus(1,2,Y).", {}, -1, none},
        // "-" counts down without end whatever #maxint says.
        {"p(5). p(Y) :- p(X), minus(X,1,Y).", {10, 0, 0}, 1, &NOFINITECHECK},
        {"p(5). q(1). p(Y) :- p(Z), q(X), minus(X,1,Y).", {10, 0, 0}, -1, none},
        {"p(5). q(1). p(Z) :- p(X), q(Y), absdiff(X,Y,Z).", {10, 0, 0}, 2, &NOFINITECHECK},
        // Lists.
        {"p([]). p(L2) :- p(L), #append(L,[a],L2).", {}, 1, &NOFINITECHECK},
        {"p([]). p(L2) :- p(L), #append(L,[a],L2).", {-1, 0, 5}, -1, none},
        {"p([]). p(L2) :- p(L), #insLast([],L,L2).", {-1, 0, 5}, 1, &NOFINITECHECK},
        {"p([a]). p([Y]) :- p(L), #reverse(L,Y).", {}, 1, &NOFINITECHECK},
        {"s([a,b]). s(T) :- s(L), #tail(L,T).", {}, -1, none},
        // Nesting violations come before builtin violations of any component.
        {"p(0). p(Y) :- p(X), plus(X,1,Y). q(a). q(f(X)) :- q(X).", {}, 3, &NOFINITECHECK},
    };
    // Lets the program texts write operators as ordinary predicate names; the list builtins keep
    // their own names.
    const std::map<std::string, std::string> builtins = {{"plus", "+"},
                                                         {"minus", "-"},
                                                         {"absdiff", "#absdiff"},
                                                         {"#append", "#append"},
                                                         {"#insLast", "#insLast"},
                                                         {"#reverse", "#reverse"},
                                                         {"#tail", "#tail"}};
    int i = 0;
    for (const Case& c : cases) {
        std::string prefix = "fc" + std::to_string(i++) + "_";
        ProgramText prog = ProgramParser(prefix, builtins).parse(c.program);
        DEPGRAPH g(prog.rules, {}, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
        // In force for the check below and undone at the end of each round, also when a passing
        // row leaves through continue.
        LimitsScope scope(c.limits);
        std::ostringstream report;
        const bool passed = g.finiteCheck(report);
        SCOPED_TRACE(c.program);
        if (c.refusedRule < 0) {
            EXPECT_TRUE(passed);
            // A program that passes must leave the report empty.
            EXPECT_EQ(report.str(), "");
            continue;
        }
        EXPECT_FALSE(passed);
        std::ostringstream expected;
        // The index counts facts too, starting at 0. In the last row rule 1 would be refused for
        // its sum, but rule 3, q(f(X)) :- q(X), has to be the one reported.
        expected << "Termination is not guaranteed because of rule:\n"
                 << prog.rules[c.refusedRule] << '\n'
                 << *c.advice << '\n';
        EXPECT_EQ(report.str(), expected.str());
    }
}

TEST(FiniteCheck, RecursionIsCheckedWhateverTheGraphsFlags) {
    ProgramText prog = ProgramParser("fa_").parse("p(a). p(f(X)) :- p(X).");
    DEPGRAPH byAtoms(prog.rules, {}, DG_ORDER_BY_NEGATION);
    ASSERT_FALSE(byAtoms.isCyclic()) << "p(f(X)) and p(X) differ as atoms";
    std::ostringstream report;
    // The check must judge recursion by predicate. By atoms this graph has no cycle, yet p still
    // feeds itself with a term that grows by one f each time.
    EXPECT_FALSE(byAtoms.finiteCheck(report));
}

TEST(FiniteCheck, NestingLevelsOfAComplexTerm) {
    ProgramParser parser("nl_");
    ProgramText prog = parser.parse("p(f(X, g(Y, X)), [Z|T]).");
    const ATOM& a = (*prog.rules[0].head)[0];
    NESTING_MAP map;
    // X lies directly in f at level 1, and Y and the second X lie in g at level 2. The result is
    // the deepest level.
    EXPECT_EQ(collectNestingLevels(a.args[0], map, 0, a.predicate, 0), 2u);
    // Adds to the same map. Both the head and the tail of the list pattern count as level 1.
    EXPECT_EQ(collectNestingLevels(a.args[1], map, 0, a.predicate, 1), 1u);
    std::ostringstream os;
    for (const auto& [v, e] : map) os << v << ':' << e.arg_index << '/' << e.nest_level << ' ';
    // Each entry reads variable:argument/level, with X, Y, Z, T numbered 0 to 3. X appears twice
    // because each of its occurrences is kept, not just the deepest.
    EXPECT_EQ(os.str(), "0:0/1 0:0/2 1:0/2 2:1/1 3:1/1 ");
}

}  // namespace
}  // namespace zeb
