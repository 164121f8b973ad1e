/* Grammar of ".plan" files: declaration sections, statement sections and the
   goal. The actions only pass values to the functions of plan_reader.h. */

%require "3.2"
%language "c++"
%define api.prefix {planyy}
%define api.namespace {zeb::plan}
%define api.parser.class {PlanParser}
%define api.value.type variant
%define parse.error simple

%code requires {
#include <optional>
#include <string>
#include <vector>

#include "frontends/planning/plan_reader.h"
}

%code {
int planyylex(zeb::plan::PlanParser::semantic_type* value);

using namespace zeb;
}

%token <std::string> IDENTIFIER 258 NUMBER 259
%token SCAN_ERROR 260
%token COMMA 262 DOT 263 COLON 264 PLUS 266 TIMES 267 EQUAL 268 VBAR 269 QUERY_MARK 270
%token ANONYMOUS 273 PAREN_OPEN 274 PAREN_CLOSE 275
%token EQ 276 NE 277 LT 278 GT 279 LE 280 GE 281
%token KW_INT 282 KW_SUCC 283 TRUE_NEGATION 284 NAF 285 KW_MAXINT 286
%token CAUSED 287 IF 288 AFTER 289 ACTIONS 290 FLUENTS 291 NONEXECUTABLE 292 EXECUTABLE 293
%token FORBIDDEN 294 INERTIAL 295 DEFAULT 296 ALWAYS 297 REQUIRES 298 COSTS 299 WHERE 300
%token NO_CONCURRENCY 301 SECURE_PLAN 302 INITIALLY 303 TOTAL 304 GOAL 305 FALSE 306 TIME 307

%type <std::string> plan_term cost_term cost_spec comparison arithmetic
%type <int> plan_integer
%type <zeb::PLAN_ATOM> plan_atom atom_name builtin
%type <zeb::PLAN_LITERAL> plan_literal
%type <std::vector<zeb::PLAN_LITERAL>> plan_literals requires_part where_part
%type <std::vector<std::string>> plan_terms
%type <zeb::PlanConditions> conditions
%type <std::optional<zeb::PLAN_ATOM>> statement_head

%%

plan_file
    : sections
    ;

sections
    : %empty
    | sections declaration_section
    | sections statement_section
    ;

declaration_section
    : ACTIONS { beginDeclarationSection(0); } COLON declarations
    | FLUENTS { beginDeclarationSection(1); } COLON declarations
    ;

declarations
    : plan_declaration
    | declarations plan_declaration
    ;

plan_declaration
    : plan_atom requires_part DOT { declarePlain($1, $2); }
    | plan_atom requires_part COSTS cost_spec { timeKeywordAllowed = true; }
      where_part { timeKeywordAllowed = false; } DOT { declareCosted($1, $2, $4, $6); }
    ;

requires_part
    : %empty {}
    | REQUIRES plan_literals { $$ = std::move($2); }
    ;

where_part
    : %empty {}
    | WHERE plan_literals { $$ = std::move($2); }
    ;

cost_spec
    : cost_term { $$ = planCostSpec($1, std::nullopt); }
    | cost_term COLON cost_term { $$ = planCostSpec($1, $3); }
    ;

cost_term
    : TIME { $$ = "T$1"; }
    | plan_integer { $$ = std::to_string($1); }
    | IDENTIFIER { $$ = planCostTerm(std::move($1)); }
    ;

statement_section
    : INITIALLY { beginStatementSection(true); } COLON statements
    | ALWAYS { beginStatementSection(false); } COLON statements
    | GOAL COLON goal_query
    ;

statements
    : plan_statement DOT
    | statements plan_statement DOT
    ;

plan_statement
    : CAUSED statement_head conditions { statementCaused($2, $3); }
    | plan_atom { statementFact($1); }
    | NONEXECUTABLE plan_literals conditions { statementNonexecutable($2, $3); }
    | FORBIDDEN plan_literals { statementForbidden($2, {}); }
    | FORBIDDEN plan_literals AFTER plan_literals { statementForbidden($2, $4); }
    | EXECUTABLE plan_atom conditions { statementExecutable($2, $3); }
    | INERTIAL plan_literals conditions { statementInertial($2, $3); }
    | TOTAL plan_atom conditions { statementTotal($2, $3); }
    | DEFAULT plan_literals { statementDefault($2); }
    | NO_CONCURRENCY { statementNoConcurrency(); }
    | SECURE_PLAN { statementSecurePlan(); }
    ;

