// Magic-sets rewriting: specializes the program to its query so that the
// grounder derives only atoms that can matter for it.
//
//  1. normalise: facts move to the front; rules are indexed by head predicate;
//  2. seed: the query's literals are adorned (b = bound, f = free) and their
//     adorned predicates enter a worklist;
//  3. adorn: for each adorned predicate taken from the worklist, every rule
//     defining it is shifted to that head (other head atoms become negated
//     body literals), and its body is adorned in the order of sideways
//     information passing, entering newly met adorned predicates;
//  4. rewrite: each adorned rule yields magic rules (which bindings each body
//     predicate is called with) and a modified rule guarded by magic atoms;
//  5. assemble: facts, modified rules, magic rules, seeds (and the query rule)
//     replace the program's rules; adorned names are restored; optionally
//     subsumed rules are removed.
#include "analysis/magic_sets.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/subsumption.h"
#include "builtins/builtin_table.h"
#include "core/store.h"
#include "core/errors.h"
#include "core/settings.h"

namespace zeb {

namespace {

// ---- names -------------------------------------------------------------------

std::string nameOf(const ATOM& a) { return std::string(PREDICATE_TABLE.name(a.predicate)); }

// A '#' after the first character marks an adorned name, as in "p#bf"; other names that begin with
// '#' never count. "#query" already holds one '#', so it is adorned only when a second one
// follows, as in "#query#f".
bool isAdornedName(const std::string& name) {
    if (name.find("#query") != std::string::npos) return name.find('#') != name.rfind('#');
    if (!name.empty() && name[0] == '#') return false;
    return name.find('#') != std::string::npos;
}

// Cuts at the last '#', so "p#bf" gives "p". "#query" comes back whole, because isAdornedName
// rejects it before the cut could leave an empty name.
std::string unadornedName(const std::string& name) {
    if (!isAdornedName(name)) return name;
    return name.substr(0, name.rfind('#'));
}

// There is no isAdornedName test here: "p" gives an empty string, but "#query" gives "query". The
// result is an adornment only if the name is an adorned one.
std::string adornmentOfName(const std::string& name) {
    size_t hash = name.rfind('#');
    return hash == std::string::npos ? std::string() : name.substr(hash + 1);
}

ATOM namedAtom(const std::string& name, const std::vector<TERM>& args, int32_t kind) {
    return ATOM(name, args, kind);
}

ATOM suffixedAtom(const ATOM& a, const std::string& suffix) {
    return namedAtom(nameOf(a) + "#" + suffix, a.args, a.kind());
}

// A null set means that no variable is bound yet, so all variables are free. A complex term that
// is not ground is free even if its variables are in the set; constants and ground terms are
// bound.
bool isFree(const TERM& t, const TERM_SET* bound) {
    if (t.isVariable()) return !bound || bound->count(t) == 0;
    return t.isComplex() && !complexOf(t).ground;
}

// Letter i stands for argument i, and later code relies on this alignment. With X bound, p(X,Y,3)
// gives "bfb"; an atom without arguments gives an empty string.
std::string adornment(const ATOM& a, const TERM_SET* bound) {
    std::string s;
    for (const TERM& t : a.args) s += isFree(t, bound) ? 'f' : 'b';
    return s;
}

// With no bound set, constants alone supply the 'b's: p(1,X) becomes p#bf(1,X).
ATOM adornedAtom(const ATOM& a) { return suffixedAtom(a, adornment(a, nullptr)); }

ATOM stripAdornment(const ATOM& a) { return namedAtom(unadornedName(nameOf(a)), a.args, a.kind()); }

bool sameArguments(const ATOM& a, const ATOM& b) {
    if (a.args.size() != b.args.size()) return false;
    for (size_t i = 0; i < a.args.size(); ++i)
        if (TERM::compare(a.args[i], b.args[i]) != 0) return false;
    return true;
}

bool isIdbKind(int32_t kind) { return kind == PRED_IDB || kind == PRED_QUERY; }

// Looks at top-level arguments only: whatever is not itself a variable passes, and an atom without
// arguments passes trivially.
bool allVariablesIn(const ATOM& a, const TERM_SET& s) {
    return std::all_of(a.args.begin(), a.args.end(), [&](const TERM& t) { return !t.isVariable() || s.count(t); });
}

bool hasBoundArgument(const ATOM& a, const TERM_SET& s) {
    return std::any_of(a.args.begin(), a.args.end(), [&](const TERM& t) { return !t.isVariable() || s.count(t); });
}

size_t countBoundArguments(const ATOM& a, const TERM_SET& s) {
    return static_cast<size_t>(
        std::count_if(a.args.begin(), a.args.end(), [&](const TERM& t) { return !t.isVariable() || s.count(t); }));
}

void addArgumentVariables(TERM_SET& s, const ATOM& a) {
    for (const TERM& t : a.args)
        if (t.isVariable()) s.insert(t);
}

// The variables at the 'b' positions of the adornment of an adorned atom.
void collectBoundVariables(const ATOM& a, TERM_SET& s) {
    if (a.args.empty()) return;
    std::string adorn = adornmentOfName(nameOf(a));
    // The second limit matters for atoms without an adornment: the string is then shorter than the
    // argument list, and nothing is collected for the rest.
    for (size_t i = 0; i < a.args.size() && i < adorn.size(); ++i)
        if (adorn[i] == 'b' && a.args[i].isVariable()) s.insert(a.args[i]);
}

int32_t builtinId(const ATOM& a) {
    const BUILTIN_TYPE* b = BUILTIN_TABLE.find(a.predicate);
    return b ? b->getId() : -1;
}

// Whether a literal can be placed next: it needs no binding it cannot get.
bool isReady(const LITERAL& l, const TERM_SET& s) {
    if (l.atom.args.empty()) return true;
    bool builtin = l.atom.kind() == PRED_BUILTIN;
    if (!l.negated && !builtin) return true;
    // A negated literal produces no bindings, so all its variables must have been bound by
    // literals placed before it.
    if (l.negated) return allVariablesIn(l.atom, s);
    int32_t id = builtinId(l.atom);
    // The range test depends on the comparison ids being consecutive in their enumeration. Other
    // positive built-ins with arguments are never ready; they are placed by the fallback in
    // adornRule, once nothing else can be chosen.
    return id >= BI_UNEQUAL && id <= BI_GREATER_OR_EQ && allVariablesIn(l.atom, s);
}

// True: keep a, the current best; false: take b.
bool preferLiteral(const LITERAL& A, const LITERAL& B, const TERM_SET& s) {
    const ATOM& a = A.atom;
    const ATOM& b = B.atom;
    int32_t ka = a.kind(), kb = b.kind();
    bool aNone = a.args.empty(), bNone = b.args.empty();
    // Atoms without arguments are settled first: an EDB or unknown one as current best is kept at
    // once, while an IDB one gives way to its rival, since it can bind nothing.
    if (aNone && (ka == PRED_UNKNOWN || ka == PRED_EDB)) return true;
    bool decided = false;
    if (kb == PRED_EDB) {
        if (bNone) return false;
        if (aNone && isIdbKind(ka)) return false;
        decided = true;  // on to the bound-argument comparison
    }
    if (!decided) {
        if (aNone && isIdbKind(ka)) return false;
        if (bNone && isIdbKind(kb)) return true;
    }
    // An atom that shares a binding beats one that shares none, whatever their kinds; kinds decide
    // only when both or neither have a bound argument.
    bool hA = hasBoundArgument(a, s), hB = hasBoundArgument(b, s);
    if (hA && !hB) return true;
    if (hB && !hA) return false;
    if (!hA && !hB) return ka == PRED_EDB || ka == PRED_BUILTIN || isIdbKind(kb);
    if (ka == PRED_EDB || ka == PRED_BUILTIN) return true;
    if (!isIdbKind(kb)) return false;
    // Both have a bound argument and b is IDB: a fully bound atom wins, then the higher count of
    // bound arguments. With {X} bound, p(X,Y) against q(X,Z,X) counts 1 to 2, so q is taken; a tie
    // keeps a, hence the earlier literal.
    if (allVariablesIn(a, s)) return true;
    if (allVariablesIn(b, s)) return false;
    return countBoundArguments(a, s) >= countBoundArguments(b, s);
}

// ---- the rewriter ------------------------------------------------------------

struct WorklistEntry {
    std::string name;
    // 1: adorn all rules defining the predicate; 2: the same, but leave out the head occurrence in
    // which the predicate was first met; 3: adorn just that left-out occurrence.
    int kind;
};

struct AdornedPredicateRecord {
    // Where the predicate was first met: 0 in the query, 1 in a rule with one head atom, 2 in a
    // disjunctive rule.
    int kind = 0;
    const void* rule = nullptr;      // identity of the occurrence's rule (or the query)
    const RULE* ruleRecord = nullptr;  // the rule itself; null for a ground query
    // Counted as in occurrencePosition for rules; 0 when the query is a rule, and the literal's
    // index in the conjunction when the query is ground.
    size_t position = 0;
    // False while the occurrence may still be left out by a kind 2 entry; once true,
    // enqueueAdorned has nothing more to add for this predicate.
    bool complete = false;
};

// Used once: the constructor reorders and indexes the rules, rewrite replaces them, and
// makePrintableMagicNames may follow. Rules are identified by address and by index while the
// worklist runs, so the rule vector must not grow, shrink or be reordered between construction and
// the end of that loop.
class MagicSetsRewriter {
public:
    MagicSetsRewriter(std::vector<RULE>& rules, const CONJUNCTION* query);
    void rewrite(bool queryIsGround);
    void makePrintableMagicNames();

private:
    using Rules = std::vector<RULE>;
    struct Made {
        bool made = false;
        RULE adorned;
        // Set when the modified rule has already been produced from another head atom; the magic
        // rules are still wanted.
        bool skip = false;
    };

