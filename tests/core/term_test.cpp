// Terms, interning tables and predicates.
#include <gtest/gtest.h>

#include "core/print.h"
#include "core/store.h"

namespace zeb {
namespace {

// Exercises terms from the interning tables upward: dense indices and renames, the order between
// kinds of terms, substitution, variable search, printing, and the kinds and arities of
// predicates. Compound terms are interned, so equal structure gives equal terms and tests can
// compare them directly. The helpers list, tailList and fn build such terms through
// makeComplexTerm. Constants live in a shared table and order by first interning, so the order in
// which a test creates them matters.
std::string text(const TERM& t) {
    std::string s;
    appendTerm(s, t);
    return s;
}

TERM list(std::vector<TERM> args) { return makeComplexTerm(COMPLEX_LIST, 0, std::move(args)); }
// The 1 in place of list's 0 marks the last argument as the tail, so the two arguments print as
// [head|tail].
TERM tailList(TERM head, TERM tail) { return makeComplexTerm(COMPLEX_LIST, 1, {head, tail}); }
TERM fn(std::string_view name, std::vector<TERM> args) {
    return makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert(name).index, std::move(args));
}

TEST(NamesTable, DenseIndicesInInsertionOrder) {
    TEXT_TABLE table;
    EXPECT_EQ(table.insert("b").index, 0u);
    EXPECT_EQ(table.insert("a").index, 1u);
    NameLookup again = table.insert("b");
    EXPECT_EQ(again.index, 0u);
    // ok tells whether the key was new, so a repeated insert returns the old index with ok false.
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1], "a");
    EXPECT_FALSE(table.find("c").ok);
    // A key ends at its first NUL byte.
    EXPECT_EQ(table.insert(std::string_view("a\0x", 3)).index, 1u);
}

// Growth keeps every key findable; a rename gives an index a new name while
// its old name (and a key taken over from another index) still leads to it.
TEST(NamesTable, GrowthAndRenames) {
    TEXT_TABLE table;
    // The table is local and empty, so key ki must get index i throughout its growth.
    for (int i = 0; i < 20000; ++i) EXPECT_EQ(table.insert("k" + std::to_string(i)).index, static_cast<uint64_t>(i));
    for (int i = 0; i < 20000; i += 997) EXPECT_EQ(table.find("k" + std::to_string(i)).index, static_cast<uint64_t>(i));
    EXPECT_FALSE(table.find("k20000").ok);
    table.rename(5, "pred%1");
    EXPECT_EQ(table[5], "pred%1");
    EXPECT_EQ(table.find("pred%1").index, 5u);
    EXPECT_EQ(table.find("k5").index, 5u);
    table.rename(6, "k7");  // a key that named index 7 names 6 now
    EXPECT_EQ(table.find("k7").index, 6u);
    // Only the lookup of k7 has moved to index 6; index 7 still shows its own text, so two indices
    // share one name.
    EXPECT_EQ(table[7], "k7");
    EXPECT_EQ(table[6], "k7");
    EXPECT_EQ(table.insert("k7").index, 6u);
    EXPECT_EQ(table.size(), 20000u) << "renames add no index";
    EXPECT_EQ(table.insert("fresh").index, 20000u);
    // Growth must carry over the changed links of the renamed keys, not rebuild them from the
    // names: a rebuild could send k7 back to index 7.
    for (int i = 0; i < 20000; ++i) table.insert("more" + std::to_string(i));  // growth after renames
    EXPECT_EQ(table.find("pred%1").index, 5u);
    EXPECT_EQ(table.find("k7").index, 6u);
    EXPECT_EQ(table[19999], "k19999");
}

// Texts fill blocks of growing size; an empty text, one longer than any
// block and texts around a block's end all come back whole, each view
// followed by a NUL, and earlier views stay valid while the table grows.
TEST(NamesTable, TextsAcrossBlocks) {
    TEXT_TABLE table;
    std::vector<std::string> texts;
    for (int i = 0; i < 60000; ++i) texts.push_back("t" + std::to_string(i) + std::string(i % 13, 'x'));
    // After both insertions the empty text has index 100 and the long one index 30000, so ordinary
    // texts lie on either side of each.
    texts.insert(texts.begin() + 100, "");
    texts.insert(texts.begin() + 30000, std::string((size_t{1} << 20) + 3, 'L'));
    std::string_view first;
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(table.insert(texts[i]).index, i);
        // The view is taken when the table holds one text and compared only after all the others
        // are in.
        if (i == 0) first = table[0];
    }
    EXPECT_EQ(first, texts[0]);
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(table[i], texts[i]) << i;
        // Reads the byte just past the view, which is legal only because the table stores a NUL
        // there.
        ASSERT_EQ(table[i].data()[table[i].size()], '\0') << i;
        ASSERT_EQ(table.find(texts[i]).index, i) << i;
    }
}

