// The output names: numbers in order first met, names kept as prefixes with
// arguments or as text, the same number for the same text in every case.
#include <gtest/gtest.h>

#include <string>

#include "core/store.h"
#include "grounding/output_names.h"

namespace zeb {
namespace {

// Names that fill several blocks unevenly, an empty name, and one name
// longer than a block all come back whole and are found by their text.
TEST(OutputNames, NamesAcrossBlocks) {
    OutputNames names;
    names.appendUnindexed("#false");
    std::vector<std::string> texts;
    for (int i = 0; i < 150000; ++i) texts.push_back("name_" + std::to_string(i) + std::string(i % 7, 'x'));
    texts.insert(texts.begin() + 70000, std::string(TextArena::blockBytes + 5, 'L'));
    texts.insert(texts.begin() + 3, "");
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(names.intern(texts[i]), std::make_pair(static_cast<int32_t>(i + 1), true));
    ASSERT_EQ(names.size(), texts.size() + 1);
    EXPECT_EQ(names.name(0), "#false");
    EXPECT_EQ(names.find("#false"), -1) << "an unindexed name is not found";
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(names.name(static_cast<int32_t>(i + 1)), texts[i]) << i;
        ASSERT_EQ(names.intern(texts[i]), std::make_pair(static_cast<int32_t>(i + 1), false)) << i;
    }
}

TERM integer(int32_t v) { return TERM::ofInteger(v); }
TERM constant(const char* text) { return makeConstant(text); }
TERM function(const char* functor, std::vector<TERM> args) {
    return makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert(functor).index, std::move(args));
}
TERM list(std::vector<TERM> elements, bool tail = false) {
    return makeComplexTerm(COMPLEX_LIST, tail ? 1 : 0, std::move(elements));
}

struct Names {
    OutputNames names;
    Names() { names.appendUnindexed("#false"); }
    std::pair<int32_t, bool> atom(const char* prefix, std::vector<TERM> args) {
        return names.internAtom(names.prefixId(prefix), args.data(), static_cast<uint32_t>(args.size()));
    }
};

