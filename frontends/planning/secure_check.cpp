// The secure-plan check. A plan is secure when executing its actions reaches
// the goal from every initial state and along every evolution of the
// domain without an absurd transition. The check builds, per plan, a ground
// program whose answer sets are the executions that go wrong, and calls the
// plan secure when a nested search finds none.
#include "frontends/planning/secure_check.h"

#include <algorithm>
#include <iostream>
#include <string_view>

#include "analysis/gdg.h"
#include "core/store.h"
#include "core/settings.h"
#include "frontends/planning/plan_records.h"
#include "frontends/planning/plan_translation.h"
#include "frontends/planning/planning.h"
#include "core/aggregate_tables.h"
#include "search/model_generator.h"

namespace zeb {

std::vector<uint8_t> fluentAtomFlags;
std::vector<uint8_t> actionAtomFlags;
std::vector<uint8_t> costAtomFlags;
std::array<PlanCache, 2> planCaches;
std::vector<std::vector<GROUND_RULE>> stepRules;
std::vector<std::vector<std::vector<size_t>>> stepConflicts;

void destroyPlanCaches() {
    for (PlanCache& cache : planCaches) {
        cache.results.clear();
        cache.order.clear();
    }
}

StateBitArray newStateBitArray() { return StateBitArray(actionAtomFlags.size(), 0); }
StateBitArray copyStateBitArray(const StateBitArray& array) { return array; }

void markTrueActions(const INTERPRETATION& I, StateBitArray& array) {
    const size_t n = std::min({array.size(), actionAtomFlags.size(), static_cast<size_t>(I.size())});
    for (size_t i = 0; i < n; ++i)
        if (actionAtomFlags[i] && isTrueInAnswerSet(I.values[i])) array[i] = 1;
}

int64_t atomTime(uint32_t atom) {
    const ATOM& a = GROUND_ATOM_TABLE.atomOf(atom);
    if (a.args.empty() || !a.args.back().isInteger()) return -1;
    return a.args.back().integerValue();
}

static bool flagged(const std::vector<uint8_t>& flags, uint32_t atom) { return atom < flags.size() && flags[atom]; }

// ---- preparation ----

enum AtomRole : uint8_t { ROLE_NONE, ROLE_FLUENT, ROLE_ACTION, ROLE_COST };

static AtomRole roleOfPredicate(uint32_t predicate) {
    std::string_view name = PREDICATE_TABLE.shortName(predicate);
    std::string_view positive = !name.empty() && name[0] == '-' ? name.substr(1) : name;
    if (isFluent(positive)) return ROLE_FLUENT;
    if (isAction(name)) return ROLE_ACTION;
    if (costsUsed && name.rfind("$costs_", 0) == 0) return ROLE_COST;
    return ROLE_NONE;
}

// The flag arrays, one byte per ground atom, with the role of each atom's
// predicate looked up once per predicate.
static void flagAtoms() {
    const uint32_t n = GROUND_ATOM_TABLE.size();
    fluentAtomFlags.assign(n, 0);
    actionAtomFlags.assign(n, 0);
    costAtomFlags.assign(n, 0);
    std::vector<int16_t> roles(PREDICATE_TABLE.size(), -1);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t p = GROUND_ATOM_TABLE.atomOf(i).predicate;
        if (p >= roles.size()) roles.resize(p + 1, -1);
        if (roles[p] < 0) roles[p] = roleOfPredicate(p);
        switch (roles[p]) {
            case ROLE_FLUENT: fluentAtomFlags[i] = 1; break;
            case ROLE_ACTION: actionAtomFlags[i] = 1; break;
            case ROLE_COST: costAtomFlags[i] = 1; break;
            default: break;
        }
    }
}

