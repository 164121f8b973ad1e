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
#include <map>
#include <string>
#include <vector>

#include "core/aggregate_function.h"
#include "core/store.h"
#include "core/errors.h"

namespace zeb {

namespace {

// The occurrence table of one statement in sparse form: a row per positive
// ordinary literal and per builtin lists only the variables the literal
// holds, and the counters are kept per variable of the statement. Memory and
// time are linear in the size of the statement (plus the projections it
// yields), whatever the number of variables.
class Projector {
public:
    // head may be null (constraints); body is the statement's body.
    Projector(const std::vector<ATOM>* head, const CONJUNCTION& body) : head_(head), body_(body) {}

    // Returns true and the new body when at least one literal was projected.
    bool run(CONJUNCTION& newBody);

private:
    static constexpr size_t kUnused = static_cast<size_t>(-1);

    // Per variable of the statement: the number of positive ordinary literals
    // holding it (2 or more when it is needed elsewhere), the 1-based rank of
    // the last literal that counted it (for a builtin, n plus the builtin's
    // rank), and its previous position in the atom being named.
    struct Marks {
        uint32_t status = 0;
        uint32_t last = 0;
        uint32_t previous = 0;
    };
    // A variable (by its index in variables_) and its last 1-based position
    // in a literal.
    struct Cell {
        uint32_t variable;
        uint32_t position;
    };

    bool eligible() const;
    void numberVariables();
    uint32_t indexOf(const TERM& variable) const;
    bool mark();
    bool markVariables(const std::vector<TERM>& args, size_t row, bool isBuiltin, size_t rank);
    // The position of the variable in the literal of row, 0 when absent.
    uint32_t cell(size_t row, uint32_t variable) const;
    void findAcceptedBuiltins();
    std::vector<size_t> rowsHoldingAll(const std::vector<uint32_t>& variables) const;
    char& done(size_t row) { return done_[row]; }
    void projectLiteral(size_t row, bool byLocalVariable);
    // The text of the builtin at builtinRow for the literal at row, which
    // holds all its variables.
    void builtinText(size_t builtinRow, size_t row, std::string& text) const;
    void literalMarks(const ATOM& a, std::string& name, std::vector<TERM>* keptArgs, bool dropLocals);
    void addProjection(const std::string& name, std::vector<TERM> args, const std::vector<size_t>& builtins,
                       const LITERAL& literal);

