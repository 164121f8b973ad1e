// Test support: reads a small program text straight into the program store
// (rules with disjunction and "not", constraints, weak constraints, facts,
// infix comparisons and "#name(...)" builtins, variables, constants,
// integers and f(...) terms) and grounds it with the INSTANTIATOR into a
// string.
#pragma once

#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/depgraph.h"
#include "builtins/builtins.h"
#include "core/store.h"
#include "core/errors.h"
#include "grounding/ground_phase.h"
#include "grounding/instantiator.h"

namespace zeb::testing_support {

// Works in two stages, because a predicate's kind depends on every statement: the text is first
// parsed into Raw statements, which hold names and argument texts only, and then turned into atoms
// and terms once all heads are known. The results land in the global program store, not in the
// object. The read position and the head names are not reset, so one reader serves for one read().
class MiniReader {
public:
    explicit MiniReader(std::string text) : s_(std::move(text)) {}

    // Parses the whole text into the program store (which it empties first).
    void read() {
        // The stores are global and keep the previous program until emptied. Parsing fills only
        // the local raws, so a syntax error throws before any statement reaches them.
        programRules.clear();
        programConstraints.clear();
        programWeakConstraints.clear();
        edbFacts.clear();
        globalInterpretation.truePart.clear();
        globalInterpretation.undefinedPart.clear();
        programInconsistent = false;
        std::vector<Raw> raws;
        skip();
        while (i_ < s_.size()) {
            vars_.clear();
            Raw r;
            if (peek(":~")) {
                i_ += 2;
                r.type = 2;
                r.body = literals();
                expect(".");
                expect("[");
                r.weight = token();
                expect(":");
                r.level = token();
                expect("]");
            } else if (peek(":-")) {
                i_ += 2;
                r.type = 1;
                r.body = literals();
                expect(".");
            } else {
                // Neither marker seen, so the statement starts with a head. A lone v between atoms
                // adds another disjunct, and without ":-" the body stays empty, which later
                // separates facts and bodiless disjunctions from other rules.
                r.type = 0;
                r.head.push_back(atom());
                while (peekWord("v")) {
                    i_ += 1;
                    r.head.push_back(atom());
                }
                if (peek(":-")) {
                    i_ += 2;
                    r.body = literals();
                }
                expect(".");
            }
            // The key carries the arity, so p(1) and p(1,2) count as different predicates, "p/1"
            // and "p/2".
            for (auto& a : r.head) headNames_.insert(a.name + "/" + std::to_string(a.args.size()));
            raws.push_back(std::move(r));
            maxVars_ = std::max(maxVars_, vars_.size());
        }
        // Head predicates first, so that every predicate gets its kind.
        for (auto& r : raws)
            for (auto& a : r.head) makeAtom(a, PRED_IDB);
        // A fact whose predicate heads no rule with a body is an input fact.
        for (auto& r : raws) {
            // With "e(1). p(1). p(X) :- e(X)." the key "e/1" is erased here, since no rule with a
            // body has e/1 in its head, while "p/1" stays. makeAtom() consults what is left in
            // headNames_, so this loop must finish before the next one builds the atoms to be
            // stored.
            if (!(r.type == 0 && r.body.empty() && r.head.size() == 1 && r.groundHead())) continue;
            bool idb = false;
            for (auto& o : raws)
                if (!o.body.empty())
                    for (auto& h : o.head)
                        if (h.name == r.head[0].name && h.args.size() == r.head[0].args.size()) idb = true;
            if (!idb) headNames_.erase(r.head[0].name + "/" + std::to_string(r.head[0].args.size()));
        }
        for (auto& r : raws) {
            // Variable numbers are local to a statement: X in one rule has nothing to do with X in
            // the next, and numbering restarts at 0.
            vars_.clear();
            if (r.type == 0 && r.body.empty() && r.head.size() == 1 && r.groundHead()) {
                ATOM a = makeAtom(r.head[0], PRED_IDB);
                bool idb = false;
                for (auto& o : raws)
                    if (&o != &r && !o.body.empty())
                        for (auto& h : o.head)
                            if (h.name == r.head[0].name && h.args.size() == r.head[0].args.size()) idb = true;
                // An input fact goes to edbFacts and is done. A fact such as p(1) whose predicate
                // also heads a rule with a body falls through and is stored as a rule without a
                // body.
                if (!idb) {
                    edbFacts.insert(a);
                    continue;
                }
            }
            std::vector<LITERAL> body;
            // The body is converted before the head, so variables are numbered by first appearance
            // in the body: p(X,Y) :- q(Y), r(X) gives Y slot 0 and X slot 1.
            for (auto& l : r.body) body.emplace_back(makeAtom(l.atom, PRED_EDB), l.negated);
            CONJUNCTION conj;
            for (auto& l : body) conj.add(std::move(l));
            if (r.type == 0) {
                std::vector<ATOM> head;
                for (auto& a : r.head) head.push_back(makeAtom(a, PRED_IDB));
                if (r.body.empty())
                    programRules.push_back(RULE::fromHead(std::move(head)));
                else
                    programRules.emplace_back(std::move(head), std::move(conj));
            } else if (r.type == 1) {
                programConstraints.emplace_back(std::move(conj));
            } else {
                // Only the weight is multiplied by WEIGHT_SCALE; the level is passed as written.
                programWeakConstraints.emplace_back(std::move(conj), term(r.weight, true), term(r.level, false));
            }
        }
        // The slot count is shared by the whole program, so it must cover the statement with the
        // most distinct variables. It is at least 1, even for a program without variables.
        variableSlots = static_cast<uint32_t>(std::max<size_t>(maxVars_, 1));
    }

private:
    struct RawAtom {
        std::string name;
        std::vector<std::string> args;
        bool builtin = false;
    };
    struct RawLiteral {
        RawAtom atom;
        bool negated = false;
    };
    struct Raw {
        int type = 0;  // 0 rule, 1 constraint, 2 weak
        std::vector<RawAtom> head;
        std::vector<RawLiteral> body;
        std::string weight, level;
        // Works on the text of the arguments, since terms are not built yet. Searching the whole
        // text rather than its first character finds variables nested in f(X). A capital letter or
        // underscore anywhere makes the head count as not ground, so constants in input facts must
        // contain neither.
        bool groundHead() const {
            for (auto& a : head)
                for (auto& t : a.args)
                    if (std::isupper(static_cast<unsigned char>(t[0])) || t.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") != std::string::npos)
                        return false;
            return true;
        }
    };