// Whether some component of the rules' graph (with negative and disjunctive
// edges) has a negative edge inside it.
static bool hasNegationInsideComponent(std::vector<GROUND_RULE>& rules) {
    static const std::vector<GROUND_CONSTRAINT> noConstraints;
    GDG graph(rules, noConstraints, DG_WITH_NEGATION_AND_DISJUNCTION);
    graph.computeComponentFlags();
    for (uint8_t f : graph.notStratified)
        if (f) return true;
    return false;
}

// Two atoms of complementary predicates (names that differ exactly by a
// leading "-") with equal arguments.
static bool complementary(uint32_t x, uint32_t y) {
    const ATOM& a = GROUND_ATOM_TABLE.atomOf(x);
    const ATOM& b = GROUND_ATOM_TABLE.atomOf(y);
    if (a.isAggregate() || b.isAggregate() || a.args.size() != b.args.size()) return false;
    std::string_view na = PREDICATE_TABLE.shortName(a.predicate);
    std::string_view nb = PREDICATE_TABLE.shortName(b.predicate);
    const bool differ = (na.size() == nb.size() + 1 && na[0] == '-' && na.substr(1) == nb) ||
                        (nb.size() == na.size() + 1 && nb[0] == '-' && nb.substr(1) == na);
    return differ && a.args == b.args;
}

// Whether literal r of a later rule contradicts literal l of an earlier one;
// `stop` is set when the scan of the later rule must end here.
static bool contradicts(const GROUND_LITERAL& l, const GROUND_LITERAL& r, bool& stop) {
    if (l.negated) {
        if (r.negated) {
            stop = true;
            return false;
        }
        return r.id == l.id;
    }
    if (r.negated) return r.id == l.id;
    return complementary(l.id, r.id);
}

// The conflicts of the rules of step t: rule H conflicts with an earlier
// rule G once for every fluent literal of G at time t that some literal of
// H contradicts.
static void findStepConflicts(size_t t) {
    std::vector<GROUND_RULE>& rules = stepRules[t];
    for (size_t g = 0; g < rules.size(); ++g) {
        if (!rules[g].body) continue;
        for (size_t h = g + 1; h < rules.size(); ++h) {
            if (!rules[h].body) continue;
            for (const GROUND_LITERAL& l : rules[g].body->literals) {
                if (!flagged(fluentAtomFlags, l.id) || atomTime(l.id) != static_cast<int64_t>(t)) continue;
                for (const GROUND_LITERAL& r : rules[h].body->literals) {
                    bool stop = false;
                    if (contradicts(l, r, stop)) {
                        stepConflicts[t][g].push_back(h);
                        break;
                    }
                    if (stop) break;
                }
            }
        }
    }
}

bool enumeratePlanStates(size_t position, size_t step, std::vector<size_t>& chosen,
                         std::vector<uint8_t>& excluded) {
    std::vector<GROUND_RULE>& rules = stepRules[step];
    if (position == rules.size()) {
        std::vector<GROUND_RULE> selection;
        selection.reserve(chosen.size());
        for (size_t p : chosen) selection.push_back(rules[p]);
        return !hasNegationInsideComponent(selection);
    }
    if (excluded[position]) return enumeratePlanStates(position + 1, step, chosen, excluded);
    const std::vector<size_t>& conflicts = stepConflicts[step][position];
    std::vector<size_t> newlyExcluded;
    if (!conflicts.empty()) {
        if (!enumeratePlanStates(position + 1, step, chosen, excluded)) return false;
        for (size_t q : conflicts)
            if (!excluded[q]) {
                excluded[q] = 1;
                newlyExcluded.push_back(q);
            }
    }
    chosen.push_back(position);
    const bool result = enumeratePlanStates(position + 1, step, chosen, excluded);
    chosen.pop_back();
    for (size_t q : newlyExcluded) excluded[q] = 0;
    return result;
}

