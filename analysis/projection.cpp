// Projection rewriting. In a body with at least two positive ordinary
// literals, a literal carrying variables needed nowhere else is replaced by an
// atom of a projection predicate over its needed variables, defined by one new
// rule; builtins whose variables all occur in such a literal move into that
// definition. Projection predicates are named after the pattern they stand
// for, so equal patterns share one predicate and one defining rule.
//
// Per rule or constraint:
//  1. eligibility: two or more positive non-builtin body literals;
//  2. marking: an occurrence table of variables per literal, and a status per
//     variable (1 = local to exactly one positive ordinary literal);
//  3. pass 1: project every literal holding a local variable;
//  4. pass 2: project the remaining literals into which a builtin can move;
//  5. assembly of the new body.
#include "analysis/projection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/aggregate_function.h"
#include "core/store.h"
#include "core/errors.h"

namespace zeb {

namespace {

class Projector {
public:
    // head may be null (constraints); body is the statement's body.
    Projector(const std::vector<ATOM>* head, const CONJUNCTION& body) : head_(head), body_(body) {}

    // Returns true and the new body when at least one literal was projected.
    bool run(CONJUNCTION& newBody);

private:
    static constexpr size_t kUnused = static_cast<size_t>(-1);

    bool eligible() const;
    bool mark();
    bool markVariables(const std::vector<TERM>& args, size_t row, bool isBuiltin, size_t rank);
    uint32_t& cell(size_t row, uint32_t v) { return cells_[row * (slots_ + 1) + v]; }
    char& done(size_t row) { return done_[row]; }
    void projectLiteral(size_t row, bool byLocalVariable);
    // Tries the builtin at builtinRow against the literal at row; appends its
    // text to text and returns whether every variable occurs in the literal.
    bool builtinText(size_t builtinRow, size_t row, std::string& text);
    void literalMarks(const ATOM& a, std::string& name, std::vector<TERM>* keptArgs, bool dropLocals);
    void addProjection(const std::string& name, std::vector<TERM> args, const std::vector<size_t>& builtins,
                       const LITERAL& literal);

