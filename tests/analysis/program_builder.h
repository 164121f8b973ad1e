// Building small programs by hand for the analysis tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "builtins/builtin_table.h"
#include "core/print.h"
#include "core/store.h"

namespace zeb::testing_support {

inline TERM V(uint32_t n) { return TERM::variable(n); }
inline TERM C(std::string_view name) { return makeConstant(name); }
inline TERM I(int32_t v) { return TERM::ofInteger(v); }

// An ordinary atom of name/arity.
inline ATOM A(std::string_view name, std::vector<TERM> args = {}) {
    std::string key = std::string(name) + "/" + std::to_string(args.size());
    return ATOM(key, std::move(args), PRED_UNKNOWN);
}
inline LITERAL P(ATOM a) { return LITERAL(std::move(a), false); }
inline LITERAL N(ATOM a) { return LITERAL(std::move(a), true); }

// A comparison builtin with a fixed identity, enough for the analysis tests.
class TestComparison : public BUILTIN_TYPE {
public:
    TestComparison(int32_t id, const char* name) : id_(id), name_(name) {}
    int32_t getId() const override { return id_; }
    const char* getName() const override { return name_; }
    int32_t getNumberOfInputs() const override { return 2; }
    bool isFunctional() const override { return true; }
    // The constant result means this builtin suits tests that inspect or move literals, not tests
    // that evaluate them.
    bool evaluate(const ATOM&, SUBSTITUTION&, LiteralMatchState*) const override { return false; }

private:
    int32_t id_;
    const char* name_;
};

inline ATOM B(int32_t id, const char* name, std::vector<TERM> args) {
    ATOM a(name, std::move(args), PRED_BUILTIN);
    // Registration needs the predicate index, so the atom is built first. The key is the bare
    // name, such as "<", without the arity that A appends.
    BUILTIN_TABLE.registerBuiltin(a.predicate, std::make_unique<TestComparison>(id, name));
    return a;
}

inline RULE R(std::vector<ATOM> head, std::vector<LITERAL> body) {
    CONJUNCTION c;
    for (LITERAL& l : body) c.add(std::move(l));
    return RULE(std::move(head), std::move(c));
}
inline RULE F(std::vector<ATOM> head) { return RULE::fromHead(std::move(head)); }

inline std::string text(const std::vector<RULE>& rules) {
    std::ostringstream os;
    // The newline separates rules and does not follow the last one, so expected texts end at the
    // final period.
    printRules(os, rules, "\n");
    return os.str();
}

}  // namespace zeb::testing_support
