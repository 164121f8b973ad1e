// Terms and atoms of the core-language reader.
#include "driver/grammar/terms.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/aggregate_function.h"
#include "builtins/builtins.h"
#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/named_constants.h"
#include "driver/grammar/pending_literals.h"

namespace zeb {

// Tests plain ASCII letters only. An empty text, a quoted string or one that starts with '$' is
// thus no variable.
static bool startsUpper(std::string_view text) { return !text.empty() && text[0] >= 'A' && text[0] <= 'Z'; }

TERM termFromIdentifier(std::string_view text) {
    // The same name gives the same number within a statement, so both X in p(X,X) become one
    // variable.
    if (startsUpper(text)) return TERM::variable(static_cast<uint32_t>(statementVariables.indexOf(std::string(text))));
    return makeConstant(text);
}

TERM identifierTerm(std::string_view text) {
    // Named constants come first, so an identifier defined as one is replaced before its first
    // letter is looked at.
    if (const TERM* named = lookupNamedConstant(text)) return *named;
    return termFromIdentifier(text);
}

TERM anonymousVariable() {
    // Takes the next number without entering a name, so every "_" differs.
    return TERM::variable(static_cast<uint32_t>(statementVariables.takeNumber()));
}

TERM freshArithmeticVariable() {
    // Numbered by the literals waiting now; a number whose name the statement
    // already uses (after an aggregate took its literals) is passed over.
    size_t n = pendingLiteralCount();
    // With three literals waiting, the first name tried is EcAzzOnE_3. If the statement has that
    // name already, EcAzzOnE_4 is next, and so on until one is free.
    std::string name;
    do {
        name = "EcAzzOnE_" + std::to_string(n++);
    } while (statementVariables.contains(name));
    return TERM::variable(static_cast<uint32_t>(statementVariables.indexOf(name)));
}

// The id is the position in the table, so the names must stay in the order of the builtin ids: 13
// gives "+". An id outside the table gives an empty view.
std::string_view builtinSurfaceName(int32_t id) {
    static constexpr std::string_view names[] = {
        "==", "!=", "<", ">", "<=", ">=", "#int", "#prec", "#succ", "#mod", "#absdiff",
        "#abs", "#rand", "+", "*", "**", "-", "/", "#last", "#member", "#length", "#append",
        "#insnth", "#getnth", "#delnth", "#insLast", "#reverse", "#subList", "#head", "#tail", "#flatten",
    };
    if (id < 0 || id >= static_cast<int32_t>(std::size(names))) return {};
    return names[id];
}

std::unique_ptr<BUILTIN_TYPE> newBuiltin(int32_t id) { return createBuiltinById(id); }

// The test is strict: for two operators of the same rank, such as BI_MULT and BI_DIV, it is false
// both ways round.
bool bindsTighter(int32_t a, int32_t b) {
    auto tight = [](int32_t id) { return id == BI_MULT || id == BI_DIV || id == BI_MOD; };
    return tight(a) && !tight(b);
}

// The value of `a op b` when it is a 32-bit integer. Division and "#mod" by
// zero and results out of range have none; 64-bit arithmetic keeps every
// intermediate exact.
static std::optional<int32_t> foldArithmetic(int32_t op, int64_t a, int64_t b) {
    int64_t r;
    // Division and remainder follow C++ and round toward zero: -7 / 2 is -3 and -7 #mod 2 is -1.
    // The smallest 32-bit integer divided by -1 is exact in 64 bits and is then refused by the
    // range check below.
    switch (op) {
        case BI_MOD:
            if (b == 0) return std::nullopt;
            r = a % b;
            break;
        case BI_ABSDIFF: r = a > b ? a - b : b - a; break;
        case BI_ADD: r = a + b; break;
        case BI_MULT: r = a * b; break;
        case BI_SUBT: r = a - b; break;
        case BI_DIV:
            if (b == 0) return std::nullopt;
            r = a / b;
            break;
        case BI_POW: {
            // The power is cut toward zero, so 2 ** -1 gives 0. 0 ** -1 is infinite and has no
            // value. The range is tested before the cast, because casting a double that does not
            // fit is undefined.
            double p = std::trunc(std::pow(static_cast<double>(a), static_cast<double>(b)));
            if (!std::isfinite(p) || p < std::numeric_limits<int32_t>::min() || p > std::numeric_limits<int32_t>::max())
                return std::nullopt;
            return static_cast<int32_t>(p);
        }
        // Operators without a case here are not folded, so the caller queues them as literals.
        default: return std::nullopt;
    }
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(r);
}

// Stands for the value of an operation that is known only when the program is grounded. X+1 queues
// the positive literal +(X,1,R) and returns R, which takes the place of X+1 in the argument. The
// result is the last argument of the builtin.
static TERM queueBuiltin(int32_t op, std::vector<TERM> args) {
    TERM result = freshArithmeticVariable();
    args.push_back(result);
    queuePendingLiteral(LITERAL(builtinAtom(op, std::move(args)), false));
    return result;
}

// 2+3 becomes 5 at once. 7/0 has no folded value and is queued like an operation on variables. An
// operand may itself be the result variable of an earlier call, which is how nested arithmetic
// turns into a chain of literals.
TERM arithmeticArgument(const TERM& left, int32_t op, const TERM& right) {
    if (left.isInteger() && right.isInteger())
        if (std::optional<int32_t> v = foldArithmetic(op, left.integer, right.integer)) return TERM::ofInteger(*v);
    return queueBuiltin(op, {left, right});
}

std::optional<TERM> negatedOperand(const TERM& t) {
    if (!t.isVariable() && !t.isInteger()) {
        parseError("Cannot use true negation for non integer terms");
        ++parseErrorCount;
        return std::nullopt;
    }
    // 5 folds to -5, while X queues *(-1,X,R) and gives R. The smallest 32-bit integer has no
    // 32-bit negation, so it is queued too.
    return arithmeticArgument(TERM::ofInteger(-1), BI_MULT, t);
}

TERM operatorTerm(int32_t op, const TERM& t) {
    // The smallest 32-bit integer is left out because its absolute value does not fit and std::abs
    // would overflow.
    if (op == BI_ABS && t.isInteger() && t.integer != std::numeric_limits<int32_t>::min())
        return TERM::ofInteger(std::abs(t.integer));
    return queueBuiltin(op, {t});
}

// The term carries only the index of its interned form. The ground flag is taken from the caller
// unchecked and must match args: substitution does not look inside ground terms, so a variable
// under a wrong flag would never be replaced.
TERM makeFunctionTerm(std::string_view functor, std::vector<TERM> args, bool ground) {
    COMPLEX_TERM key;
    key.kind = COMPLEX_FUNCTION;
    key.functorIndex = FUNCTOR_TABLE.insert(functor).index;
    key.args = std::move(args);
    key.ground = ground;
    return TERM::complex(internComplexTerm(key).index);
}

TERM makeListTerm(std::vector<TERM> elements, bool ground, bool hasTail) {
    COMPLEX_TERM key;
    key.kind = COMPLEX_LIST;
    key.ground = ground;
    // [a|[b,c]] is stored with the arguments a, b, c and functorIndex 0, the same key as [a,b,c],
    // so both spellings intern to one term. [a|T] keeps the arguments a, T and functorIndex 1,
    // which marks the tail.
    if (ground && hasTail && elements.size() == 2 && elements[1].isComplex()) {
        const COMPLEX_TERM& tail = complexOf(elements[1]);
        key.args.reserve(1 + tail.args.size());
        key.args.push_back(elements[0]);
        key.args.insert(key.args.end(), tail.args.begin(), tail.args.end());
        key.functorIndex = 0;
    } else {
        key.args = std::move(elements);
        key.functorIndex = hasTail ? 1 : 0;
    }
    return TERM::complex(internComplexTerm(key).index);
}

TERM readFunctionTerm(std::string_view functor, std::vector<TERM> args) {
    if (startsUpper(functor)) {
        parseError("Functional terms must begin with a lowercase letter");
        ++parseErrorCount;
    }
    // Worked out before args is moved away in the next call.
    bool ground = isGroundTermList(args);
    return makeFunctionTerm(functor, std::move(args), ground);
}

TERM readListWithTailIdentifier(const TERM& head, std::string_view ident) {
    if (!startsUpper(ident)) {
        parseError("Syntax for Lists require a variable or a list after the vertical bar '|'");
        ++parseErrorCount;
        return makeListTerm({}, true, false);
    }
    // Uses termFromIdentifier directly, so named constants are not looked up for the tail. The
    // list holds a variable and therefore cannot be ground.
    return makeListTerm({head, termFromIdentifier(ident)}, false, true);
}

// Does not walk into complex terms, since each carries its own ground flag, so the cost depends on
// the length of the list and not on the depth. An empty list counts as ground.
bool isGroundTermList(const std::vector<TERM>& terms) {
    for (const TERM& t : terms) {
        if (t.isVariable()) return false;
        if (t.isComplex() && !complexOf(t).ground) return false;
    }
    return true;
}

ATOM registerBuiltinAtom(std::unique_ptr<BUILTIN_TYPE> builtin, std::vector<TERM> args) {
    // The name is read from the builtin while this function still owns it; the next line gives the
    // object away.
    ATOM atom(builtin->getName(), std::move(args), PRED_BUILTIN);
    BUILTIN_TABLE.registerBuiltin(atom.predicate, std::move(builtin));
    return atom;
}

ATOM builtinAtom(int32_t id, std::vector<TERM> args) {
    std::unique_ptr<BUILTIN_TYPE> builtin = newBuiltin(id);
    // newBuiltin gives null for an id without a class. Ending in an internal error here keeps
    // registerBuiltinAtom from reading the name through a null pointer.
    if (!builtin) internalError("builtin factory");
    return registerBuiltinAtom(std::move(builtin), std::move(args));
}

const BUILTIN_TYPE* lookupBuiltin(uint64_t predicate) { return BUILTIN_TABLE.lookup(predicate); }

ATOM makeTrueNegationAtom(std::string_view name, std::vector<TERM> args) {
    std::string full;
    // The sign is added once only: "p/2" becomes "-p/2", and "-p/2" stays as it is.
    if (name.empty() || name[0] != '-') full = "-";
    full += name;
    ATOM atom(full, std::move(args), PRED_UNKNOWN);
    trueNegatedPredicates.insert(atom.predicate);
    return atom;
}

// The arity is part of the name, so p(a) and p(a,b) belong to the different predicates p/1 and
// p/2. It is read before args is moved on.
ATOM readAtom(std::string_view ident, std::vector<TERM> args, bool trueNegated) {
    std::string name(ident);
    name += '/';
    name += std::to_string(args.size());
    if (trueNegated) return makeTrueNegationAtom(name, std::move(args));
    return ATOM(name, std::move(args), PRED_UNKNOWN);
}

// Interns the rebuilt form of a complex term with new arguments. A list
// [H|T] whose tail became a ground proper list is stored flat, as the reader
// stores such a list when it is written out.
static TERM rebuildComplex(const COMPLEX_TERM& source, std::vector<TERM> args) {
    // Found anew because a replacement can remove the last variable: f(X) with X replaced by 3
    // becomes ground. With [a|T] and T replaced by [b], makeListTerm then stores [a,b].
    bool ground = isGroundTermList(args);
    if (source.isList()) return makeListTerm(std::move(args), ground, source.hasTail());
    COMPLEX_TERM key;
    key.kind = source.kind;
    key.functorIndex = source.functorIndex;
    key.args = std::move(args);
    key.ground = ground;
    return TERM::complex(internComplexTerm(key).index);
}

// Replaces oldTerm inside one complex term, walking it with an explicit stack
// so that deep nesting cannot exhaust the native stack. Subterms that do not
// change keep their index.
static TERM substituteInComplex(const TERM& term, const TERM& newTerm, const TERM& oldTerm) {
    // One complex term on the way down. next is the argument to visit next, and args collects the
    // finished ones in order. While a subterm is being worked on, its place in args is filled only
    // when its own frame ends.
    struct Frame {
        TERM original;
        size_t next = 0;
        bool changed = false;
        std::vector<TERM> args;
    };
    std::vector<Frame> stack;
    stack.push_back({term, 0, false, {}});
    while (true) {
        Frame& f = stack.back();
        const COMPLEX_TERM& c = complexOf(f.original);
        if (f.next == c.args.size()) {
            // The result is made before pop_back, because f refers to the frame that is then
            // destroyed.
            TERM result = f.changed ? rebuildComplex(c, std::move(f.args)) : f.original;
            bool changed = f.changed;
            stack.pop_back();
            if (stack.empty()) return result;
            stack.back().args.push_back(result);
            // Passes the change upwards, so each term around a replaced one is rebuilt as well,
            // while a term with no change below it keeps its old index.
            stack.back().changed |= changed;
            continue;
        }
        // Taken as a copy, and f and c are fetched again on each round: push_back on the stack can
        // move the frames and leave f dangling.
        const TERM arg = c.args[f.next++];
        // The match is tested before going deeper, and newTerm is added without being walked.
        // Replacing X by f(X) therefore ends after one step.
        if (TERM::compare(arg, oldTerm) == 0) {
            f.args.push_back(newTerm);
            f.changed = true;
        } else if (arg.isComplex() && !complexOf(arg).ground) {
            stack.push_back({arg, 0, false, {}});
        } else {
            f.args.push_back(arg);
        }
    }
}

// With X replaced by 3, the arguments X, f(X), g(a) become 3, f(3), g(a). g(a) is ground and is
// not opened, so oldTerm should be a variable if no occurrence is to be missed.
void substituteTerm(std::vector<TERM>& terms, const TERM& newTerm, const TERM& oldTerm) {
    for (TERM& t : terms) {
        if (TERM::compare(t, oldTerm) == 0)
            t = newTerm;
        else if (t.isComplex() && !complexOf(t).ground)
            t = substituteInComplex(t, newTerm, oldTerm);
    }
}

void substituteInLiteral(LITERAL& literal, const TERM& newTerm, const TERM& oldTerm) {
    ATOM& atom = literal.atom;
    if (atom.aggregate) {
        AGGREGATE_ATOM& agg = *atom.aggregate;
        // An aggregate without a function or with an empty conjunction has only its guards to
        // rewrite; the size has to be checked before element 0 is used.
        if (agg.function && !agg.function->conjunction.empty())
            substituteTerm(agg.function->conjunction[0].atom.args, newTerm, oldTerm);
        if (TERM::compare(agg.upperGuard, oldTerm) == 0) agg.upperGuard = newTerm;
        if (TERM::compare(agg.lowerGuard, oldTerm) == 0) agg.lowerGuard = newTerm;
        // An assignment whose variable became a constant or integer is a
        // comparison from now on: it assigns nothing.
        if (!agg.lowerGuard.isVariable()) agg.assignment = false;
    } else {
        substituteTerm(atom.args, newTerm, oldTerm);
    }
}

void substituteInConjunction(CONJUNCTION& conjunction, const TERM& newTerm, const TERM& oldTerm) {
    for (size_t i = 0; i < conjunction.size(); ++i) substituteInLiteral(conjunction[i], newTerm, oldTerm);
}

// Has to visit the same places as substituteInLiteral, so a change to one needs the same change in
// the other. Guards count only when they are variables themselves.
void collectSubstitutableVariables(const LITERAL& literal, TERM_SET& out) {
    const ATOM& atom = literal.atom;
    if (!atom.aggregate) {
        collectVariables(atom.args, out);
        return;
    }
    const AGGREGATE_ATOM& agg = *atom.aggregate;
    if (agg.function && !agg.function->conjunction.empty()) collectVariables(agg.function->conjunction[0].atom.args, out);
    for (const TERM& g : {agg.lowerGuard, agg.upperGuard})
        if (g.isVariable()) out.insert(g);
}

TERM_SET variablesBoundInBody(const CONJUNCTION& conjunction) {
    TERM_SET bound;
    for (const LITERAL& l : conjunction) {
        // In p(X), not q(Y) only X is bound: a negated literal and an aggregate add nothing to the
        // set.
        if (l.negated || l.atom.aggregate) continue;
        if (l.atom.isBuiltin()) {
            const BUILTIN_TYPE* b = lookupBuiltin(l.atom.predicate);
            // A builtin that needs inputs relies on other literals for them, so its variables are
            // not counted as bound by it. A predicate without a builtin object is passed over as
            // well.
            if (!b || b->getNumberOfInputs() > 0) continue;
        }
        collectVariables(l.atom.args, bound);
    }
    return bound;
}

}  // namespace zeb