    const std::vector<ATOM>* head_;
    const CONJUNCTION& body_;
    size_t n_ = 0;
    uint32_t slots_ = 0;
    std::vector<uint32_t> cells_;
    std::vector<char> done_;
    std::vector<uint32_t> status_;
    std::vector<uint32_t> last_;
    std::vector<uint32_t> previous_;
    std::vector<size_t> position_;  // body position per row
    size_t literalRows_ = 0;
    size_t builtinRows_ = 0;
    CONJUNCTION newBody_;
    bool projected_ = false;
};

bool isBuiltinLiteral(const LITERAL& l) { return !l.atom.aggregate && l.atom.kind() == PRED_BUILTIN; }

bool Projector::eligible() const {
    size_t ordinary = 0;
    for (const LITERAL& l : body_)
        if (!l.negated && !isBuiltinLiteral(l)) ++ordinary;
    return ordinary >= 2;
}

bool Projector::markVariables(const std::vector<TERM>& args, size_t row, bool isBuiltin, size_t rank) {
    for (size_t i = 0; i < args.size(); ++i) {
        const TERM& t = args[i];
        if (t.isComplex()) return false;
        if (!t.isVariable()) continue;
        uint32_t v = t.variableNumber();
        uint32_t p = static_cast<uint32_t>(i + 1);
        if (row == kUnused) {
            status_[v] = 2;
        } else if (isBuiltin) {
            cell(row, v) = p;
            status_[v] = 2;
            last_[v] = static_cast<uint32_t>(n_ + rank);
        } else {
            cell(row, v) = p;
            if (last_[v] != row + 1) {
                ++status_[v];
                last_[v] = static_cast<uint32_t>(row + 1);
            }
        }
    }
    return true;
}

bool Projector::mark() {
    n_ = body_.size();
    uint32_t largest = 0;
    bool any = maxVariableIndexOfAtoms(body_.literals(), largest);
    if (head_)
        for (const ATOM& a : *head_)
            for (const TERM& t : a.args) any |= maxVariableIndexOfTerm(t, largest);
    slots_ = std::max(variableSlots, any ? largest + 1 : 0u);
    cells_.assign((n_ + 2) * (slots_ + 1), 0);
    done_.assign(n_ + 2, 0);
    status_.assign(slots_ + 1, 0);
    last_.assign(slots_ + 1, 0);
    previous_.assign(slots_ + 1, 0);
    position_.assign(n_ + 2, kUnused);

    if (head_)
        for (const ATOM& a : *head_)
            if (!markVariables(a.args, kUnused, false, 0)) return false;
    for (size_t i = 0; i < n_; ++i) {
        const LITERAL& l = body_[i];
        if (isBuiltinLiteral(l)) {
            size_t row = n_ - 1 - builtinRows_++;
            position_[row] = i;
            if (!markVariables(l.atom.args, row, true, builtinRows_)) return false;
            continue;
        }
        size_t row = kUnused;
        if (!l.negated) {
            row = literalRows_++;
            position_[row] = i;
        }
        if (l.atom.aggregate) {
            const AGGREGATE_ATOM& agg = *l.atom.aggregate;
            for (const TERM* g : {&agg.lowerGuard, &agg.upperGuard})
                if (g->isVariable()) status_[g->variableNumber()] = 2;
            const AGGREGATEFUNCTION& f = agg.effectiveFunction();
            if (!f.conjunction.empty() && !markVariables(f.conjunction[0].atom.args, kUnused, false, 0)) return false;
            continue;
        }
        if (!markVariables(l.atom.args, l.negated ? kUnused : row, false, 0)) return false;
    }
    return true;
}

void appendPositionValue(std::string& name, uint32_t p, const TERM& t) {
    name += std::to_string(p);
    name += '=';
    if (t.isInteger()) {
        name += "int[";
        name += std::to_string(t.integer);
        name += ']';
    } else if (t.isConstant()) {
        name += CONSTANT_TABLE[t.value];
    }
}

void appendConstantPosition(std::string& name, uint32_t p, const TERM& t) {
    name += ",[";
    appendPositionValue(name, p, t);
    name += ']';
}

// The marks of a literal's arguments. With dropLocals, local variables are
// named by position and left out of the new atom; otherwise every variable is
// kept.
void Projector::literalMarks(const ATOM& a, std::string& name, std::vector<TERM>* keptArgs, bool dropLocals) {
    for (const TERM& t : a.args)
        if (t.isVariable()) previous_[t.variableNumber()] = 0;
    for (size_t i = 0; i < a.args.size(); ++i) {
        const TERM& t = a.args[i];
        uint32_t p = static_cast<uint32_t>(i + 1);
        if (!t.isVariable()) {
            appendConstantPosition(name, p, t);
            continue;
        }
        uint32_t v = t.variableNumber();
        uint32_t q = previous_[v];
        if (dropLocals && status_[v] == 1) {
            name += ',';
            name += std::to_string(p);
            if (q) name += "=" + std::to_string(q);
        } else {
            if (q) name += ",[" + std::to_string(p) + "=" + std::to_string(q) + "]";
            if (keptArgs) keptArgs->push_back(t);
        }
        previous_[v] = p;
    }
}

bool Projector::builtinText(size_t builtinRow, size_t row, std::string& text) {
    const LITERAL& b = body_[position_[builtinRow]];
    for (size_t i = 0; i < b.atom.args.size(); ++i) {
        const TERM& t = b.atom.args[i];
        uint32_t p = static_cast<uint32_t>(i + 1);
        if (!t.isVariable()) {
            appendConstantPosition(text, p, t);
            continue;
        }
        uint32_t at = cell(row, t.variableNumber());
        if (at == 0) return false;
        text += ',';
        text += std::to_string(at);
    }
    return true;
}

void Projector::addProjection(const std::string& name, std::vector<TERM> args, const std::vector<size_t>& builtins,
                              const LITERAL& literal) {
    bool existed = PREDICATE_TABLE.find(name).ok;
    ATOM atom(name, std::move(args), PRED_IDB);
    if (!existed) {
        CONJUNCTION definition;
        for (size_t row : builtins) definition.add(body_[position_[row]]);
        definition.add(literal);
        programRules.emplace_back(std::vector<ATOM>{atom}, std::move(definition));
    }
    newBody_.add(LITERAL(std::move(atom), false));
    projected_ = true;
}

void Projector::projectLiteral(size_t row, bool byLocalVariable) {
    const LITERAL& literal = body_[position_[row]];
    std::string name = "\"_" + std::string(PREDICATE_TABLE.name(literal.atom.predicate));
    std::vector<TERM> args;
    std::vector<size_t> builtins;
    if (byLocalVariable) literalMarks(literal.atom, name, &args, true);
    for (size_t k = 0; k < builtinRows_; ++k) {
        size_t b = n_ - 1 - k;
        std::string text;
        if (!builtinText(b, row, text)) continue;
        if (!byLocalVariable) literalMarks(literal.atom, name, nullptr, false);
        const LITERAL& bl = body_[position_[b]];
        if (bl.negated) name += '_';
        name += PREDICATE_TABLE.name(bl.atom.predicate);
        name += text;
        builtins.push_back(b);
        done(b) = true;
    }
    if (!byLocalVariable) {
        if (builtins.empty()) return;
        args = literal.atom.args;
    }
    done(row) = true;
    name += '"';
    addProjection(name, std::move(args), builtins, literal);
}

bool Projector::run(CONJUNCTION& newBody) {
    if (body_.empty() || !eligible() || !mark()) return false;
    for (uint32_t v = 0; v < slots_; ++v)
        if (status_[v] == 1 && !done(last_[v] - 1)) projectLiteral(last_[v] - 1, true);
    for (size_t r = 0; r < literalRows_; ++r) {
        const LITERAL& l = body_[position_[r]];
        if (!done(r) && !l.atom.aggregate && !l.atom.args.empty()) projectLiteral(r, false);
    }
    if (!projected_) return false;
    std::vector<bool> keep(n_, true);
    for (size_t row = 0; row < n_; ++row)
        if (position_[row] != kUnused && done(row)) keep[position_[row]] = false;
    for (size_t i = 0; i < n_; ++i)
        if (keep[i]) newBody_.add(body_[i]);
    newBody = std::move(newBody_);
    return true;
}

}  // namespace

void projectAllRules() {
    size_t count = programRules.size();
    for (size_t i = 0; i < count; ++i) {
        if (!programRules[i].body) continue;
        // A copy: the projector appends defining rules to programRules.
        RULE rule = programRules[i];
        CONJUNCTION newBody;
        if (Projector(rule.head.get(), *rule.body).run(newBody))
            programRules[i].body = std::make_unique<CONJUNCTION>(std::move(newBody));
    }
}

void projectAllConstraints() {
    size_t count = programConstraints.size();
    for (size_t i = 0; i < count; ++i) {
        CONJUNCTION newBody;
        if (Projector(nullptr, programConstraints[i].body).run(newBody)) {
            programConstraints[i].body = std::move(newBody);
            programConstraints[i].generated = false;
        }
    }
}

void renameInternalPredicates() {
    uint32_t counter = 0;
    for (uint64_t i = 0; i < PREDICATE_TABLE.size(); ++i) {
        if (!PREDICATE_TABLE.isInternal(i) || PREDICATE_TABLE.kind(i) == PRED_AGGREGATE ||
            PREDICATE_TABLE.name(i) == "#query")
            continue;
        std::string candidate;
        do candidate = "pred" + std::to_string(counter++);
        while (PREDICATE_TABLE.find(candidate).ok);
        PREDICATE_TABLE.rename(i, candidate);
    }
}

}  // namespace zeb
