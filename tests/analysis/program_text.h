// Test helper: builds rules and constraints from a small text form, so that
// analysis tests need no reader. Every predicate gets the given prefix, which
// keeps the tests' predicate indices apart and in order of first appearance.
//   statement := [head] [":-" body] "."      head := atom {" v " atom}
//   body := literal {"," literal}              literal := ["not "] atom
//   atom := name ["(" term {"," term} ")"]   term := Var | name | int | name(...) | list
// A name listed in `builtins` stands for the builtin of the mapped surface
// name ("plus" -> "+"), registered in the builtin table.
#pragma once

#include <cctype>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "builtins/builtins.h"
#include "core/statement.h"
#include "core/term.h"

namespace zeb::testing {

// Turns a small program text into rules and constraints by recursive descent. ProgramParser::parse
// walks the text with a single position, and atom, arguments and term call each other to consume
// one piece after another. Statements without a head go to constraints and the others to rules,
// both in text order. A parser can be used for several texts: position and variables start afresh,
// while prefix and builtins stay.
struct ProgramText {
    std::vector<RULE> rules;
    std::vector<CONSTRAINT> constraints;
};

// Between tokens pos_ stands on the first character of the next one, because accept and word skip
// the white space behind what they consume. peek does not skip, so a new method has to keep this
// up.
class ProgramParser {
public:
    ProgramParser(std::string prefix, std::map<std::string, std::string> builtins = {})
        : prefix_(std::move(prefix)), builtins_(std::move(builtins)) {}

    ProgramText parse(const std::string& text) {
        text_ = text;
        pos_ = 0;
        ProgramText out;
        // Leading white space has to go first, as nothing else skips it. A blank text then ends
        // the loop at once and gives an empty program.
        skip();
        while (pos_ < text_.size()) {
            // Variable numbers are local to a statement: in "p(X). q(Y)." both X and Y are
            // variable 0.
            variables_.clear();
            std::vector<ATOM> head;
            // This looks without consuming, because the ":-" is still needed to set hasBody below.
            if (!peek(":-")) {
                // The separator "v " includes its blank, so a "v" followed directly by a line
                // break does not match.
                head.push_back(atom());
                while (accept("v ")) head.push_back(atom());
            }
            std::vector<LITERAL> body;
            bool hasBody = accept(":-");
            if (hasBody) {
                do {
                    // The blank in "not " keeps a name such as "nothing" from being cut into a
                    // negation and a rest.
                    bool negated = accept("not ");
                    body.emplace_back(atom(), negated);
                } while (accept(","));
            }
            expect(".");
            // An empty head means that the statement began with ":-", so a body has been read by
            // now.
            if (head.empty())
                out.constraints.emplace_back(CONJUNCTION(std::move(body)));
            else if (hasBody)
                out.rules.emplace_back(std::move(head), CONJUNCTION(std::move(body)));
            else
                out.rules.push_back(RULE::fromHead(std::move(head)));
        }
        return out;
    }

    // The predicate index of a name (with prefix) and arity.
    uint32_t predicate(const std::string& name, uint32_t arity) const {
        // Ask only for names that a parsed text has used, as the ok result of find is not looked
        // at. Builtins are not found this way, since their keys have neither prefix nor arity.
        return static_cast<uint32_t>(PREDICATE_TABLE.find(prefix_ + name + "/" + std::to_string(arity)).index);
    }

private:
    void skip() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // compare stops at the end of the text, so a token longer than the rest simply does not match.
    bool peek(const std::string& s) const { return text_.compare(pos_, s.size(), s) == 0; }
    bool accept(const std::string& s) {
        // A failed match consumes nothing, so callers can try one alternative after another.
        if (!peek(s)) return false;
        pos_ += s.size();
        skip();
        return true;
    }
    void expect(const std::string& s) {
        if (!accept(s)) throw std::runtime_error("expected " + s + " at " + text_.substr(pos_));
    }
    std::string word() {
        size_t start = pos_;
        // Digits may come first, so integers are read here too. A minus sign is not accepted, so
        // negative numbers cannot be written.
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' || text_[pos_] == '#'))
            ++pos_;
        if (start == pos_) throw std::runtime_error("expected a name at " + text_.substr(pos_));
        std::string w = text_.substr(start, pos_ - start);
        skip();
        return w;
    }
    std::vector<TERM> arguments() {
        std::vector<TERM> args;
        // Without a parenthesis the result is empty, which gives arity 0. "p()" throws, because a
        // term must follow the parenthesis.
        if (accept("(")) {
            do args.push_back(term());
            while (accept(","));
            expect(")");
        }
        return args;
    }
    TERM term() {
        if (accept("[")) {
            std::vector<TERM> items;
            bool tail = false;
            if (!accept("]")) {
                do items.push_back(term());
                while (accept(","));
                if (accept("|")) {
                    // The tail goes in as the last item and is told apart by the flag: "[a, b |
                    // T]" yields the items a, b, T with flag 1, and "[a, b]" yields a, b with flag
                    // 0.
                    items.push_back(term());
                    tail = true;
                }
                expect("]");
            }
            return makeComplexTerm(COMPLEX_LIST, tail ? 1 : 0, std::move(items));
        }
        std::string w = word();
        if (std::isdigit(static_cast<unsigned char>(w[0]))) return TERM::ofInteger(std::stoi(w));
        // Only a capital letter starts a variable; a word beginning with an underscore becomes a
        // constant.
        if (std::isupper(static_cast<unsigned char>(w[0]))) {
            // The size is taken before the insertion, so a new name gets the next free number and
            // a known one keeps its own: p(X, Y, X) gives 0, 1, 0.
            auto [it, inserted] = variables_.try_emplace(w, static_cast<uint32_t>(variables_.size()));
            return TERM::variable(it->second);
        }
        if (peek("(")) {
            std::vector<TERM> args = arguments();
            // Functors are entered by bare name; the prefix applies to predicates alone.
            return makeComplexTerm(COMPLEX_FUNCTION, FUNCTOR_TABLE.insert(w).index, std::move(args));
        }
        return makeConstant(w);
    }
    ATOM atom() {
        std::string name = word();
        std::vector<TERM> args = arguments();
        // The map is searched with the name as written, before any prefix is added, so a listed
        // name is a builtin whatever its number of arguments.
        if (auto it = builtins_.find(name); it != builtins_.end()) {
            ATOM a(it->second, std::move(args), PRED_BUILTIN);
            BUILTIN_TABLE.registerBuiltin(a.predicate, createBuiltin(it->second));
            return a;
        }
        std::string key = prefix_ + name + "/" + std::to_string(args.size());
        return ATOM(key, std::move(args), PRED_UNKNOWN);
    }

    std::string prefix_;
    std::map<std::string, std::string> builtins_;
    std::string text_;
    size_t pos_ = 0;
    std::map<std::string, uint32_t> variables_;
};

}  // namespace zeb::testing
