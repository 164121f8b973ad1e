// The finite-domain check: before grounding, refuse programs whose recursive
// rules may build ever deeper terms or ever new values.
#include "analysis/finite_check.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "analysis/depgraph.h"
#include "builtins/builtin_table.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/ground_program.h"

namespace zeb {

namespace {

// Stands for a level that nothing bounds; far above every level bound and
// far below overflow when a nesting depth is added.
constexpr int32_t UNBOUNDED = 1 << 28;

const char* const NOFINITECHECK_ADVICE = "Use option -nofinitecheck in order to evaluate this program anyway.";
const char* const MAXINT_ADVICE = "Set #maxint in order to evaluate this program.";

bool refuse(std::ostream& report, const RULE& rule, const char* advice) {
    report << "Termination is not guaranteed because of rule:\n" << rule << '\n' << advice << std::endl;
    return false;
}

bool isOrdinary(const ATOM& a) {
    if (a.isAggregate()) return false;
    const int32_t kind = a.kind();
    return kind != PRED_BUILTIN && kind != PRED_AGGREGATE;
}

const BUILTIN_TYPE* builtinOf(const ATOM& a) {
    return a.isAggregate() || a.kind() != PRED_BUILTIN ? nullptr : BUILTIN_TABLE.find(a.predicate);
}

// The number of inputs of a builtin literal, counted from the front.
int64_t inputCount(const BUILTIN_TYPE& b, const ATOM& a) {
    int64_t n = b.getNumberOfInputs();
    if (n < 0) n += static_cast<int64_t>(a.args.size());
    return n;
}

// The first argument position holding v itself or inside a complex term;
// the arity when v does not occur.
size_t firstPositionOf(const ATOM& a, const TERM& v) {
    for (size_t i = 0; i < a.args.size(); ++i) {
        const TERM& t = a.args[i];
        if ((t.isVariable() && t == v) || (t.isComplex() && COMPLEX_TERM::contains(complexOf(t), v))) return i;
    }
    return a.args.size();
}

// Builtins whose result can lie outside the values of their inputs. Besides
// the ones that say so themselves, "-" (no lower bound, so it counts down
// forever whatever #maxint says) and "#absdiff" (over negative values).
bool createsValues(const BUILTIN_TYPE& b) {
    if (b.hasOutput() && b.mayExceedInputs()) return true;
    return b.getId() == BI_SUBT || b.getId() == BI_ABSDIFF;
}
bool boundedByMaxInt(const BUILTIN_TYPE& b) {
    return b.isArithmetic() && b.getId() != BI_SUBT && b.getId() != BI_ABSDIFF;
}

struct RuleNesting {
    const RULE* rule = nullptr;
    NESTING_MAP head;
    NESTING_MAP body;
};

// The nesting phase over one component. Stages:
//  1. the nesting maps of every recursive rule, and M, the largest depth;
//  2. B := M times the sum of the arities of the component's predicates;
//  3. argument levels raised pass by pass until nothing changes; a level
//     above B means terms may grow without end.
class NestingPhase {
public:
    NestingPhase(const DEPGRAPH& graph, unsigned component) : graph_(graph), component_(component) {}

