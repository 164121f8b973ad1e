// Text printers. Nested terms are written with an explicit stack, so deep
// nesting never exhausts the native stack.
#include "core/print.h"

#include <charconv>

#include "core/aggregate_function.h"
#include "core/store.h"

namespace zeb {

// Builds the text of terms, atoms, rules and constraints, ground or not, by adding to the end of a
// caller's string. The append functions nest as the data does: a rule appends its literals, a
// literal its atom, an atom its terms, and an aggregate atom comes back to appendAtom for its
// elements. Names are looked up in the global symbol tables, and ground atoms by id in
// GROUND_ATOM_TABLE, so an id must be interned before it is printed. The stream operators and
// print functions fill a local string and write it in one go. Global settings choose between atom
// ids and names, and which atoms are hidden.
static void appendInt(std::string& out, int64_t v) {
    // The longest 64-bit value takes 20 characters, sign included, so to_chars cannot run out of
    // room. It writes no NUL, hence the append up to r.ptr.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

static void appendUnsigned(std::string& out, uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A list is written with "|" when it still has a tail: before substitution
// ([a|_0]) or when its tail was bound to something other than a list.
static bool printsWithBar(const COMPLEX_TERM& c) {
    if (!c.hasTail()) return false;
    // A term that is not ground keeps its bar, as its tail may still be open. Only a ground term
    // of exactly two arguments has its tail inspected: bound to the constant b it gives [a|b].
    if (!c.ground || c.args.size() != 2) return true;
    const TERM& tail = c.args[1];
    return !(tail.isComplex() && complexOf(tail).isList());
}

// Simple terms are written and left within the switch; only a complex term goes on to the stack
// loop. A type outside the cases adds nothing.
void appendTerm(std::string& out, const TERM& t) {
    switch (t.type) {
        case TERM_VARIABLE:
            out += variablePrefix;
            appendUnsigned(out, t.variableNumber());
            return;
        case TERM_CONSTANT: out += CONSTANT_TABLE[t.value]; return;
        case TERM_INTEGER: appendInt(out, t.integer); return;
        case TERM_NULL: out += "NullConst"; return;
        case TERM_COMPLEX: break;
        default: return;
    }
    // An opened term and the position of its next argument. The term is held by pointer, so the
    // complex terms must stay in place while the loop runs.
    struct Frame {
        const COMPLEX_TERM* term;
        size_t next;
    };
    auto open = [&](const COMPLEX_TERM& c) {
        if (c.isList()) {
            out += '[';
        } else {
            out += FUNCTOR_TABLE[c.functorIndex];
            out += '(';
        }
    };
    std::vector<Frame> stack;
    stack.push_back({&complexOf(t), 0});
    open(*stack.back().term);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const COMPLEX_TERM& c = *f.term;
        // Tested before any argument is read, so a term without arguments is still closed
        // properly, as f(). The closing sign comes from the same isList test as the opening one.
        if (f.next == c.args.size()) {
            out += c.isList() ? ']' : ')';
            stack.pop_back();
            continue;
        }
        if (f.next > 0) out += (f.next == 1 && printsWithBar(c)) ? '|' : ',';
        // The position moves on before the push below, which may reallocate the stack and leave f
        // dangling. c and arg refer to the stored term, not to the stack, and are not affected.
        const TERM& arg = c.args[f.next++];
        if (arg.isComplex()) {
            stack.push_back({&complexOf(arg), 0});
            open(*stack.back().term);
        } else {
            // The argument is not complex here, so this call returns from the switch and recursion
            // stays one level deep.
            appendTerm(out, arg);
        }
    }
}

void appendTerms(std::string& out, const std::vector<TERM>& terms, std::string_view separator) {
    for (size_t i = 0; i < terms.size(); ++i) {
        if (i) out += separator;
        appendTerm(out, terms[i]);
    }
}

static void appendGuard(std::string& out, const TERM& g) {
    // Any other kind of term stands for no printable bound and adds nothing; the caller writes the
    // comparison sign all the same.
    if (g.isVariable() || g.isInteger()) appendTerm(out, g);
}

static void appendAggregate(std::string& out, const AGGREGATE_ATOM& agg) {
    appendGuard(out, agg.lowerGuard);
    out += agg.lowerNonStrict ? " <= " : " < ";
    const AGGREGATEFUNCTION& f = agg.effectiveFunction();
    out += aggregateKindName(f.kind);
    out += '{';
    const GROUND_SET* set = f.effectiveGroundSet();
    // A ground set without elements is written like a missing one, in the symbolic form: terms, "
    // : ", atom.
    if (!set || set->elements.empty()) {
        appendTerms(out, f.terms, ",");
        out += " : ";
        if (!f.conjunction.empty()) appendAtom(out, f.conjunction[0].atom);
    } else {
        bool first = true;
        ATOM element;  // a copy: printing keeps no element atom built
        // Each element becomes <value:atom>, such as <3:p(3)>, and `element` is overwritten on
        // every pass.
        for (const GROUND_SET_ELEMENT& e : set->elements) {
            if (!first) out += ',';
            first = false;
            out += '<';
            appendTerm(out, e.value);
            out += ':';
            GROUND_ATOM_TABLE.copyAtom(e.atomId, element);
            appendAtom(out, element);
            out += '>';
        }
    }
    out += '}';
    out += agg.upperNonStrict ? " <= " : " < ";
    appendGuard(out, agg.upperGuard);
}

void appendAtom(std::string& out, const ATOM& a) {
    // Tested first because an aggregate is written from its function and guards; its predicate and
    // arguments are not used.
    if (a.aggregate) {
        appendAggregate(out, *a.aggregate);
        return;
    }
    out += PREDICATE_TABLE.shortName(a.predicate);
    if (!a.args.empty()) {
        out += '(';
        appendTerms(out, a.args, ",");
        out += ')';
    }
}

void appendLiteral(std::string& out, const LITERAL& l) {
    if (l.negated) out += "not ";
    appendAtom(out, l.atom);
}

void appendLiterals(std::string& out, const std::vector<LITERAL>& literals, std::string_view separator) {
    for (size_t i = 0; i < literals.size(); ++i) {
        if (i) out += separator;
        appendLiteral(out, literals[i]);
    }
}


void appendConstraint(std::string& out, const CONSTRAINT& c) {
    out += ":- ";
    appendLiterals(out, c.body.literals(), ", ");
    out += '.';
}

void appendWeight(std::string& out, const TERM& weight) {
    // Only whole units are written and the remainder is dropped: in thousandths, 2500 gives 2. The
    // 32 bits are read as unsigned, so no minus sign can appear.
    if (weight.isInteger())
        appendUnsigned(out, static_cast<uint32_t>(weight.integer) / static_cast<uint32_t>(WEIGHT_SCALE));
    else if (weight.isVariable())
        appendTerm(out, weight);
}

void appendLevel(std::string& out, const TERM& level) {
    if (level.isInteger() || level.isVariable()) appendTerm(out, level);
}

// A rule of either kind: head atoms joined by " v ", then " :- " and the body
// when there is one, then '.'.
template <class HeadAtoms, class AppendHeadAtom, class AppendBody>
static void appendRuleShape(std::string& out, const HeadAtoms* head, bool hasBody, AppendHeadAtom appendHeadAtom,
                            AppendBody appendBody) {
    if (head)
        for (size_t i = 0; i < head->size(); ++i) {
            if (i) out += " v ";
            appendHeadAtom(out, (*head)[i]);
        }
    // The caller decides by the presence of a body object, not by its length: a body that exists
    // but holds no literals still gives " :- ". Without a head the text starts with that space.
    if (hasBody) {
        out += " :- ";
        appendBody(out);
    }
    out += '.';
}

// A weak constraint of either kind: ":~ ", the body, ". [", weight, ':',
// level and ']'.
template <class AppendBody>
static void appendWeakShape(std::string& out, AppendBody appendBody, const TERM& weight, const TERM& level) {
    // A full example is ":~ a, not b. [2:1]", weight 2 at level 1. The full stop closes the body,
    // and nothing follows the bracket.
    out += ":~ ";
    appendBody(out);
    out += ". [";
    appendWeight(out, weight);
    out += ':';
    appendLevel(out, level);
    out += ']';
}

void appendRule(std::string& out, const RULE& r) {
    appendRuleShape(
        out, r.head.get(), r.body != nullptr, [](std::string& o, const ATOM& a) { appendAtom(o, a); },
        [&](std::string& o) { appendLiterals(o, r.body->literals(), ", "); });
}

void appendWeakConstraint(std::string& out, const WEAK_CONSTRAINT& w) {
    appendWeakShape(out, [&](std::string& o) { appendLiterals(o, w.body.literals(), ", "); }, w.weight, w.level);
}

void appendGroundAtom(std::string& out, uint32_t id) {
    // The atom is fetched even when only its id is written, since the aggregate test needs it.
    // atomOf keeps the ATOM it builds, so printing many ground atoms by this path adds to the
    // table's memory.
    const ATOM& a = GROUND_ATOM_TABLE.atomOf(id);
    // An aggregate is written out in full even in this mode; an ordinary atom becomes its bare id.
    if (satlikeOutput && !a.aggregate)
        appendUnsigned(out, id);
    else
        appendAtom(out, a);
}

void appendGroundLiterals(std::string& out, const std::vector<GROUND_LITERAL>& literals, std::string_view separator) {
    for (size_t i = 0; i < literals.size(); ++i) {
        if (i) out += separator;
        // The sign stays a word when ids are printed, as in "not 5".
        if (literals[i].negated) out += "not ";
        appendGroundAtom(out, literals[i].id);
    }
}

void appendGroundRule(std::string& out, const GROUND_RULE& r) {
    appendRuleShape(
        out, r.head.get(), r.body != nullptr, [](std::string& o, uint32_t id) { appendGroundAtom(o, id); },
        [&](std::string& o) { appendGroundLiterals(o, r.body->literals, ", "); });
}

void appendGroundWeakConstraint(std::string& out, const GROUND_WEAK_CONSTRAINT& w) {
    appendWeakShape(out, [&](std::string& o) { appendGroundLiterals(o, w.body.literals, ", "); }, w.weight, w.level);
}

// Append is a template argument, so its signature must match T exactly. As the text reaches the
// stream as one string, a field width set on the stream applies to the whole item rather than to
// its first piece.
template <class T, void (*Append)(std::string&, const T&)>
static std::ostream& put(std::ostream& os, const T& x) {
    std::string s;
    Append(s, x);
    return os << s;
}

std::ostream& operator<<(std::ostream& os, const TERM& t) { return put<TERM, appendTerm>(os, t); }
std::ostream& operator<<(std::ostream& os, const ATOM& a) { return put<ATOM, appendAtom>(os, a); }
std::ostream& operator<<(std::ostream& os, const LITERAL& l) { return put<LITERAL, appendLiteral>(os, l); }
std::ostream& operator<<(std::ostream& os, const RULE& r) { return put<RULE, appendRule>(os, r); }
std::ostream& operator<<(std::ostream& os, const CONSTRAINT& c) { return put<CONSTRAINT, appendConstraint>(os, c); }
std::ostream& operator<<(std::ostream& os, const WEAK_CONSTRAINT& w) {
    return put<WEAK_CONSTRAINT, appendWeakConstraint>(os, w);
}

void printTerms(std::ostream& os, const std::vector<TERM>& terms, std::string_view separator) {
    std::string s;
    appendTerms(s, terms, separator);
    os << s;
}

void printLiterals(std::ostream& os, const std::vector<LITERAL>& literals, std::string_view separator) {
    std::string s;
    appendLiterals(s, literals, separator);
    os << s;
}

void printGroundLiterals(std::ostream& os, const std::vector<GROUND_LITERAL>& literals, std::string_view separator) {
    std::string s;
    appendGroundLiterals(s, literals, separator);
    os << s;
}

void printGroundRule(std::ostream& os, const GROUND_RULE& rule) {
    std::string s;
    appendGroundRule(s, rule);
    os << s;
}

template <class T, void (*Append)(std::string&, const T&)>
static void printAll(std::ostream& os, const std::vector<T>& items, std::string_view separator) {
    std::string s;
    for (size_t i = 0; i < items.size(); ++i) {
        // The separator goes between items only; an empty vector writes an empty text.
        if (i) s += separator;
        Append(s, items[i]);
    }
    os << s;
}

void printRules(std::ostream& os, const std::vector<RULE>& rules, std::string_view sep) {
    printAll<RULE, appendRule>(os, rules, sep);
}
void printConstraints(std::ostream& os, const std::vector<CONSTRAINT>& cs, std::string_view sep) {
    printAll<CONSTRAINT, appendConstraint>(os, cs, sep);
}
void printWeakConstraints(std::ostream& os, const std::vector<WEAK_CONSTRAINT>& ws, std::string_view sep) {
    printAll<WEAK_CONSTRAINT, appendWeakConstraint>(os, ws, sep);
}
void printGroundRules(std::ostream& os, const std::vector<GROUND_RULE>& rules, std::string_view sep) {
    printAll<GROUND_RULE, appendGroundRule>(os, rules, sep);
}
void printGroundWeakConstraints(std::ostream& os, const std::vector<GROUND_WEAK_CONSTRAINT>& ws,
                                std::string_view sep) {
    printAll<GROUND_WEAK_CONSTRAINT, appendGroundWeakConstraint>(os, ws, sep);
}

void printAtomSets(std::ostream& os, const PREDICATE_ATOM_SETS& sets) {
    std::string s;
    // Atoms come out grouped by predicate index, in set order within each. The bound keeps setOf
    // from returning null, and the call also enters staged facts into the set, so printing can
    // change how the sets are stored.
    for (uint32_t p = 0; p < sets.predicateCount(); ++p)
        for (const ATOM& a : *sets.setOf(p)) {
            appendAtom(s, a);
            s += ' ';
        }
    os << s;
}

// `written` tells whether an atom was already put out before this call, and the result carries
// that on. Passing it to the next call joins several sets into one list: after "a, b" the next
// call starts with ", c".
bool printFiltered(std::ostream& os, const PREDICATE_ATOM_SETS& sets, bool written) {
    std::string s;
    for (uint32_t p = 0; p < sets.predicateCount(); ++p)
        for (const ATOM& a : *sets.setOf(p)) {
            // Skipped before the separator is added, so that hidden atoms leave no stray comma.
            if (PREDICATE_TABLE.isInternal(a.predicate) || isHidden(a)) continue;
            if (written) s += ", ";
            written = true;
            if (objectsUsed)
                appendAtomWithoutObjectArgument(s, a);
            else
                appendAtom(s, a);
        }
    os << s;
    return written;
}

bool isHidden(const ATOM& a) {
    if (PREDICATE_TABLE.isInternal(a.predicate)) return true;
    // With both filters empty, every predicate that is not internal is shown.
    if (outputFilter.empty() && positiveOutputFilter.empty()) return false;
    const std::string name(PREDICATE_TABLE.name(a.predicate));
    // A name with a leading '-' is looked up without it, and in outputFilter alone. So p in
    // outputFilter shows both p and -p, while p in positiveOutputFilter shows only p.
    if (!name.empty() && name[0] == '-') return outputFilter.count(name.substr(1)) == 0;
    return outputFilter.count(name) == 0 && positiveOutputFilter.count(name) == 0;
}

std::string toString(const ATOM& a) {
    std::string s;
    // An aggregate gives the empty string here; outputName is the variant that writes one.
    if (a.aggregate) return s;
    // Marks a hidden atom, so the text depends on the filters in force at the time of the call.
    if (isHidden(a)) s += '#';
    s += PREDICATE_TABLE.shortName(a.predicate);
    if (!a.args.empty()) {
        s += '(';
        appendTerms(s, a.args, ",");
        s += ')';
    }
    return s;
}

std::string outputName(const ATOM& a) {
    if (!a.aggregate) return toString(a);
    std::string s = "#";
    appendAtom(s, a);
    return s;
}

void appendAtomWithoutObjectArgument(std::string& out, const ATOM& a) {
    if (a.aggregate || !a.hasComplementaryPredicate()) {
        appendAtom(out, a);
        return;
    }
    out += PREDICATE_TABLE.shortName(a.predicate);
    // The first argument is left out: p(o,a,b) becomes p(a,b), and p(o) becomes p without
    // parentheses.
    if (a.args.size() > 1) {
        out += '(';
        for (size_t i = 1; i < a.args.size(); ++i) {
            if (i > 1) out += ',';
            appendTerm(out, a.args[i]);
        }
        out += ')';
    }
}

}  // namespace zeb
