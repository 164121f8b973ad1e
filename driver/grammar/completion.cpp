// Rule and constraint completion.
#include "driver/grammar/completion.h"

#include <unordered_map>
#include <utility>

#include "analysis/objects.h"
#include "analysis/safety.h"
#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/terms.h"

namespace zeb {

static bool statementHasVariables() { return statementVariables.nextNumber() > 0; }

// The atom with the true-negation sign of its predicate flipped goes to the
// ancestors of an object with parents, which then know it is overridden.
static void noteOverride(const ATOM& atom, const std::vector<uint32_t>* parents) {
    if (!parents || !atom.hasComplementaryPredicate()) return;
    ATOM complement;
    if (atom.complementaryAtom(atom.args, complement)) addObjectMembership(complement, parents);
}

// Makes the predicate IDB; when it was EDB its facts become rules.
static void makeIntensional(uint32_t predicate) {
    int32_t kind = PREDICATE_TABLE.kind(predicate);
    if (kind == PRED_IDB) return;
    PREDICATE_TABLE.setKind(predicate, PRED_IDB);
    if (kind != PRED_EDB) return;
    if (ATOM_SET* facts = edbFacts.mutableSetOf(predicate)) {
        for (const ATOM& fact : *facts) programRules.push_back(RULE::fromHead({fact}));
        facts->clear();
    }
}

static void storeRule(RULE rule) {
    const std::vector<uint32_t>* parents = objectParents(currentObject);
    const bool isFact = !rule.body && rule.head && rule.head->size() == 1;
    if (!isFact) {
        for (const ATOM& a : *rule.head) makeIntensional(a.predicate);
        if (statementHasVariables()) rulesAreGround = false;
        if (parents)
            for (const ATOM& a : *rule.head) noteOverride(a, parents);
        objectRules(currentObject).push_back(std::move(rule));
        return;
    }
    ATOM& fact = rule.head->front();
    int32_t kind = PREDICATE_TABLE.kind(fact.predicate);
    if (kind == PRED_EDB || kind == PRED_UNKNOWN) {
        PREDICATE_TABLE.setKind(fact.predicate, PRED_EDB);
        noteOverride(fact, parents);
        stageObjectFact(currentObject, fact.predicate, fact.args.data(), static_cast<uint32_t>(fact.args.size()));
    } else {
        PREDICATE_TABLE.setKind(fact.predicate, PRED_IDB);
        programRules.push_back(std::move(rule));
    }
}

void completeRule(RULE rule) {
    bool keep = true;
    if (rule.body) keep = eliminateEqualities(rule.head.get(), *rule.body);
    if (keep && rule.head && !rule.isSafe()) {
        parseError("Rule is not safe");
        ++parseErrorCount;
        keep = false;
    }
    if (keep && rule.hasHead()) storeRule(std::move(rule));
    statementVariables.clear();
}

void completeGroundFact(uint32_t predicate, const std::vector<TERM>& args) {
    const int32_t kind = PREDICATE_TABLE.kind(predicate);
    if ((kind != PRED_EDB && kind != PRED_UNKNOWN) || objectParents(currentObject)) {
        completeRule(RULE::fromHead({ATOM(predicate, args)}));
        return;
    }
    // What completeRule does for a fact of an extensional predicate in an
    // object without parents, without building the rule.
    PREDICATE_TABLE.setKind(predicate, PRED_EDB);
    stageObjectFact(currentObject, predicate, args.data(), static_cast<uint32_t>(args.size()));
    statementVariables.clear();
}

void completeConstraint(CONJUNCTION body) {
    if (eliminateEqualities(nullptr, body)) {
        if (body.isSafe()) {
            if (statementHasVariables()) constraintsAreGround = false;
            programConstraints.emplace_back(std::move(body), false);
        } else {
            parseError("Constraint is not safe");
            ++parseErrorCount;
        }
    }
    statementVariables.clear();
}

static bool isEquality(const LITERAL& l) {
    if (!l.atom.isBuiltin()) return false;
    const BUILTIN_TYPE* b = lookupBuiltin(l.atom.predicate);
    return b && b->getId() == BI_EQUAL && l.atom.args.size() == 2;
}

namespace {

// Replaces variables in a statement while its equalities are resolved. The
// body's literals are indexed by the variables they hold, so a replacement
// rewrites only those literals; reading a body with many equalities stays
// linear instead of walking the whole body once per equality.
class Substitution {
public:
    Substitution(std::vector<ATOM>* head, CONJUNCTION& body, std::vector<TERM>* terms)
        : head_(head), body_(body), terms_(terms) {
        TERM_SET vars;
        for (size_t i = 0; i < body.size(); ++i) {
            vars.clear();
            collectSubstitutableVariables(body[i], vars);
            for (const TERM& v : vars) holders_[v.variableNumber()].push_back(static_cast<uint32_t>(i));
        }
    }