// The set-up after grounding, before any plan is printed or checked:
//  1. the fluent, action and cost flags of every ground atom;
//  2. the ground constraint ":- $abs.";
//  3. a stratified ground program ends the preparation here;
//  4. otherwise, unless optimistic, the step rules of every step, their
//     conflicts, and (secure or interactive) the test that every conflict-
//     free selection of a step's rules is stratified, with a warning at the
//     first step that fails.
void prepareGroundPlanning() {
    flagAtoms();
    GROUND_CONSTRAINT abs;
    abs.body = GROUND_CONJUNCTION({{internGroundAtom(makeNullaryIdbAtom("$abs")), false}});
    groundConstraints.push_back(std::move(abs));
    if (!hasNegationInsideComponent(groundRules)) return;

    const size_t steps = planLength > 0 ? static_cast<size_t>(planLength) : 0;
    stepRules.assign(steps, {});
    stepConflicts.assign(steps, {});
    if (PLANNING_MODE & 2) return;
    for (const GROUND_RULE& r : groundRules) {
        if (!r.head || r.head->empty() || !r.body || r.body->empty()) continue;
        const uint32_t h = r.head->front();
        if (!flagged(fluentAtomFlags, h)) continue;
        const int64_t time = atomTime(h);
        if (time < 1 || static_cast<size_t>(time) > steps) continue;
        stepRules[time - 1].push_back(r);
        stepConflicts[time - 1].emplace_back();
    }
    for (size_t t = steps; t-- > 0;) {
        findStepConflicts(t);
        if (!(PLANNING_MODE & 1) && !(PLANNING_MODE & 4)) continue;
        std::vector<size_t> chosen;
        std::vector<uint8_t> excluded(stepRules[t].size(), 0);
        if (!enumeratePlanStates(0, t, chosen, excluded)) {
            std::cerr << "Warning: The domain is probably not mux-stratified, secure check might not work correctly."
                      << std::endl;
            break;
        }
    }
}

// ---- the check ----

// An action literal that the plan makes false: a positive literal of an
// action the plan does not execute, or a negated one of an action it does.
static bool actionLiteralFalse(const GROUND_LITERAL& l, const INTERPRETATION& I) {
    if (!flagged(actionAtomFlags, l.id) || l.id >= I.size()) return false;
    const int v = I.values[l.id];
    return l.negated ? isTrueForPropagation(v) : v == FALSE;
}

struct PlanProgram {
    std::vector<GROUND_RULE> rules;
    std::vector<GROUND_CONSTRAINT> constraints;
};

static GROUND_RULE ruleWithHead(uint32_t head, GROUND_CONJUNCTION body) {
    GROUND_RULE r;
    r.head = std::make_unique<std::vector<uint32_t>>(1, head);
    r.body = std::make_unique<GROUND_CONJUNCTION>(std::move(body));
    return r;
}