    bool run(std::ostream& report) {
        const ComponentRules& list = graph_.componentRules[component_];
        // Any recursive rule closes a cycle inside the component, whether or
        // not the graph's self-recursion test (which compares whole atoms
        // without DG_PREDICATE_NODES) noticed it.
        if (list.split == list.rules.size()) return true;
        uint32_t m = collect(list);
        if (m == 0) return true;
        uint32_t arities = 0;
        for (unsigned node : graph_.components[component_]) arities += PREDICATE_TABLE.arity(node);
        const uint32_t bound = m * arities;
        if (bound == 0) return true;
        for (bool changed = true; changed;) {
            changed = false;
            for (const RuleNesting& rn : rules_) {
                for (const ATOM& a : *rn.rule->head) {
                    if (!isOrdinary(a)) continue;
                    for (size_t k = 0; k < a.args.size(); ++k) {
                        const TERM& t = a.args[k];
                        if (!t.isVariable() && !t.isComplex()) continue;
                        const int64_t d = headLevel(rn, a.predicate, k, t);
                        if (d <= 0) continue;
                        if (d > static_cast<int64_t>(bound)) return refuse(report, *rn.rule, NOFINITECHECK_ADVICE);
                        std::vector<int32_t>& levels = levelsOf(a.predicate);
                        if (levels[k] < d) {
                            levels[k] = static_cast<int32_t>(d);
                            changed = true;
                        }
                    }
                }
            }
        }
        return true;
    }

private:
    uint32_t collect(const ComponentRules& list) {
        uint32_t m = 0;
        NESTING_MAP ignored;
        for (size_t j = list.split; j < list.rules.size(); ++j) {
            RuleNesting rn;
            rn.rule = list.rules[j];
            for (const ATOM& a : *rn.rule->head)
                if (isOrdinary(a))
                    for (size_t k = 0; k < a.args.size(); ++k)
                        if (a.args[k].isComplex())
                            m = std::max(m, collectNestingLevels(a.args[k], rn.head, 0, a.predicate, k));
            if (rn.rule->body) {
                const CONJUNCTION& body = *rn.rule->body;
                for (size_t i = 0; i < body.size(); ++i) {
                    const ATOM& a = body[i].atom;
                    if (!isOrdinary(a)) {
                        // A list builtin that computes a result can nest its
                        // inputs one level deeper, even without any function
                        // term in sight.
                        const BUILTIN_TYPE* b = builtinOf(a);
                        if (i < body.firstNegative() && b && !b->isArithmetic() && b->hasOutput()) m = std::max(m, 1u);
                        continue;
                    }
                    // Negated literals bind nothing, so their occurrences
                    // supply no level; they still count for the depth M.
                    NESTING_MAP& target = i < body.firstNegative() ? rn.body : ignored;
                    for (size_t k = 0; k < a.args.size(); ++k)
                        if (a.args[k].isComplex())
                            m = std::max(m, collectNestingLevels(a.args[k], target, 0, a.predicate, k));
                }
            }
            rules_.push_back(std::move(rn));
        }
        return m;
    }

    int32_t level(uint64_t pred, uint64_t arg) const {
        auto it = levels_.find(pred);
        return it == levels_.end() ? 0 : it->second[arg];
    }
    std::vector<int32_t>& levelsOf(uint64_t pred) {
        auto it = levels_.find(pred);
        if (it == levels_.end()) it = levels_.emplace(pred, std::vector<int32_t>(PREDICATE_TABLE.arity(pred), 0)).first;
        return it->second;
    }

    // The level a head argument t at position k of predicate pred reaches.
    int64_t headLevel(const RuleNesting& rn, uint64_t pred, size_t k, const TERM& t) {
        int64_t d = INT64_MIN;
        bool any = false;
        for (auto [v, e] : rn.head) {
            if (e.p_index != pred || e.arg_index != k) continue;
            // The largest depth of v at this position.
            int64_t h = 0;
            auto [lo, hi] = rn.head.equal_range(v);
            for (auto it = lo; it != hi; ++it)
                if (it->second.p_index == pred && it->second.arg_index == k)
                    h = std::max<int64_t>(h, it->second.nest_level);
            std::vector<uint32_t> visiting;
            d = std::max(d, h + levelBound(v, rn, visiting));
            any = true;
        }
        if (t.isVariable()) {
            // Its own level counts even when another head atom of the same
            // predicate has a function term at this position.
            std::vector<uint32_t> visiting;
            d = std::max<int64_t>(d, levelBound(t.variableNumber(), rn, visiting));
            any = true;
        }
        // A function term or list without variables stays what it is.
        return any ? d : 0;
    }