TEST(Term, OrderAcrossKinds) {
    // order_b is created first on purpose, so that interning order and alphabetical order
    // disagree.
    TERM b = makeConstant("order_b");
    TERM a = makeConstant("order_a");
    EXPECT_LT(TERM::compare(b, a), 0) << "constants order by first interning";
    EXPECT_LT(TERM::compare(TERM::ofInteger(9), TERM::ofInteger(10)), 0);
    EXPECT_GT(TERM::compare(TERM::ofInteger(10), TERM::ofInteger(-3)), 0);
    // Across kinds the order is variable, constant, integer, null, compound term, whatever the
    // values: variable 7 precedes a constant, and a constant precedes -100.
    EXPECT_LT(TERM::compare(TERM::variable(7), a), 0);
    EXPECT_LT(TERM::compare(a, TERM::ofInteger(-100)), 0);
    EXPECT_LT(TERM::compare(TERM::ofInteger(5), TERM::null()), 0);
    EXPECT_LT(TERM::compare(TERM::null(), fn("f", {a})), 0);
    EXPECT_EQ(TERM::compare(TERM::null(), TERM::null()), 0);
    EXPECT_EQ(TERM::ofInteger(42), TERM::ofInteger(42));
}

TEST(Term, ComplexInterning) {
    TERM a = makeConstant("a");
    TERM f1 = fn("f", {a});
    COMPLEX_TERM key = complexOf(f1);
    // The ground flag is not part of a term's identity, so the altered key still finds the stored
    // term.
    key.ground = false;
    NameLookup again = internComplexTerm(key);
    EXPECT_EQ(again.index, f1.value);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(complexOf(f1).ground) << "the stored flag stays";
    EXPECT_FALSE(complexOf(fn("f", {TERM::variable(0)})).ground);
}

TEST(Term, SubstitutionFlattensLists) {
    TERM a = makeConstant("a"), b = makeConstant("b"), c = makeConstant("c");
    SUBSTITUTION s(2);
    s[0] = a;
    s[1] = list({b, c});
    TERM pattern = tailList(TERM::variable(0), TERM::variable(1));
    EXPECT_EQ(text(pattern), "[_0|_1]");
    // Putting [b,c] in the tail gives one flat list of three, not a list with a list as its tail.
    // It must be the same interned term as a directly built [a,b,c], or equality of terms would
    // fail.
    TERM r = substituteTerm(pattern, s);
    EXPECT_EQ(text(r), "[a,b,c]");
    EXPECT_FALSE(complexOf(r).hasTail());
    EXPECT_EQ(r, list({a, b, c}));

    s[1] = list({c});
    TERM g = fn("g", {TERM::variable(0), tailList(TERM::variable(0), TERM::variable(1))});
    // The flattening also applies to a list nested inside a function term.
    EXPECT_EQ(text(substituteTerm(g, s)), "g(a,[a,c])");
}

TEST(Term, SubstitutingNonListTailKeepsImproperList) {
    // The constant b is no list, so there is nothing to merge and the tail form is kept.
    SUBSTITUTION s{makeConstant("a"), makeConstant("b")};
    TERM r = substituteTerm(tailList(TERM::variable(0), TERM::variable(1)), s);
    EXPECT_EQ(text(r), "[a|b]");
    EXPECT_TRUE(complexOf(r).ground);
}

TEST(Term, DeepNestingNeedsNoNativeStack) {
    TERM t = TERM::variable(0);
    // With 200000 levels, a walk that recursed once per level could exhaust the native stack.
    for (int i = 0; i < 200000; ++i) t = fn("s", {t});
    SUBSTITUTION s{TERM::ofInteger(0)};
    TERM r = substituteTerm(t, s);
    EXPECT_TRUE(complexOf(r).ground);
    std::string out;
    appendTerm(out, r);
    // Each level adds three characters, the s and its two parentheses, and the innermost 0 adds
    // one.
    EXPECT_EQ(out.size(), 200000u * 3 + 1);
    uint32_t largest = 0;
    // The result says whether a variable was found, not whether largest grew: the variable has
    // index 0, so largest stays 0.
    EXPECT_TRUE(maxVariableIndexOfTerm(t, largest));
}