    ATOM magicAtom(const ATOM& a);
    void enqueueAdorned(const ATOM& atom, size_t position, int kind, const void* rule, const RULE* ruleRecord);
    AdornedPredicateRecord* recordOf(const std::string& name);
    WorklistEntry* pendingEntry(const std::string& name);

    bool seedFromQuery(bool queryIsGround, RULE& seedRule, Rules& seeds);
    Rules querySeeds(const RULE& seedRule);
    RULE shiftRuleForHead(const ATOM& head, const RULE& rule) const;
    RULE adornRule(const RULE& shifted, const std::string& adornedName, int kind, const RULE* rule);
    void adornBodyLiteral(const LITERAL& literal, std::vector<LITERAL>& body, int kind, const RULE* rule,
                          const TERM_SET& bound);
    Rules magicRulesFor(const RULE& adorned);
    RULE modifiedRule(RULE& adorned, const std::vector<ATOM>& headOfRule);
    bool modifiedRuleCovered(const std::vector<ATOM>& headOfRule, const ATOM& head, const std::string& adornedName);
    Made reprocessOccurrence(const std::string& adornedName, const AdornedPredicateRecord& record);
    void handleAdorned(RULE& adorned, bool skip, const std::vector<ATOM>& headOfRule);
    Rules restoreNames(const std::set<std::string>& names, const Rules& rules) const;

