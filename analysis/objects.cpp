// Objects with inheritance. The reader records each object definition with
// its parents, facts and rules and notes, in every ancestor, which of its
// facts and rule heads a descendant contradicts by true negation. Before any
// other rewriting, a program with objects becomes an ordinary program:
//
//  1. precedence: "__prec"(o, a) for every object o and each of its ancestors;
//  2. override rules: "__ovr"p(o, X..) holds when a more specific object
//     derives -p(X..), for each atom p(X..) of o that a descendant contradicts;
//  3. facts and rules: atoms of predicates with a true-negation complement get
//     the object as first argument (positive body literals a fresh variable);
//     negative body literals refer to a "__proj" predicate that forgets the
//     object; a rule (or fact) all of whose head atoms a descendant
//     contradicts is blocked by a "__ovr"N literal;
//  4. constraints are rewritten like rule bodies.
#include "analysis/objects.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <unordered_map>
#include <set>

#include "core/aggregate_function.h"
#include "core/store.h"
#include "core/errors.h"

namespace zeb {

namespace {

struct OBJECT_RECORD {
    TERM name;
    std::unique_ptr<std::vector<uint32_t>> parents;  // null: no ":" part
    // The facts of an object other than the default one (which has
    // edbFacts), by predicate: only the predicates it has facts of, so that
    // many objects cost no table of all predicates each.
    std::map<uint32_t, ATOM_SET> ownFacts;
    std::unique_ptr<std::vector<RULE>> ownRules;
    std::optional<ATOM_SET> overriddenAtoms;         // absent for the default object