TEST(Term, VariablesAndOccurrence) {
    TERM x0 = TERM::variable(0), x1 = TERM::variable(1), x2 = TERM::variable(2);
    std::vector<TERM> terms{fn("f", {x2, fn("g", {x0})}), x1};
    TERM_SET vars;
    collectVariables(terms, vars);
    // The set yields the variables in term order, not in the order met, which was x2, x0, x1.
    EXPECT_EQ(std::vector<TERM>(vars.begin(), vars.end()), (std::vector<TERM>{x0, x1, x2}));
    // largest is a running maximum that the caller carries from term to term: 7 raises it from 3,
    // and a term without variables leaves it alone.
    uint32_t largest = 3;
    EXPECT_TRUE(maxVariableIndexOfTerm(fn("f", {TERM::variable(7)}), largest));
    EXPECT_EQ(largest, 7u);
    EXPECT_FALSE(maxVariableIndexOfTerm(makeConstant("a"), largest));
    EXPECT_EQ(largest, 7u);
    EXPECT_TRUE(termsContain(terms, x0));
    // x0 occurs only inside f(x2,g(x0)). termsContain descends into arguments, while containsTerm
    // compares the listed terms themselves.
    EXPECT_FALSE(containsTerm(terms, x0));
    EXPECT_TRUE(containsTerm({TERM::null()}, TERM::null()));
}

TEST(Term, Printing) {
    EXPECT_EQ(text(fn("f", {TERM::ofInteger(-3)})), "f(-3)");
    EXPECT_EQ(text(makeConstant("\"Quoted text\"")), "\"Quoted text\"");
    EXPECT_EQ(text(list({})), "[]");
    EXPECT_EQ(text(TERM::null()), "NullConst");
    // The prefix is global and must be put back, since other tests expect the underscore.
    variablePrefix = 'X';
    EXPECT_EQ(text(TERM::variable(2)), "X2");
    variablePrefix = '_';
}

TEST(PredicateTable, KindsAritiesAndInternalNames) {
    PREDICATE_TABLE_TYPE t;
    EXPECT_TRUE(t.insert("p/2", 2, PRED_UNKNOWN).ok);
    // A predicate entered with unknown kind takes the first definite kind given. After that a
    // different kind or arity is refused with ok false, and unknown still matches without erasing
    // what is recorded.
    EXPECT_TRUE(t.insert("p/2", 2, PRED_IDB).ok);
    EXPECT_EQ(t.kind(0), PRED_IDB);
    EXPECT_FALSE(t.insert("p/2", 2, PRED_EDB).ok);
    EXPECT_FALSE(t.insert("p/2", 3, PRED_IDB).ok);
    EXPECT_TRUE(t.insert("p/2", 2, PRED_UNKNOWN).ok);
    EXPECT_EQ(t.arity(0), 2u);
    EXPECT_EQ(t.kind(0), PRED_IDB);

    // A # in the name or two leading underscores make a predicate internal, as does a quoted name
    // that begins with an underscore. A single unquoted underscore does not, and a builtin kind is
    // not internal even with a # in its name.
    struct Case {
        const char* name;
        int32_t kind;
        bool internal;
    } cases[] = {{"aux#1/2", PRED_IDB, true},     {"#q/1", PRED_IDB, true},   {"__x/1", PRED_IDB, true},
                 {"magic#p#bf/2", PRED_IDB, true}, {"\"_p\"/1", PRED_IDB, true}, {"_x/1", PRED_IDB, false},
                 {"aux#9/2", PRED_BUILTIN, false}, {"q/1", PRED_IDB, false}};
    for (const Case& c : cases) {
        uint64_t i = t.insert(c.name, 1, c.kind).index;
        EXPECT_EQ(t.isInternal(i), c.internal) << c.name;
    }
    // The short name drops only the slash and arity; the # parts belong to the name.
    EXPECT_EQ(t.shortName(t.find("magic#p#bf/2").index), "magic#p#bf");
}

}  // namespace
}  // namespace zeb