    // The level that the body supplies for variable v: the smallest over its
    // occurrences in positive ordinary literals; for a variable that only a
    // list builtin computes, the level of that builtin's inputs.
    int32_t levelBound(uint32_t v, const RuleNesting& rn, std::vector<uint32_t>& visiting) {
        int32_t running = INT32_MAX;
        bool found = false;
        auto [lo, hi] = rn.body.equal_range(v);
        if (lo != hi) {
            int32_t f = INT32_MAX;
            for (auto it = lo; it != hi; ++it)
                f = std::min(f, level(it->second.p_index, it->second.arg_index) -
                                    static_cast<int32_t>(it->second.nest_level));
            if (f <= 0) return f;
            running = f;
            found = true;
        }
        const CONJUNCTION& body = *rn.rule->body;
        const TERM var = TERM::variable(v);
        for (size_t i = 0; i < body.firstNegative(); ++i) {
            const ATOM& a = body[i].atom;
            if (!isOrdinary(a)) continue;
            for (size_t k = 0; k < a.args.size(); ++k)
                if (a.args[k].isVariable() && a.args[k] == var) {
                    running = std::min(running, level(a.predicate, k));
                    found = true;
                }
        }
        if (found) return running;
        return builtinOutputLevel(var, rn, visiting);
    }

    // The level of a variable computed by list builtins: the largest level
    // of their inputs, one more for the builtins that insert an element.
    int32_t builtinOutputLevel(const TERM& var, const RuleNesting& rn, std::vector<uint32_t>& visiting) {
        if (std::find(visiting.begin(), visiting.end(), var.variableNumber()) != visiting.end()) return UNBOUNDED;
        visiting.push_back(var.variableNumber());
        int32_t result = 0;
        bool produced = false;
        const CONJUNCTION& body = *rn.rule->body;
        for (size_t i = 0; i < body.firstNegative(); ++i) {
            const ATOM& a = body[i].atom;
            const BUILTIN_TYPE* b = builtinOf(a);
            if (!b || b->isArithmetic() || !b->hasOutput()) continue;
            const size_t p = firstPositionOf(a, var);
            const int64_t n = inputCount(*b, a);
            if (p == a.args.size() || n <= 0 || static_cast<int64_t>(p) < n) continue;
            int32_t in = 0;
            for (int64_t k = 0; k < n && k < static_cast<int64_t>(a.args.size()); ++k)
                in = std::max(in, inputLevel(a.args[k], rn, visiting));
            const bool inserts = b->getId() == BI_INSLAST || b->getId() == BI_INSNTH;
            const int32_t out = in >= UNBOUNDED ? UNBOUNDED : in + (inserts ? 1 : 0);
            result = produced ? std::min(result, out) : out;
            produced = true;
        }
        visiting.pop_back();
        return result;
    }

    int32_t inputLevel(const TERM& t, const RuleNesting& rn, std::vector<uint32_t>& visiting) {
        if (t.isVariable()) return std::max(0, levelBound(t.variableNumber(), rn, visiting));
        if (!t.isComplex()) return 0;
        NESTING_MAP inside;
        collectNestingLevels(t, inside, 0, 0, 0);
        int32_t in = 0;
        for (auto [v, e] : inside) {
            const int32_t l = std::max(0, levelBound(v, rn, visiting));
            in = std::max(in, l >= UNBOUNDED ? UNBOUNDED : l + static_cast<int32_t>(e.nest_level));
        }
        return in;
    }

