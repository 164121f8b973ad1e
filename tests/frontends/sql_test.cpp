// SQL files into rules: translation of SELECT blocks, the scanner's and
// parser's errors, and the exit statuses of the translation.
#include <random>
#include <string>

#include "frontend_fixture.h"
#include "tests/core/small_stack.h"
#include "frontends/sql/sql.h"
#include "frontends/sql/sql_translation.h"
#include "frontends/sql/sql_tree.h"

namespace zeb {
namespace {
using namespace testing_support;

struct Sql : FrontendTest {
    void SetUp() override {
        FrontendTest::SetUp();
        variablePrefix = 'X';
        FRONTEND_MODE = 5;
    }
    static void read(const std::string& text) {
        TextFile file(text);
        parseSqlFile(file.get());
    }
    static std::string translate(const std::string& text) {
        programRules.clear();
        read(text);
        return relativeHeads(rulesText());
    }
    // Statement numbers run on over all files of a process: the heads are
    // shown as sqlA0, sqlA1, ... from the file's first statement.
    static std::string relativeHeads(std::string text) {
        const std::string prefix = "sql2dl__intern";
        size_t first = std::string::npos;
        for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1))
            first = std::min<size_t>(first, std::stoul(text.substr(at + prefix.size())));
        for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
            size_t digits = text.find_first_not_of("0123456789", at + prefix.size()) - at - prefix.size();
            size_t n = std::stoul(text.substr(at + prefix.size(), digits));
            text.replace(at, prefix.size() + digits, "sqlA" + std::to_string(n - first));
        }
        return text;
    }
};

TEST_F(Sql, SelectBlocksBecomeRules) {
    struct Row {
        const char* sql;
        const char* rules;
    };
    const Row rows[] = {
        // Equated attributes share one variable; body atoms in correlation order.
        {"DATALOGSCHEMA emp(name, dept), dept(dname, boss);\n"
         "SELECT e.name, d.boss FROM emp e, dept d WHERE e.dept = d.dname;\n"
         "WITH big(n) AS (SELECT name FROM emp) SELECT n FROM big;",
         "sqlA0(X0,X1) :- dept(X3,X1), emp(X0,X3).\nbig(X0) :- emp(X0,X1).\nsqlA1(X0) :- big(X0)."},
        // Both blocks of a UNION share the head; a relation without bound
        // attributes contributes no atom.
        {"datalog schema r(a), s(b);\nselect a from r union all select b from r, s;\nselect a, a from r;",
         "sqlA0(X0) :- r(X0).\nsqlA0(X0) :- s(X0).\nsqlA1(X0,X0) :- r(X0)."},
        // Chains of equalities end on one variable; keywords are all capitals
        // or all small letters; a last-line comment needs no newline.
        {"DATALOG-SCHEMA r(a, b), s(c);\nSELECT x.a FROM r x, r y, s WHERE x.b = y.a AND y.a = c; -- end",
         "sqlA0(X0) :- s(X3), r(X0,X3), r(X3,X4)."},
        {"DATALOGSCHEMA e(f, t);\n"
         "WITH RECURSIVE tc(f, t) AS (SELECT f, t FROM e UNION SELECT a.f, b.t FROM tc a, e b WHERE a.t = b.f)\n"
         "SELECT f, t FROM tc;",
         "tc(X0,X1) :- e(X0,X1).\ntc(X0,X1) :- tc(X0,X3), e(X3,X1).\nsqlA0(X0,X1) :- tc(X0,X1)."},
        // Select items that repeat a column, qualified or not, share its
        // variable; the items keep their order.
        {"DATALOGSCHEMA r(a, b), s(c);\nSELECT b, x.a, c, x.b, a, s.c FROM r x, s;",
         "sqlA0(X0,X1,X2,X0,X1,X2) :- s(X2), r(X1,X0)."},
    };
    for (const Row& row : rows) {
        SetUp();
        EXPECT_EQ(translate(row.sql), row.rules) << row.sql;
        EXPECT_EQ(parseErrorCount, 0) << row.sql;
    }
}