    void skip() {
        while (i_ < s_.size() && (std::isspace(static_cast<unsigned char>(s_[i_])) || s_[i_] == '%')) {
            if (s_[i_] == '%')
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            else
                ++i_;
        }
    }
    // Leaves the position on the first character after blanks and comments, even when the answer
    // is no. Callers can therefore step over a match by adding its length. At the end of the text
    // the comparison simply fails.
    bool peek(const char* t) {
        skip();
        return s_.compare(i_, std::char_traits<char>::length(t), t) == 0;
    }
    // Needs a following character that is neither letter nor digit, so the v in "vertex" is not
    // taken for the disjunction sign.
    bool peekWord(const char* w) {
        skip();
        size_t n = std::char_traits<char>::length(w);
        return s_.compare(i_, n, w) == 0 && i_ + n < s_.size() && !std::isalnum(static_cast<unsigned char>(s_[i_ + n]));
    }
    // Consumes the given text or throws, quoting up to 20 characters from the place where reading
    // stopped.
    void expect(const char* t) {
        if (!peek(t)) throw std::runtime_error(std::string("expected ") + t + " at " + s_.substr(i_, 20));
        i_ += std::char_traits<char>::length(t);
    }
    // A term's text: identifier, variable, integer, or f(...) nested.
    std::string token() {
        skip();
        size_t start = i_;
        if (i_ < s_.size() && (s_[i_] == '-' || s_[i_] == '#')) ++i_;
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
        // The test against start keeps a bare parenthesis with no functor before it from being
        // read as a term.
        if (i_ < s_.size() && s_[i_] == '(' && start != i_) {
            int depth = 0;
            do {
                if (s_[i_] == '(') ++depth;
                if (s_[i_] == ')') --depth;
                ++i_;
            } while (depth > 0 && i_ < s_.size());
        }
        return s_.substr(start, i_ - start);
    }
    RawAtom atom() {
        RawAtom a;
        skip();
        size_t start = i_;
        // The sign becomes part of the name, so -p and p are separate predicates.
        if (s_[i_] == '-' || s_[i_] == '#') ++i_;
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
        a.name = s_.substr(start, i_ - start);
        a.builtin = a.name[0] == '#';
        if (i_ < s_.size() && s_[i_] == '(') {
            ++i_;
            for (;;) {
                a.args.push_back(token());
                skip();
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                expect(")");
                break;
            }
        }
        return a;
    }
    // Reads literals separated by commas and leaves the closing full stop to the caller. Each may
    // start with "not", infix comparisons included.
    std::vector<RawLiteral> literals() {
        std::vector<RawLiteral> out;
        for (;;) {
            RawLiteral l;
            if (peekWord("not")) {
                i_ += 3;
                l.negated = true;
            }
            skip();
            // Whether p(X) is an atom or the left side of a comparison shows only after it has
            // been read. It is first read as a term; if no operator follows, the position goes
            // back here and atom() reads it again.
            size_t save = i_;
            std::string first = token();
            skip();
            // Longer operators must come before their prefixes: with "<" first, X<=Y would match
            // "<" and leave "=Y" behind.
            static const char* ops[] = {"!=", "<=", ">=", "==", "<", ">", "="};
            bool infix = false;
            for (const char* op : ops)
                if (peek(op)) {
                    i_ += std::char_traits<char>::length(op);
                    std::string second = token();
                    // A single "=" is stored as "==", so both spellings use the same builtin.
                    l.atom.name = std::string(op) == "=" ? "==" : op;
                    l.atom.builtin = true;
                    l.atom.args = {first, second};
                    infix = true;
                    break;
                }
            if (!infix) {
                i_ = save;
                l.atom = atom();
            }
            out.push_back(l);
            if (peek(",")) {
                ++i_;
                continue;
            }
            return out;
        }
    }
    // Converts a token by its first character: a capital or underscore makes a variable, a digit
    // or minus an integer, and the rest a constant or, with a parenthesis, a function term. The
    // conversion of integers throws when the number does not fit an int.
    TERM term(const std::string& t, bool weight = false) {
        if (t.empty()) return TERM::null();
        if (std::isupper(static_cast<unsigned char>(t[0])) || t[0] == '_') {
            // emplace leaves an existing entry alone, so a repeated name gets its first slot back,
            // and a new name gets the current size of the map as its number.
            auto [it, added] = vars_.emplace(t, static_cast<uint32_t>(vars_.size()));
            maxVars_ = std::max(maxVars_, vars_.size());
            return TERM::variable(it->second);
        }
        if (std::isdigit(static_cast<unsigned char>(t[0])) || (t[0] == '-' && t.size() > 1)) {
            int v = std::stoi(t);
            return TERM::ofInteger(weight ? v * WEIGHT_SCALE : v);
        }
        size_t open = t.find('(');
        if (open == std::string::npos) return makeConstant(t);
        std::string functor = t.substr(0, open);
        std::vector<TERM> args;
        size_t depth = 0, start = open + 1;
        // Splits the arguments at commas of depth 0 only. For f(a,g(X)) the first comma yields
        // "a"; the parenthesis after X only brings depth from 1 back to 0; the last one is met at
        // depth 0, yields "g(X)" and ends the loop. Each piece goes through term() again, so
        // nesting may be of any depth.
        for (size_t k = open + 1; k < t.size(); ++k) {
            if (t[k] == '(') ++depth;
            if (t[k] == ')' && depth-- == 0) {
                args.push_back(term(t.substr(start, k - start)));
                break;
            }
            if (t[k] == ',' && depth == 0) {
                args.push_back(term(t.substr(start, k - start)));
                start = k + 1;
            }
        }
        return makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert(functor).index, args);
    }
    ATOM makeAtom(const RawAtom& a, int32_t kind) {
        std::vector<TERM> args;
        for (auto& t : a.args) args.push_back(term(t));
        // Built before args is moved into the atom, because the arity is part of the key.
        std::string key = a.name + "/" + std::to_string(args.size());
        if (a.builtin) {
            // The atom has to exist first, as its predicate index is what the builtin is
            // registered under. createBuiltin gets the bare name, without the arity.
            ATOM atom(key, std::move(args), PRED_BUILTIN);
            BUILTIN_TABLE.registerBuiltin(atom.predicate, createBuiltin(a.name));
            return atom;
        }
        // Each program decides its predicates' kinds afresh.
        kind = headNames_.count(key) ? PRED_IDB : PRED_EDB;
        NameLookup found = PREDICATE_TABLE.find(key);
        if (found.ok) PREDICATE_TABLE.setKind(found.index, kind);
        return ATOM(key, std::move(args), kind);
    }

