// Body ordering (classes, tie-breaks, -OGo1 loose literals), the index choice
// and the backjumping targets of small bodies.
#include <gtest/gtest.h>

#include "core/print.h"
#include "core/settings.h"
#include "tests/grounding/grounding_fixture.h"

namespace zeb {
namespace {

// The first rule of a program with the counters an INSTANTIATOR would have
// before grounding it: input facts counted in I, nothing complete but the
// input predicates.
struct BodyUnderTest {
    explicit BodyUnderTest(const std::string& program) {
        testing_support::MiniReader(program).read();
        size_t n = PREDICATE_TABLE.size();
        atomsInI.assign(n, 0);
        atomsInDelta.assign(n, 0);
        complete.assign(n, 1);
        allTrue.assign(n, 1);
        for (uint32_t p = 0; p < n; ++p) {
            int32_t kind = PREDICATE_TABLE.kind(p);
            if (kind == PRED_IDB || kind == PRED_BUILTIN) complete[p] = 0;
            if (const ATOM_SET* set = edbFacts.setOf(p)) {
                for (const ATOM& a : *set) store.of(p).commitToI(store.of(p).findOrAdd(a.args.data()), TRUTH_TRUE);
                atomsInI[p] = static_cast<uint32_t>(set->size());
            }
        }
        statistics = std::make_unique<PREDICATE_STATISTICS>(store);
    }
    std::unique_ptr<ORDERED_BODY> order(bool nonRecursive = true) {
        GROUNDING_COUNTS counts{&atomsInI, &atomsInDelta, &complete, &allTrue, statistics.get()};
        return std::make_unique<ORDERED_BODY>(*programRules[0].body, counts, nonRecursive, 1);
    }
    std::vector<uint32_t> atomsInI;
    std::vector<int32_t> atomsInDelta;
    std::vector<uint8_t> complete, allTrue;
    ATOM_STORE store;
    std::unique_ptr<PREDICATE_STATISTICS> statistics;
};

// The literals in evaluation order: their predicates, or whole atoms.
std::string evaluationOrder(const ORDERED_BODY& body, bool atoms) {
    std::string out;
    for (uint32_t i = 0; i < body.size; ++i) {
        if (i) out += ", ";
        const LITERAL& l = body.literalAt(i);
        if (l.negated) out += "not ";
        if (atoms)
            appendAtom(out, l.atom);
        else
            out += PREDICATE_TABLE.shortName(l.atom.predicate);
    }
    return out;
}

struct OrderCase {
    const char* program;
    int orderMode;
    const char* expected;
};

template <size_t N>
void expectOrders(const OrderCase (&cases)[N], bool atoms) {
    for (const OrderCase& c : cases) {
        groundingOrderMode = c.orderMode;
        BodyUnderTest t(c.program);
        auto body = t.order();
        EXPECT_EQ(evaluationOrder(*body, atoms), c.expected) << c.program << " -OGo" << c.orderMode;
    }
    groundingOrderMode = 2;
}

TEST(OrderedBody, PlacesLiteralsByClassAndEstimate) {
    const OrderCase cases[] = {
        // A negated literal whose variables are bound comes before a
        // positive literal that still binds something.
        {"p(1). p(2). q(1). q(2). q(3). r(1). h :- p(X), q(Y), not r(X).", 2, "p, not r, q"},
        // Equal estimates and sizes: q(Y,Z) with two unbound arguments
        // before p(Y) with one; "#int" that must produce its value waits
        // for every positive literal with an unbound argument.
        {"p(1). q(1,2). h :- #int(X), p(Y), q(Y,Z), t(X,Z). t(1,1).", 2, "q, p, t, #int"},
        // Equal estimates, sizes and unbound counts keep the order met.
        {"b(1). b(2). c(1). c(2). h :- b(X), c(X).", 2, "b, c"},
        {"b(1). b(2). c(1). c(2). h :- c(X), b(X).", 2, "c, b"},
        // The smaller estimate first: a(X,Y) joins both variables.
        {"a(1,1). a(2,2). b(1). b(2). c(1). c(2). h :- b(X), a(X,Y), c(Y).", 2, "a, b, c"},
        // -OGo1: literals whose variables occur nowhere else go last, in
        // reverse written order.
        {"p(1). q(1). r(1,1). h :- p(X), q(Y), r(Z,W).", 1, "r, q, p"},
        // -OGo1 and -OGo2 start from the sizes; -OGo0 keeps the written order.
        {"big(1). big(2). big(3). small(1). h(X) :- big(X), small(X).", 1, "small, big"},
        {"big(1). big(2). big(3). small(1). h(X) :- big(X), small(X).", 0, "big, small"},
    };
    expectOrders(cases, false);
}

// A literal is placed only once the variables it reads are bound: the limits
// of "#int", and the variables that a literal with a function term shares
// with the rest of the body, also after that term.
TEST(OrderedBody, ReadersWaitForTheirBinders) {
    const OrderCase cases[] = {
        // The second "#int" reads the value of the first.
        {"n(1). n(2). h :- n(X), #int(X,2,Y), #int(Y,2,Z).", 2, "n(_0), #int(_0,2,_1), #int(_1,2,_2)"},
        {"n(1). n(2). h :- n(X), #int(Y,2,Z), #int(X,2,Y).", 2, "n(_0), #int(_0,2,_1), #int(_1,2,_2)"},
        {"n(1). n(2). h :- #int(Y,2,Z), #int(X,2,Y), n(X).", 2, "n(_2), #int(_2,2,_0), #int(_0,2,_1)"},
        // p(f(X),Z) shares Z with q(Z): not loose, so it is ordered by its
        // size and not put last (where it would also come after an
        // aggregate that reads Z).
        {"p(f(1),a). q(a). q(b). h :- p(f(X),Z), q(Z).", 1, "p(f(_0),_1), q(_1)"},
        {"p(f(1),a,b). q(b). q(c). h :- p(f(X),a,Z), q(Z).", 1, "p(f(_0),a,_1), q(_1)"},
        {"p(f(g(1),a)). q(a). q(b). h :- p(f(g(X),Z)), q(Z).", 1, "p(f(g(_0),_1)), q(_1)"},
        // Loose as before: nothing shared.
        {"p(f(1),a). q(a). q(b). h :- p(f(X),Z), q(Y).", 1, "q(_2), p(f(_0),_1)"},
    };
    expectOrders(cases, true);
}

// A literal of the first class is taken without looking at the rest of the
// body: long chains of ready builtins and long bodies of ground atoms are
// ordered in linear time (a scan of the rest per place took minutes here).
TEST(OrderedBody, LongBodiesAreOrderedInLinearTime) {
    const int n = 20000;
    std::string chain = "q(0). h :- q(X0)", ground = "g(0). h :- g(0)";
    for (int i = 0; i < n; ++i) {
        chain += ", #succ(X" + std::to_string(i) + ",X" + std::to_string(i + 1) + ")";
        ground += ", g(" + std::to_string(i + 1) + ")";
    }
    for (const std::string& program : {chain + ".", ground + "."}) {
        BodyUnderTest t(program);
        auto body = t.order();
        ASSERT_EQ(body->size, static_cast<uint32_t>(n + 1));
        for (uint32_t i = 0; i < body->size; ++i) ASSERT_EQ(body->order[i], i) << program.substr(0, 40);
    }
}

TEST(OrderedBody, EmptyInputPredicateExhaustsTheBody) {
    BodyUnderTest t("p(1). h :- p(X), none(X). none(2) :- never.");
    // `none` has a rule, so it is not an input predicate; with nothing in
    // I its extension is empty.
    auto body = t.order();
    EXPECT_TRUE(body->emptyVariant);
    EXPECT_TRUE(body->exhausted);
}

TEST(OrderedBody, CyclicBuiltinsAreReported) {
    BodyUnderTest t("q(1). p(X) :- q(Z), #succ(X,Y), #succ(Y,X).");
    ::testing::internal::CaptureStderr();
    auto body = t.order();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Cyclic dependency among aggregates and builtins \n");
    EXPECT_EQ(body->builtinState, 2);
}

TEST(IndexChoice, BoundArgumentWithMostValues) {
    // p(X, Y, Z): X and Y bound before position 1, Z bound by the literal.
    testing_support::MiniReader("p(1,1,1). h :- q(X,Y), p(X,Y,Z). q(1,1).").read();
    const LITERAL& l = (*programRules[0].body)[1];
    std::vector<int32_t> bindingPosition = {0, 0, 1};
    struct Case {
        double x, y;
        int expected;
    } cases[] = {{4, 9, 1}, {4, 4, 0}, {0, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(chooseIndexArgument(l, 1, bindingPosition, [&](uint32_t i) { return i == 0 ? c.x : i == 1 ? c.y : 99.0; }),
                  c.expected);
    // All bound before: a membership test. None bound: a full walk.
    EXPECT_EQ(chooseIndexArgument(l, 1, std::vector<int32_t>{0, 0, 0}, [](uint32_t) { return 5.0; }), -1);
    EXPECT_EQ(chooseIndexArgument(l, 1, std::vector<int32_t>{1, 1, 1}, [](uint32_t) { return 5.0; }), -1);
    // A variable no literal binds (binding position -1) counts as bound.
    EXPECT_EQ(chooseIndexArgument(l, 1, std::vector<int32_t>{-1, 1, 1}, [](uint32_t) { return 5.0; }), 0);
}

TEST(Backjumping, TargetsOfFailuresAndMatches) {
    groundingOrderMode = 0;
    struct Case {
        const char* program;
        int kind;
        std::vector<int> failureTarget, successTarget;
        int lastRelevantBinder;
    } cases[] = {
        // q(Y) fails back to the builtin that bound Y; the builtin to p(X).
        {"p(1). q(2). h(Y) :- p(X), #succ(X,Y), q(Y).", STATEMENT_RULE, {-1, 0, 1}, {-1, 0, 1}, 1},
        // Over input predicates nothing is relevant: one match is enough.
        {"p(1). q(1). a :- p(X), q(X).", STATEMENT_RULE, {-1, 0}, {-1, -1}, -1},
        // A weak constraint makes every variable relevant.
        {"p(1). q(1). a :- p(X), q(Y).", STATEMENT_WEAK_CONSTRAINT, {-1, -1}, {-1, 0}, 1},
    };
    for (const Case& c : cases) {
        BodyUnderTest t(c.program);
        auto body = t.order();
        std::vector<uint32_t> head;
        if (programRules[0].head)
            for (const ATOM& a : *programRules[0].head)
                for (const TERM& term : a.args) termVariables(term, head);
        BACKJUMP_INFO info;
        info.compute(*body, t.allTrue, t.complete, c.kind, head);
        EXPECT_EQ(info.failureTarget, c.failureTarget) << c.program;
        EXPECT_EQ(info.successTarget, c.successTarget) << c.program;
        EXPECT_EQ(info.lastRelevantBinder, c.lastRelevantBinder) << c.program;
    }
    groundingOrderMode = 2;
}

}  // namespace
}  // namespace zeb
