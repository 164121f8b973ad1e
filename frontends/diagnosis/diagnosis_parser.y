// Grammar of hypotheses and observations files: a sequence of items, each a
// possibly negated atom, a period and, for hypotheses, a bracketed penalty.
%require "3.2"
%language "c++"
%define api.namespace {zeb::diagnosis_grammar}
%define api.parser.class {DiagnosisParser}
%define api.value.type variant
%define api.token.constructor
%define api.token.prefix {DIAG_}

%code requires {
#include <cstdint>
#include <string>
#include <vector>
#include "core/atom.h"

namespace zeb::diagnosis_grammar {
// A literal together with whether a stray character was met while it was read.
struct ReadLiteral {
    zeb::LITERAL literal;
    bool spoiled = false;
};
}  // namespace zeb::diagnosis_grammar
}

%code {
#include "core/errors.h"
#include "frontends/diagnosis/diagnosis_input.h"

zeb::diagnosis_grammar::DiagnosisParser::symbol_type diagyylex();
#define yylex diagyylex

using namespace zeb::diagnosis_reader;
}

%token <std::string> NAME NUMBER
%token BADNUMBER COMMA "," PERIOD "." LPAREN "(" RPAREN ")" NOT LBRACKET "[" RBRACKET "]"
%token END 0

%type <ReadLiteral> literal
%type <zeb::ATOM> atom
%type <std::vector<zeb::TERM>> terms
%type <zeb::TERM> term
%type <uint32_t> period

%%

input
    : %empty
    | input literal period {
          // An item without weight is known to end at its period only once
          // the next token was read, perhaps lines further on.
          zeb::ReportedLine atPeriod($3);
          addItem(std::move($2.literal), $2.spoiled, "");
      }
    | input literal period "[" NUMBER "]"   { addItem(std::move($2.literal), $2.spoiled, $5); }
    ;

period
    : "."   { $$ = zeb::currentLine; }
    ;

literal
    : atom       { $$.literal = zeb::LITERAL(std::move($1), false); $$.spoiled = takeStrayCharacterFlag(); }
    | NOT atom   { $$.literal = zeb::LITERAL(std::move($2), true); $$.spoiled = takeStrayCharacterFlag(); }
    ;

atom
    : NAME "(" terms ")"   { $$ = makeFileAtom($1, std::move($3)); }
    | NAME                 { $$ = makeFileAtom($1, {}); }
    ;

terms
    : term             { $$.push_back($1); }
    | terms "," term   { $$ = std::move($1); $$.push_back($3); }
    ;

term
    : NAME     { $$ = zeb::makeConstant($1); }
    | NUMBER   { $$ = makeNumberTerm($1); }
    ;

%%

void zeb::diagnosis_grammar::DiagnosisParser::error(const std::string& message) {
    zeb::parseError(message);
    ++zeb::parseErrorCount;
}
