// Grammar of SQL query files: schema statements and queries (SELECT blocks
// combined by UNION and named by WITH), each statement ending in ";".
%require "3.2"
%language "c++"
%define api.namespace {zeb::sql_grammar}
%define api.parser.class {SqlParser}
%define api.value.type variant
%define api.token.constructor
%define api.token.prefix {SQL_}

%code requires {
#include <string>
#include <vector>
#include "frontends/sql/sql_tree.h"
}

%code {
#include "core/errors.h"
#include "frontends/sql/sql_translation.h"

zeb::sql_grammar::SqlParser::symbol_type sqlyylex();
#define yylex sqlyylex

using namespace zeb::sql_translation;
using zeb::SSC_Tree;

static const char* const CONSTANTS_REFUSED = "Constants in select lists and conditions are not supported yet.";
}

%token <std::string> NAME
%token <int> COMPARISON
%token EXACT_NUMBER APPROXIMATE_NUMBER STRING
%token OR AND WITH RECURSIVE AS UNION EXCEPT ALL INTERSECT SELECT DISTINCT FROM TABLE WHERE
%token BETWEEN VALUES IN DATALOGSCHEMA UNLESS SUCH THAT EXISTS
%token LPAREN "(" RPAREN ")" STAR "*" COMMA "," SLASH "/" COLON ":" SEMICOLON ";" PLUS "+" MINUS "-" PERIOD "."
%token END 0

%type <std::vector<std::string>> names column_list_opt
%type <std::string> correlation_opt
%type <zeb::SSC_SelectList> select_list select_items
%type <SSC_Tree> select_item expression term factor primary column_reference
%type <SSC_Tree> where_opt condition and_group comparison operand

%%

program
    : begin statements   { endFile(); }
    ;

begin
    : %empty   { beginFile(); }
    ;

statements
    : statement ";"
    | statements statement ";"
    ;

statement
    : query                 { nextStatement(); }
    | schema_declaration
    ;

schema_declaration
    : DATALOGSCHEMA relation_declarations
    ;

relation_declarations
    : relation_declaration
    | relation_declarations "," relation_declaration
    ;

relation_declaration
    : NAME "(" names ")"   { recordSchema($1, $3); }
    ;

names
    : NAME             { $$.push_back($1); }
    | names "," NAME   { $$ = std::move($1); $$.push_back($3); }
    ;

query
    : with_query
    | query_expression
    ;

with_query
    : with_clause unless_part query
    ;

with_clause
    : WITH recursive_opt with_items
    ;

recursive_opt
    : %empty
    | RECURSIVE
    ;

with_items
    : with_item
    | with_items "," with_item
    ;

with_item
    : NAME column_list_opt AS "(" { beginWithItem($1, $2); } query ")"   { endWithItem(); }
    ;

column_list_opt
    : %empty          { }
    | "(" names ")"   { $$ = std::move($2); }
    ;

unless_part
    : %empty
    | unless_keyword unless_list
    | unless_keyword unless_list SUCH THAT such_that_list
    ;

unless_keyword
    : UNLESS   { refuseUnsupported("UNLESS and SUCH THAT are not supported yet."); }
    ;

unless_list
    : "(" EXISTS select_block ")"
    | "(" EXISTS select_block ")" OR unless_list
    ;

such_that_list
    : "(" EXISTS select_block ")"
    | "(" EXISTS select_block ")" AND such_that_list
    ;

query_expression
    : query_term
    | query_expression set_operator all_opt query_term
    ;

set_operator
    : UNION
    | EXCEPT   { refuseUnsupported("EXCEPT is not supported yet."); }
    ;

all_opt
    : %empty
    | ALL
    ;

query_term
    : query_primary
    | query_term intersect_keyword all_opt query_primary
    ;

intersect_keyword
    : INTERSECT   { refuseUnsupported("INTERSECT is not supported yet."); }
    ;

query_primary
    : select_block
    | values_keyword operands
    | table_keyword NAME
    | "(" query_expression ")"
    ;

values_keyword
    : VALUES   { refuseUnsupported("VALUES is not supported yet."); }
    ;