// The plan program of one plan:
//  1. "$abs :- not x." for every executed action x;
//  2. the rules without the choice of other actions: a planned action is
//     derived from its executability conditions alone, a rule that needs
//     an action the plan makes false is dropped;
//  3. the constraints that concern the evolution (fluents after time 0,
//     actions) become absurd transitions (method 0) or are excused by one
//     (method 1); the goal constraint and those on $abs and aggregates go;
//  4. ":- $goal, not $abs." (without the goal: ":- not $abs."), so that the
//     answer sets are the executions that miss the goal or run into an
//     absurd transition.
static PlanProgram buildPlanProgram(const INTERPRETATION& I, const StateBitArray& key, int method, uint32_t goal,
                                    uint32_t abs) {
    PlanProgram p;
    for (uint32_t x = 0; x < key.size(); ++x)
        if (key[x]) p.rules.push_back(ruleWithHead(abs, GROUND_CONJUNCTION({{x, true}})));

    for (const GROUND_RULE& r : groundRules) {
        if (!r.head || r.head->empty()) continue;
        const uint32_t h = r.head->front();
        if (flagged(actionAtomFlags, h)) {
            if (h >= I.size() || !isTrueInAnswerSet(I.values[h])) continue;
            GROUND_RULE kept(r);
            kept.head = std::make_unique<std::vector<uint32_t>>(1, h);
            p.rules.push_back(std::move(kept));
            continue;
        }
        bool dropped = false;
        if (r.body)
            for (const GROUND_LITERAL& l : r.body->literals)
                if (actionLiteralFalse(l, I)) {
                    dropped = true;
                    break;
                }
        if (!dropped) p.rules.push_back(r);
    }

    bool goalNoted = false;
    for (const GROUND_CONSTRAINT& c : groundConstraints) {
        const std::vector<GROUND_LITERAL>& literals = c.body.literals;
        if (!literals.empty()) {
            const uint32_t first = literals.front().id;
            if (first == goal) {
                goalNoted = true;
                continue;
            }
            if (first == abs) continue;
            if (PREDICATE_TABLE.kind(GROUND_ATOM_TABLE.atomOf(first).predicate) == PRED_AGGREGATE) continue;
        }
        bool stateConstraint = false;
        bool dropped = false;
        for (const GROUND_LITERAL& l : literals) {
            if (flagged(actionAtomFlags, l.id)) {
                if (actionLiteralFalse(l, I)) {
                    dropped = true;
                    break;
                }
                stateConstraint = true;
            } else if (flagged(fluentAtomFlags, l.id) && atomTime(l.id) != 0) {
                stateConstraint = true;
            }
        }
        if (dropped) continue;
        if (!stateConstraint) {
            p.constraints.push_back(c);
        } else if (method == 0) {
            p.rules.push_back(ruleWithHead(abs, c.body));
        } else {
            std::vector<GROUND_LITERAL> body = literals;
            body.push_back({abs, true});
            GROUND_CONSTRAINT excused;
            excused.body = GROUND_CONJUNCTION(std::move(body));
            p.constraints.push_back(std::move(excused));
        }
    }

    std::vector<GROUND_LITERAL> closing;
    if (goalNoted) closing.push_back({goal, false});
    closing.push_back({abs, true});
    GROUND_CONSTRAINT close;
    close.body = GROUND_CONJUNCTION(std::move(closing));
    p.constraints.push_back(std::move(close));
    return p;
}

// Stores a result; past planCacheSize entries the oldest tenth (and one)
// goes, so that trimming does not happen at every insertion.
static void remember(PlanCache& cache, const StateBitArray& key, bool secure) {
    cache.results.emplace(copyStateBitArray(key), secure);
    cache.order.push_front(copyStateBitArray(key));
    if (cache.order.size() <= planCacheSize) return;
    for (size_t n = planCacheSize / 10 + 1; n > 0 && !cache.order.empty(); --n) {
        cache.results.erase(cache.order.back());
        cache.order.pop_back();
    }
}

bool checkPlanSecure(const INTERPRETATION& I, int method) {
    const uint32_t goal = internGroundAtom(makeNullaryIdbAtom("$goal"));
    const uint32_t abs = internGroundAtom(makeNullaryIdbAtom("$abs"));
    PlanCache& cache = planCaches[method == 1 ? 1 : 0];
    StateBitArray key = newStateBitArray();
    markTrueActions(I, key);
    auto known = cache.results.find(key);
    if (known != cache.results.end()) return known->second;

    PlanProgram program = buildPlanProgram(I, key, method, goal, abs);
    std::vector<GROUND_WEAK_CONSTRAINT> noWeakConstraints;
    bool secure;
    {
        MODEL_GENERATOR generator(&program.rules, &program.constraints, &noWeakConstraints, nullptr, nullptr, nullptr,
                                  1, nullptr, MODEL_CHECKS | COMPONENT_CHECKS, nullptr, nullptr, false, nullptr, false,
                                  false, false, false, 0, sharedAggregateCount, heuristicCriteria,
                                  combinedHeuristicCriteria);
        generator.run();
        secure = generator.answerSetsComputed == 0;
    }
    remember(cache, key, secure);
    return secure;
}

}  // namespace zeb