TEST_F(Sql, EachFileStartsAfreshButStatementNumbersRunOn) {
    ::testing::internal::CaptureStderr();
    read("DATALOGSCHEMA nr(a);\nSELECT a FROM nr;\nSELECT a FROM nr nr2 ! ;\nSELECT a FROM nr;");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "in: line 3: syntax error (!).\n");
    read("DATALOGSCHEMA ns(b);\nSELECT b FROM ns;");
    EXPECT_EQ(relativeHeads(rulesText()),
              "sqlA0(X0) :- nr(X0).\nsqlA1(X0) :- nr(X0).\nsqlA2(X0) :- nr(X0).\nsqlA3(X0) :- ns(X0).");
    EXPECT_EQ(parseErrorCount, 1);
    // The schemas of a file do not reach the next one.
    EXPECT_EXIT(read("SELECT a FROM nr;"), ::testing::ExitedWithCode(1),
                "^Error: reference to undefined attribute 'a'\n$");
}

TEST_F(Sql, ParsingStopsAtASyntaxErrorAndTheNextFileIsReadFromItsStart) {
    ::testing::internal::CaptureStderr();
    read("DATALOGSCHEMA t1(a);\nSELECT a FROM t1 WHERE;\nSELECT a FROM t1;");
    read("DATALOGSCHEMA t2(b);\nSELECT b FROM t2;");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "in: line 2: syntax error.\n");
    EXPECT_EQ(relativeHeads(rulesText()), "sqlA0(X0) :- t2(X0).");
}

// A WHERE part of many AND conditions and a select item of many terms are
// trees as deep as they are long: they are evaluated and freed without
// recursion, even on a small stack.
TEST_F(Sql, LongChainsAreWalkedWithoutRecursion) {
    const int n = 8000;
    std::string conditions = "a = a";
    for (int i = 1; i < n; ++i) conditions += " AND a = a";
    std::string rules;
    runOnSmallStack([&] { rules = translate("DATALOGSCHEMA r(a);\nSELECT a FROM r WHERE " + conditions + ";"); });
    EXPECT_EQ(rules, "sqlA0(X0) :- r(X0).");
    std::string sum = "a";
    for (int i = 1; i < n; ++i) sum += " + a";
    EXPECT_EXIT(runOnSmallStack([&] { read("DATALOGSCHEMA r(a);\nSELECT " + sum + " FROM r;"); }),
                ::testing::ExitedWithCode(4), "Error: Complex select lists not supported yet.\n$");
}

// A select list keeps each column reference as two interned names and any
// other item as the mark of an expression, in source order.
TEST(SqlSelectList, KeepsItemsInOrderWithSharedNames) {
    SSC_SelectList list;
    EXPECT_EQ(list.size(), 0u);
    list.add(SSC_Tree::columnReference("", "a"));
    list.add(SSC_Tree::columnReference("x", "a"));
    list.add(SSC_Tree::operation(SSC_NEGATE, SSC_Tree::columnReference("", "b")));
    list.addColumn("*", "");
    list.add(SSC_Tree::columnReference("x", "b"));
    std::string shown;
    for (const SSC_SelectList::Item& item : list.items())
        shown += item.isExpression() ? std::string("<expr> ")
                                     : list.name(item.correlation) + "." + list.name(item.attribute) + " ";
    EXPECT_EQ(shown, ".a x.a <expr> *. x.b ");
    EXPECT_EQ(list.items()[0].correlation, list.items()[3].attribute);  // "" interned once
    EXPECT_EQ(list.items()[1].attribute, list.items()[0].attribute);
    SSC_SelectList moved = std::move(list);
    EXPECT_EQ(moved.size(), 5u);
    moved.release();
    EXPECT_EQ(moved.size(), 0u);
    EXPECT_TRUE(moved.items().empty());
}