table_keyword
    : TABLE   { refuseUnsupported("TABLE is not supported yet."); }
    ;

operands
    : operand
    | operands "," operand
    ;

select_block
    : SELECT quantifier_opt select_list FROM table_references where_opt   { endSelectBlock($3, $6); }
    ;

quantifier_opt
    : %empty
    | ALL        { warnAllQuantifier(); }
    | DISTINCT
    ;

select_list
    : "*"            { $$.addColumn("*", ""); }
    | select_items   { $$ = std::move($1); }
    ;

select_items
    : select_item                    { $$.add($1); }
    | select_items "," select_item   { $$ = std::move($1); $$.add($3); }
    ;

select_item
    : expression alias_opt   { $$ = std::move($1); }
    ;

alias_opt
    : %empty
    | NAME
    | AS NAME
    ;

expression
    : term                  { $$ = std::move($1); }
    | expression "+" term   { $$ = SSC_Tree::operation(zeb::SSC_PLUS, std::move($1), std::move($3)); }
    | expression "-" term   { $$ = SSC_Tree::operation(zeb::SSC_MINUS, std::move($1), std::move($3)); }
    ;

term
    : factor              { $$ = std::move($1); }
    | term "*" factor     { $$ = SSC_Tree::operation(zeb::SSC_TIMES, std::move($1), std::move($3)); }
    | term "/" factor     { $$ = SSC_Tree::operation(zeb::SSC_DIVIDE, std::move($1), std::move($3)); }
    ;

factor
    : primary         { $$ = std::move($1); }
    | "+" primary     { $$ = std::move($2); }
    | "-" primary     { $$ = SSC_Tree::operation(zeb::SSC_NEGATE, std::move($2)); }
    ;

primary
    : number             { refuseUnsupported(CONSTANTS_REFUSED); }
    | STRING             { refuseUnsupported(CONSTANTS_REFUSED); }
    | column_reference   { $$ = std::move($1); }
    ;

number
    : EXACT_NUMBER
    | APPROXIMATE_NUMBER
    ;

column_reference
    : NAME            { $$ = SSC_Tree::columnReference("", $1); }
    | NAME "." NAME   { $$ = SSC_Tree::columnReference($1, $3); }
    ;

table_references
    : table_reference
    | table_references "," table_reference
    ;

table_reference
    : NAME correlation_opt   { registerCorrelation($2.empty() ? $1 : $2, $1, !$2.empty()); }
    | "(" { refuseUnsupported("Derived tables are not supported yet."); } query ")" correlation_opt
    | table_keyword "(" query ")" correlation_opt
    ;

correlation_opt
    : %empty                     { }
    | NAME column_list_opt       { $$ = $1; }
    | AS NAME column_list_opt    { $$ = $2; }
    ;

where_opt
    : %empty            { }
    | WHERE condition   { $$ = std::move($2); }
    ;

condition
    : and_group                  { $$ = std::move($1); }
    | condition OR and_group     { $$ = SSC_Tree::operation(zeb::SSC_OR, std::move($1), std::move($3)); }
    ;

and_group
    : comparison                 { $$ = std::move($1); }
    | and_group AND comparison   { $$ = SSC_Tree::operation(zeb::SSC_AND, std::move($1), std::move($3)); }
    ;

comparison
    : operand COMPARISON operand {
          if ($2 != zeb::SSC_EQUAL) refuseComparison();
          $$ = SSC_Tree::operation(zeb::SSC_EQUAL, std::move($1), std::move($3));
      }
    ;

operand
    : number             { refuseUnsupported(CONSTANTS_REFUSED); }
    | "+" number         { refuseUnsupported(CONSTANTS_REFUSED); }
    | "-" number         { refuseUnsupported(CONSTANTS_REFUSED); }
    | STRING             { refuseUnsupported(CONSTANTS_REFUSED); }
    | column_reference   { $$ = std::move($1); }
    ;

%%

void zeb::sql_grammar::SqlParser::error(const std::string& message) {
    zeb::parseError(message);
    ++zeb::parseErrorCount;
}