statement_head
    : plan_atom { $$ = std::move($1); }
    | FALSE {}
    ;

conditions
    : %empty {}
    | IF plan_literals { $$.ifPart = std::move($2); }
    | AFTER plan_literals { $$.afterPart = std::move($2); }
    | IF plan_literals AFTER plan_literals { $$.ifPart = std::move($2); $$.afterPart = std::move($4); }
    ;

goal_query
    : plan_literals QUERY_MARK PAREN_OPEN NUMBER PAREN_CLOSE {
          recordGoal($1, static_cast<int>(std::strtoul($4.c_str(), nullptr, 10)));
      }
    | plan_literals QUERY_MARK { recordGoal($1, std::nullopt); }
    ;

plan_literals
    : %empty {}
    | plan_literal { $$.push_back(std::move($1)); }
    | plan_literals COMMA plan_literal { $$ = std::move($1); $$.push_back(std::move($3)); }
    ;

plan_literal
    : plan_atom { $$ = planLiteral(std::move($1), false); }
    | NAF plan_atom { $$ = planLiteral(std::move($2), true); }
    | builtin { $$ = planLiteral(std::move($1), false); }
    ;

plan_atom
    : atom_name { $$ = std::move($1); }
    | IDENTIFIER PAREN_OPEN plan_terms PAREN_CLOSE { $$ = PLAN_ATOM(false, std::move($1), std::move($3)); }
    | TRUE_NEGATION IDENTIFIER PAREN_OPEN plan_terms PAREN_CLOSE {
          $$ = PLAN_ATOM(true, std::move($2), std::move($4));
      }
    ;

atom_name
    : IDENTIFIER { $$ = PLAN_ATOM(false, std::move($1)); }
    | TRUE_NEGATION IDENTIFIER { $$ = PLAN_ATOM(true, std::move($2)); }
    ;

builtin
    : KW_INT PAREN_OPEN plan_term PAREN_CLOSE { $$ = planBuiltin("#int", makeArgumentList($3)); }
    | KW_SUCC PAREN_OPEN plan_term COMMA plan_term PAREN_CLOSE { $$ = planBuiltin("#succ", makeArgumentList($3, $5)); }
    | comparison PAREN_OPEN plan_term COMMA plan_term PAREN_CLOSE { $$ = planBuiltin($1, makeArgumentList($3, $5)); }
    | plan_term comparison plan_term { $$ = planBuiltin($2, makeArgumentList($1, $3)); }
    | arithmetic PAREN_OPEN plan_term COMMA plan_term COMMA plan_term PAREN_CLOSE {
          $$ = planBuiltin($1, makeArgumentList($3, $5, $7));
      }
    | plan_term EQUAL plan_term arithmetic plan_term { $$ = planBuiltin($4, makeArgumentList($3, $5, $1)); }
    ;

comparison
    : EQ { $$ = "=="; }
    | NE { $$ = "!="; }
    | LT { $$ = "<"; }
    | GT { $$ = ">"; }
    | LE { $$ = "<="; }
    | GE { $$ = ">="; }
    ;

arithmetic
    : PLUS { $$ = "+"; }
    | TIMES { $$ = "*"; }
    ;

plan_terms
    : plan_term { $$.push_back(std::move($1)); }
    | plan_terms COMMA plan_term { $$ = std::move($1); $$.push_back(std::move($3)); }
    ;

plan_term
    : IDENTIFIER { $$ = std::move($1); }
    | plan_integer { $$ = std::to_string($1); }
    | ANONYMOUS { $$ = "_"; }
    | TIME { $$ = planTimeTerm(); }
    ;

plan_integer
    : NUMBER { $$ = planNumber($1); }
    | KW_MAXINT { $$ = planMaxint(); }
    ;

%%

void zeb::plan::PlanParser::error(const std::string&) { planSyntaxError(); }