    Rules& rules_;
    // Rules before this index are facts; rewrite leaves them in place and replaces what follows.
    size_t factCount_ = 0;
    const CONJUNCTION* query_;
    std::vector<WorklistEntry> worklist_;
    // Names with a "magic#" prefix contain '#' and would pass for adorned names, so restoreNames
    // consults this set before it strips a suffix.
    std::set<std::string> magicNames_;
    // Keyed by predicate index. Pointers to the records stay valid when new ones are inserted,
    // since an unordered_map does not move its elements; reprocessOccurrence holds such a
    // reference while adornRule adds records.
    std::unordered_map<uint32_t, AdornedPredicateRecord> adornedPredicates_;
    std::vector<uint32_t> recordOrder_;  // predicates with a record, in the order entered
    // Plain head predicate name to positions in rules_. Facts are not entered, so a predicate
    // defined by facts alone has no entry and its worklist item is dropped.
    std::unordered_map<std::string, std::vector<size_t>> ruleIndex_;
    Rules modifiedRules_;
    Rules magicRules_;
};

bool isFact(const RULE& r) { return r.head && r.head->size() == 1 && !r.body; }

MagicSetsRewriter::MagicSetsRewriter(std::vector<RULE>& rules, const CONJUNCTION* query)
    : rules_(rules), query_(query) {
    // Facts to the front, by exchanges from both ends.
    long a = 0, i = static_cast<long>(rules_.size()) - 1;
    // Everything before a is a fact. For rule, fact, rule, fact, the first and last are exchanged,
    // a advances to 2, i comes down to meet it, and two facts are counted. The order within each
    // group is not kept. The indices are signed, so an empty program starts with i at -1 and skips
    // the loop.
    while (i >= a) {
        if (isFact(rules_[a])) {
            ++a;
            continue;
        }
        while (i > a && !isFact(rules_[i])) --i;
        if (i == a) break;
        std::swap(rules_[a], rules_[i]);
    }
    factCount_ = static_cast<size_t>(a);
    // Indexing must come after the exchanges, because it stores positions. A disjunctive rule is
    // entered under each of its head atoms.
    for (size_t r = factCount_; r < rules_.size(); ++r)
        if (rules_[r].head)
            for (const ATOM& h : *rules_[r].head) ruleIndex_[nameOf(h)].push_back(r);
}

// Keeps just the arguments at 'b' positions: p#bf(X,Y) becomes magic#p#bf(X). An atom without
// arguments becomes a propositional magic atom. The adornment stays in the name, so different
// binding patterns of a predicate have separate magic predicates.
ATOM MagicSetsRewriter::magicAtom(const ATOM& a) {
    std::vector<TERM> args;
    if (!a.args.empty()) {
        std::string adorn = adornmentOfName(nameOf(a));
        for (size_t i = 0; i < a.args.size() && i < adorn.size(); ++i)
            if (adorn[i] == 'b') args.push_back(a.args[i]);
    }
    std::string name = "magic#" + nameOf(a);
    magicNames_.insert(name);
    return namedAtom(name, args, a.kind());
}

// Null if the name is not in the predicate table or if no record was entered for it.
AdornedPredicateRecord* MagicSetsRewriter::recordOf(const std::string& name) {
    NameLookup p = PREDICATE_TABLE.find(name);
    if (!p.ok) return nullptr;
    auto it = adornedPredicates_.find(static_cast<uint32_t>(p.index));
    return it == adornedPredicates_.end() ? nullptr : &it->second;
}

WorklistEntry* MagicSetsRewriter::pendingEntry(const std::string& name) {
    for (WorklistEntry& e : worklist_)
        if (e.name == name) return &e;
    return nullptr;
}

// Enters an adorned predicate at its first occurrence and decides at later ones whether work was
// left out. A predicate is pushed at most twice: once when its record is created, and once as kind
// 3, which sets complete and so rules out a repeat. As there are finitely many adornments of each
// predicate, the worklist runs dry.
void MagicSetsRewriter::enqueueAdorned(const ATOM& atom, size_t position, int kind, const void* rule,
                                       const RULE* ruleRecord) {
    const std::string& name = nameOf(atom);
    AdornedPredicateRecord* record = recordOf(name);
    if (!record) {
        // The reduced kind 2 is used only in optimized mode and for a predicate first met in a
        // disjunctive rule; the record then starts as incomplete.
        worklist_.push_back({name, optimizedMagicSetsOn && kind == 2 ? 2 : 1});
        adornedPredicates_[atom.predicate] = {kind, rule, ruleRecord, position, !optimizedMagicSetsOn || kind < 2};
        recordOrder_.push_back(atom.predicate);
        return;
    }
    if (WorklistEntry* entry = pendingEntry(name)) {
        bool sameOccurrence = kind == record->kind && rule == record->rule && position == record->position;
        // A second, different occurrence arrives before the entry is processed, so the entry is
        // widened to cover all rules and no later pass is needed.
        if (entry->kind == 2 && !sameOccurrence) {
            entry->kind = 1;
            record->complete = true;
        }
        return;
    }
    // The entry has been processed already. Another call from the recorded rule itself adds
    // nothing; a call from elsewhere needs the left-out occurrence after all.
    if (record->complete || (kind == record->kind && rule == record->rule)) return;
    if (!record->ruleRecord || !record->ruleRecord->head) return;
    std::string plain = unadornedName(name);
    // Only a head occurrence can have been left out, so the entry is queued again only if the
    // recorded rule defines this predicate.
    for (const ATOM& h : *record->ruleRecord->head)
        if (nameOf(h) == plain) {
            record->complete = true;
            worklist_.push_back({name, 3});
            return;
        }
}

// For head a(X), the rule a(X) v b(X) :- c(X) becomes a(X) :- c(X), not b(X). Head atoms equal to
// the chosen one are dropped rather than negated. A rule with one head atom is returned as it is,
// and the head argument is then ignored.
RULE MagicSetsRewriter::shiftRuleForHead(const ATOM& head, const RULE& rule) const {
    if (rule.head && rule.head->size() == 1) return rule;
    CONJUNCTION body = rule.body ? *rule.body : CONJUNCTION();
    if (rule.head)
        for (const ATOM& g : *rule.head)
            if (ATOM::compare(g, head) != 0) body.add(LITERAL(g, true));
    return RULE(std::vector<ATOM>{head}, std::move(body));
}

// The occurrence position of a body literal in rule: head atoms count from 1,
// then the body literals.
size_t occurrencePosition(const LITERAL& literal, int kind, const RULE* rule) {
    // For a(X) v b(X) :- c(X), the literal b(X) has position 2 and c(X) has position 3. Heads are
    // compared without regard to negation, because shifting turns them into negated body literals.
    // A literal that is not found gets the position after the last one.
    if (kind == 0 || !rule) return 0;
    size_t heads = rule->head ? rule->head->size() : 0;
    auto bodyPosition = [&]() -> size_t {
        if (rule->body)
            for (size_t i = 0; i < rule->body->size(); ++i) {
                const LITERAL& b = (*rule->body)[i];
                if (b.negated == literal.negated && ATOM::compare(b.atom, literal.atom) == 0) return heads + 1 + i;
            }
        return heads + 1 + (rule->body ? rule->body->size() : 0);
    };
    if (kind == 1) {
        if (heads && ATOM::compare((*rule->head)[0], literal.atom) == 0) return 1;
        return bodyPosition();
    }
    for (size_t i = 0; i < heads; ++i)
        if (ATOM::compare((*rule->head)[i], literal.atom) == 0) return 1 + i;
    return bodyPosition();
}

void MagicSetsRewriter::adornBodyLiteral(const LITERAL& literal, std::vector<LITERAL>& body, int kind,
                                         const RULE* rule, const TERM_SET& bound) {
    const void* identity = rule ? static_cast<const void*>(rule) : static_cast<const void*>(query_);
    // The position is looked up before the suffix is added, since the rule still holds the plain
    // atoms.
    size_t p = occurrencePosition(literal, kind, rule);
    // EDB, built-in and unknown atoms, and aggregates, go into the body unchanged and are never
    // entered in the worklist.
    if (isIdbKind(literal.atom.kind()) && !literal.atom.aggregate) {
        if (!literal.atom.args.empty()) {
            LITERAL adorned(suffixedAtom(literal.atom, adornment(literal.atom, &bound)), literal.negated);
            enqueueAdorned(adorned.atom, p, kind, identity, rule);
            body.push_back(std::move(adorned));
        } else {
            // Without arguments there is no adornment, but the rules defining the predicate are
            // still needed, so it is entered under its plain name.
            enqueueAdorned(literal.atom, p, kind, identity, rule);
            body.push_back(literal);
        }
        return;
    }
    body.push_back(literal);
}

// Orders the body greedily while adorning it. For anc#bf and anc(X,Y) :- par(X,Z), anc(Z,Y), with
// par in the EDB, the head binds X; par is taken first because it shares X, and this binds Z; the
// recursive atom then becomes anc#bf(Z,Y).
RULE MagicSetsRewriter::adornRule(const RULE& shifted, const std::string& adornedName, int kind, const RULE* rule) {
    const ATOM& oldHead = (*shifted.head)[0];
    ATOM head = oldHead.args.empty() ? oldHead : namedAtom(adornedName, oldHead.args, oldHead.kind());
    if (!shifted.body) {
        if (oldHead.args.empty()) return shifted;
        return RULE::fromHead({head});
    }
    TERM_SET bound;
    collectBoundVariables(head, bound);
    std::vector<LITERAL> remaining = shifted.body->literals();
    std::vector<LITERAL> body;
    while (!remaining.empty()) {
        size_t best = remaining.size();
        for (size_t i = 0; i < remaining.size(); ++i) {
            if (!isReady(remaining[i], bound)) continue;
            if (best == remaining.size() || !preferLiteral(remaining[best], remaining[i], bound)) best = i;
        }
        // Nothing left is ready, for example an arithmetic built-in. The rest keeps its order and
        // is adorned with the bindings reached so far; these literals pass none on to each other.
        if (best == remaining.size()) {
            for (const LITERAL& l : remaining) adornBodyLiteral(l, body, kind, rule, bound);
            break;
        }
        LITERAL chosen = remaining[best];
        remaining.erase(remaining.begin() + static_cast<ptrdiff_t>(best));
        // Must precede the update of bound: otherwise the literal's own variables would count as
        // bound and its adornment would be all 'b' for variables.
        adornBodyLiteral(chosen, body, kind, rule, bound);
        // A literal that shares no binding passes none on, so its variables remain free for the
        // literals after it.
        if (!chosen.atom.args.empty() && hasBoundArgument(chosen.atom, bound)) addArgumentVariables(bound, chosen.atom);
    }
    RULE result;
    result.head = std::make_unique<std::vector<ATOM>>(std::vector<ATOM>{head});
    result.body = std::make_unique<CONJUNCTION>(std::move(body));
    return result;
}

bool hasArgument(const ATOM& a, const TERM& t) {
    return std::any_of(a.args.begin(), a.args.end(), [&](const TERM& x) { return x == t; });
}

// Makes one rule per adorned IDB body literal, saying which bindings it is called with. From
// anc#bf(X,Y) :- par(X,Z), anc#bf(Z,Y) comes magic#anc#bf(Z) :- magic#anc#bf(X), par(X,Z). In
// optimized mode, a rule subsumed by those already made here is dropped.
MagicSetsRewriter::Rules MagicSetsRewriter::magicRulesFor(const RULE& adorned) {
    Rules made;
    const ATOM* h0 = adorned.hasHead() ? &(*adorned.head)[0] : nullptr;
    bool isQuery = !h0 || nameOf(*h0).find("#query") != std::string::npos;
    if (!adorned.body) return made;
    const std::vector<LITERAL>& body = adorned.body->literals();
    for (size_t pi = 0; pi < body.size(); ++pi) {
        const LITERAL& p = body[pi];
        if (!isIdbKind(p.atom.kind()) || p.atom.aggregate) continue;
        if (!isAdornedName(nameOf(p.atom)) && !p.atom.args.empty()) continue;
        if (h0 && ATOM::compare(p.atom, *h0) == 0) continue;
        TERM_SET s;
        collectBoundVariables(p.atom, s);
        ATOM mp = magicAtom(p.atom);
        CONJUNCTION b;
        if (h0) {
            ATOM mh = magicAtom(*h0);
            // The rule would derive a magic atom from itself, as for a recursive call with the
            // same bound arguments as the head.
            if (ATOM::compare(mp, mh) == 0) continue;
            // The query is not called by anything, so its magic rules carry no guard for the head.
            if (!isQuery) b.add(LITERAL(mh, false));
        }
        // Walks back from p to find the literals that supply its bound variables. The set s holds
        // the variables still to be explained and changes along the way, so a literal counts only
        // if it shares a variable needed at that point.
        for (size_t ri = pi; ri-- > 0;) {
            const LITERAL& r = body[ri];
            if (r.atom.args.empty()) continue;
            int32_t kind = r.atom.kind();
            bool relevant = false;
            // Iterates over a copy, since both branches below change s.
            for (const TERM& t : TERM_SET(s)) {
                if (!hasArgument(r.atom, t)) continue;
                if (kind == PRED_UNKNOWN || kind == PRED_EDB || kind == PRED_BUILTIN) {
                    // The whole atom goes into the magic body, so its other variables are in play
                    // too and earlier literals that bind them become relevant.
                    addArgumentVariables(s, r.atom);
                    relevant = true;
                    break;
                }
                if (r.negated && !allVariablesIn(r.atom, s)) break;
                std::string adorn = adornmentOfName(nameOf(r.atom));
                size_t first = 0;
                while (r.atom.args[first] != t) ++first;
                // An 'f' at the first position of t means that this literal produces t. The need
                // for t is then replaced by a need for the variables the literal was itself called
                // with. At a 'b' position t came from further left, and the search goes on.
                if (first < adorn.size() && adorn[first] == 'f') {
                    s.erase(t);
                    collectBoundVariables(r.atom, s);
                    relevant = true;
                    break;
                }
            }
            if (relevant || kind == PRED_UNKNOWN) b.add(r);
        }
        RULE rule = b.empty() ? RULE::fromHead({mp}) : RULE(std::vector<ATOM>{mp}, std::move(b));
        if (optimizedMagicSetsOn && isSubsumedByRuleVector(rule, made)) continue;
        made.push_back(std::move(rule));
    }
    return made;
}

// Undoes the shift and adds the guards. For a(X) v b(X) :- c(X) with X bound, the result is a#b(X)
// v b#b(X) :- magic#b#b(X), magic#a#b(X), c(X). The argument is changed in place: its head grows
// and its body is replaced.
RULE MagicSetsRewriter::modifiedRule(RULE& adorned, const std::vector<ATOM>& headOfRule) {
    std::vector<LITERAL> body = adorned.body ? adorned.body->literals() : std::vector<LITERAL>{};
    if (headOfRule.size() > 1) {
        std::vector<LITERAL> kept;
        for (const LITERAL& p : body) {
            // Other head atoms are recognised by plain name and equal arguments, because adornRule
            // has given the shifted literals a suffix.
            bool restores = p.negated && std::any_of(headOfRule.begin(), headOfRule.end(), [&](const ATOM& q) {
                                return nameOf(q) == unadornedName(nameOf(p.atom)) && sameArguments(q, p.atom);
                            });
            if (restores)
                adorned.head->push_back(p.atom);
            else
                kept.push_back(p);
        }
        body = std::move(kept);
    }
    // One guard for each head atom, including those just restored; each goes to the front, so they
    // end up in reverse order of the head.
    for (const ATOM& h : *adorned.head) body.insert(body.begin(), LITERAL(magicAtom(h), false));
    adorned.body = std::make_unique<CONJUNCTION>(std::move(body));
    return adorned;
}

// True if another head atom with the same arguments and the same adornment has already left the
// worklist, since the disjunctive rule was then rebuilt from that side. Once a#b is processed,
// a(X) v b(X) need not be rebuilt for b#b.
bool MagicSetsRewriter::modifiedRuleCovered(const std::vector<ATOM>& headOfRule, const ATOM& head,
                                            const std::string& adornedName) {
    for (const ATOM& g : headOfRule) {
        if (ATOM::compare(g, head) == 0 || g.args.empty() || !sameArguments(g, head)) continue;
        std::string name = nameOf(g) + "#" + adornmentOfName(adornedName);
        if (recordOf(name) && !pendingEntry(name)) return true;
    }
    return false;
}

MagicSetsRewriter::Made MagicSetsRewriter::reprocessOccurrence(const std::string& adornedName,
                                                               const AdornedPredicateRecord& record) {
    Made result;
    const RULE* rule = record.ruleRecord;
    // Position 0 belongs to the query, which defines nothing that could be adorned again.
    if (!rule || record.position == 0) return result;
    size_t heads = rule->head ? rule->head->size() : 0;
    const ATOM* atom = nullptr;
    if (record.position <= heads)
        atom = &(*rule->head)[record.position - 1];
    else if (rule->body && record.position - heads - 1 < rule->body->size())
        atom = &(*rule->body)[record.position - heads - 1].atom;
    if (!atom) return result;
    RULE shifted = shiftRuleForHead(*atom, *rule);
    if (nameOf((*shifted.head)[0]) != unadornedName(adornedName)) return result;
    result.made = true;
    result.adorned = adornRule(shifted, adornedName, record.kind, rule);
    // The head can be dereferenced because enqueueAdorned queues a kind 3 entry only for a
    // recorded rule that has one.
    result.skip = optimizedMagicSetsOn && modifiedRuleCovered(*rule->head, *atom, adornedName);
    return result;
}

void MagicSetsRewriter::handleAdorned(RULE& adorned, bool skip, const std::vector<ATOM>& headOfRule) {
    // The magic rules must be taken first: they need the shifted form, with one head atom and the
    // others as negated body literals, which modifiedRule then undoes.
    for (RULE& m : magicRulesFor(adorned)) {
        if (optimizedMagicSetsOn && isSubsumedByRuleVector(m, magicRules_)) continue;
        magicRules_.push_back(std::move(m));
    }
    if (skip) return;
    RULE mod = modifiedRule(adorned, headOfRule);
    if (optimizedMagicSetsOn && isSubsumedByRuleVector(mod, modifiedRules_)) return;
    modifiedRules_.push_back(std::move(mod));
}

// A query atom whose bound arguments are all ground gives a magic fact. If a bound argument is
// still a variable, magic rules are added: for e(1,X), p(X,Y) with e in the EDB, the seed is
// magic#p#bf(X) :- e(1,X).
MagicSetsRewriter::Rules MagicSetsRewriter::querySeeds(const RULE& seedRule) {
    Rules seeds;
    bool someOpen = false;
    if (seedRule.body)
        for (const LITERAL& l : *seedRule.body) {
            if (!isIdbKind(l.atom.kind())) continue;
            ATOM m = magicAtom(l.atom);
            if (std::any_of(m.args.begin(), m.args.end(), [](const TERM& t) { return isFree(t, nullptr); }))
                someOpen = true;
            else
                seeds.push_back(RULE::fromHead({m}));
        }
    if (someOpen)
        for (RULE& r : magicRulesFor(seedRule)) seeds.push_back(std::move(r));
    return seeds;
}

// Returns false if the rewriting should not go ahead, before rules_ has been touched. Otherwise it
// fills seedRule and seeds and leaves the query's predicates on the worklist.
bool MagicSetsRewriter::seedFromQuery(bool queryIsGround, RULE& seedRule, Rules& seeds) {
    if (queryIsGround) {
        std::vector<LITERAL> body;
        for (size_t i = 0; i < query_->size(); ++i) {
            const LITERAL& l = (*query_)[i];
            if (isIdbKind(l.atom.kind()) && !l.atom.args.empty()) {
                // A ground atom is adorned with 'b' throughout. This body serves only to derive
                // seeds, as rewrite does not append the seed rule for a ground query, so negation
                // is dropped.
                ATOM a = adornedAtom(l.atom);
                bool known = recordOf(nameOf(a)) != nullptr;
                body.emplace_back(a, false);
                if (!known) enqueueAdorned(a, i, 0, query_, nullptr);
            } else if (l.atom.args.empty()) {
                if (!recordOf(nameOf(l.atom))) {
                    body.push_back(l);
                    enqueueAdorned(l.atom, i, 0, query_, nullptr);
                }
            }
        }
        seedRule = RULE();
        seedRule.body = std::make_unique<CONJUNCTION>(std::move(body));
        seeds = querySeeds(seedRule);
        return true;
    }
    // rewrite has checked that the index has an entry for "#query", so front() is valid. Head
    // variables are adorned 'f', so bindings can start only from constants in the query body.
    const RULE& q = rules_[ruleIndex_["#query"].front()];
    std::string name = nameOf(adornedAtom((*q.head)[0]));
    seedRule = adornRule(q, name, 0, &q);
    bool passesBinding = false;
    if (seedRule.body)
        for (const LITERAL& l : *seedRule.body)
            if (isIdbKind(l.atom.kind()) && !l.atom.args.empty() &&
                adornmentOfName(nameOf(l.atom)).find('b') != std::string::npos)
                passesBinding = true;
    // Without a 'b' in an adorned query literal there is nothing to restrict, and the program is
    // left as it is unless the user asked for magic sets.
    if (!magicSetsRequested && !passesBinding) return false;
    if (seedRule.body)
        for (const LITERAL& l : *seedRule.body) enqueueAdorned(l.atom, 0, 0, &q, &q);
    seeds = querySeeds(seedRule);
    return true;
}

// Removes adornments so that the rules define the program's own predicates again, while magic
// atoms keep their full names. For example, anc#bf(X,Y) :- magic#anc#bf(X), par(X,Z), anc#bf(Z,Y)
// gets plain anc atoms behind the same guard.
MagicSetsRewriter::Rules MagicSetsRewriter::restoreNames(const std::set<std::string>& names, const Rules& rules) const {
    auto keepsName = [&](const ATOM& a) {
        int32_t k = a.kind();
        return magicNames_.count(nameOf(a)) || k == PRED_UNKNOWN || k == PRED_EDB || k == PRED_BUILTIN ||
               a.args.empty() || !isAdornedName(nameOf(a));
    };
    Rules out;
    for (const RULE& r : rules) {
        std::vector<ATOM> head;
        if (r.head)
            for (const ATOM& a : *r.head) {
                const std::string& n = nameOf(a);
                if (!keepsName(a) && (names.count(n) || n.find("#query") != std::string::npos))
                    head.push_back(stripAdornment(a));
                else
                    head.push_back(a);
            }
        if (!r.body) {
            out.push_back(RULE::fromHead(std::move(head)));
            continue;
        }
        CONJUNCTION body;
        for (const LITERAL& l : *r.body) {
            if (keepsName(l.atom))
                body.add(l);
            else
                body.add(LITERAL(namedAtom(unadornedName(nameOf(l.atom)), l.atom.args, l.atom.kind()), l.negated));
        }
        RULE rule;
        if (r.head) rule.head = std::make_unique<std::vector<ATOM>>(std::move(head));
        rule.body = std::make_unique<CONJUNCTION>(std::move(body));
        out.push_back(std::move(rule));
    }
    return out;
}

void MagicSetsRewriter::rewrite(bool queryIsGround) {
    if (!queryIsGround && !ruleIndex_.count("#query")) return;
    RULE seedRule;
    Rules seeds;
    if (!seedFromQuery(queryIsGround, seedRule, seeds)) return;
    while (!worklist_.empty()) {
        // Copied before the pop, because adorning rules pushes new entries and may reallocate the
        // vector. Entries are taken from the back, so the newest comes first.
        WorklistEntry entry = worklist_.back();
        worklist_.pop_back();
        std::string plain = unadornedName(entry.name);
        AdornedPredicateRecord* record = recordOf(entry.name);
        if (entry.kind == 3) {
            if (!record) continue;
            Made m = reprocessOccurrence(entry.name, *record);
            if (m.made) handleAdorned(m.adorned, m.skip, *record->ruleRecord->head);
            continue;
        }
        auto it = ruleIndex_.find(plain);
        if (it == ruleIndex_.end()) continue;
        const std::vector<size_t> indices = it->second;
        for (size_t index : indices) {
            const RULE& rule = rules_[index];
            int kind = rule.head->size() == 1 ? 1 : 2;
            for (size_t hi = 0; hi < rule.head->size(); ++hi) {
                const ATOM& h = (*rule.head)[hi];
                if (nameOf(h) != plain) continue;
                // Leaves out the head atom through which the predicate was first met, in that very
                // rule. If the predicate is later called from another rule, enqueueAdorned queues
                // this occurrence as kind 3.
                if (entry.kind == 2 && kind == 2 && record && record->kind == 2 && record->rule == &rule) {
                    size_t firstEqual = 0;
                    while (ATOM::compare((*rule.head)[firstEqual], h) != 0) ++firstEqual;
                    if (record->position == firstEqual + 1) continue;
                }
                RULE shifted = shiftRuleForHead(h, rule);
                RULE adorned = adornRule(shifted, entry.name, kind, &rule);
                bool skip = optimizedMagicSetsOn && modifiedRuleCovered(*rule.head, h, entry.name);
                handleAdorned(adorned, skip, *rule.head);
                record = recordOf(entry.name);
            }
        }
    }
    for (RULE& s : seeds) magicRules_.push_back(std::move(s));
    // Comes after the loop because records and references point into rules_; from here on only
    // recordOrder_ and the finished rules are used.
    rules_.erase(rules_.begin() + static_cast<ptrdiff_t>(factCount_), rules_.end());
    for (const RULE& m : modifiedRules_) {
        RULE copy;
        if (m.head) copy.head = std::make_unique<std::vector<ATOM>>(*m.head);
        if (m.body) {
            CONJUNCTION body;
            for (const LITERAL& l : *m.body) body.add(l);
            copy.body = std::make_unique<CONJUNCTION>(std::move(body));
        }
        rules_.push_back(std::move(copy));
    }
    for (RULE& m : magicRules_) rules_.push_back(std::move(m));
    // A ground query has no rule in the program, so its seed rule is discarded; otherwise the
    // adorned query rule goes last.
    if (!queryIsGround) rules_.push_back(std::move(seedRule));

    std::set<std::string> names;
    // Must be read before any renaming, as restoreNames matches atoms by these names.
    for (uint32_t p : recordOrder_) names.emplace(PREDICATE_TABLE.name(p));
    Rules tail(std::make_move_iterator(rules_.begin() + static_cast<ptrdiff_t>(factCount_)),
               std::make_move_iterator(rules_.end()));
    rules_.erase(rules_.begin() + static_cast<ptrdiff_t>(factCount_), rules_.end());
    for (RULE& r : restoreNames(names, tail)) rules_.push_back(std::move(r));
    if (magicSetsFinalSubsumptionOn || optimizedMagicSetsOn) removeSubsumedRules(rules_, static_cast<int>(factCount_));
}

// Turns magic#p#bf into magic_p_bf, or magic_p_bf_0, magic_p_bf_1 and so on if that name is taken.
// Renaming the table entry is enough, since atoms refer to predicates by index. Call it after
// rewrite: magicNames_ keeps the old spellings and no longer matches afterwards.
void MagicSetsRewriter::makePrintableMagicNames() {
    for (const std::string& name : magicNames_) {
        NameLookup p = PREDICATE_TABLE.find(name);
        if (!p.ok) continue;
        std::string printable = name;
        std::replace(printable.begin(), printable.end(), '#', '_');
        if (PREDICATE_TABLE.find(printable).ok)
            for (unsigned k = 0;; ++k) {
                std::string candidate = printable + "_" + std::to_string(k);
                if (!PREDICATE_TABLE.find(candidate).ok) {
                    printable = candidate;
                    break;
                }
            }
        PREDICATE_TABLE.rename(p.index, printable);
    }
}

// Returns the first obstacle found, or null if the rewriting can proceed. Constraints are
// tolerated up to the number that the caller attributes to the query.
const char* refusalReason(bool aggregatesUsed, unsigned queryConstraintCount) {
    if (!queryConjunction) return "No query supplied.";
    if (queryConstraintCount < programConstraints.size()) return "The program contains integrity constraints.";
    if (!programWeakConstraints.empty()) return "The program contains weak constraints.";
    if (aggregatesUsed) return "The program contains aggregates.";
    if (objectsUsed) return "The program contains objects.";
    if (programRules.empty()) return "IDB is empty or has become empty due to optimizations.";
    return nullptr;
}

}  // namespace

void applyMagicSets(bool aggregatesUsed, unsigned queryConstraintCount) {
    if (const char* reason = refusalReason(aggregatesUsed, queryConstraintCount)) {
        // The user is told only if magic sets were asked for explicitly; otherwise the program
        // stays unchanged without a message.
        if (magicSetsRequested) std::cerr << "Warning: " << reason << "\nWarning: Magic Sets not applied.\n";
        return;
    }
    MagicSetsRewriter rewriter(programRules, queryConjunction.get());
    rewriter.rewrite(queryIsGround);
    if (printMagicOnly) rewriter.makePrintableMagicNames();
}

}  // namespace zeb