    const DEPGRAPH& graph_;
    unsigned component_;
    std::vector<RuleNesting> rules_;
    std::map<uint64_t, std::vector<int32_t>> levels_;
};

// Whether v takes its values from a positive literal of another component
// than every head atom of the rule.
bool isRestrictedVariable(const TERM& v, const RULE& rule, const DEPGRAPH& graph) {
    if (!rule.body) return false;
    const CONJUNCTION& body = *rule.body;
    for (size_t i = 0; i < body.firstNegative(); ++i) {
        const ATOM& a = body[i].atom;
        if (a.kind() == PRED_BUILTIN && !a.isAggregate() && builtinNumberOfInputs(a.predicate) != 0) continue;
        if (a.isAggregate() && !a.aggregate->assignment) continue;
        const unsigned c = graph.componentOfPredicate(DEPGRAPH::nodeOf(a));
        bool other = true;
        if (rule.head)
            for (const ATOM& h : *rule.head)
                if (graph.componentOfPredicate(DEPGRAPH::nodeOf(h)) == c) other = false;
        if (!other) continue;
        // An assignment aggregate restricts the variable it assigns.
        if (a.isAggregate()) {
            if (a.aggregate->lowerGuard == v || a.aggregate->upperGuard == v) return true;
            continue;
        }
        for (const TERM& t : a.args)
            if (t == v) return true;
    }
    return false;
}

// The builtin phase over one component: inputs of value-creating builtins
// in recursive rules must come from other components.
bool builtinPhase(const DEPGRAPH& graph, unsigned component, std::ostream& report) {
    const ComponentRules& list = graph.componentRules[component];
    for (size_t j = list.split; j < list.rules.size(); ++j) {
        const RULE& rule = *list.rules[j];
        if (!rule.body) continue;
        const CONJUNCTION& body = *rule.body;
        for (size_t i = 0; i < body.firstNegative(); ++i) {
            const ATOM& a = body[i].atom;
            const BUILTIN_TYPE* b = builtinOf(a);
            if (!b || !createsValues(*b)) continue;
            const char* advice = NOFINITECHECK_ADVICE;
            if (b->isArithmetic()) {
                if (boundedByMaxInt(*b)) {
                    if (maxInt != -1) continue;
                    advice = MAXINT_ADVICE;
                }
            } else if (maxListLength != 0) {
                continue;
            }
            const int64_t n = inputCount(*b, a);
            for (const TERM& t : a.args) {
                if (t.isVariable()) {
                    if (n == 0) continue;
                    if (static_cast<int64_t>(firstPositionOf(a, t)) < n && !isRestrictedVariable(t, rule, graph))
                        return refuse(report, rule, advice);
                } else if (t.isComplex() && !complexOf(t).ground) {
                    TERM_SET variables;
                    collectVariables({t}, variables);
                    for (const TERM& v : variables)
                        if (!isRestrictedVariable(v, rule, graph)) return refuse(report, rule, advice);
                }
            }
        }
    }
    return true;
}

}  // namespace

uint32_t collectNestingLevels(const TERM& t, NESTING_MAP& map, uint32_t level, uint64_t pred, uint64_t arg) {
    // Depth first, arguments left to right, from a stack of its own: terms
    // nest deeper than the native stack allows. Each level holds a copy of
    // its arguments, so that the walk never reads the table of terms while
    // it may grow.
    struct Level {
        std::vector<TERM> args;
        size_t next;
        uint32_t level;
    };
    std::vector<Level> stack;
    stack.push_back({complexOf(t).args, 0, level});
    uint32_t depth = level + 1;
    while (!stack.empty()) {
        Level& current = stack.back();
        if (current.next == current.args.size()) {
            stack.pop_back();
            continue;
        }
        const TERM a = current.args[current.next++];
        const uint32_t inner = current.level + 1;
        if (a.isVariable()) {
            map.emplace(a.variableNumber(), ARG_AND_NEST_LEVEL{pred, arg, inner});
        } else if (a.isComplex()) {
            stack.push_back({complexOf(a).args, 0, inner});
            depth = std::max(depth, inner + 1);
        }
    }
    return depth;
}

void printNestingMap(std::ostream& os, const NESTING_MAP& map) {
    for (const auto& [v, e] : map)
        os << "var:" << v << "\nARG_AND_NEST_LEVEL: \nnest_level=" << e.nest_level << " p_index=" << e.p_index
           << " arg_index=" << e.arg_index << "\n\n";
}

void printTermAtomPairs(std::ostream& os, const GROUND_SET_ELEMENT* first, const GROUND_SET_ELEMENT* last,
                        std::string_view separator) {
    for (const GROUND_SET_ELEMENT* e = first; e != last; ++e) {
        if (e != first) os << separator;
        os << '<' << e->value << ':' << GROUND_ATOM_TABLE.atomOf(e->atomId) << '>';
    }
}

bool DEPGRAPH::finiteCheck(std::ostream& report) const {
    if (maxNesting == 0)
        for (unsigned c = 0; c < componentCount(); ++c)
            if (!NestingPhase(*this, c).run(report)) return false;
    for (unsigned c = 0; c < componentCount(); ++c)
        if (!builtinPhase(*this, c, report)) return false;
    return true;
}

}  // namespace zeb
