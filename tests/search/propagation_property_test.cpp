// Properties of propagation on random small ground programs: after every
// propagation and every undo the incremental counters equal a recomputation
// from the values alone, undo restores the values exactly, and the records
// hold their indexing values once the logs are unwound. A second property
// compares the answer sets of whole runs with a brute-force enumeration.
#include <gtest/gtest.h>

#include <random>

#include "builtins/aggregate_kinds.h"
#include "core/settings.h"
#include "core/aggregate_tables.h"
#include "search/model_generator.h"

namespace zeb {
namespace {

// The ground atoms the random programs use: local number k is the atom
// prop_k of the ground atom table.
uint32_t atomOfLocal(uint32_t k) {
    // The ids live as long as the process and are interned in the order of k, so a local number
    // names the same atom in every test. Asking for 7 first creates 0 to 6 as well.
    static std::vector<uint32_t> ids;
    while (ids.size() <= k) ids.push_back(internGroundAtom(ATOM("prop_" + std::to_string(ids.size()) + "/0", {}, PRED_UNKNOWN)));
    // Refreshed at each call, because interpretations and per-atom vectors are sized by this count
    // and an atom interned later would lie past their end.
    groundAtomCount = GROUND_ATOM_TABLE.size();
    return ids[k];
}

// The local number of an atom of the random programs; an aggregate atom
// (not one of the eight) gives 100 plus its id.
uint32_t localOf(uint32_t id) {
    // The search goes through atomOfLocal, so it interns whichever of the eight atoms do not exist
    // yet.
    for (uint32_t k = 0; k < 8; ++k)
        if (atomOfLocal(k) == id) return k;
    // The offset keeps aggregate atoms apart from the local numbers 0 to 7 in failure messages.
    // Such a number is no bit position, so the brute-force functions below take only programs
    // without aggregates.
    return 100 + id;
}

// One random program together with the records the search works on. The generator is given the
// addresses of these vectors, so they must neither move nor be resized while it is in use.
struct Program {
    std::vector<GROUND_RULE> rules;
    std::vector<GROUND_CONSTRAINT> constraints;
    std::vector<GROUND_WEAK_CONSTRAINT> weak;
    uint32_t atoms = 0;
    // The highest level drawn, not the number of different levels: a single weak constraint at
    // level 2 gives 2. The cost vectors get that many entries, none when there are no weak
    // constraints.
    uint32_t levels = 0;
};

// The body may come out empty. Atoms are drawn with replacement, so it may also repeat a literal
// or hold an atom both positive and negated, and the counters have to cope with both.
GROUND_CONJUNCTION randomBody(std::mt19937& rng, uint32_t atoms, int maxLength) {
    std::vector<GROUND_LITERAL> pos, neg;
    int n = std::uniform_int_distribution<int>(0, maxLength)(rng);
    for (int i = 0; i < n; ++i) {
        uint32_t a = atomOfLocal(std::uniform_int_distribution<uint32_t>(0, atoms - 1)(rng));
        (rng() % 3 == 0 ? neg : pos).push_back({a, false});
    }
    for (GROUND_LITERAL& l : neg) l.negated = true;
    // Positive literals must come first: the checks read each position from negativeStart on as
    // negated and do not look at the literal's own flag.
    pos.insert(pos.end(), neg.begin(), neg.end());
    return GROUND_CONJUNCTION(std::move(pos));
}

// Everything is drawn from the one generator passed in, so adding, removing or reordering a draw
// changes every program that follows under the same seed.
Program randomProgram(std::mt19937& rng, bool withWeak) {
    Program p;
    p.atoms = std::uniform_int_distribution<uint32_t>(3, 7)(rng);
    int rules = std::uniform_int_distribution<int>(2, 9)(rng);
    for (int i = 0; i < rules; ++i) {
        GROUND_RULE r;
        r.head = std::make_unique<std::vector<uint32_t>>();
        // One rule in four draws 1 to 3 head positions and the others have exactly one, so about
        // one rule in six is disjunctive. Positions may repeat an atom, which is why support is
        // counted by position.
        int heads = std::uniform_int_distribution<int>(1, rng() % 4 == 0 ? 3 : 1)(rng);
        for (int h = 0; h < heads; ++h)
            r.head->push_back(atomOfLocal(std::uniform_int_distribution<uint32_t>(0, p.atoms - 1)(rng)));
        GROUND_CONJUNCTION body = randomBody(rng, p.atoms, 3);
        // A rule with an empty body keeps a null pointer and is a fact. Code that reads a rule's
        // body has to test the pointer first.
        if (!body.empty()) r.body = std::make_unique<GROUND_CONJUNCTION>(std::move(body));
        p.rules.push_back(std::move(r));
    }
    int constraints = std::uniform_int_distribution<int>(0, 2)(rng);
    for (int i = 0; i < constraints; ++i) {
        GROUND_CONSTRAINT c;
        c.body = randomBody(rng, p.atoms, 3);
        // An empty constraint body would rule out every model. The replacement, "not 0, not 1",
        // only demands that one of the two atoms holds, and both exist since a program has at
        // least three.
        if (c.body.empty()) c.body = GROUND_CONJUNCTION({{atomOfLocal(0), true}, {atomOfLocal(1), true}});
        p.constraints.push_back(std::move(c));
    }
    int weak = withWeak ? std::uniform_int_distribution<int>(0, 3)(rng) : 0;
    for (int i = 0; i < weak; ++i) {
        GROUND_WEAK_CONSTRAINT w;
        w.body = randomBody(rng, p.atoms, 2);
        // Weights run from 1000 to 4000, so the limit of 3000 used in half the rounds of the first
        // test can be passed by one weak constraint or by several together.
        w.weight = TERM::ofInteger(1000 * std::uniform_int_distribution<int>(1, 4)(rng));
        uint32_t level = std::uniform_int_distribution<uint32_t>(1, 2)(rng);
        w.level = TERM::ofInteger(static_cast<int32_t>(level));
        p.levels = std::max(p.levels, level);
        p.weak.push_back(std::move(w));
    }
    return p;
}

// A copy of the counters in program order. Two snapshots are comparable only if no rule or
// constraint was added or removed between them.
struct Fields {
    std::vector<std::array<uint32_t, 7>> rules;
    std::vector<std::array<uint32_t, 3>> constraints, weak;
    friend bool operator==(const Fields&, const Fields&) = default;
};

// Copies the numbers out of the records, so later propagation does not change a snapshot already
// taken.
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
    // Indexed by ground atom id like the values, so atoms that head no rule keep a count of 0.
    std::vector<uint32_t> counts(values.size(), 0);
    for (const GROUND_RULE& r : p.rules) {
        bool bodyFalse = false;
        // A fact has no body that could become false, so it goes on supporting its head unless two
        // different head atoms are true.
        if (r.body)
            for (size_t i = 0; i < r.body->size(); ++i) {
                uint8_t v = values[r.body->literals[i].id];
                if (i < r.body->negativeStart ? v == FALSE : isTrueForPropagation(v)) bodyFalse = true;
            }
        std::vector<uint32_t> trueHeads;
        for (uint32_t h : *r.head)
            if (values[h] > 3) trueHeads.push_back(h);
        // Support counts positions, not atoms. With the head 3 3 5, no true head atom gives 3 two
        // counts and 5 one; with 3 true, 3 keeps its two and 5 gets none; with 3 and 5 both true
        // the rule supports neither.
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
        // Satisfied means that some literal of the body is false, so the weak constraint can no
        // longer add its cost.
        bool satisfied = false;
        for (size_t i = 0; i < w.body.size(); ++i) {
            uint8_t v = values[w.body.literals[i].id];
            bool negated = i >= w.body.negativeStart;
            if (v == UNDEFINED) ++(negated ? openNegative : openPositive);
            if (negated ? isTrueForPropagation(v) : v == FALSE) satisfied = true;
        }
        // Once a literal is false only a nonzero satisfied field is demanded, whatever its value,
        // and the open counters are not compared. Otherwise the field must be 0 and both counters
        // exact.
        if (satisfied ? w.satisfied == 0
                      : (w.satisfied != 0 || w.openPositive != openPositive || w.openNegative != openNegative))
            return true;
    }
    return false;
}

// The program with values and counts, for failure messages.
std::string describe(const MODEL_GENERATOR& g, const Program& p, const INTERPRETATION& I) {
    // The rule lines use local numbers, while the atom lines print ids of the ground atom table
    // and raw values.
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

// Meant for the moments when propagation has finished without contradiction or a level has just
// been undone. The tests do not call it after a contradiction but undo the level first. The checks
// are expectations, so one failure does not hide the others.
void expectConsistent(MODEL_GENERATOR& g, const Program& p, const INTERPRETATION& I, const std::string& where) {
    EXPECT_FALSE(g.recomputeSearchFields(I.values, true)) << where << "\n" << describe(g, p, I);
    EXPECT_FALSE(g.supportCountsDiffer(supportFromValues(p, I.values))) << where << "\n" << describe(g, p, I);
    EXPECT_FALSE(weakFieldsDiffer(p, I.values)) << where;
    // The interpretation keeps this count incrementally, so both the assignments and the undo have
    // to maintain it. Here it is counted afresh over all atoms, aggregate atoms included.
    EXPECT_EQ(I.mustBeTrueCount, static_cast<uint32_t>(std::count(I.values.begin(), I.values.end(), MUST_BE_TRUE)))
        << where;
}

// The search counters are written into the program's own records, which is what lets snapshot and
// the recomputations read them from the Program.
std::unique_ptr<MODEL_GENERATOR> generatorFor(Program& p, const COST_VECTOR& bound, int flags = 0) {
    COST_VECTOR fixed(p.levels, 0);
    return std::make_unique<MODEL_GENERATOR>(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, nullptr, 0,
                                             &bound, flags, nullptr, nullptr, false, &fixed, false, false, false,
                                             false, p.levels, 0, std::vector<uint32_t>{}, std::vector<uint32_t>{});
}

// Gives the generator its interpretation, at level 0 with no atom flagged.
void attach(MODEL_GENERATOR& g, INTERPRETATION& I) {
    g.current = &I;
    g.level = 0;
    // Sized by the current number of ground atoms, so each atom of the program, aggregate atoms
    // too, must be interned before this call.
    g.flaggedTrue.assign(groundAtomCount, 0);
}

// The program's atoms that are still undefined, in local order.
std::vector<uint32_t> undefinedAtoms(const Program& p, const INTERPRETATION& I) {
    // Aggregate atoms are left out, so a test never chooses one directly. The fixed order makes a
    // random pick depend only on the values and the seed, which the comparison of two walks relies
    // on.
    std::vector<uint32_t> undefined;
    for (uint32_t k = 0; k < p.atoms; ++k)
        if (I.values[atomOfLocal(k)] == UNDEFINED) undefined.push_back(atomOfLocal(k));
    return undefined;
}

// Makes one of the undefined atoms true, false or must-be-true at random.
void assignRandomly(MODEL_GENERATOR& g, const std::vector<uint32_t>& undefined, std::mt19937& rng) {
    // The list must not be empty, since its size is the divisor. The callers test this before they
    // open a level.
    uint32_t a = undefined[rng() % undefined.size()];
    switch (rng() % 3) {
        case 0: g.assignTrue(a); break;
        case 1: g.assignFalse(a); break;
        default: g.assignMustBeTrue(a); break;
    }
}

// Opens a choice level, makes one random assignment there and propagates it.
bool chooseAndPropagate(MODEL_GENERATOR& g, INTERPRETATION& I, const std::vector<uint32_t>& undefined,
                        std::mt19937& rng) {
    // The marker and the new level come before the assignment, so that the assignment and all it
    // entails belong to this level and are taken back with it.
    I.pushChoiceMarkers();
    ++g.level;
    assignRandomly(g, undefined, rng);
    // False reports a contradiction, and the level then stays open: the caller still owes one
    // undoLevel for it.
    return g.propagate(I);
}

// Takes the newest choice level back: the values and every undo log.
void undoLevel(MODEL_GENERATOR& g, INTERPRETATION& I) {
    // Undoes exactly one chooseAndPropagate. The level is lowered before the logs are unwound,
    // because unwindTo is given the level to return to, not the one being left.
    I.undoToMarker();
    --g.level;
    g.ruleUndo.unwindTo(g.level);
    g.supportUndo.unwindTo(g.level);
    g.aggregateUndo.unwindTo(g.level);
}

TEST(PropagationProperty, CountersMatchRecomputationAfterEveryUndo) {
    // Creates all eight atoms up front, so that the atom count cannot grow after an interpretation
    // has been sized by it.
    atomOfLocal(7);
    // The fixed seed lets the program number in a failure message lead back to the same program on
    // the next run.
    std::mt19937 rng(20261217);
    int checkedPrograms = 0;
    for (int round = 0; round < 400; ++round) {
        Program p = randomProgram(rng, true);
        // Odd rounds have no cost limit; even rounds allow 3000 at each level, so there a
        // contradiction may also come from the weak constraints.
        COST_VECTOR bound(p.levels, round % 2 ? COST_UNLIMITED : 3000);
        std::unique_ptr<MODEL_GENERATOR> g = generatorFor(p, bound);
        INTERPRETATION I(groundAtomCount, UNDEFINED, COST_VECTOR(p.levels, 0));
        attach(*g, I);
        if (!g->initDataStructures(I)) continue;
        // Taken after indexing but before the first propagation, because this is the state that
        // unwinding the whole logs must bring back at the end of the round.
        Fields indexed = snapshot(p);
        if (!g->initialPropagation(I)) continue;
        ++checkedPrograms;
        std::string where = "program " + std::to_string(round);
        expectConsistent(*g, p, I, where + " after the initial propagation");

        // The trail starts only now, so the results of the initial propagation lie under every
        // marker and no undo removes them. With the level at 1, the first choice is made at level
        // 2 and its undo returns to 1.
        I.trailEnabled = true;
        g->level = 1;
        // What the interpretation held just before a choice; the undo of that choice must give
        // back exactly this.
        struct Choice {
            std::vector<uint8_t> values;
            COST_VECTOR cost;
        };
        std::vector<Choice> open;
        for (int step = 0; step < 30; ++step) {
            std::vector<uint32_t> undefined = undefinedAtoms(p, I);
            // At most four choices are open at once. With none open the walk must choose;
            // otherwise it chooses two times in three and goes back one level the third time, so
            // new choices are also made after undos.
            bool choose = !undefined.empty() && open.size() < 4 && (open.empty() || rng() % 3 != 0);
            if (choose) {
                open.push_back({I.values, I.cost});
                if (chooseAndPropagate(*g, I, undefined, rng)) {
                    expectConsistent(*g, p, I, where + " after a propagation");
                    // After a propagation that succeeded the level stays open. After a
                    // contradiction control falls through to the undo below, which takes back the
                    // choice just made.
                    continue;
                }
            } else if (open.empty()) {
                // No choice is open and no atom is undefined, so there is nothing left to choose
                // or to undo.
                break;
            }
            undoLevel(*g, I);
            EXPECT_EQ(I.values, open.back().values) << where;
            EXPECT_EQ(I.cost, open.back().cost) << where;
            open.pop_back();
            expectConsistent(*g, p, I, where + " after an undo");
        }
        // The walk may stop with choices still open. Unwinding the logs restores the records
        // whatever the depth, while the values in the interpretation stay as they are, and
        // snapshot does not read them.
        g->ruleUndo.unwindAll();
        g->supportUndo.unwindAll();
        EXPECT_EQ(snapshot(p), indexed) << where << ": the logs give back the indexing values";
    }
    // Rounds refuted at once are skipped without a check, so this makes sure that more than half
    // of the 400 programs were really tested.
    EXPECT_GT(checkedPrograms, 200);
}

// The values after each step of a random walk of choices, propagations and
// undos (none after a contradiction), with integrity constraints counted or
// kept lazily.
std::vector<std::vector<uint8_t>> walkValues(Program& p, uint32_t seed, bool lazy) {
    // Two walks with the same program and seed make the same choices as long as their values
    // agree, so the first difference in the traces is a difference in propagation. An empty trace
    // means the program was refuted before any choice.
    std::vector<std::vector<uint8_t>> trace;
    std::mt19937 rng(seed);
    COST_VECTOR bound(p.levels, COST_UNLIMITED);
    std::unique_ptr<MODEL_GENERATOR> g = generatorFor(p, bound);
    INTERPRETATION I(groundAtomCount, UNDEFINED, COST_VECTOR(p.levels, 0));
    attach(*g, I);
    if (!g->initDataStructures(I)) return trace;
    // Set after the indexing, so that both walks index alike and can differ only from the first
    // propagation on.
    g->lazyConstraints = lazy;
    if (!g->initialPropagation(I)) return trace;
    trace.push_back(I.values);
    I.trailEnabled = true;
    g->level = 1;
    int open = 0;
    for (int step = 0; step < 30; ++step) {
        std::vector<uint32_t> undefined = undefinedAtoms(p, I);
        if (!undefined.empty() && open < 4 && (open == 0 || rng() % 3 != 0)) {
            ++open;
            // A contradiction may be met at another moment, after other
            // assignments: only its being met is compared.
            bool ok = chooseAndPropagate(*g, I, undefined, rng);
            // An empty vector stands for a contradiction. It cannot be mistaken for a successful
            // step, whose values cover at least the eight atoms.
            trace.push_back(ok ? I.values : std::vector<uint8_t>{});
            if (ok) continue;
        } else if (open == 0) {
            break;
        }
        undoLevel(*g, I);
        --open;
        // Recorded after the undo, so the trace also shows whether both ways return to the same
        // values.
        trace.push_back(I.values);
    }
    // Gives the records back as the indexing left them, since the caller walks the same program a
    // second time.
    g->ruleUndo.unwindAll();
    g->supportUndo.unwindAll();
    return trace;
}

// Lazily kept integrity constraints (no visit when a literal becomes false,
// no counts for two literals) propagate exactly what counted ones do, and
// fail exactly where they fail.
TEST(PropagationProperty, LazyConstraintsPropagateAsCountedOnes) {
    atomOfLocal(7);
    std::mt19937 rng(20261218);
    for (int round = 0; round < 400; ++round) {
        Program p = randomProgram(rng, false);
        // Drawn once per round and given to both walks. Separate seeds would lead to different
        // choices and make the traces incomparable.
        uint32_t seed = static_cast<uint32_t>(rng());
        std::vector<std::vector<uint8_t>> counted = walkValues(p, seed, false);
        std::vector<std::vector<uint8_t>> lazy = walkValues(p, seed, true);
        EXPECT_EQ(lazy, counted) << "program " << round;
    }
}

// The component support check keeps source pointers across propagations
// and undos; at every check the atoms with a source must be those that a
// recomputation from scratch finds supported (the generator's self-check
// ends the run with an internal error otherwise). Disjunctive rules whose
// heads lie in two components make a source blocked by a true head atom
// outside.
TEST(PropagationProperty, ComponentSourcesMatchRecomputationAfterEveryUndo) {
    atomOfLocal(7);
    std::mt19937 rng(20261219);
    int checkedPrograms = 0;
    for (int round = 0; round < 3000; ++round) {
        Program p = randomProgram(rng, false);
        // Every third rule or so gets one more head position, which makes disjunctive heads much
        // more frequent than randomProgram alone does. The added atom may already be in the head.
        for (GROUND_RULE& r : p.rules)
            if (rng() % 3 == 0) r.head->push_back(atomOfLocal(std::uniform_int_distribution<uint32_t>(0, p.atoms - 1)(rng)));
        COST_VECTOR bound(0, 0);
        std::unique_ptr<MODEL_GENERATOR> g = generatorFor(p, bound, COMPONENT_CHECKS);
        // The generator decides for itself whether the program needs component checks. Where it
        // does not, there are no source pointers to test.
        if (!g->checkComponents) continue;
        g->verifySources = true;
        INTERPRETATION I(groundAtomCount, UNDEFINED, COST_VECTOR(0, 0));
        attach(*g, I);
        if (!g->initDataStructures(I) || !g->initialPropagation(I)) continue;
        ++checkedPrograms;
        I.trailEnabled = true;
        g->level = 1;
        std::vector<std::vector<uint8_t>> open;
        for (int step = 0; step < 40; ++step) {
            std::vector<uint32_t> undefined = undefinedAtoms(p, I);
            if (!undefined.empty() && open.size() < 5 && (open.empty() || rng() % 3 != 0)) {
                open.push_back(I.values);
                // Nothing is compared here after a success: the self-check switched on above works
                // during the propagation itself, and the test only adds the comparison of values
                // after an undo.
                if (chooseAndPropagate(*g, I, undefined, rng)) continue;
            } else if (open.empty()) {
                break;
            }
            undoLevel(*g, I);
            EXPECT_EQ(I.values, open.back()) << "program " << round;
            open.pop_back();
        }
        g->ruleUndo.unwindAll();
        g->supportUndo.unwindAll();
    }
    // Many programs are skipped, either for lack of component checks or because they are refuted
    // at once; hence the 3000 rounds and a minimum on what is left.
    EXPECT_GT(checkedPrograms, 300);
}

// ---- the same with aggregate atoms in the bodies ----

// An aggregate of a random program: its shared function, kind and elements
// ({value, atom}), all undefined when built, as the grounder leaves them.
struct RandomAggregate {
    // Not owned. The search moves the bounds inside this object, so reading through the pointer
    // gives the current ones.
    const AGGREGATEFUNCTION* function;
    int32_t kind;
    std::vector<std::pair<int32_t, uint32_t>> elements;
    // Kept because #max and #min are expected to show these bounds as long as none of their
    // elements is decided.
    int32_t lower, upper;  // the bounds as built
};

// A ground aggregate atom over a shared set and a shared function, with the
// guards [lo, hi].
uint32_t sharedAggregateAtom(int32_t kind, const std::vector<std::pair<int32_t, uint32_t>>& elements, int32_t lo,
                             int32_t hi, std::vector<RandomAggregate>& out) {
    AGGREGATE_SPEC spec;
    spec.kind = kind;
    std::unique_ptr<AGGREGATEFUNCTION> f = makeAggregateFunction(spec);
    f->reset();
    f->groundSet = std::make_unique<GROUND_SET>();
    for (auto [value, atom] : elements) {
        f->groundSet->elements.push_back({TERM::ofInteger(value), atom});
        ++f->groundSet->count;
        // The set and the function must see the same elements: the set links values to atoms, the
        // function derives its first bounds from the values.
        f->addUndefinedElement(TERM::ofInteger(value));
    }
    f->finalize();
    // Indexed by the kind, so the order of the names must follow the values of the AGGR constants.
    static const char* names[] = {"", "", "#count", "#max", "#min", "#sum", "#times"};
    ATOM atom;
    atom.predicate = static_cast<uint32_t>(PREDICATE_TABLE.insert(names[kind], 0, PRED_AGGREGATE).index);
    atom.aggregate = std::make_unique<AGGREGATE_ATOM>();
    atom.aggregate->function = std::move(f);
    atom.aggregate->lowerGuard = TERM::ofInteger(lo);
    atom.aggregate->upperGuard = TERM::ofInteger(hi);
    internAggregateFunction(*atom.aggregate);
    // Interning may replace the function just built by an equal one from an earlier atom, so the
    // pointer is taken from the atom afterwards and not from f, which has been moved from.
    const AGGREGATEFUNCTION* shared = &atom.aggregate->effectiveFunction();
    uint32_t id = internGroundAtom(atom);
    groundAtomCount = GROUND_ATOM_TABLE.size();
    bool known = false;
    // The same function under other guards gives a second atom but no second entry. The bounds
    // recorded for a new entry are those as built only if earlier searches have unwound their
    // aggregate logs.
    for (const RandomAggregate& a : out) known = known || a.function == shared;
    if (!known) out.push_back({shared, kind, elements, shared->lowerBound, shared->upperBound});
    return id;
}

// Adds one to three aggregate atoms (#count, #sum with negative weights,
// #min, #max; the same function now and then under other guards) to random
// rule bodies and constraints, positive or negated.
std::vector<RandomAggregate> addAggregates(std::mt19937& rng, Program& p) {
    std::vector<RandomAggregate> aggregates;
    const int32_t kinds[] = {AGGR_COUNT, AGGR_SUM, AGGR_MIN, AGGR_MAX};
    int n = std::uniform_int_distribution<int>(1, 3)(rng);
    int32_t kind = 0;
    std::vector<std::pair<int32_t, uint32_t>> elements;
    for (int i = 0; i < n; ++i) {
        // From the second atom on, one time in three the previous kind and elements are kept and
        // only new guards are drawn, so that two atoms share one function.
        if (elements.empty() || rng() % 3 != 0) {
            kind = kinds[rng() % 4];
            elements.clear();
            int size = std::uniform_int_distribution<int>(1, 4)(rng);
            for (int e = 0; e < size; ++e) {
                int32_t value = std::uniform_int_distribution<int32_t>(kind == AGGR_SUM ? -3 : 0, 4)(rng);
                uint32_t atom = atomOfLocal(std::uniform_int_distribution<uint32_t>(0, p.atoms - 1)(rng));
                // The elements form a set, so a repeated pair is dropped and the size may fall
                // below the one drawn. The same value with another atom stays. The first pair
                // always enters, so the set is never empty.
                if (std::find(elements.begin(), elements.end(), std::make_pair(value, atom)) == elements.end())
                    elements.push_back({value, atom});
            }
        }
        int32_t lo = std::uniform_int_distribution<int32_t>(-3, 4)(rng);
        int32_t hi = lo + std::uniform_int_distribution<int32_t>(0, 4)(rng);
        // Stands for a missing lower guard: with at most four elements of weight -3 to 4, no sum
        // leaves -12 to 16. Widening moves the guards only apart, so lo never exceeds hi.
        if (rng() % 4 == 0) lo = -1000000;
        if (rng() % 4 == 0) hi = 1000000;
        GROUND_LITERAL literal{sharedAggregateAtom(kind, elements, lo, hi, aggregates), rng() % 3 == 0};
        GROUND_CONJUNCTION* body = nullptr;
        // One index runs over the rules and then the constraints: with 3 rules and 2 constraints,
        // 4 means the second constraint. Weak constraints get no aggregates.
        size_t target = rng() % (p.rules.size() + p.constraints.size());
        if (target < p.rules.size()) {
            GROUND_RULE& r = p.rules[target];
            // A fact gets a body here, so the rule now depends on the aggregate.
            if (!r.body) r.body = std::make_unique<GROUND_CONJUNCTION>();
            body = r.body.get();
        } else {
            body = &p.constraints[target - p.rules.size()].body;
        }
        std::vector<GROUND_LITERAL> literals = body->literals;
        // A positive literal goes in at the end of the positive part and a negated one at the very
        // end, which keeps the two parts apart. The conjunction is then built anew, so that its
        // negativeStart fits the longer list.
        literals.insert(literal.negated ? literals.end() : literals.begin() + static_cast<long>(body->negativeStart),
                        literal);
        *body = GROUND_CONJUNCTION(std::move(literals));
    }
    return aggregates;
}

// The bounds an aggregate has from its elements' values alone. Once an
// element is decided the search keeps the bounds of its own reading; while
// all are undefined #max and #min keep the grounder's.
std::pair<int32_t, int32_t> boundsFromValues(const RandomAggregate& a, const std::vector<uint8_t>& values) {
    int64_t trueSum = 0, negativeOpen = 0, positiveOpen = 0;
    int32_t trues = 0, falses = 0;
    std::vector<int32_t> trueValues, openValues;
    for (auto [value, atom] : a.elements) {
        uint8_t v = values[atom];
        if (v == FALSE) {
            ++falses;
        } else if (v == UNDEFINED) {
            openValues.push_back(value);
            (value < 0 ? negativeOpen : positiveOpen) += value;
        } else {
            // Any value that is neither false nor undefined counts as true here, must-be-true
            // included.
            ++trues;
            trueSum += value;
            trueValues.push_back(value);
        }
    }
    const int32_t n = static_cast<int32_t>(a.elements.size());
    // With four elements, one true and one false, the count lies in 1..3: the true ones are
    // certain, and all but the false ones are possible.
    if (a.kind == AGGR_COUNT) return {trues, n - falses};
    // Open negative weights can only lower the sum and open positive ones only raise it. With 2
    // true and -3 and 4 open, the bounds are 2 - 3 = -1 and 2 + 4 = 6.
    if (a.kind == AGGR_SUM)
        return {static_cast<int32_t>(trueSum + negativeOpen), static_cast<int32_t>(trueSum + positiveOpen)};
    if (trues + falses == 0) return {a.lower, a.upper};
    // With all elements false, #max and #min alike are expected to have both bounds at INT32_MIN.
    if (trueValues.empty() && openValues.empty()) return {INT32_MIN, INT32_MIN};
    // For an empty list both iterators are the end and must not be dereferenced. The next line can
    // do so because an open value exists whenever there is no true one; the later lines test for
    // it.
    auto [openMin, openMax] = std::minmax_element(openValues.begin(), openValues.end());
    if (trueValues.empty()) return {*openMin, *openMax};
    // A true value holds the lower bound of a #max, and only a larger open value can raise the
    // upper one: with 2 true and 1 and 4 open, the bounds are 2..4.
    if (a.kind == AGGR_MAX) {
        int32_t best = *std::max_element(trueValues.begin(), trueValues.end());
        return {best, openValues.empty() ? best : std::max(best, *openMax)};
    }
    // The mirror image for #min: with 2 true and 1 and 4 open, the true value gives the upper
    // bound and the smaller open one the lower, 1..2.
    int32_t best = *std::min_element(trueValues.begin(), trueValues.end());
    return {openValues.empty() ? best : std::min(best, *openMin), best};
}

// Copies of the bounds in the order of the aggregates, so that they can be compared after the
// search has moved them.
std::vector<std::pair<int32_t, int32_t>> currentBounds(const std::vector<RandomAggregate>& aggregates) {
    std::vector<std::pair<int32_t, int32_t>> bounds;
    for (const RandomAggregate& a : aggregates) bounds.push_back({a.function->lowerBound, a.function->upperBound});
    return bounds;
}

// Each element is printed as value:atom=truth value, with the atom's local number.
std::string describeAggregates(const std::vector<RandomAggregate>& aggregates, const std::vector<uint8_t>& values) {
    static const char* names[] = {"", "", "#count", "#max", "#min", "#sum", "#times"};
    std::string s;
    for (const RandomAggregate& a : aggregates) {
        s += names[a.kind];
        s += "{";
        for (auto [value, atom] : a.elements)
            s += " " + std::to_string(value) + ":" + std::to_string(localOf(atom)) + "=" + std::to_string(values[atom]);
        auto [lower, upper] = boundsFromValues(a, values);
        s += " } bounds " + std::to_string(a.function->lowerBound) + ".." + std::to_string(a.function->upperBound) +
             " expected " + std::to_string(lower) + ".." + std::to_string(upper) + "\n";
    }
    return s;
}

// All aggregates are compared in one go, so a failure message shows the whole set, including those
// that agree.
void expectAggregatesConsistent(const std::vector<RandomAggregate>& aggregates, const std::vector<uint8_t>& values,
                                const std::string& where) {
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (const RandomAggregate& a : aggregates) expected.push_back(boundsFromValues(a, values));
    EXPECT_EQ(currentBounds(aggregates), expected) << where << "\n" << describeAggregates(aggregates, values);
}

TEST(PropagationProperty, AggregateBoundsMatchRecomputationAfterEveryUndo) {
    atomOfLocal(7);
    std::mt19937 rng(20261218);
    int checkedPrograms = 0, undos = 0;
    for (int round = 0; round < 400; ++round) {
        Program p = randomProgram(rng, round % 2 == 0);
        // Must come before the interpretation is made, since each new aggregate atom raises the
        // atom count that sizes it.
        std::vector<RandomAggregate> aggregates = addAggregates(rng, p);
        COST_VECTOR bound(p.levels, COST_UNLIMITED);
        std::unique_ptr<MODEL_GENERATOR> g = generatorFor(p, bound);
        INTERPRETATION I(groundAtomCount, UNDEFINED, COST_VECTOR(p.levels, 0));
        attach(*g, I);
        // Taken before the indexing, because that may already move bounds; they are to return to
        // this state even when the indexing fails.
        std::vector<std::pair<int32_t, int32_t>> built = currentBounds(aggregates);
        std::string where = "program " + std::to_string(round);
        if (!g->initDataStructures(I)) {
            g->aggregateUndo.unwindAll();
            EXPECT_EQ(currentBounds(aggregates), built) << where;
            continue;
        }
        Fields indexed = snapshot(p);
        // A failed initial propagation does not leave the round early: the bounds it moved lie in
        // shared functions and still have to be unwound below.
        if (g->initialPropagation(I)) {
            ++checkedPrograms;
            expectConsistent(*g, p, I, where + " after the initial propagation");
            expectAggregatesConsistent(aggregates, I.values, where + " after the initial propagation");
            I.trailEnabled = true;
            g->level = 1;
            struct Choice {
                std::vector<uint8_t> values;
                std::vector<std::pair<int32_t, int32_t>> bounds;
            };
            std::vector<Choice> open;
            for (int step = 0; step < 30; ++step) {
                std::vector<uint32_t> undefined = undefinedAtoms(p, I);
                bool choose = !undefined.empty() && open.size() < 4 && (open.empty() || rng() % 3 != 0);
                if (choose) {
                    open.push_back({I.values, currentBounds(aggregates)});
                    if (chooseAndPropagate(*g, I, undefined, rng)) {
                        expectConsistent(*g, p, I, where + " after a propagation");
                        expectAggregatesConsistent(aggregates, I.values, where + " after a propagation");
                        continue;
                    }
                } else if (open.empty()) {
                    break;
                }
                undoLevel(*g, I);
                ++undos;
                EXPECT_EQ(I.values, open.back().values) << where;
                EXPECT_EQ(currentBounds(aggregates), open.back().bounds) << where;
                open.pop_back();
                expectConsistent(*g, p, I, where + " after an undo");
                expectAggregatesConsistent(aggregates, I.values, where + " after an undo");
            }
        }
        g->ruleUndo.unwindAll();
        g->supportUndo.unwindAll();
        // The aggregate functions outlive this program, and a later one may share them, so their
        // bounds have to be given back before the next round.
        g->aggregateUndo.unwindAll();
        EXPECT_EQ(snapshot(p), indexed) << where << ": the logs give back the indexing values";
        EXPECT_EQ(currentBounds(aggregates), built) << where << ": the shared functions hold their bounds again";
    }
    EXPECT_GT(checkedPrograms, 200);
    // Makes sure the walks went back often enough for the undo of the aggregate bounds to be
    // exercised, not just their propagation.
    EXPECT_GT(undos, 1000);
}

// ---- whole runs against brute force ----

bool satisfiesRules(const Program& p, uint32_t model) {
    // The candidate is a bit set in which bit k stands for the local atom k.
    auto in = [&](uint32_t a) { return (model >> localOf(a)) & 1; };
    auto bodyTrue = [&](const GROUND_CONJUNCTION& b) {
        // A positive literal fails when its atom is out and a negated one when it is in, so one
        // comparison with the position covers both. An empty body is true.
        for (size_t i = 0; i < b.size(); ++i)
            if (in(b.literals[i].id) == (i >= b.negativeStart)) return false;
        return true;
    };
    for (const GROUND_RULE& r : p.rules) {
        if (r.body && !bodyTrue(*r.body)) continue;
        bool head = false;
        // A disjunctive head is satisfied by any one of its atoms.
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
        // Steps through all proper subsets of the candidate in falling order and ends after the
        // empty one: from 5 come 4, 1 and 0. A candidate of 0 has no proper subset, so being a
        // model is enough.
        smaller = (smaller - 1) & model;
        bool modelOfReduct = true;
        // The reduct is not built but evaluated on the fly: negated literals are read from the
        // candidate, positive ones and heads from the subset. Constraints play no part here, as
        // the candidate has already passed them.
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

// Stores each answer set as the same kind of bit set that the brute force counts through.
// Returning true lets the run go on, since all answer sets are wanted.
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
        // At most 2^7 = 128 candidates. They are tried in rising order, so the expected list is
        // already sorted.
        for (uint32_t m = 0; m < (1u << p.atoms); ++m)
            if (isAnswerSet(p, m)) expected.push_back(m);
        std::vector<uint32_t> found;
        MODEL_GENERATOR g(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, &found, 0, nullptr, 0, collectModel,
                          nullptr, false, nullptr, false, false, false, false, 0, 0, {}, {});
        g.run();
        // The search finds answer sets in its own order. Sorting removes only that difference:
        // duplicates stay, so an answer set reported twice still fails the comparison.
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
    // Both settings are global, so they are put back for whatever test runs next in the same
    // process.
    lookaheadHeuristic = true;
    negativePtLiterals = true;
    EXPECT_GT(compared, 250);
}

// The lean look-ahead propagation against the generator's own: on random
// programs, with and without component checks and under both kinds of
// choice literals, every look-ahead is run both ways under verification (a
// different verdict or a different sequence of assignments is an internal
// error), and the run finds the same answer sets with the same figures as a
// run without it.
TEST(SearchProperty, LeanLookaheadsMakeTheGeneratorsInferences) {
    atomOfLocal(7);
    std::mt19937 rng(23);
    int lean = 0;
    for (int round = 0; round < 800; ++round) {
        // Changes every two rounds, while the flags change every round, so four successive rounds
        // cover all combinations of the two.
        negativePtLiterals = round % 4 < 2;
        const int flags = round % 2 ? COMPONENT_CHECKS : 0;
        Program p = randomProgram(rng, false);
        // The results of one run that must not depend on the way look-aheads are propagated; only
        // used may differ.
        struct Run {
            std::vector<uint32_t> models;
            uint32_t lookaheads, failed, choicePoints;
            bool used;
        };
        // Each run gets a fresh generator over the same program, so the two differ in useLean
        // alone.
        auto run = [&](bool useLean) {
            std::vector<uint32_t> found;
            MODEL_GENERATOR g(&p.rules, &p.constraints, &p.weak, nullptr, nullptr, &found, 0, nullptr, flags,
                              collectModel, nullptr, false, nullptr, false, false, false, false, 0, 0, {}, {});
            g.useLean = useLean;
            g.verifyLean = true;
            g.run();
            return Run{found, g.lookaheadCount, g.failedLookaheadCount, g.choicePoints, g.leanUsed};
        };
        Run withLean = run(true), without = run(false);
        lean += withLean.used;
        EXPECT_FALSE(without.used);
        // The answer sets are left unsorted on purpose: both runs must also find them in the same
        // order.
        EXPECT_EQ(withLean.models, without.models) << "program " << round;
        EXPECT_EQ(withLean.lookaheads, without.lookaheads) << "program " << round;
        EXPECT_EQ(withLean.failed, without.failed) << "program " << round;
        EXPECT_EQ(withLean.choicePoints, without.choicePoints) << "program " << round;
    }
    negativePtLiterals = true;
    // The lean propagation is not used in every program, so this demands that it took part in more
    // than 600 of the 800.
    EXPECT_GT(lean, 600);
}

}  // namespace
}  // namespace zeb