// The grammar gives no constants to the bindings, but the merge keeps them:
// a constant replaces every binding of the variable it meets, and two
// different constants end the run.
TEST(SqlBindings, MergeWithConstants) {
    SSC_BindingMap map;
    map.bind("a", "p", SSC_Binding::ofVariable(0));
    map.bind("b", "q", SSC_Binding::ofVariable(1));
    map.merge(*map.find("a", "p"), *map.find("b", "q"));
    EXPECT_EQ(map.find("a", "p")->variable, 1u);
    map.bind("c", "r", SSC_Binding{0, "k", false});
    map.merge(*map.find("a", "p"), *map.find("c", "r"));
    for (const char* c : {"a", "b"}) {
        const SSC_Binding* b = map.find(c, c[0] == 'a' ? "p" : "q");
        EXPECT_FALSE(b->isVariable);
        EXPECT_EQ(b->constant, "k");
    }
    map.bind("d", "s", SSC_Binding{0, "other", false});
    currentLine = 4;
    EXPECT_EXIT(map.merge(*map.find("a", "p"), *map.find("d", "s")), ::testing::ExitedWithCode(3),
                "^In statement ending at line 4:\nError: One condition will always be false.\n"
                "         The query will always be empty.\nError: Cannot handle this yet.\n$");
}

// A batch of merges leaves every binding as merging the pairs one by one
// does: variables of chains in both directions, and constants (which the
// grammar never gives) taking over whole classes.
TEST(SqlBindings, BatchMergeEqualsMergingOneByOne) {
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        SSC_BindingMap one, batch;
        const int attributes = 2 + static_cast<int>(random() % 12);
        for (int a = 0; a < attributes; ++a) {
            // A few shared variables and one constant.
            SSC_Binding b = a == 0 ? SSC_Binding{0, "k", false} : SSC_Binding::ofVariable(random() % attributes);
            for (SSC_BindingMap* m : {&one, &batch}) m->bind("c", std::to_string(a), b);
        }
        SSC_MergeBatch merges(batch);
        for (int n = static_cast<int>(random() % 16); n > 0; --n) {
            const std::string x = std::to_string(random() % attributes), y = std::to_string(random() % attributes);
            one.merge(*one.find("c", x), *one.find("c", y));
            merges.merge(*batch.find("c", x), *batch.find("c", y));
        }
        merges.finish();
        for (int a = 0; a < attributes; ++a) {
            const SSC_Binding* p = one.find("c", std::to_string(a));
            const SSC_Binding* q = batch.find("c", std::to_string(a));
            ASSERT_EQ(p->isVariable, q->isVariable) << round;
            EXPECT_EQ(p->isVariable ? std::to_string(p->variable) : p->constant,
                      q->isVariable ? std::to_string(q->variable) : q->constant)
                << round;
        }
    }
}

// Trees the grammar never builds still end the run with their own status:
// a condition where a value belongs, a value where a condition belongs, and
// a missing node.
TEST(SqlConditions, MisplacedTreesEndTheRun) {
    currentLine = 2;
    auto column = [] { return SSC_Tree::columnReference("", "a"); };
    auto equation = [&] { return SSC_Tree::operation(SSC_EQUAL, column(), column()); };
    EXPECT_EXIT(sql_translation::resolveScalar(equation()), ::testing::ExitedWithCode(6),
                "^In statement ending at line 2:\nError: Boolean operator encountered where scalar was expected.\n$");
    EXPECT_EXIT(sql_translation::evaluateCondition(column()), ::testing::ExitedWithCode(7),
                "^In statement ending at line 2:\nError: Scalar value encountered where boolean was expected.\n$");
    EXPECT_EXIT(sql_translation::resolveScalar(SSC_Tree{}), ::testing::ExitedWithCode(5),
                "^In statement ending at line 2:\nInternal Error: Undefined SSC_Tree Nodetype$");
    EXPECT_EXIT(sql_translation::evaluateCondition(SSC_Tree::operation(SSC_OR, equation(), equation())),
                ::testing::ExitedWithCode(4),
                "^In statement ending at line 2:\nError: Operators other than = and AND are not supported yet.\n$");
}

}  // namespace
}  // namespace zeb