    // Replaces the variable oldTerm by newTerm in the head atoms, the terms
    // and every body literal that holds it.
    void replace(const TERM& newTerm, const TERM& oldTerm) {
        if (head_)
            for (ATOM& a : *head_)
                if (!a.args.empty()) substituteTerm(a.args, newTerm, oldTerm);
        if (terms_) substituteTerm(*terms_, newTerm, oldTerm);
        if (!replacedAny_) {
            // Every replacement also turns each assignment whose guard is no
            // longer a variable into a comparison; once is enough for the
            // literals that no replacement touches.
            replacedAny_ = true;
            for (size_t i = 0; i < body_.size(); ++i)
                if (AGGREGATE_ATOM* agg = body_[i].atom.aggregate.get(); agg && !agg->lowerGuard.isVariable())
                    agg->assignment = false;
        }
        auto found = holders_.find(oldTerm.variableNumber());
        if (found == holders_.end()) return;
        std::vector<uint32_t> positions = std::move(found->second);
        holders_.erase(found);
        for (uint32_t i : positions) substituteInLiteral(body_[i], newTerm, oldTerm);
        // The literals now hold the variables of newTerm. For a single
        // variable the smaller list joins the larger one, so a chain of
        // replacements moves each position only a few times.
        TERM_SET vars;
        collectVariables({newTerm}, vars);
        for (const TERM& v : vars) {
            std::vector<uint32_t>& into = holders_[v.variableNumber()];
            if (vars.size() == 1 && into.size() < positions.size()) std::swap(into, positions);
            into.insert(into.end(), positions.begin(), positions.end());
        }
    }

    // Resolves a == b by substitution; false when it can never hold.
    bool unify(const TERM& a, const TERM& b);

private:
    std::vector<ATOM>* head_;
    CONJUNCTION& body_;
    std::vector<TERM>* terms_;
    std::unordered_map<uint32_t, std::vector<uint32_t>> holders_;  // variable -> positions of body literals
    bool replacedAny_ = false;
};

bool Substitution::unify(const TERM& a, const TERM& b) {
    // Pairs still to unify; complex terms of equal shape push their
    // arguments, so nesting depth costs heap, not native stack. Each pair is
    // read after the substitutions made for the pairs before it.
    struct Pair {
        TERM a, b;
    };
    std::vector<Pair> work{{a, b}};
    std::vector<std::pair<TERM, TERM>> replaced;  // (new, old), to rewrite pairs still waiting
    auto replaceBy = [&](const TERM& n, const TERM& o) {
        replace(n, o);
        replaced.emplace_back(n, o);
    };
    while (!work.empty()) {
        Pair p = work.back();
        work.pop_back();
        for (const auto& [n, o] : replaced) {
            std::vector<TERM> both{p.a, p.b};
            substituteTerm(both, n, o);
            p.a = both[0];
            p.b = both[1];
        }
        if (p.a.isVariable() && p.b.isVariable()) {
            if (p.a.variableNumber() == p.b.variableNumber()) continue;
            const TERM keep = p.a.variableNumber() < p.b.variableNumber() ? p.a : p.b;
            const TERM drop = p.a.variableNumber() < p.b.variableNumber() ? p.b : p.a;
            replaceBy(keep, drop);
            continue;
        }
        if (p.b.isVariable()) std::swap(p.a, p.b);
        if (p.a.isVariable()) {
            if (p.b.isConstant() || p.b.isInteger()) {
                replaceBy(p.b, p.a);
                continue;
            }
            if (p.b.isComplex()) {
                if (COMPLEX_TERM::contains(complexOf(p.b), p.a)) return false;
                replaceBy(p.b, p.a);
                continue;
            }
            return false;
        }
        if (p.a.type != p.b.type) return false;
        if (p.a.isConstant() || p.a.isInteger()) {
            if (TERM::compare(p.a, p.b) != 0) return false;
            continue;
        }
        if (!p.a.isComplex()) return false;
        const COMPLEX_TERM& x = complexOf(p.a);
        const COMPLEX_TERM& y = complexOf(p.b);
        if (x.kind != y.kind || x.functorIndex != y.functorIndex || x.args.size() != y.args.size()) return false;
        for (size_t i = x.args.size(); i-- > 0;) work.push_back({x.args[i], y.args[i]});
    }
    return true;
}

}  // namespace

bool eliminateEqualities(std::vector<ATOM>* head, CONJUNCTION& body, std::vector<TERM>* terms) {
    Substitution substitution(head, body, terms);
    std::vector<size_t> resolved;
    for (size_t i = 0; i < body.size(); ++i) {
        const LITERAL& l = body[i];
        if (l.negated || !isEquality(l)) continue;
        const TERM a = l.atom.args[0];
        const TERM b = l.atom.args[1];
        if (!substitution.unify(a, b)) return false;
        resolved.push_back(i);
    }
    if (resolved.empty()) return true;
    // One pass removes them all, the others keeping their order.
    std::vector<LITERAL> kept;
    kept.reserve(body.size() - resolved.size());
    std::vector<LITERAL>& literals = body.mutableLiterals();
    for (size_t i = 0, r = 0; i < literals.size(); ++i) {
        if (r < resolved.size() && resolved[r] == i) {
            ++r;
            continue;
        }
        kept.push_back(std::move(literals[i]));
    }
    body.assign(std::move(kept));
    return true;
}

bool eliminateEquality(std::vector<ATOM>* head, CONJUNCTION& body, const TERM& a, const TERM& b,
                       std::vector<TERM>* terms) {
    return Substitution(head, body, terms).unify(a, b);
}

}  // namespace zeb
