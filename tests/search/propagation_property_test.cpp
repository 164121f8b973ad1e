// Properties of propagation on random small ground programs: after every
// propagation and every undo the incremental counters equal a recomputation
// from the values alone, undo restores the values exactly, and the records
// hold their indexing values once the logs are unwound. A second property
// compares the answer sets of whole runs with a brute-force enumeration.
#include <gtest/gtest.h>

#include <random>

#include "driver/options.h"
#include "search/model_generator.h"

namespace zeb {
namespace {

// The ground atoms the random programs use: local number k is the atom
// prop_k of the ground atom table.
uint32_t atomOfLocal(uint32_t k) {
    static std::vector<uint32_t> ids;
    while (ids.size() <= k) ids.push_back(internGroundAtom(ATOM("prop_" + std::to_string(ids.size()) + "/0", {}, PRED_UNKNOWN)));
    groundAtomCount = GROUND_ATOM_TABLE.size();
    return ids[k];
}

// The local number of an atom of the random programs.
uint32_t localOf(uint32_t id) {
    for (uint32_t k = 0;; ++k)
        if (atomOfLocal(k) == id) return k;
}

struct Program {
    std::vector<GROUND_RULE> rules;
    std::vector<GROUND_CONSTRAINT> constraints;
    std::vector<GROUND_WEAK_CONSTRAINT> weak;
    uint32_t atoms = 0;
    uint32_t levels = 0;
};

GROUND_CONJUNCTION randomBody(std::mt19937& rng, uint32_t atoms, int maxLength) {
    std::vector<GROUND_LITERAL> pos, neg;
    int n = std::uniform_int_distribution<int>(0, maxLength)(rng);
    for (int i = 0; i < n; ++i) {
        uint32_t a = atomOfLocal(std::uniform_int_distribution<uint32_t>(0, atoms - 1)(rng));
        (rng() % 3 == 0 ? neg : pos).push_back({a, false});
    }
    for (GROUND_LITERAL& l : neg) l.negated = true;
    pos.insert(pos.end(), neg.begin(), neg.end());
    return GROUND_CONJUNCTION(std::move(pos));
}

Program randomProgram(std::mt19937& rng, bool withWeak) {
    Program p;
    p.atoms = std::uniform_int_distribution<uint32_t>(3, 7)(rng);
    int rules = std::uniform_int_distribution<int>(2, 9)(rng);
    for (int i = 0; i < rules; ++i) {
        GROUND_RULE r;
        r.head = std::make_unique<std::vector<uint32_t>>();
        int heads = std::uniform_int_distribution<int>(1, rng() % 4 == 0 ? 3 : 1)(rng);
        for (int h = 0; h < heads; ++h)
            r.head->push_back(atomOfLocal(std::uniform_int_distribution<uint32_t>(0, p.atoms - 1)(rng)));
        GROUND_CONJUNCTION body = randomBody(rng, p.atoms, 3);
        if (!body.empty()) r.body = std::make_unique<GROUND_CONJUNCTION>(std::move(body));
        p.rules.push_back(std::move(r));
    }
    int constraints = std::uniform_int_distribution<int>(0, 2)(rng);
    for (int i = 0; i < constraints; ++i) {
        GROUND_CONSTRAINT c;
        c.body = randomBody(rng, p.atoms, 3);
        if (c.body.empty()) c.body = GROUND_CONJUNCTION({{atomOfLocal(0), true}, {atomOfLocal(1), true}});
        p.constraints.push_back(std::move(c));
    }
    int weak = withWeak ? std::uniform_int_distribution<int>(0, 3)(rng) : 0;
    for (int i = 0; i < weak; ++i) {
        GROUND_WEAK_CONSTRAINT w;
        w.body = randomBody(rng, p.atoms, 2);
        w.weight = TERM::ofInteger(1000 * std::uniform_int_distribution<int>(1, 4)(rng));
        uint32_t level = std::uniform_int_distribution<uint32_t>(1, 2)(rng);
        w.level = TERM::ofInteger(static_cast<int32_t>(level));
        p.levels = std::max(p.levels, level);
        p.weak.push_back(std::move(w));
    }
    return p;
}

struct Fields {
    std::vector<std::array<uint32_t, 7>> rules;
    std::vector<std::array<uint32_t, 3>> constraints, weak;
    friend bool operator==(const Fields&, const Fields&) = default;
};

Fields snapshot(const Program& p) {
    Fields f;
    for (const GROUND_RULE& r : p.rules)
        f.rules.push_back({r.state, r.openHead, r.openPositive, r.openNegative, r.mustHead, r.mustPositive,
                           r.supportedHead});
    for (const GROUND_CONSTRAINT& c : p.constraints) f.constraints.push_back({c.satisfied, c.openPositive, c.openNegative});
    for (const GROUND_WEAK_CONSTRAINT& w : p.weak) f.weak.push_back({w.satisfied, w.openPositive, w.openNegative});
    return f;
}

// supportCount from the values alone: an open rule counts every head
// position, a rule with a true body part and one true head atom counts that
// atom's positions.
std::vector<uint32_t> supportFromValues(const Program& p, const std::vector<uint8_t>& values) {
    std::vector<uint32_t> counts(values.size(), 0);
    for (const GROUND_RULE& r : p.rules) {
        bool bodyFalse = false;
        if (r.body)
            for (size_t i = 0; i < r.body->size(); ++i) {
                uint8_t v = values[r.body->literals[i].id];
                if (i < r.body->negativeStart ? v == FALSE : isTrueForPropagation(v)) bodyFalse = true;
            }
        std::vector<uint32_t> trueHeads;
        for (uint32_t h : *r.head)
            if (values[h] > 3) trueHeads.push_back(h);
        if (!bodyFalse && trueHeads.empty()) {
            for (uint32_t h : *r.head) ++counts[h];
        } else if (!bodyFalse && std::count(trueHeads.begin(), trueHeads.end(), trueHeads[0]) ==
                                     static_cast<long>(trueHeads.size())) {
            for (uint32_t h : *r.head)
                if (h == trueHeads[0]) ++counts[h];
        }
    }
    return counts;
}

// Weak constraints are checked as recomputeSearchFields checks constraints.
bool weakFieldsDiffer(const Program& p, const std::vector<uint8_t>& values) {
    for (const GROUND_WEAK_CONSTRAINT& w : p.weak) {
        uint32_t openPositive = 0, openNegative = 0;
        bool satisfied = false;
        for (size_t i = 0; i < w.body.size(); ++i) {
            uint8_t v = values[w.body.literals[i].id];
            bool negated = i >= w.body.negativeStart;
            if (v == UNDEFINED) ++(negated ? openNegative : openPositive);
            if (negated ? isTrueForPropagation(v) : v == FALSE) satisfied = true;
        }
        if (satisfied ? w.satisfied == 0
                      : (w.satisfied != 0 || w.openPositive != openPositive || w.openNegative != openNegative))
            return true;
    }
    return false;
}

// The program with values and counts, for failure messages.
std::string describe(const MODEL_GENERATOR& g, const Program& p, const INTERPRETATION& I) {
    std::string s;
    for (const GROUND_RULE& r : p.rules) {
        for (uint32_t h : *r.head) s += std::to_string(localOf(h)) + " ";
        s += ":-";
        if (r.body)
            for (const GROUND_LITERAL& l : r.body->literals)
                s += (l.negated ? " not " : " ") + std::to_string(localOf(l.id));
        s += "  [state " + std::to_string(r.state) + " sh " + std::to_string(r.supportedHead) + " oh " +
             std::to_string(r.openHead) + "]\n";
    }
    std::vector<uint32_t> expected = supportFromValues(p, I.values);
 for (uint32_t k = 0; k < p.atoms; ++k) {
        uint32_t a = atomOfLocal(k);
        s += "atom " + std::to_string(a) + " value " + std::to_string(I.values[a]) + " support " +
             std::to_string(g.supportCount[a]) + " expected " + std::to_string(expected[a]) + "\n";
    }
    return s;
}

void expectConsistent(MODEL_GENERATOR& g, const Program& p, const INTERPRETATION& I, const std::string& where) {
    EXPECT_FALSE(g.recomputeSearchFields(I.values, true)) << where << "\n" << describe(g, p, I);
    EXPECT_FALSE(g.supportCountsDiffer(supportFromValues(p, I.values))) << where << "\n" << describe(g, p, I);
    EXPECT_FALSE(weakFieldsDiffer(p, I.values)) << where;
    EXPECT_EQ(I.mustBeTrueCount, static_cast<uint32_t>(std::count(I.values.begin(), I.values.end(), MUST_BE_TRUE)))
        << where;
}

std::unique_ptr<MODEL_GENERATOR> generatorFor(Program& p, const COST_VECTOR& bound) {
    COST_VECTOR fixed(p.levels, 0);
    return std::make_unique<MODEL_GENERATOR>(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, nullptr, 0,
                                             &bound, 0, nullptr, nullptr, false, &fixed, false, false, false,
                                             false, p.levels, 0, std::vector<uint32_t>{}, std::vector<uint32_t>{});
}

TEST(PropagationProperty, CountersMatchRecomputationAfterEveryUndo) {
    atomOfLocal(7);
    std::mt19937 rng(20261217);
    int checkedPrograms = 0;
    for (int round = 0; round < 400; ++round) {
        Program p = randomProgram(rng, true);
        COST_VECTOR bound(p.levels, round % 2 ? COST_UNLIMITED : 3000);
        std::unique_ptr<MODEL_GENERATOR> g = generatorFor(p, bound);
        INTERPRETATION I(groundAtomCount, UNDEFINED, COST_VECTOR(p.levels, 0));
        g->current = &I;
        g->level = 0;
        g->flaggedTrue.assign(groundAtomCount, 0);
        if (!g->initDataStructures(I)) continue;
        Fields indexed = snapshot(p);
        if (!g->initialPropagation(I)) continue;
        ++checkedPrograms;
        std::string where = "program " + std::to_string(round);
        expectConsistent(*g, p, I, where + " after the initial propagation");

        I.trailEnabled = true;
        g->level = 1;
        struct Choice {
            std::vector<uint8_t> values;
            COST_VECTOR cost;
        };
        std::vector<Choice> open;
        for (int step = 0; step < 30; ++step) {
            std::vector<uint32_t> undefined;
            for (uint32_t k = 0; k < p.atoms; ++k)
                if (I.values[atomOfLocal(k)] == UNDEFINED) undefined.push_back(atomOfLocal(k));
            bool choose = !undefined.empty() && open.size() < 4 && (open.empty() || rng() % 3 != 0);
            if (choose) {
                open.push_back({I.values, I.cost});
                I.pushChoiceMarkers();
                ++g->level;
                uint32_t a = undefined[rng() % undefined.size()];
                switch (rng() % 3) {
                    case 0: g->assignTrue(a); break;
                    case 1: g->assignFalse(a); break;
                    default: g->assignMustBeTrue(a); break;
                }
                if (g->propagate(I)) {
                    expectConsistent(*g, p, I, where + " after a propagation");
                    continue;
                }
            } else if (open.empty()) {
                break;
            }
            I.undoToMarker();
            --g->level;
            g->ruleUndo.unwindTo(g->level);
            g->supportUndo.unwindTo(g->level);
            EXPECT_EQ(I.values, open.back().values) << where;
            EXPECT_EQ(I.cost, open.back().cost) << where;
            open.pop_back();
            expectConsistent(*g, p, I, where + " after an undo");
        }
        g->ruleUndo.unwindAll();
        g->supportUndo.unwindAll();
        EXPECT_EQ(snapshot(p), indexed) << where << ": the logs give back the indexing values";
    }
    EXPECT_GT(checkedPrograms, 200);
}

// ---- whole runs against brute force ----

bool satisfiesRules(const Program& p, uint32_t model) {
    auto in = [&](uint32_t a) { return (model >> localOf(a)) & 1; };
    auto bodyTrue = [&](const GROUND_CONJUNCTION& b) {
        for (size_t i = 0; i < b.size(); ++i)
            if (in(b.literals[i].id) == (i >= b.negativeStart)) return false;
        return true;
    };
    for (const GROUND_RULE& r : p.rules) {
        if (r.body && !bodyTrue(*r.body)) continue;
        bool head = false;
        for (uint32_t h : *r.head) head |= in(h) != 0;
        if (!head) return false;
    }
    for (const GROUND_CONSTRAINT& c : p.constraints)
        if (bodyTrue(c.body)) return false;
    return true;
}

// M is an answer set: a model whose reduct has no smaller model.
bool isAnswerSet(const Program& p, uint32_t model) {
    if (!satisfiesRules(p, model)) return false;
    for (uint32_t smaller = model; smaller != 0;) {
        smaller = (smaller - 1) & model;
        bool modelOfReduct = true;
        for (const GROUND_RULE& r : p.rules) {
            bool applies = true;
            if (r.body)
                for (size_t i = 0; i < r.body->size() && applies; ++i) {
                    uint32_t a = localOf(r.body->literals[i].id);
                    if (i >= r.body->negativeStart)
                        applies = !((model >> a) & 1);  // reduct by the candidate
                    else
                        applies = (smaller >> a) & 1;
                }
            if (!applies) continue;
            bool head = false;
            for (uint32_t h : *r.head) head |= ((smaller >> localOf(h)) & 1) != 0;
            if (!head) {
                modelOfReduct = false;
                break;
            }
        }
        if (modelOfReduct) return false;
    }
    return true;
}

bool collectModel(MODEL_GENERATOR*, void* data, INTERPRETATION* I) {
    uint32_t m = 0;
    for (uint32_t k = 0; k < 8; ++k)
        if (isTrueInAnswerSet(I->values[atomOfLocal(k)])) m |= 1u << k;
    static_cast<std::vector<uint32_t>*>(data)->push_back(m);
    return true;
}

TEST(SearchProperty, AnswerSetsOfHeadCycleFreeProgramsMatchBruteForce) {
    lookaheadHeuristic = false;
    atomOfLocal(7);  // all eight atoms exist before any run
    std::mt19937 rng(17);
    int compared = 0;
    for (int round = 0; round < 600; ++round) {
        negativePtLiterals = round % 2 == 0;
        Program p = randomProgram(rng, false);
        GDG graph(p.rules, {}, 0);
        if (!graph.isHCF()) continue;
        // With --pospts a chosen atom may later be supported only through a
        // positive cycle; finding that is the component support check's job.
        if (!negativePtLiterals && graph.isCyclic()) continue;
        ++compared;
        std::vector<uint32_t> expected;
        for (uint32_t m = 0; m < (1u << p.atoms); ++m)
            if (isAnswerSet(p, m)) expected.push_back(m);
        std::vector<uint32_t> found;
        MODEL_GENERATOR g(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, &found, 0, nullptr, 0, collectModel,
                          nullptr, false, nullptr, false, false, false, false, 0, 0, {}, {});
        g.run();
        std::sort(found.begin(), found.end());
        std::string text;
        for (const GROUND_RULE& r : p.rules) {
            for (uint32_t h : *r.head) text += std::to_string(localOf(h)) + " ";
            text += ":-";
            if (r.body)
                for (const GROUND_LITERAL& l : r.body->literals)
                    text += (l.negated ? " not " : " ") + std::to_string(localOf(l.id));
            text += ". ";
        }
        for (const GROUND_CONSTRAINT& c : p.constraints) {
            text += ":-";
            for (const GROUND_LITERAL& l : c.body.literals)
                text += (l.negated ? " not " : " ") + std::to_string(localOf(l.id));
            text += ". ";
        }
        EXPECT_EQ(found, expected) << "program " << round << (negativePtLiterals ? " --negpts " : " --pospts ")
                                   << text;
    }
    lookaheadHeuristic = true;
    negativePtLiterals = true;
    EXPECT_GT(compared, 250);
}

}  // namespace
}  // namespace zeb
