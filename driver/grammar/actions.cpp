// Grammar actions.
#include "driver/grammar/actions.h"

#include <limits>

#include "analysis/objects.h"
#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/aggregates.h"
#include "driver/grammar/completion.h"
#include "driver/grammar/named_constants.h"
#include "driver/grammar/pending_literals.h"
#include "driver/grammar/terms.h"
#include "core/settings.h"

namespace zeb {

std::optional<TERM> negated(const TERM& t) { return negatedOperand(t); }

std::optional<TERM> arithmetic(const std::optional<TERM>& a, int32_t op, const std::optional<TERM>& b) {
    // A refused operand makes the whole expression vanish: negated returns nothing, this passes
    // nothing on, and appendArgument then adds no argument.
    if (!a || !b) return std::nullopt;
    return arithmeticArgument(*a, op, *b);
}

TERM arithmeticChain(const TERM& t1, int32_t op1, const TERM& t2, int32_t op2, const TERM& t3) {
    // When op2 binds tighter, a + b * c is built as a + (b * c). Otherwise the left pair is built
    // first, so a - b - c becomes (a - b) - c.
    if (bindsTighter(op2, op1)) return arithmeticArgument(t1, op1, arithmeticArgument(t2, op2, t3));
    return arithmeticArgument(arithmeticArgument(t1, op1, t2), op2, t3);
}

void appendArgument(std::vector<TERM>& args, const std::optional<TERM>& t) {
    if (t) args.push_back(*t);
}

ATOM assignmentAtom(const TERM& x, const std::optional<TERM>& a, const TERM& writtenA, int32_t op,
                    const std::optional<TERM>& b, const TERM& writtenB) {
    // The result term goes last, after both operands. Falling back to the written operands keeps
    // the atom at three arguments even when one was refused.
    return builtinAtom(op, {a ? *a : writtenA, b ? *b : writtenB, x});
}

ATOM maxintAssignmentAtom(const TERM& a, int32_t op, const TERM& b) {
    return builtinAtom(op, {a, b, TERM::ofInteger(maxintOperand())});
}

// The arguments are a lower bound, an upper bound and the term. The integer 7 gives (0, 7, 7), a
// variable ranges from 0 to maxInt, and any other term gets the bounds 0 and 0.
ATOM intAtom(const TERM& t) {
    if (t.isInteger()) return builtinAtom(BI_INT, {TERM::ofInteger(0), t, t});
    if (t.isVariable()) {
        // A maxInt of -1 means that no limit has been set. The error is counted, but an atom is
        // still returned so that reading can go on.
        if (maxInt == -1) {
            parseError("arithmetics is only supported if #maxint has been set");
            ++parseErrorCount;
        }
        return builtinAtom(BI_INT, {TERM::ofInteger(0), TERM::ofInteger(maxInt), t});
    }
    return builtinAtom(BI_INT, {TERM::ofInteger(0), TERM::ofInteger(0), t});
}

ATOM randAtom(const TERM& t) {
    // Unlike intAtom, an unset maxInt is no error here: the upper bound becomes the largest
    // int32_t.
    int32_t upper = maxInt == -1 ? std::numeric_limits<int32_t>::max() : maxInt;
    return builtinAtom(BI_RAND, {TERM::ofInteger(0), TERM::ofInteger(upper), t});
}

ATOM listBuiltinAtom(int32_t id, std::vector<TERM> args) {
    // The emptiness test comes first because back() on an empty vector is undefined.
    if (!args.empty()) checkListLastArgument(args.back(), builtinSurfaceName(id));
    return builtinAtom(id, std::move(args));
}

static void setChoiceLower(CHOICE_HEAD& head, const TERM& t, bool nonStrict) {
    // Strictness must be read back from the guard, not from the parameter: checkGuard turns a
    // strict integer bound into a non-strict one, so "> 3" is stored as 4 with nonStrict true. A
    // variable keeps the strictness it was written with.
    GUARD g = checkGuard(t, nonStrict, true);
    head.lower = g.term;
    head.lowerNonStrict = g.nonStrict;
    head.addTermVariables(t);
}

static void setChoiceUpper(CHOICE_HEAD& head, const TERM& t, bool nonStrict) {
    // A strict upper bound moves down instead: "< 5" is stored as 4, and "< 0" is refused because
    // nothing lies below it.
    GUARD g = checkGuard(t, nonStrict, false);
    head.upper = g.term;
    head.upperNonStrict = g.nonStrict;
    head.addTermVariables(t);
}

void boundChoiceAfter(CHOICE_HEAD& head, Relation rel, const TERM& t) {
    switch (rel) {
        case Relation::GE: setChoiceLower(head, t, true); break;
        case Relation::GT: setChoiceLower(head, t, false); break;
        case Relation::LE: setChoiceUpper(head, t, true); break;
        case Relation::LT: setChoiceUpper(head, t, false); break;
        case Relation::EQ:
        case Relation::NE:
            // Both forms store t as lower and upper bound alike; only notEqual tells "!=" from
            // "=".
            setChoiceLower(head, t, true);
            setChoiceUpper(head, t, true);
            head.notEqual = rel == Relation::NE;
            break;
    }
}

// With the term on the left the sides swap: 3 <= { E } sets the lower bound 3, and 3 > { E } sets
// the upper bound 2. Equality reads the same both ways, so it is passed on.
void boundChoiceBefore(CHOICE_HEAD& head, const TERM& t, Relation rel) {
    switch (rel) {
        case Relation::GE: setChoiceUpper(head, t, true); break;
        case Relation::GT: setChoiceUpper(head, t, false); break;
        case Relation::LE: setChoiceLower(head, t, true); break;
        case Relation::LT: setChoiceLower(head, t, false); break;
        case Relation::EQ:
        case Relation::NE: boundChoiceAfter(head, rel, t); break;
    }
}

ATOM aggregateBefore(const TERM& t, Relation rel, AGGREGATE_SPEC spec) {
    switch (rel) {
        // The side without a written guard gets its default, 0 below or INT32_MAX above. So 3 < A
        // has the guards 4 and INT32_MAX.
        case Relation::LT: return makeAggregateAtom(checkGuard(t, false, true), defaultUpperGuard(), std::move(spec));
        case Relation::LE: return makeAggregateAtom(checkGuard(t, true, true), defaultUpperGuard(), std::move(spec));
        case Relation::GE: return makeAggregateAtom(defaultLowerGuard(), checkGuard(t, true, false), std::move(spec));
        case Relation::GT: return makeAggregateAtom(defaultLowerGuard(), checkGuard(t, false, false), std::move(spec));
        // Both guards come from the same term. If it is a variable, makeAggregateAtom sees two
        // equal guards and marks the atom as an assignment.
        default: return makeAggregateAtom(checkGuard(t, true, true), checkGuard(t, true, false), std::move(spec));
    }
}

ATOM aggregateAfter(AGGREGATE_SPEC spec, Relation rel, const TERM& t) {
    switch (rel) {
        // The mirror image of aggregateBefore: A < 5 has the guards 0 and 4.
        case Relation::LT: return makeAggregateAtom(defaultLowerGuard(), checkGuard(t, false, false), std::move(spec));
        case Relation::LE: return makeAggregateAtom(defaultLowerGuard(), checkGuard(t, true, false), std::move(spec));
        case Relation::GE: return makeAggregateAtom(checkGuard(t, true, true), defaultUpperGuard(), std::move(spec));
        case Relation::GT: return makeAggregateAtom(checkGuard(t, false, true), defaultUpperGuard(), std::move(spec));
        default: return makeAggregateAtom(checkGuard(t, true, true), checkGuard(t, true, false), std::move(spec));
    }
}

ATOM aggregateBetween(const TERM& low, bool lowNonStrict, AGGREGATE_SPEC spec, const TERM& high, bool highNonStrict) {
    // Separate statements fix the order in which errors are reported, lower guard first; the
    // evaluation order of function arguments is not fixed.
    GUARD lower = checkGuard(low, lowNonStrict, true);
    GUARD upper = checkGuard(high, highNonStrict, false);
    return makeAggregateAtom(lower, upper, std::move(spec));
}

void attachPendingLiterals(std::vector<RULE>& rules) {
    // Returning before takePendingLiterals leaves the waiting literals untouched when there is no
    // rule to receive them.
    if (rules.empty()) return;
    RULE& first = rules.front();
    CONJUNCTION waiting;
    takePendingLiterals(waiting);
    // This return precedes the creation of a body, so a rule without one keeps its null body when
    // nothing waits.
    if (waiting.empty()) return;
    if (!first.body) first.body = std::make_unique<CONJUNCTION>();
    for (size_t i = 0; i < waiting.size(); ++i) first.body->add(std::move(waiting[i]));
}

void completeRuleStatement(std::vector<RULE> rules, bool strict) {
    for (RULE& r : rules) {
        if (strict) {
            // completeRule runs with currentObject set to 0, and the previous object is put back
            // before the next rule.
            int saved = currentObject;
            currentObject = 0;
            completeRule(std::move(r));
            currentObject = saved;
            strictRulesUsed = true;
        } else {
            completeRule(std::move(r));
        }
    }
}

std::vector<RULE> makeRule(std::vector<ATOM> head, std::optional<CONJUNCTION> body) {
    std::vector<RULE> rules;
    RULE r = RULE::fromHead(std::move(head));
    if (body) {
        // checkAggregates rewrites the conjunction in place and may complete auxiliary rules, so
        // it runs before the body is moved into the rule.
        checkAggregates(*body);
        r.body = std::make_unique<CONJUNCTION>(std::move(*body));
    }
    rules.push_back(std::move(r));
    return rules;
}

void makeChoiceRule(CHOICE_HEAD head, std::optional<CONJUNCTION> body) {
    CONJUNCTION b = body ? std::move(*body) : CONJUNCTION();
    // The waiting literals are taken whether or not a body was written.
    takePendingLiterals(b);
    makeChoiceRules(head, b.literals());
}

void addChoiceElement(CHOICE_HEAD& head, ATOM atom, std::optional<CONJUNCTION> condition, bool first) {
    CONJUNCTION c;
    if (condition) {
        c = std::move(*condition);
        takePendingLiterals(c);
    } else {
        // Without a condition c stays empty, and the literals made in the element go to the
        // enclosing scope instead of being taken here.
        mergePendingScope();
    }
    if (first)
        head.addElement(atom, c);
    else
        head.addElementOnce(atom, c);
}

std::string rangePredicateName(std::string_view ident) { return std::string(ident) + "/1"; }

}  // namespace zeb
