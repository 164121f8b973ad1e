// The satisfiability solver of the minimality checks: tiny clause sets with
// known answers, random clause sets against brute force, a check program
// beyond the former fixed capacities, and the clause-list operations.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "search/sat_solver.h"

namespace zeb {
namespace {

// A clause set over atom ids 0 .. n-1 written as "1 -2 3; -1": positive
// numbers k are atom k-1, negative ones its negation. A clause with positive
// literals becomes a rule (head: positives, body: the negated atoms), one
// without becomes a constraint.
struct Clauses {
    std::vector<GROUND_RULE> rules;
    std::vector<GROUND_CONSTRAINT> constraints;
    std::vector<std::vector<int>> raw;
};

void addClause(Clauses& c, const std::vector<int>& lits) {
    std::vector<uint32_t> head;
    std::vector<GROUND_LITERAL> body;
    for (int l : lits) {
        if (l > 0)
            head.push_back(static_cast<uint32_t>(l - 1));
        else
            body.push_back({static_cast<uint32_t>(-l - 1), false});
    }
    c.raw.push_back(lits);
    if (head.empty()) {
        GROUND_CONSTRAINT k;
        k.body = GROUND_CONJUNCTION(body);
        c.constraints.push_back(std::move(k));
        return;
    }
    GROUND_RULE r;
    r.head = std::make_unique<std::vector<uint32_t>>(head);
    if (!body.empty()) r.body = std::make_unique<GROUND_CONJUNCTION>(body);
    c.rules.push_back(std::move(r));
}

Clauses parseClauses(const std::string& text) {
    Clauses c;
    if (text.empty()) return c;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(';', start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::vector<int> lits;
        size_t pos = 0;
        while (pos < part.size()) {
            if (part[pos] == ' ') {
                ++pos;
                continue;
            }
            size_t used = 0;
            lits.push_back(std::stoi(part.substr(pos), &used));
            pos += used;
        }
        addClause(c, lits);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return c;
}

bool satisfiedBy(const std::vector<std::vector<int>>& clauses, const std::vector<uint8_t>& model) {
    for (const auto& clause : clauses) {
        bool ok = false;
        for (int l : clause) ok = ok || (l > 0 ? model[l - 1] == 1 : model[-l - 1] == 0);
        if (!ok) return false;
    }
    return true;
}

struct SolveCase {
    const char* name;
    const char* clauses;
    int atoms;
    bool satisfiable;
};

TEST(SolveClauses, TinyClauseSets) {
    const SolveCase cases[] = {
        {"no clauses", "", 3, true},
        {"one positive unit", "1", 1, true},
        {"unit and its negation", "1; -1", 1, false},
        {"empty constraint among satisfiable clauses", "1 2; ; -1", 2, false},
        {"chain of implications forced false", "1; -1 2; -2 3; -3", 3, false},
        {"pure literals only", "1 2; 1 -3; 2 3", 3, true},
        {"disjunctive fact with a constraint", "1; -1 -2", 2, true},
        {"three pigeons, two holes",
         "1 2; 3 4; 5 6; -1 -3; -1 -5; -3 -5; -2 -4; -2 -6; -4 -6", 6, false},
        {"all four sign patterns of two variables", "1 2; 1 -2; -1 2; -1 -2", 2, false},
        {"three of four sign patterns", "1 2; 1 -2; -1 2", 2, true},
        {"clause with a literal twice", "1 1; -1 2", 2, true},
    };
    for (const SolveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clauses cl = parseClauses(c.clauses);
        groundAtomCount = static_cast<uint64_t>(c.atoms);
        std::vector<uint8_t> set(static_cast<size_t>(c.atoms), 1);
        std::vector<uint8_t> model;
        EXPECT_EQ(solveClauses(cl.rules, cl.constraints, set, &model), c.satisfiable);
        if (c.satisfiable) {
            ASSERT_EQ(model.size(), set.size());
            EXPECT_TRUE(satisfiedBy(cl.raw, model));
        }
    }
    groundAtomCount = 0;
}

TEST(SolveClauses, EmptyClauseWithoutVariablesIsUnsatisfiable) {
    GROUND_CONSTRAINT k;  // empty body
    std::vector<GROUND_CONSTRAINT> constraints;
    constraints.push_back(std::move(k));
    std::vector<uint8_t> set;
    EXPECT_FALSE(solveClauses({}, constraints, set, nullptr));
}

TEST(SolveClauses, ModelMarksOnlyAtomsOfTheSet) {
    // Atoms 0 and 2 are variables; atom 1 is outside the set, so its negative
    // literal satisfies the second clause and its positive literal is false.
    Clauses cl = parseClauses("1 3; -2 -1; 2 -3");
    groundAtomCount = 4;
    std::vector<uint8_t> set = {1, 0, 1, 0};
    std::vector<uint8_t> model;
    ASSERT_TRUE(solveClauses(cl.rules, cl.constraints, set, &model));
    ASSERT_EQ(model.size(), 4u);
    EXPECT_EQ(model[1], 0);
    EXPECT_EQ(model[3], 0);
    EXPECT_EQ(model[0], 1);  // the third clause forces atom 2 false, the first atom 0 true
    EXPECT_EQ(model[2], 0);
    groundAtomCount = 0;
}

// Random 3- and 2-literal clause sets over up to 12 atoms, decided by brute
// force; every model the solver reports must satisfy the clauses.
TEST(SolveClauses, AgreesWithBruteForceOnRandomClauseSets) {
    std::mt19937 rng(18);
    for (int round = 0; round < 600; ++round) {
        int atoms = std::uniform_int_distribution<int>(1, 12)(rng);
        int clauses = std::uniform_int_distribution<int>(0, atoms * 5)(rng);
        Clauses cl;
        for (int j = 0; j < clauses; ++j) {
            int length = std::uniform_int_distribution<int>(1, 4)(rng);
            std::vector<int> lits;
            for (int k = 0; k < length; ++k) {
                int a = std::uniform_int_distribution<int>(1, atoms)(rng);
                lits.push_back(rng() % 2 ? a : -a);
            }
            addClause(cl, lits);
        }
        bool expected = false;
        for (uint32_t mask = 0; mask < (1u << atoms) && !expected; ++mask) {
            std::vector<uint8_t> m(static_cast<size_t>(atoms));
            for (int a = 0; a < atoms; ++a) m[static_cast<size_t>(a)] = (mask >> a) & 1;
            expected = satisfiedBy(cl.raw, m);
        }
        groundAtomCount = static_cast<uint64_t>(atoms);
        std::vector<uint8_t> set(static_cast<size_t>(atoms), 1);
        std::vector<uint8_t> model;
        bool got = solveClauses(cl.rules, cl.constraints, set, &model);
        ASSERT_EQ(got, expected) << "round " << round;
        if (got) {
            ASSERT_TRUE(satisfiedBy(cl.raw, model)) << "round " << round;
        }
    }
    groundAtomCount = 0;
}

// A check program far beyond 100,000 variables and 400,000 clauses: the
// arrays grow instead of overflowing.
TEST(SolveClauses, GrowsBeyondFormerCapacities) {
    const int n = 150000;
    Clauses cl;
    // x1 v x2; each x(i+1) :- x(i) (clause -i, i+1), and a ternary clause per
    // atom so that the clause count passes 400,000.
    addClause(cl, {1, 2});
    for (int i = 1; i < n; ++i) addClause(cl, {-i, i + 1});
    for (int i = 1; i + 2 <= n; ++i) addClause(cl, {i, i + 1, i + 2});
    for (int i = 1; i + 2 <= n; ++i) addClause(cl, {-i, i + 1, -(i + 2)});
    ASSERT_GT(cl.rules.size() + cl.constraints.size(), 400000u);
    groundAtomCount = n;
    std::vector<uint8_t> set(n, 1);
    std::vector<uint8_t> model;
    ASSERT_TRUE(solveClauses(cl.rules, cl.constraints, set, &model));
    EXPECT_TRUE(satisfiedBy(cl.raw, model));
    // Adding the unit -n makes it unsatisfiable: every atom implies atom n.
    addClause(cl, {-n});
    EXPECT_FALSE(solveClauses(cl.rules, cl.constraints, set, nullptr));
    groundAtomCount = 0;
}

// The clause-list operations work on literals of the last built database:
// four variables, so literal l is positive below 4.
TEST(SatClauseOperations, CompareAndResolve) {
    Clauses cl = parseClauses("1 2 3 4");
    groundAtomCount = 4;
    std::vector<uint8_t> set(4, 1);
    std::vector<int> table(4, 0);
    ASSERT_EQ(buildClauseDatabase(cl.rules, cl.constraints, set, table), 1);
    const int E = -1;
    struct CompareCase {
        std::vector<int> a, b;
        int expected;
    };
    const CompareCase compares[] = {
        {{0, 1, 2, E}, {0, 2, E}, 7},    // b inside a
        {{0, 2, E}, {0, 1, 2, E}, 77},   // a inside b
        {{0, 1, E}, {0, 1, E}, 7},       // equal
        {{0, 1, E}, {0, 2, E}, 0},       // neither
        {{0, 1, E}, {0, 5, E}, 0},       // complementary pair (literal 5 is not 1)
    };
    for (const auto& c : compares) EXPECT_EQ(compareClauses(c.a.data(), c.b.data()), c.expected);

    struct ResolveCase {
        std::vector<int> a, b;
        int expected;
        std::vector<int> resolvent;
    };
    const ResolveCase resolves[] = {
        {{0, 1, E}, {4, 1, E}, 2, {1, E}},           // binary with binary: unit, b adds nothing
        {{0, E}, {4, 1, 2, E}, 1, {1, 2, E}},        // unit parent: at most 3 literals
        {{0, 1, E}, {4, 2, E}, 0, {}},               // binaries must resolve to a unit
        {{0, 5, E}, {4, 1, E}, 0, {}},               // two clashes
        {{0, 1, 2, E}, {4, 1, 2, E}, 2, {1, 2, E}},  // ternaries: within the shorter parent
        {{0, 1, E}, {1, 2, E}, 0, {}},               // no clash
    };
    for (const auto& r : resolves) {
        std::vector<int> out;
        EXPECT_EQ(resolveClauses(r.a.data(), r.b.data(), out), r.expected);
        if (r.expected) {
            EXPECT_EQ(out, r.resolvent);
        }
    }
    EXPECT_EQ(complementLiteral(1), 5);
    EXPECT_EQ(complementLiteral(5), 1);
    groundAtomCount = 0;
}

TEST(SatClauseOperations, SubsumptionOverLiteralLists) {
    // Clauses 0: {0,1,2}, 1: {0,1} over three variables.
    Clauses cl = parseClauses("1 2 3; 1 2");
    groundAtomCount = 3;
    std::vector<uint8_t> set(3, 1);
    std::vector<int> table(3, 0);
    freeListNodes();
    ASSERT_EQ(buildClauseDatabase(cl.rules, cl.constraints, set, table), 1);
    linkClauseByLiteral(0);
    const int E = -1;
    // {0,1,2} is contained in nothing shorter; {0,1} contains... nothing, and
    // the longer clause 0 that contains it is dropped.
    std::vector<int> lits = {0, 1, E};
    EXPECT_EQ(isSubsumedByExisting(lits.data()), 0);
    EXPECT_EQ(satSolverView().clauseActive->at(0), 0);
    EXPECT_EQ(literalListHead(0), -1);
    // Once clause 1 is linked, {0,1,2} is subsumed by it.
    linkClauseByLiteral(1);
    std::vector<int> longer = {0, 1, 2, E};
    EXPECT_EQ(isSubsumedByExisting(longer.data()), 7);
    // Resolving {3 = not x0} against clause 1 gives the unit {1}, which
    // subsumes clause 1: only the resolvent is left in the list of literal 1.
    std::vector<int> unit = {3, E};
    EXPECT_EQ(addResolvents(unit.data()), 1);
    std::vector<int> active = collectActiveClauses(literalListHead(1));
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(satSolverView().clauseLiterals->at(static_cast<size_t>(active[0])), (std::vector<int>{1, E}));
    freeListNodes();
    groundAtomCount = 0;
}

}  // namespace
}  // namespace zeb
