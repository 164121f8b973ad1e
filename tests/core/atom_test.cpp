// Atoms, literals, conjunctions, statements and their printed forms.
#include <gtest/gtest.h>

#include <functional>

#include "core/print.h"
#include "core/store.h"
#include "builtins/aggregate_kinds.h"
#include "core/cost_vector.h"
#include "core/errors.h"

namespace zeb {
namespace {

// Builds small atoms by hand and checks how they are ordered, registered by predicate, grouped
// into statements, printed and interned as ground ids, then covers parse errors, exit statuses,
// variable slots and timers. The helper atom derives the predicate key from the name and the
// argument count, so one argument under the name gp registers gp/1. The predicate, constant and
// ground atom tables outlive a single test, so ids are compared relative to the table's size at
// the start. Tests that change filters, satlikeOutput, the freeze flag or the stored statements
// reset them before they end, because other tests read the same globals.
ATOM atom(std::string_view name, std::vector<TERM> args = {}) {
    std::string key = std::string(name) + "/" + std::to_string(args.size());
    return ATOM(key, std::move(args), PRED_UNKNOWN);
}
LITERAL lit(ATOM a, bool neg = false) { return LITERAL(std::move(a), neg); }

template <class T>
std::string text(const T& x) {
    std::ostringstream os;
    os << x;
    return os.str();
}

TEST(Atom, OrderByPredicateThenArguments) {
    // The order of these declarations matters: ord_p/1 and ord_b are registered before ord_q/1 and
    // ord_a, and whatever was registered first compares lower.
    ATOM pb = atom("ord_p", {makeConstant("ord_b")});
    ATOM qa = atom("ord_q", {makeConstant("ord_a")});
    ATOM pa = atom("ord_p", {makeConstant("ord_a")});
    EXPECT_LT(ATOM::compare(pb, qa), 0);
    EXPECT_LT(ATOM::compare(pb, pa), 0) << "b was interned before a";
    // Integers compare by value, so 2 comes before 10, whereas a comparison of their texts would
    // put 10 first.
    EXPECT_LT(ATOM::compare(atom("ord_n", {TERM::ofInteger(2)}), atom("ord_n", {TERM::ofInteger(10)})), 0);
    ATOM few("edge_like", {TERM::ofInteger(1)}, PRED_UNKNOWN);
    EXPECT_EQ(ATOM::compare(few, few), 0);
}

TEST(Atom, ArityClashExits) {
    // The temporary atom is dropped at once, but its predicate stays registered with arity 2. The
    // key has no arity suffix, so the atom with three arguments below meets the same entry; keys
    // such as edge/2 and edge/3 would name two separate predicates and not clash.
    ATOM("edge", {TERM::ofInteger(1), TERM::ofInteger(2)}, PRED_EDB);
    EXPECT_EXIT(ATOM("edge", {TERM::ofInteger(1), TERM::ofInteger(2), TERM::ofInteger(3)}, PRED_IDB),
                ::testing::ExitedWithCode(1), "^edge, first used with arity 2, now seen with arity 3.\n$");
}

TEST(Atom, KindClashIsInternalError) {
    ATOM("kc/1", {TERM::ofInteger(1)}, PRED_EDB);
    // The statement runs in a child process, so the exit with status 99 does not end the test
    // itself.
    EXPECT_EXIT(ATOM("kc/1", {TERM::ofInteger(1)}, PRED_BUILTIN), ::testing::ExitedWithCode(99),
                "\nAn internal error occurred \\(ATOM constructor\\).\nPlease contact <.*>!\n");
    // PRED_UNKNOWN agrees with whatever kind is recorded, so the predicate remains PRED_EDB and no
    // error is raised.
    ATOM ok("kc/1", {TERM::ofInteger(2)}, PRED_UNKNOWN);
    EXPECT_EQ(ok.kind(), PRED_EDB);
    ATOM query("kc/1", {}, PRED_QUERY);  // a query atom takes the existing predicate
    EXPECT_EQ(query.predicate, ok.predicate);
}

TEST(Atom, ComplementaryPredicate) {
    ATOM p = atom("cp", {makeConstant("a")});
    ATOM out;
    // complementaryAtom looks the complement up and does not register it. It fails here because
    // -cp/1 is unknown, and the same call succeeds once np has been built.
    EXPECT_FALSE(p.complementaryAtom(p.args, out));
    ATOM np("-cp/1", {makeConstant("b")}, PRED_UNKNOWN);
    EXPECT_TRUE(p.complementaryAtom(p.args, out));
    // The result takes the arguments passed in, a, and not those of np, which holds b.
    EXPECT_EQ(text(out), "-cp(a)");
    EXPECT_TRUE(np.complementaryAtom(np.args, out));
    EXPECT_EQ(out.predicate, p.predicate);
}

TEST(Conjunction, PositivesBeforeNegatives) {
    CONJUNCTION c;
    c.add(lit(atom("a"), true));
    c.add(lit(atom("b")));
    c.add(lit(atom("c"), true));
    c.add(lit(atom("d")));
    // Literals were added as not a, b, not c, d. Each sign group keeps its order of adding, and
    // the positives move to the front. The null head prints as nothing, which leaves the leading
    // space.
    EXPECT_EQ(text(RULE(nullptr, &c.literals())), " :- b, d, not a, not c.");
    // With two positives at indices 0 and 1, the first negative literal is at 2.
    EXPECT_EQ(c.firstNegative(), 2u);

    // A conjunction built from a whole vector keeps the given order, so here a negative literal
    // stands at index 0, ahead of a positive one.
    CONJUNCTION kept({lit(atom("a"), true), lit(atom("b"))});
    EXPECT_EQ(kept.firstNegative(), 0u);
    EXPECT_EQ(text(kept[1]), "b");
}

TEST(Statements, DeepCopiesAndPrinting) {
    std::vector<ATOM> head{atom("a"), atom("b")};
    std::vector<LITERAL> body{lit(atom("c")), lit(atom("d"), true)};
    RULE r(&head, &body);
    RULE copy = r;
    (*r.head)[0] = atom("z");
    // The head of r was changed after the copy was made, so an unchanged text shows that the two
    // rules share no head vector.
    EXPECT_EQ(text(copy), "a v b :- c, not d.");
    // The local head still reads a v b although r.head was altered, so a RULE copies the vectors
    // it is given pointers to. A null body prints as a fact, while the empty body below keeps its
    // arrow.
    EXPECT_EQ(text(RULE(&head, nullptr)), "a v b.");
    std::vector<LITERAL> none;
    EXPECT_EQ(text(RULE(&head, &none)), "a v b :- .");

    WEAK_CONSTRAINT w(CONJUNCTION({lit(atom("p", {TERM::variable(0)})), lit(atom("q", {TERM::variable(0)}), true)}),
                      TERM::ofInteger(1500), TERM::ofInteger(2));
    WEAK_CONSTRAINT wc = w;
    // Emptying the body of w must leave wc as it was. In the expected text the weight 1500 appears
    // as 1 and the level 2 appears unchanged; a variable weight is printed as the variable.
    w.body = CONJUNCTION();
    EXPECT_EQ(text(wc), ":~ p(_0), not q(_0). [1:2]");
    wc.weight = TERM::variable(4);
    EXPECT_EQ(text(wc), ":~ p(_0), not q(_0). [_4:2]");
    EXPECT_EQ(text(CONSTRAINT(CONJUNCTION({lit(atom("c"))}), true)), ":- c.");
}

TEST(Filters, HiddenAtoms) {
    ATOM p = atom("fp", {makeConstant("a")});
    ATOM np("-fp/1", {makeConstant("a")}, PRED_UNKNOWN);
    ATOM q = atom("fq", {makeConstant("a")});
    // With no filter set, a predicate with an internal name is already hidden, and toString marks
    // hidden atoms with a leading #.
    ATOM aux("aux#1/1", {makeConstant("a")}, PRED_IDB);
    EXPECT_TRUE(isHidden(aux));
    EXPECT_FALSE(isHidden(p));
    EXPECT_EQ(toString(aux), "#aux#1(a)");
    // A name in outputFilter admits the predicate and its negated form, so -fp(a) stays visible
    // while fq(a) is hidden.
    outputFilter = {"fp/1"};
    EXPECT_FALSE(isHidden(p));
    EXPECT_FALSE(isHidden(np));
    EXPECT_TRUE(isHidden(q));
    outputFilter.clear();
    // positiveOutputFilter admits only the named predicate itself, so -fp(a) is hidden now. The
    // filter above must be cleared first, or both would be in force.
    positiveOutputFilter = {"fp/1"};
    EXPECT_FALSE(isHidden(p));
    EXPECT_TRUE(isHidden(np));
    EXPECT_EQ(toString(q), "#fq(a)");
    positiveOutputFilter.clear();
}

TEST(GroundAtomTable, DenseIdsAndFreeze) {
    ATOM p1 = atom("gp", {TERM::ofInteger(1)});
    ATOM pa = atom("gp", {makeConstant("gp_const")});
    // Other tests may have filled the table already, so the expected ids count from its present
    // size: gp(1) gets before, gp(gp_const) gets before + 1, and gq(i) gets before + 2 + i.
    uint32_t before = GROUND_ATOM_TABLE.size();
    uint32_t id1 = internGroundAtom(p1);
    EXPECT_EQ(id1, before);
    EXPECT_EQ(internGroundAtom(p1), id1);
    EXPECT_NE(internGroundAtom(pa), id1);
    EXPECT_EQ(GROUND_ATOM_TABLE.size(), before + 2);
    for (int i = 0; i < 5000; ++i) EXPECT_EQ(internGroundAtom(atom("gq", {TERM::ofInteger(i)})), before + 2 + i);
    EXPECT_EQ(GROUND_ATOM_TABLE.find(p1), id1);
    // Atoms come back equal from their ids, and a reference stays valid
    // while the table grows.
    const ATOM& back = GROUND_ATOM_TABLE.atomOf(id1);
    EXPECT_EQ(back, p1);
    for (int i = 0; i < 3000; ++i) internGroundAtom(atom("gr", {TERM::ofInteger(i), makeConstant("gr_c")}));
    // Comparing addresses, not values, shows that the atom was not moved by the thousands of
    // insertions since the reference was taken.
    EXPECT_EQ(&GROUND_ATOM_TABLE.atomOf(id1), &back);
    EXPECT_EQ(GROUND_ATOM_TABLE.atomOf(id1 + 1), pa);
    EXPECT_EQ(GROUND_ATOM_TABLE.atomOf(before + 2 + 4999), atom("gq", {TERM::ofInteger(4999)}));
    // Two gp atoms and 5000 gq atoms come before the gr atoms, so gr(7,gr_c) has id before + 5009.
    EXPECT_EQ(GROUND_ATOM_TABLE.find(atom("gr", {TERM::ofInteger(7), makeConstant("gr_c")})),
              before + 2 + 5000 + 7);
    EXPECT_EQ(GROUND_ATOM_TABLE.find(atom("gr", {TERM::ofInteger(7)})), -1) << "arity differs";

    std::vector<GROUND_LITERAL> lits{{id1, false}, {id1 + 1, true}};
    GROUND_RULE r;
    r.head = std::make_unique<std::vector<uint32_t>>(std::vector<uint32_t>{id1});
    r.body = std::make_unique<GROUND_CONJUNCTION>(lits);
    r.inCheck = true;
    r.noCheck = false;
    // The two check flags are not copied: the copy starts with inCheck false and noCheck true, the
    // opposite of what was set on r, while head and body are carried over.
    GROUND_RULE copy = r;
    EXPECT_FALSE(copy.inCheck);
    EXPECT_TRUE(copy.noCheck);
    std::string s;
    appendGroundRule(s, copy);
    EXPECT_EQ(s, "gp(1) :- gp(1), not gp(gp_const).");
    // In this mode atoms are written as their numeric ids; the flag is global, so it is switched
    // off again before the result is checked.
    satlikeOutput = true;
    s.clear();
    appendGroundRule(s, copy);
    satlikeOutput = false;
    EXPECT_EQ(s, std::to_string(id1) + " :- " + std::to_string(id1) + ", not " + std::to_string(id1 + 1) + ".");

    // While the table is frozen, atoms it already holds still yield their ids, but a new atom ends
    // the process with status 99.
    groundAtomTableFrozen = true;
    EXPECT_EQ(internGroundAtom(p1), id1);
    EXPECT_EXIT(internGroundAtom(atom("gp", {TERM::ofInteger(99)})), ::testing::ExitedWithCode(99),
                "freeze violation");
    groundAtomTableFrozen = false;
}

TEST(AtomSets, ContainsEraseAndInterpretation) {
    ATOM a = atom("sa", {TERM::ofInteger(1)});
    PARTIAL_INTERPRETATION I;
    EXPECT_FALSE(I.truePart.contains(a));
    // Erasing an atom that was never inserted must do no harm, even when the set holds nothing for
    // its predicate.
    I.truePart.erase(a);
    // A negative literal is true only if its atom is in neither part. Once the atom is undefined,
    // neither the literal nor its negation is true.
    EXPECT_TRUE(I.isTrue(lit(a, true)));
    I.undefinedPart.insert(a);
    EXPECT_FALSE(I.isTrue(lit(a, true)));
    EXPECT_FALSE(I.isTrue(lit(a)));
    I.undefinedPart.erase(a);
    I.truePart.insert(a);
    EXPECT_TRUE(I.isTrue(lit(a)));
}

TEST(Errors, ParseErrorForms) {
    internalParserInvocation = false;
    currentInputPath = "a.dl";
    currentLine = 3;
    testing::internal::CaptureStderr();
    parseError("Rule is not safe");
    verbose = 1;
    programName = "zeb";
    parseError("x");
    verbose = 0;
    currentInputPath = "";
    parseError("y");
    internalParserInvocation = true;
    parseError("z");
    // The four messages cover path with line, the verbose form led by the program name, line alone
    // when the path is empty, and the internal parser form, which gives no location. The closing
    // period is added by parseError.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "a.dl: line 3: Rule is not safe.\nzeb (a.dl: line 3): x.\nline 3: y.\nInternal parser invocation: z.\n");
}

TEST(Errors, TerminateStatuses) {
    EXPECT_EXIT(terminate(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(terminate(1), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(internalError("model check"), ::testing::ExitedWithCode(99), "model check");
}

TEST(Errors, VariableSlotsCoverHeadsAndBodies) {
    std::vector<RULE> savedRules;
    // Rules left by other tests would raise the count, so they are set aside here and swapped back
    // at the end.
    savedRules.swap(programRules);
    EXPECT_EQ(variableSlotCount(), 0u);
    std::vector<LITERAL> body{lit(atom("vq", {TERM::variable(0), TERM::variable(1)}))};
    std::vector<ATOM> head{atom("vp", {TERM::variable(0)})};
    programRules.emplace_back(&head, &body);
    EXPECT_EQ(variableSlotCount(), 2u);
    std::vector<ATOM> head2{atom("vp", {TERM::variable(5)})};
    programRules.emplace_back(&head2, nullptr);
    // The count is the largest variable index plus one, not the number of distinct variables: only
    // 0, 1 and 5 occur, yet 6 slots are needed. The rule without a body is covered too.
    EXPECT_EQ(variableSlotCount(), 6u);
    programRules.swap(savedRules);
}

// Each place a variable can hide raises the count on its own: constraint
// bodies, weights, levels, the query, and an aggregate's guards, aggregated
// terms and conjunction.
TEST(Errors, VariableSlotsCoverEveryPlaceOfAVariable) {
    // Lets the caller choose the index for each place separately, so that one place can hold the
    // largest index and alone decide the slot count.
    auto aggregateAtom = [](uint32_t guard, uint32_t term, uint32_t local) {
        AGGREGATE_SPEC spec;
        spec.kind = AGGR_COUNT;
        spec.terms = {TERM::variable(term)};
        spec.conjunction = CONJUNCTION({lit(atom("vr", {TERM::variable(term), TERM::variable(local)}))});
        ATOM a("#vcount/0", {}, PRED_AGGREGATE);
        a.aggregate = std::make_unique<AGGREGATE_ATOM>();
        a.aggregate->function = makeAggregateFunction(spec);
        a.aggregate->lowerGuard = TERM::variable(guard);
        a.aggregate->upperGuard = TERM::variable(guard);
        return a;
    };
    auto oneVariable = [](uint32_t n) { return CONJUNCTION({lit(atom("vs", {TERM::variable(n)}))}); };
    struct Row {
        const char* place;
        std::function<void()> store;
        uint32_t slots;
    };
    // Each row gives its largest index to the place it names, and the expected count is one more:
    // guard 8 beats term 0 and local 1, giving 9. The lambdas only run later, once the stores have
    // been emptied.
    const Row rows[] = {
        {"constraint", [&] { programConstraints.emplace_back(oneVariable(3)); }, 4},
        {"weight", [&] { programWeakConstraints.emplace_back(oneVariable(0), TERM::variable(4), TERM::ofInteger(1)); }, 5},
        {"level", [&] { programWeakConstraints.emplace_back(oneVariable(0), TERM::ofInteger(1), TERM::variable(6)); }, 7},
        {"query", [&] { queryConjunction = std::make_unique<CONJUNCTION>(oneVariable(2)); }, 3},
        {"guard", [&] { programConstraints.emplace_back(CONJUNCTION({lit(aggregateAtom(8, 0, 1))})); }, 9},
        {"aggregated term", [&] { programConstraints.emplace_back(CONJUNCTION({lit(aggregateAtom(0, 7, 1))})); }, 8},
        {"conjunction", [&] { programConstraints.emplace_back(CONJUNCTION({lit(aggregateAtom(0, 1, 9))})); }, 10},
    };
    std::vector<RULE> savedRules;
    savedRules.swap(programRules);
    for (const Row& row : rows) {
        std::vector<CONSTRAINT> savedConstraints;
        std::vector<WEAK_CONSTRAINT> savedWeak;
        std::unique_ptr<CONJUNCTION> savedQuery;
        savedConstraints.swap(programConstraints);
        savedWeak.swap(programWeakConstraints);
        savedQuery.swap(queryConjunction);
        row.store();
        EXPECT_EQ(variableSlotCount(), row.slots) << row.place;
        // Swapping back restores the saved statements and leaves the row's own in the locals,
        // which are destroyed before the next row starts.
        savedConstraints.swap(programConstraints);
        savedWeak.swap(programWeakConstraints);
        savedQuery.swap(queryConjunction);
    }
    programRules.swap(savedRules);
}

TEST(Timer, Accumulates) {
    Timer t;
    // A start is applied with -1 and a stop with +1, so the total is the sum of the differences:
    // 11.1 - 10.9 gives 0.2 seconds, kept as 0 seconds and 200000 microseconds.
    t.apply(10, 900000, -1);
    t.apply(11, 100000, +1);
    EXPECT_EQ(t.seconds, 0);
    EXPECT_EQ(t.microseconds, 200000);
    t.apply(20, 0, -1);
    // This interval adds 0.9 to the earlier 0.2 seconds, and the sum 1.1 must carry into the
    // seconds field.
    t.apply(20, 900000, +1);
    EXPECT_EQ(t.seconds, 1);
    EXPECT_EQ(t.microseconds, 100000);
    COST_VECTOR none(0, 0);
    EXPECT_EQ(none.count(), 0u);
    VARIABLE_TABLE v;
    EXPECT_EQ(v.indexOf("X"), 0);
    EXPECT_EQ(v.indexOf("Y"), 1);
    EXPECT_EQ(v.indexOf("X"), 0);
    // Clearing restarts the numbering, so the next name gets index 0 again.
    v.clear();
    EXPECT_EQ(v.indexOf("Z"), 0);
}

}  // namespace
}  // namespace zeb
