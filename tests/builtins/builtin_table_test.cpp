// The builtin objects' identities and properties, the builtin table, and the
// argument helpers the builtins share.
#include "tests/builtins/builtin_cases.h"

namespace zeb {
namespace {

using testing_builtins::TermReader;
using testing_builtins::show;

// Pins down what other code can rely on in the builtin objects and their helpers. The first test
// compares the id, name, input count and flags of each builtin with a fixed list. The second
// checks that the global table keeps its first registration and can be emptied. The rest call
// matchTerm, instantiateBuiltinArguments and flattenListTerm directly, on terms built by
// TermReader.
TEST(BuiltinProperties, FixedIdentities) {
    // id order; inputs; then Ar, Out, Exc, Fn as 0/1
    struct Row {
        const char* name;
        int inputs;
        const char* flags;
    };
    // A row's position is the expected id, so moving or inserting a row changes what is tested.
    const Row rows[31] = {
        {"==", 2, "0001"},       {"!=", 2, "0001"},      {"<", 2, "0001"},       {">", 2, "0001"},
        {"<=", 2, "0001"},       {">=", 2, "0001"},      {"#int", 2, "0100"},    {"#prec", 1, "1101"},
        {"#succ", 1, "1111"},    {"#mod", 2, "1101"},    {"#absdiff", 2, "1101"}, {"#abs", 1, "1101"},
        {"#rand", 2, "0100"},    {"+", 2, "1111"},       {"*", 2, "1111"},       {"**", 2, "1111"},
        {"-", 2, "1101"},        {"/", 2, "1101"},       {"#last", 1, "0101"},   {"#member", 2, "0001"},
        {"#length", 1, "0101"},  {"#append", 2, "0111"}, {"#insnth", 3, "0111"}, {"#getnth", 2, "0101"},
        {"#delnth", 2, "0101"},  {"#insLast", 2, "0111"}, {"#reverse", 1, "0101"}, {"#subList", 2, "0001"},
        {"#head", 1, "0101"},    {"#tail", 1, "0101"},   {"#flatten", 1, "0101"},
    };
    for (int id = 0; id < 31; ++id) {
        std::unique_ptr<BUILTIN_TYPE> b = createBuiltin(rows[id].name);
        ASSERT_TRUE(b) << rows[id].name;
        // Adding a bool to '0' gives '0' or '1', so the four answers form a string like "1101" for
        // "#prec".
        std::string flags = {char('0' + b->isArithmetic()), char('0' + b->hasOutput()),
                             char('0' + b->mayExceedInputs()), char('0' + b->isFunctional())};
        EXPECT_EQ(b->getId(), id) << rows[id].name;
        EXPECT_STREQ(b->getName(), rows[id].name);
        EXPECT_EQ(b->getNumberOfInputs(), rows[id].inputs) << rows[id].name;
        EXPECT_EQ(flags, rows[id].flags) << rows[id].name;
        EXPECT_EQ(createBuiltinById(id)->getId(), id);
    }
    EXPECT_EQ(createBuiltin("="), nullptr);
    // The trailing blank shows that names must match exactly.
    EXPECT_EQ(createBuiltin("#insnth "), nullptr);
    EXPECT_EQ(createBuiltin("#sum"), nullptr);
    EXPECT_EQ(createBuiltinById(31), nullptr);
    EXPECT_EQ(createBuiltinById(-1), nullptr);
}

TEST(BuiltinTable, FirstObjectStaysAndClearEmpties) {
    const uint64_t pred = 900001, other = 900002;
    const BUILTIN_TYPE* first = BUILTIN_TABLE.registerBuiltin(pred, createBuiltin("#succ"));
    const BUILTIN_TYPE* again = BUILTIN_TABLE.registerBuiltin(pred, createBuiltin("#prec"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(BUILTIN_TABLE.find(pred)->getId(), BI_SUCC);
    EXPECT_EQ(BUILTIN_TABLE.find(other), nullptr);
    // Unlike find, lookup adds an entry for an unknown key, which is why the size below is at
    // least 2.
    EXPECT_EQ(BUILTIN_TABLE.lookup(other), nullptr);  // leaves a null entry
    EXPECT_GE(BUILTIN_TABLE.size(), 2u);
    // The pointers first and again refer to objects held by the table, so they are not used after
    // this.
    clearBuiltinTable();
    EXPECT_EQ(BUILTIN_TABLE.size(), 0u);
    EXPECT_EQ(BUILTIN_TABLE.find(pred), nullptr);
}

TEST(BuiltinArguments, MatchTerm) {
    TermReader r;
    // One reader numbers both, so X is variable 0 in each term and s[0] is its binding.
    TERM x = r.read("X"), fx = r.read("f(X)");
    SUBSTITUTION s(4);
    EXPECT_TRUE(matchTerm(x, r.read("5"), s));
    EXPECT_EQ(show(s[0]), "5");
    EXPECT_TRUE(matchTerm(x, TERM::ofInteger(5), s));
    EXPECT_FALSE(matchTerm(x, r.read("6"), s));
    EXPECT_TRUE(matchTerm(r.read("5"), TERM::ofInteger(5), s));
    s[0] = TERM::null();
    EXPECT_FALSE(matchTerm(fx, r.read("f(a)"), s));
    EXPECT_TRUE(s[0].isNull()) << "a complex pattern never binds";
    // Passes although X is unbound, since pattern and value are the same term.
    EXPECT_TRUE(matchTerm(fx, fx, s));
}

TEST(BuiltinArguments, InstantiateResolvesComplexArguments) {
    TermReader r;
    ATOM atom(0u, r.readList("[H|T],f(X,g(Y)),Y,c"));
    SUBSTITUTION s(8);
    s[r.variable("H").variableNumber()] = r.read("a");
    s[r.variable("T").variableNumber()] = r.read("[b,c]");
    s[r.variable("X").variableNumber()] = r.read("1");
    TERM out[4];
    instantiateBuiltinArguments(atom, out, s);
    EXPECT_EQ(show(out[0]), "[a,b,c]");
    EXPECT_FALSE(complexOf(out[0]).hasTail());
    // An unbound variable inside a complex term stays a variable, whereas the bare argument Y
    // comes out as null.
    EXPECT_EQ(out[1], r.read("f(1,g(Y))"));
    EXPECT_TRUE(out[2].isNull());
    EXPECT_EQ(show(out[3]), "c");
}

TEST(BuiltinArguments, FlattenOpensListsAtAnyDepth) {
    TermReader r;
    std::vector<TERM> flat;
    // The empty list adds nothing, and the list inside f stays closed because f is not a list.
    flattenListTerm(complexOf(r.read("[a,[b,[c]],f([d]),[]]")).args, flat);
    EXPECT_EQ(show(makeComplexTerm(COMPLEX_LIST, 0, flat)), "[a,b,c,f([d])]");

    TERM deep = r.read("[z]");
    // Nesting this deep would risk exhausting the stack in a flattening that recursed once per
    // level.
    for (int i = 0; i < 100000; ++i) deep = makeComplexTerm(COMPLEX_LIST, 0, {deep});
    flat.clear();
    flattenListTerm({deep, r.read("y")}, flat);
    EXPECT_EQ(show(makeComplexTerm(COMPLEX_LIST, 0, flat)), "[z,y]");
}

}  // namespace
}  // namespace zeb
