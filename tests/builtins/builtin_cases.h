// Test support for the builtin tables: a tiny reader of term texts
// ("f(a,[1,X])", "[H|T]", "-3"), and a runner that evaluates one builtin
// call and describes its outcome as text.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/builtins.h"
#include "core/print.h"
#include "core/store.h"
#include "core/settings.h"

namespace zeb::testing_builtins {

// Reads terms; upper-case names are variables, numbered in order of first
// appearance across everything one reader reads.
class TermReader {
public:
    TERM read(std::string_view text) {
        text_ = text;
        pos_ = 0;
        TERM t = term();
        EXPECT_EQ(pos_, text_.size()) << "unread rest in " << text;
        return t;
    }
    std::vector<TERM> readList(std::string_view text) {
        text_ = text;
        pos_ = 0;
        std::vector<TERM> out;
        if (text_.empty()) return out;
        out.push_back(term());
        while (eat(',')) out.push_back(term());
        EXPECT_EQ(pos_, text_.size()) << "unread rest in " << text;
        return out;
    }
    TERM variable(const std::string& name) {
        auto [it, added] = variables_.try_emplace(name, static_cast<uint32_t>(variables_.size()));
        return TERM::variable(it->second);
    }

private:
    bool eat(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    std::string name() {
        size_t start = pos_;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }
    TERM term() {
        if (eat('[')) {
            std::vector<TERM> elements;
            if (eat(']')) return makeComplexTerm(COMPLEX_LIST, 0, {});
            elements.push_back(term());
            if (eat('|')) {
                TERM tail = term();
                eat(']');
                return makeComplexTerm(COMPLEX_LIST, 1, {elements[0], tail});
            }
            while (eat(',')) elements.push_back(term());
            eat(']');
            return makeComplexTerm(COMPLEX_LIST, 0, std::move(elements));
        }
        bool negative = eat('-');
        if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            int64_t v = std::stoll(name());
            return TERM::ofInteger(static_cast<int32_t>(negative ? -v : v));
        }
        std::string n = name();
        if (std::isupper(static_cast<unsigned char>(n[0]))) return variable(n);
        if (!eat('(')) return makeConstant(n);
        std::vector<TERM> args{term()};
        while (eat(',')) args.push_back(term());
        eat(')');
        return makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert(n).index, std::move(args));
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::map<std::string, uint32_t> variables_;
};

inline std::string show(const TERM& t) {
    std::string s;
    appendTerm(s, t);
    return s;
}

// One call: the builtin's surface name, its arguments, bindings made before
// the call ("X=1;T=[2,3]"), and the expected outcome: "false", "true" (holds,
// binds nothing) or the text of the value the last argument gets bound to.
struct BuiltinCase {
    const char* builtin;
    const char* args;
    const char* bindings;
    const char* expected;
};

inline std::ostream& operator<<(std::ostream& os, const BuiltinCase& c) {
    return os << c.builtin << "(" << c.args << ") with {" << c.bindings << "} -> " << c.expected;
}

// Evaluates the case with a fresh match state and describes the outcome in
// the form of `expected`; also checks that nothing but the output changed.
inline std::string runCase(const BuiltinCase& c) {
    TermReader reader;
    std::vector<TERM> args = reader.readList(c.args);
    SUBSTITUTION substitution(16, TERM::null());
    std::string bindings = c.bindings;
    size_t start = 0;
    while (start < bindings.size()) {
        size_t end = bindings.find(';', start);
        if (end == std::string::npos) end = bindings.size();
        std::string one = bindings.substr(start, end - start);
        size_t eq = one.find('=');
        TERM var = reader.variable(one.substr(0, eq));
        substitution[var.variableNumber()] = reader.read(one.substr(eq + 1));
        start = end + 1;
    }
    std::unique_ptr<BUILTIN_TYPE> builtin = createBuiltin(c.builtin);
    if (!builtin) return "unknown builtin";
    SUBSTITUTION before = substitution;
    LiteralMatchState state;
    bool holds = builtin->evaluate(ATOM(0u, args), substitution, &state);
    std::string changed;
    for (size_t i = 0; i < substitution.size(); ++i) {
        if (TERM::compare(substitution[i], before[i]) == 0) continue;
        if (!args.empty() && args.back().isVariable() && args.back().variableNumber() == i && holds)
            changed = show(substitution[i]);
        else
            return "changed entry " + std::to_string(i);
    }
    if (!holds) return "false";
    return changed.empty() ? "true" : changed;
}

// Sets maxInt for one scope.
class MaxIntScope {
public:
    explicit MaxIntScope(int32_t value) : saved_(maxInt) { maxInt = value; }
    ~MaxIntScope() { maxInt = saved_; }
    MaxIntScope(const MaxIntScope&) = delete;
    MaxIntScope& operator=(const MaxIntScope&) = delete;

private:
    int32_t saved_;
};

}  // namespace zeb::testing_builtins