    std::string s_;
    size_t i_ = 0;
    // Slot numbers of the current statement's variables, by name.
    std::map<std::string, uint32_t> vars_;
    size_t maxVars_ = 0;
    // Keys of the predicates to be treated as IDB: at first all those in heads, then without those
    // that occur as mere input facts.
    std::set<std::string> headNames_;
};

// Grounds the program text; returns standard output's text and the status.
// With `release`, the grounder frees the statements once they are grounded;
// with `asRun`, it keeps neither the interpretation, nor the input facts,
// nor the head atoms' ids, as a run of zeb does (the true atoms are then
// numbered straight from its store while the names table is written).
inline std::string groundText(const std::string& program, int* status = nullptr, bool release = false,
                              bool asRun = false) {
    // The reader itself is discarded at once; the program lives on in the global stores. Calls
    // therefore replace each other's program and must not overlap.
    MiniReader(program).read();
    DEPGRAPH graph(programRules, {}, DG_PREDICATE_NODES | DG_ORDER_BY_NEGATION);
    COMPONENT_PLAN plan = planOf(graph);
    std::ostringstream out;
    int st = 0;
    {
        // The inner block destroys the grounder before its output is collected from the stream.
        INSTANTIATOR grounder(plan, false, out);
        if (release) grounder.releaseStatementsWhenGround(programRules);
        if (asRun) {
            grounder.setKeepInterpretation(false);
            grounder.setKeepInputFacts(false);
            grounder.setKeepHeadAtomIds(false);
        }
        grounder.instantiate(st);
    }
    if (status) *status = st;
    return out.str();
}

// The ground program of a numeric output as a sorted set of lines that name
// the atoms, so that outputs that number or order them differently compare
// equal: "h1 v h2 :- b1, not b2", ":~ b [w:l]", "true a", "must_true a",
// "must_false a".
inline std::set<std::string> canonicalProgram(const std::string& output) {
    std::istringstream in(output);
    std::string line;
    std::map<long, std::string> names;
    std::set<std::string> out;
    bool program = false;
    // A negative number stands for a negated atom. A number missing from the names table is shown
    // as "#7" rather than dropped, so that it still shows up in a comparison.
    auto name = [&](long n) {
        auto it = names.find(n < 0 ? -n : n);
        std::string text = it == names.end() ? "#" + std::to_string(n < 0 ? -n : n) : it->second;
        return n < 0 ? "not " + text : text;
    };
    while (std::getline(in, line)) {
        if (line == "-1 Parsed program:") {
            program = true;
            continue;
        }
        if (!program) {
            size_t tab = line.find("\t\t");
            // Before the marker line, the lines with two tabs form the names table: the number
            // runs up to the first blank or tab, and the name is everything after the two tabs.
            if (tab != std::string::npos) names[std::stol(line.substr(0, line.find(' ') < tab ? line.find(' ') : tab))] = line.substr(tab + 2);
            continue;
        }
        std::istringstream rec(line);
        std::vector<long> v;
        long x;
        while (rec >> x) v.push_back(x);
        // Lines that do not begin with a number, blank ones included, yield no values and are
        // skipped.
        if (v.empty()) continue;
        std::string text;
        if (v[0] == 1) {
            // A rule record holds the number of all its literals, the number of head atoms, then
            // the literals, heads first. Head atoms are stored negated, hence the sign change.
            // With 4, 5 and 6 named a, b and c, "1 3 1 -4 5 -6" becomes "a :- b, not c". Literals
            // keep their order within the line, so two outputs must agree on it to compare equal.
            long n = v[1], h = v[2];
            for (long i = 0; i < h; ++i) text += (i ? " v " : "") + name(-v[3 + i]);
            text += " :- ";
            for (long i = h; i < n; ++i) text += (i > h ? ", " : "") + name(v[3 + i]);
            out.insert(text);
        } else if (v[0] == 15) {
            // Here the weight and level come before the literal count: "15 2 1 1 5", with 5 named
            // b, becomes ":~ b [2:1]".
            text = ":~ ";
            for (long i = 0; i < v[3]; ++i) text += (i ? ", " : "") + name(v[4 + i]);
            out.insert(text + " [" + std::to_string(v[1]) + ":" + std::to_string(v[2]) + "]");
        } else if (v[0] >= 2 && v[0] <= 4) {
            static const char* kinds[] = {"true ", "must_true ", "must_false "};
            // One record lists several atoms after their count, and each gets its own line, so the
            // grouping of atoms into records does not affect the comparison.
            for (long i = 0; i < v[1]; ++i) out.insert(kinds[v[0] - 2] + name(v[2 + i]));
        } else {
            // Other record types are kept verbatim, with their atom numbers left as they are.
            out.insert(line);
        }
    }
    return out;
}

}  // namespace zeb::testing_support