// Atom names are numbered by their arguments' identity and spelled when
// asked; an atom without arguments and a text name of the same spelling
// are one name.
TEST(OutputNames, AtomNamesByStructure) {
    Names n;
    TERM nested = function("s", {function("s", {constant("z")})});
    struct Case {
        const char* prefix;
        std::vector<TERM> args;
        const char* text;
    } cases[] = {
        {"p", {integer(1)}, "p(1)"},
        {"p", {constant("a")}, "p(a)"},
        {"p", {integer(-2000000000), integer(7)}, "p(-2000000000,7)"},
        {"#q", {nested, list({integer(1), constant("b")})}, "#q(s(s(z)),[1,b])"},
        {"-p", {integer(1)}, "-p(1)"},
        {"v", {}, "v"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        ASSERT_EQ(n.atom(cases[i].prefix, cases[i].args), std::make_pair(static_cast<int32_t>(i + 1), true)) << i;
    for (size_t i = 0; i < std::size(cases); ++i) {
        int32_t number = static_cast<int32_t>(i + 1);
        EXPECT_EQ(n.atom(cases[i].prefix, cases[i].args), std::make_pair(number, false)) << i;
        EXPECT_EQ(n.names.name(number), cases[i].text);
        EXPECT_EQ(n.names.isHidden(number), cases[i].text[0] == '#') << i;
    }
    EXPECT_EQ(n.names.intern("v"), std::make_pair(6, false));
    EXPECT_EQ(n.names.find("v"), 6);
    EXPECT_EQ(n.names.intern("#0 < #count{<1:p(1)>} < 2"), std::make_pair(7, true));
}

// A constant spelled exactly as an integer prints is the integer's name as
// an atom's argument, and names stay structure; spelled otherwise ("007"),
// or inside a term, it turns names into texts, as do a list whose tail is
// a list and a text shaped like an atom. Numbers never change.
TEST(OutputNames, SameTextSameNumberWhenSpellingsAreAmbiguous) {
    Names n;
    ASSERT_EQ(n.atom("p", {integer(12345)}).first, 1);
    ASSERT_EQ(n.atom("p", {list({constant("a"), list({constant("b")})})}).first, 2);
    ASSERT_EQ(n.atom("r", {constant("x")}).first, 3);
    EXPECT_EQ(n.atom("p", {constant("12345")}), std::make_pair(1, false)) << "the constant spelled 12345";
    EXPECT_EQ(n.atom("p", {constant("-7"), integer(0)}), std::make_pair(4, true));
    EXPECT_EQ(n.atom("p", {integer(-7), constant("0")}), std::make_pair(4, false));
    EXPECT_FALSE(n.names.keepsText());
    EXPECT_EQ(n.names.name(4), "p(-7,0)");
    EXPECT_EQ(n.atom("p", {list({constant("a"), list({constant("b")})}, true)}), std::make_pair(2, false));
    EXPECT_TRUE(n.names.keepsText());
    EXPECT_EQ(n.names.intern("r(x)"), std::make_pair(3, false));
    EXPECT_EQ(n.names.name(1), "p(12345)");
    EXPECT_EQ(n.names.name(2), "p([a,[b]])");
    EXPECT_EQ(n.atom("p", {integer(3)}), std::make_pair(5, true));
    EXPECT_EQ(n.atom("p", {constant("12345")}), std::make_pair(1, false));
}

// Where a constant spelled like an integer cannot be keyed as the integer
// (inside a term, or spelled otherwise than an integer prints), names turn
// into texts before it is met. The interning tables are shared, so each
// case is a test of its own.
TEST(OutputNames, IntegerSpelledConstantInsideATerm) {
    Names n;
    ASSERT_EQ(n.atom("f", {function("g", {integer(5)})}).first, 1);
    ASSERT_FALSE(n.names.keepsText());
    EXPECT_EQ(n.atom("f", {function("g", {constant("5")})}), std::make_pair(1, false));
    EXPECT_TRUE(n.names.keepsText());
}

TEST(OutputNames, ConstantWithLeadingZeros) {
    Names n;
    ASSERT_EQ(n.atom("f", {integer(8)}).first, 1);
    ASSERT_FALSE(n.names.keepsText());
    EXPECT_EQ(n.atom("f", {constant("008")}), std::make_pair(2, true));
    EXPECT_TRUE(n.names.keepsText());
    EXPECT_EQ(n.atom("f", {integer(8)}), std::make_pair(1, false));
}

// Names without arguments are found by their prefix, by atom, text and
// lookup alike, before and after names turn into texts; "#false" never is.
TEST(OutputNames, NamesWithoutArgumentsAcrossTheSwitchToTexts) {
    Names n;
    ASSERT_EQ(n.atom("v", {}).first, 1);
    ASSERT_EQ(n.names.intern("w"), std::make_pair(2, true));
    ASSERT_EQ(n.atom("v", {integer(1)}).first, 3);
    EXPECT_EQ(n.atom("w", {}), std::make_pair(2, false));
    EXPECT_EQ(n.names.findAtom(n.names.prefixId("v"), nullptr, 0), 1);
    EXPECT_EQ(n.names.findAtom(n.names.prefixId("u"), nullptr, 0), -1);
    EXPECT_EQ(n.names.find("#false"), -1);
    ASSERT_EQ(n.names.intern("p(7)"), std::make_pair(4, true));
    ASSERT_TRUE(n.names.keepsText());
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(n.atom("v", {}), std::make_pair(1, false));
        EXPECT_EQ(n.names.intern("w"), std::make_pair(2, false));
        EXPECT_EQ(n.names.find("v(1)"), 3);
        EXPECT_EQ(n.names.findAtom(n.names.prefixId("v"), nullptr, 0), 1);
        EXPECT_EQ(n.names.find("#false"), -1);
        EXPECT_EQ(n.names.find("u"), -1);
    }
    EXPECT_EQ(n.atom("u", {}), std::make_pair(5, true));
    EXPECT_EQ(n.names.name(5), "u");
}

// A text shaped like an atom finds the atom's number while names are still
// kept as structure.
TEST(OutputNames, AtomShapedTextFindsTheAtom) {
    Names n;
    ASSERT_EQ(n.atom("t", {integer(4), constant("c")}).first, 1);
    EXPECT_EQ(n.names.intern("t(4,c)"), std::make_pair(1, false));
    EXPECT_EQ(n.atom("t", {integer(4), constant("c")}), std::make_pair(1, false));
}

// Facts numbered in a run without lookups are found afterwards by every
// path (atom, text, a switch to texts) under the same numbers; a run whose
// prefix already has a name is refused and enters nothing.
TEST(OutputNames, FreshRunsAreFoundLater) {
    Names n;
    ASSERT_EQ(n.atom("q", {integer(1)}).first, 1);
    std::vector<TERM> tuples;
    for (int32_t i = 0; i < 3000; ++i) {
        tuples.push_back(integer(i));
        tuples.push_back(constant(i % 2 ? "a" : "b"));
    }
    uint32_t p = n.names.prefixId("p");
    EXPECT_EQ(n.names.appendFreshAtoms(n.names.prefixId("q"), tuples.data(), 3000, 2), -1);
    ASSERT_EQ(n.names.appendFreshAtoms(p, tuples.data(), 3000, 2), 2);
    ASSERT_EQ(n.names.size(), 3002u);
    EXPECT_EQ(n.names.name(2), "p(0,b)");
    EXPECT_EQ(n.names.name(3001), "p(2999,a)");
    EXPECT_EQ(n.names.appendFreshAtoms(p, tuples.data(), 1, 2), -1) << "p has names now";
    EXPECT_EQ(n.atom("p", {integer(7), constant("a")}), std::make_pair(9, false));
    EXPECT_EQ(n.names.findAtom(p, tuples.data() + 2 * 2999, 2), 3001);
    EXPECT_EQ(n.names.intern("p(5,a)"), std::make_pair(7, false)) << "an atom-shaped text";
    EXPECT_TRUE(n.names.keepsText());
    EXPECT_EQ(n.atom("p", {integer(2999), constant("a")}), std::make_pair(3001, false));
    EXPECT_EQ(n.atom("p", {integer(3000), constant("a")}), std::make_pair(3002, true));
    EXPECT_EQ(n.names.appendFreshAtoms(n.names.prefixId("r"), tuples.data(), 1, 2), -1) << "names are texts";
}

}  // namespace
}  // namespace zeb