    const std::vector<ATOM>* head_;
    const CONJUNCTION& body_;
    size_t n_ = 0;
    std::vector<uint32_t> variables_;        // the statement's variable numbers, ascending
    std::vector<Marks> marks_;               // per variable
    std::vector<std::vector<Cell>> cells_;   // per row, by variable
    std::vector<std::vector<size_t>> holding_;  // per variable: the literal rows holding it, ascending
    std::vector<std::vector<size_t>> accepted_; // per literal row: the builtin rows that can move into its definition, in body order
    std::vector<char> done_;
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

// The variables that marking meets (arguments of the head atoms and the body
// literals, an aggregate's guards and the arguments of the first literal of
// its conjunction), numbered densely in ascending order.
void Projector::numberVariables() {
    auto add = [&](const std::vector<TERM>& args) {
        for (const TERM& t : args)
            if (t.isVariable()) variables_.push_back(t.variableNumber());
    };
    if (head_)
        for (const ATOM& a : *head_) add(a.args);
    for (const LITERAL& l : body_) {
        if (!l.atom.aggregate) {
            add(l.atom.args);
            continue;
        }
        const AGGREGATE_ATOM& agg = *l.atom.aggregate;
        add({agg.lowerGuard, agg.upperGuard});
        const AGGREGATEFUNCTION& f = agg.effectiveFunction();
        if (!f.conjunction.empty()) add(f.conjunction[0].atom.args);
    }
    std::sort(variables_.begin(), variables_.end());
    variables_.erase(std::unique(variables_.begin(), variables_.end()), variables_.end());
    marks_.assign(variables_.size(), Marks{});
}

uint32_t Projector::indexOf(const TERM& variable) const {
    return static_cast<uint32_t>(std::lower_bound(variables_.begin(), variables_.end(), variable.variableNumber()) -
                                 variables_.begin());
}

bool Projector::markVariables(const std::vector<TERM>& args, size_t row, bool isBuiltin, size_t rank) {
    for (size_t i = 0; i < args.size(); ++i) {
        const TERM& t = args[i];
        if (t.isComplex()) return false;
        if (!t.isVariable()) continue;
        const uint32_t v = indexOf(t);
        const uint32_t p = static_cast<uint32_t>(i + 1);
        Marks& m = marks_[v];
        if (row == kUnused) {
            m.status = 2;
            continue;
        }
        cells_[row].push_back(Cell{v, p});
        if (isBuiltin) {
            m.status = 2;
            m.last = static_cast<uint32_t>(n_ + rank);
        } else if (m.last != row + 1) {
            ++m.status;
            m.last = static_cast<uint32_t>(row + 1);
        }
    }
    return true;
}

bool Projector::mark() {
    n_ = body_.size();
    numberVariables();
    cells_.assign(n_, {});
    done_.assign(n_, 0);
    position_.assign(n_, kUnused);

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
                if (g->isVariable()) marks_[indexOf(*g)].status = 2;
            const AGGREGATEFUNCTION& f = agg.effectiveFunction();
            if (!f.conjunction.empty() && !markVariables(f.conjunction[0].atom.args, kUnused, false, 0)) return false;
            continue;
        }
        if (!markVariables(l.atom.args, l.negated ? kUnused : row, false, 0)) return false;
    }
    // A row keeps the last position of each of its variables.
    holding_.assign(variables_.size(), {});
    for (size_t row = 0; row < n_; ++row) {
        std::vector<Cell>& c = cells_[row];
        std::stable_sort(c.begin(), c.end(), [](const Cell& a, const Cell& b) { return a.variable < b.variable; });
        size_t kept = 0;
        for (size_t k = 0; k < c.size(); ++k) {
            if (kept > 0 && c[kept - 1].variable == c[k].variable)
                c[kept - 1].position = c[k].position;
            else
                c[kept++] = c[k];
        }
        c.resize(kept);
        if (row < literalRows_)
            for (const Cell& x : c) holding_[x.variable].push_back(row);
    }
    findAcceptedBuiltins();
    return true;
}

uint32_t Projector::cell(size_t row, uint32_t variable) const {
    const std::vector<Cell>& c = cells_[row];
    auto it = std::lower_bound(c.begin(), c.end(), variable, [](const Cell& x, uint32_t v) { return x.variable < v; });
    return it != c.end() && it->variable == variable ? it->position : 0;
}

// The literal rows that hold every one of the variables (ascending): those
// that hold the rarest of them, checked for the others.
std::vector<size_t> Projector::rowsHoldingAll(const std::vector<uint32_t>& variables) const {
    std::vector<size_t> rows;
    if (variables.empty()) {
        for (size_t row = 0; row < literalRows_; ++row) {
            const LITERAL& l = body_[position_[row]];
            if (!l.atom.aggregate && !l.atom.args.empty()) rows.push_back(row);
        }
        return rows;
    }
    uint32_t rarest = variables[0];
    for (uint32_t v : variables)
        if (holding_[v].size() < holding_[rarest].size()) rarest = v;
    for (size_t row : holding_[rarest])
        if (std::all_of(variables.begin(), variables.end(), [&](uint32_t v) { return cell(row, v) != 0; }))
            rows.push_back(row);
    return rows;
}

// A builtin can move into the definition of every literal that holds all its
// variables (one without variables into every literal that can be
// projected). Builtins over the same variables share the search.
void Projector::findAcceptedBuiltins() {
    accepted_.assign(literalRows_, {});
    std::map<std::vector<uint32_t>, std::vector<size_t>> rowsByVariables;
    for (size_t k = 0; k < builtinRows_; ++k) {
        const size_t b = n_ - 1 - k;
        std::vector<uint32_t> variables;
        for (const Cell& x : cells_[b]) variables.push_back(x.variable);
        auto [it, fresh] = rowsByVariables.try_emplace(variables);
        if (fresh) it->second = rowsHoldingAll(variables);
        for (size_t row : it->second) accepted_[row].push_back(b);
    }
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
        if (t.isVariable()) marks_[indexOf(t)].previous = 0;
    for (size_t i = 0; i < a.args.size(); ++i) {
        const TERM& t = a.args[i];
        uint32_t p = static_cast<uint32_t>(i + 1);
        if (!t.isVariable()) {
            appendConstantPosition(name, p, t);
            continue;
        }
        Marks& m = marks_[indexOf(t)];
        uint32_t q = m.previous;
        if (dropLocals && m.status == 1) {
            name += ',';
            name += std::to_string(p);
            if (q) name += "=" + std::to_string(q);
        } else {
            if (q) name += ",[" + std::to_string(p) + "=" + std::to_string(q) + "]";
            if (keptArgs) keptArgs->push_back(t);
        }
        m.previous = p;
    }
}

void Projector::builtinText(size_t builtinRow, size_t row, std::string& text) const {
    const LITERAL& b = body_[position_[builtinRow]];
    for (size_t i = 0; i < b.atom.args.size(); ++i) {
        const TERM& t = b.atom.args[i];
        uint32_t p = static_cast<uint32_t>(i + 1);
        if (!t.isVariable()) {
            appendConstantPosition(text, p, t);
            continue;
        }
        text += ',';
        text += std::to_string(cell(row, indexOf(t)));
    }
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
    if (byLocalVariable) literalMarks(literal.atom, name, &args, true);
    const std::vector<size_t>& builtins = accepted_[row];
    for (size_t b : builtins) {
        if (!byLocalVariable) literalMarks(literal.atom, name, nullptr, false);
        const LITERAL& bl = body_[position_[b]];
        if (bl.negated) name += '_';
        name += PREDICATE_TABLE.name(bl.atom.predicate);
        builtinText(b, row, name);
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
    for (const Marks& m : marks_)
        if (m.status == 1 && !done(m.last - 1)) projectLiteral(m.last - 1, true);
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