    std::vector<RULE>& rules() { return ownRules ? *ownRules : programRules; }
    bool hasFact(const ATOM& atom) const {
        auto it = ownFacts.find(atom.predicate);
        return it != ownFacts.end() && it->second.count(atom) != 0;
    }
};

std::vector<OBJECT_RECORD> programObjects;
// The first object of each name (by constant index); only looked up.
std::unordered_map<uint64_t, uint32_t> firstObjectNamed;
int overrideRuleCounter = 0;

// ---- atoms -------------------------------------------------------------------

// Inserts term as the first argument; the predicate's arity follows when it
// matched the old argument count.
void addObjectArgument(ATOM& atom, const TERM& term) {
    if (PREDICATE_TABLE.arity(atom.predicate) == atom.args.size())
        PREDICATE_TABLE.setArity(atom.predicate, static_cast<uint32_t>(atom.args.size() + 1));
    atom.args.insert(atom.args.begin(), term);
}

bool hasComplement(uint32_t predicate) {
    const std::string n(PREDICATE_TABLE.name(predicate));
    std::string other = !n.empty() && n[0] == '-' ? n.substr(1) : "-" + n;
    return PREDICATE_TABLE.find(other).ok;
}

uint32_t complementOf(uint32_t predicate) {
    const std::string n(PREDICATE_TABLE.name(predicate));
    std::string other = !n.empty() && n[0] == '-' ? n.substr(1) : "-" + n;
    return static_cast<uint32_t>(PREDICATE_TABLE.find(other).index);
}

// A generated predicate of the given arity and kind; an arity clash ends the
// run as any atom construction does.
uint32_t generatedPredicate(const std::string& name, uint32_t arity, int32_t kind) {
    std::vector<TERM> args(arity, TERM::variable(0));
    return ATOM(name, std::move(args), kind).predicate;
}

std::vector<TERM> variables(uint32_t from, uint32_t count) {
    std::vector<TERM> v;
    for (uint32_t i = 0; i < count; ++i) v.push_back(TERM::variable(from + i));
    return v;
}

// One more than the largest variable number of the statement, heads and
// aggregates included, so the object variable never collides.
uint32_t firstFreshVariable(const std::vector<ATOM>* head, const CONJUNCTION* body) {
    uint32_t largest = 0;
    return maxVariableIndexOfStatement(head, body, largest) ? largest + 1 : 0;
}

// ---- steps -------------------------------------------------------------------

// Every ancestor of an object, each once, parents in written order and each
// followed by its own ancestors.
std::vector<uint32_t> ancestorsOf(const OBJECT_RECORD& o) {
    std::vector<uint32_t> order;
    std::vector<char> seen(programObjects.size(), 0);
    // Depth first, parents in order: an explicit stack of (parent list, next).
    std::vector<std::pair<const std::vector<uint32_t>*, size_t>> work;
    if (o.parents) work.push_back({o.parents.get(), 0});
    while (!work.empty()) {
        auto& [list, next] = work.back();
        if (next == list->size()) {
            work.pop_back();
            continue;
        }
        uint32_t q = (*list)[next++];
        if (q >= programObjects.size() || seen[q]) continue;
        seen[q] = 1;
        order.push_back(q);
        if (programObjects[q].parents) work.push_back({programObjects[q].parents.get(), 0});
    }
    return order;
}

void addPrecedenceAtoms(const OBJECT_RECORD& o) {
    uint32_t prec = generatedPredicate("__prec", 2, PRED_EDB);
    for (uint32_t a : ancestorsOf(o)) edbFacts.insert(ATOM(prec, {o.name, programObjects[a].name}));
}

void addOverrideRules(OBJECT_RECORD& o) {
    if (!o.overriddenAtoms) return;
    uint32_t prec = generatedPredicate("__prec", 2, PRED_EDB);
    for (const ATOM& a : *o.overriddenAtoms) {
        uint32_t n = static_cast<uint32_t>(a.args.size());
        uint32_t minus = complementOf(a.predicate);
        if (PREDICATE_TABLE.arity(minus) < n + 1) PREDICATE_TABLE.setArity(minus, n + 1);
        std::vector<TERM> headArgs{o.name};
        for (const TERM& v : variables(0, n)) headArgs.push_back(v);
        ATOM head("__ovr" + std::string(PREDICATE_TABLE.name(a.predicate)), headArgs, PRED_IDB);
        std::vector<TERM> minusArgs{TERM::variable(n)};
        for (const TERM& v : variables(0, n)) minusArgs.push_back(v);
        CONJUNCTION body;
        body.add(LITERAL(ATOM(minus, minusArgs), false));
        body.add(LITERAL(ATOM(prec, {TERM::variable(n), o.name}), false));
        programRules.emplace_back(std::vector<ATOM>{std::move(head)}, std::move(body));
    }
}

void rewriteObjectBody(CONJUNCTION& body, uint32_t fresh) {
    std::vector<LITERAL> literals = body.literals();
    for (LITERAL& l : literals) {
        if (l.negated || l.atom.aggregate || !hasComplement(l.atom.predicate)) continue;
        addObjectArgument(l.atom, TERM::variable(fresh++));
    }
    for (LITERAL& l : literals) {
        if (!l.negated || l.atom.aggregate || !hasComplement(l.atom.predicate)) continue;
        uint32_t p = l.atom.predicate;
        uint32_t d = static_cast<uint32_t>(l.atom.args.size());
        std::string projName = "__proj" + std::string(PREDICATE_TABLE.name(p));
        if (!PREDICATE_TABLE.find(projName).ok) {
            if (PREDICATE_TABLE.arity(p) == d) PREDICATE_TABLE.setArity(p, d + 1);
            ATOM head(projName, variables(0, d), PRED_IDB);
            std::vector<TERM> inner{TERM::variable(d)};
            for (const TERM& v : variables(0, d)) inner.push_back(v);
            CONJUNCTION def;
            def.add(LITERAL(ATOM(p, inner), false));
            programRules.emplace_back(std::vector<ATOM>{std::move(head)}, std::move(def));
        }
        NameLookup r = PREDICATE_TABLE.insert(projName, PREDICATE_TABLE.arity(p) - 1, PREDICATE_TABLE.kind(p));
        l.atom.predicate = static_cast<uint32_t>(r.index);
    }
    body.assign(std::move(literals));
}

void appendHeadArguments(std::vector<TERM>& terms, const std::vector<ATOM>& head) {
    for (const ATOM& a : head) {
        bool skipFirst = hasComplement(a.predicate);
        for (size_t i = skipFirst ? 1 : 0; i < a.args.size(); ++i) terms.push_back(a.args[i]);
    }
}

// Rewrites one rule of object o in place; a blocked rule gets its blocking
// literal and the rule defining it.
void rewriteObjectRule(const OBJECT_RECORD& o, RULE& r, bool blocked) {
    uint32_t fresh = firstFreshVariable(r.head.get(), r.body.get());
    if (r.head)
        for (ATOM& a : *r.head)
            if (hasComplement(a.predicate)) addObjectArgument(a, o.name);
    if (r.body) rewriteObjectBody(*r.body, fresh);
    if (!blocked) return;
    std::string b = "__ovr" + std::to_string(overrideRuleCounter++);
    std::vector<TERM> blockingArgs{o.name};
    appendHeadArguments(blockingArgs, *r.head);
    if (!r.body) r.body = std::make_unique<CONJUNCTION>();
    r.body->add(LITERAL(ATOM(b, blockingArgs, PRED_IDB), true));
    CONJUNCTION def;
    for (const ATOM& h : *r.head) {
        std::string ovr = "__ovr" + std::string(PREDICATE_TABLE.name(h.predicate));
        // h has gained its object argument; its stored name still names the
        // predicate the override rules were made for.
        def.add(LITERAL(ATOM(ovr, h.args, PRED_IDB), false));
    }
    programRules.emplace_back(std::vector<ATOM>{ATOM(b, blockingArgs, PRED_IDB)}, std::move(def));
}

bool isBlocked(const OBJECT_RECORD& o, const RULE& r) {
    if (!r.hasHead()) return true;
    if (!o.overriddenAtoms) return false;
    return std::all_of(r.head->begin(), r.head->end(), [&](const ATOM& a) { return o.overriddenAtoms->count(a) != 0; });
}

// Facts of an object: a contradicted fact of a non-default object becomes a
// blocked rule without body (returned), the others gain the object argument
// and are copied into edbFacts.
std::vector<RULE> rewriteObjectFacts(OBJECT_RECORD& o, bool defaultObject, std::set<uint32_t>& madeIntensional) {
    std::vector<RULE> blockedFacts;
    auto rewrite = [&](uint32_t p, ATOM_SET& set) {
        if (set.empty()) return;
        bool complemented = hasComplement(p);
        ATOM_SET rewritten;
        for (const ATOM& f : set) {
            if (o.overriddenAtoms && o.overriddenAtoms->count(f)) {
                blockedFacts.push_back(RULE::fromHead({f}));
                madeIntensional.insert(p);
                continue;
            }
            ATOM copy = f;
            if (complemented) addObjectArgument(copy, o.name);
            rewritten.insert(rewritten.end(), std::move(copy));
        }
        set = std::move(rewritten);
        if (!defaultObject)
            for (const ATOM& f : set) edbFacts.insert(f);
    };
    if (defaultObject) {
        for (uint32_t p = 0; p < edbFacts.predicateCount(); ++p)
            if (ATOM_SET* set = edbFacts.mutableSetOf(p)) rewrite(p, *set);
    } else {
        for (auto& [p, set] : o.ownFacts) rewrite(p, set);
    }
    return blockedFacts;
}

void rewriteObjectRules(OBJECT_RECORD& o, std::set<uint32_t>& madeIntensional) {
    std::vector<RULE> blockedFacts = rewriteObjectFacts(o, !o.ownRules, madeIntensional);
    std::vector<RULE>& rules = o.rules();
    size_t count = rules.size();
    for (size_t i = 0; i < count; ++i) {
        bool blocked = isBlocked(o, rules[i]);
        rewriteObjectRule(o, rules[i], blocked);
        if (o.ownRules) programRules.push_back(rules[i]);
    }
    for (RULE& r : blockedFacts) {
        rewriteObjectRule(o, r, true);
        programRules.push_back(std::move(r));
    }
}

// A predicate that now heads a rule is intensional; its facts become rules.
void makeIntensional(const std::set<uint32_t>& predicates) {
    for (uint32_t p : predicates) {
        PREDICATE_TABLE.setKind(p, PRED_IDB);
        if (ATOM_SET* facts = edbFacts.mutableSetOf(p)) {
            for (const ATOM& f : *facts) programRules.push_back(RULE::fromHead({f}));
            facts->clear();
        }
    }
}

}  // namespace

// ---- the reader's interface --------------------------------------------------

bool strictRulesUsed = false;
int currentObject = 0;

void createDefaultObject() {
    programObjects.clear();
    firstObjectNamed.clear();
    OBJECT_RECORD o;
    o.name = makeConstant("#defaultobject");
    firstObjectNamed.emplace(o.name.value, 0);
    programObjects.push_back(std::move(o));
}

size_t objectCount() { return programObjects.size(); }

void stageObjectFact(int object, uint32_t predicate, const TERM* args, uint32_t arity) {
    if (object <= 0 || static_cast<size_t>(object) >= programObjects.size()) {
        edbFacts.stage(predicate, args, arity);
        return;
    }
    programObjects[object].ownFacts[predicate].insert(ATOM(predicate, std::vector<TERM>(args, args + arity)));
}

std::vector<RULE>& objectRules(int object) {
    if (object <= 0 || static_cast<size_t>(object) >= programObjects.size()) return programRules;
    return programObjects[object].rules();
}

const std::vector<uint32_t>* objectParents(int object) {
    if (object <= 0 || static_cast<size_t>(object) >= programObjects.size()) return nullptr;
    return programObjects[object].parents.get();
}

// Marks the atom in every ancestor that has it as a fact or a rule head. An
// ancestor already holding it was walked when it got it, so its own
// ancestors are passed over; each ancestor is visited once.
void addObjectMembership(const ATOM& atom, const std::vector<uint32_t>* parents) {
    if (!parents) return;
    std::vector<char> seen(programObjects.size(), 0);
    std::vector<uint32_t> work(parents->rbegin(), parents->rend());
    while (!work.empty()) {
        uint32_t q = work.back();
        work.pop_back();
        if (q == 0 || q >= programObjects.size() || seen[q]) continue;
        seen[q] = 1;
        OBJECT_RECORD& o = programObjects[q];
        if (!o.overriddenAtoms) o.overriddenAtoms.emplace();
        if (o.overriddenAtoms->count(atom)) continue;
        if (o.hasFact(atom)) o.overriddenAtoms->insert(atom);
        for (const RULE& r : o.rules())
            if (r.head && std::any_of(r.head->begin(), r.head->end(), [&](const ATOM& h) { return h == atom; }))
                o.overriddenAtoms->insert(atom);
        if (o.parents) work.insert(work.end(), o.parents->rbegin(), o.parents->rend());
    }
}

void lookupObjectIdentifier(std::vector<uint32_t>& parents, std::string_view name) {
    NameLookup c = CONSTANT_TABLE.find(name);
    if (c.ok)
        if (auto it = firstObjectNamed.find(c.index); it != firstObjectNamed.end()) {
            parents.push_back(it->second);
            return;
        }
    parseError("Undefined object identifier");
    ++parseErrorCount;
}

void beginObjectDefinition(std::string_view name, std::unique_ptr<std::vector<uint32_t>> parents) {
    OBJECT_RECORD o;
    o.name = makeConstant(name);
    o.parents = std::move(parents);
    o.ownRules = std::make_unique<std::vector<RULE>>();
    o.overriddenAtoms.emplace();
    firstObjectNamed.emplace(o.name.value, static_cast<uint32_t>(programObjects.size()));
    programObjects.push_back(std::move(o));
    currentObject = static_cast<int>(programObjects.size() - 1);
}

void endObjectDefinition() { currentObject = 0; }

void rewriteObjects() {
    std::set<uint32_t> madeIntensional;
    for (OBJECT_RECORD& o : programObjects) {
        addPrecedenceAtoms(o);
        addOverrideRules(o);
        rewriteObjectRules(o, madeIntensional);
    }
    for (CONSTRAINT& c : programConstraints) rewriteObjectBody(c.body, firstFreshVariable(nullptr, &c.body));
    makeIntensional(madeIntensional);
}

}  // namespace zeb
