/* Grammar of the core language. The actions only move values between the
   parser stack and the reader's functions; all semantics live in those. */

%code requires {
#include <cstdint>
#include "core/term.h"
#include "driver/grammar/parse_values.h"

/* One parser stack entry: a term by value, a number, or a handle into the
   reader's value pools (driver/grammar/reader_state.h). Trivially copyable,
   as the generated parser requires. */
struct ParserValue {
    zeb::TERM term;
    int64_t number;
    uint32_t handle;
};
/* Lets the parser move its stacks when it doubles them (up to 10000). */
#define YYSTYPE_IS_TRIVIAL 1
}

%code {
#include <optional>
#include <string>
#include <type_traits>

#include "analysis/objects.h"
#include "core/store.h"
#include "core/errors.h"
#include "driver/grammar/actions.h"
#include "driver/grammar/aggregates.h"
#include "driver/grammar/choice.h"
#include "driver/grammar/completion.h"
#include "driver/grammar/import_export.h"
#include "driver/grammar/named_constants.h"
#include "driver/grammar/pending_literals.h"
#include "driver/grammar/plain_fact.h"
#include "driver/grammar/reader_state.h"
#include "driver/grammar/statements.h"
#include "driver/grammar/terms.h"

int yylex();
void yyerror(const char* message);

using namespace zeb;

static_assert(std::is_trivially_copyable_v<ParserValue>, "parser stacks are copied bytewise");

#define POOLS readerPools
#define TEXT(v) POOLS.texts.take(Handle<std::string>{(v).handle})
#define TERMS(v) POOLS.terms.take(Handle<std::vector<TERM>>{(v).handle})
#define ATOMV(v) POOLS.atoms.take(Handle<ATOM>{(v).handle})
#define BODY(v) POOLS.bodies.take(Handle<BODY_BUILDER>{(v).handle}).finish()
#define HEAD(v) POOLS.heads.take(Handle<std::vector<ATOM>>{(v).handle})
#define RULES(v) POOLS.rules.take(Handle<std::vector<RULE>>{(v).handle})
#define CHOICE(v) POOLS.choices.get(Handle<CHOICE_HEAD>{(v).handle})
#define TAKE_CHOICE(v) POOLS.choices.take(Handle<CHOICE_HEAD>{(v).handle})
#define AGGREGATE(v) POOLS.aggregates.take(Handle<AGGREGATE_SPEC>{(v).handle})
#define WEIGHT(v) POOLS.weights.take(Handle<std::optional<WEIGHT_LEVEL>>{(v).handle})
#define PARENTS(v) POOLS.parents.take(Handle<std::unique_ptr<std::vector<uint32_t>>>{(v).handle})

#define PUT_TEXT(...) POOLS.texts.put(__VA_ARGS__).index
#define PUT_TERMS(...) POOLS.terms.put(__VA_ARGS__).index
#define PUT_ATOM(...) POOLS.atoms.put(__VA_ARGS__).index
#define PUT_BODY(...) POOLS.bodies.put(__VA_ARGS__).index
#define PUT_HEAD(...) POOLS.heads.put(__VA_ARGS__).index
#define PUT_RULES(...) POOLS.rules.put(__VA_ARGS__).index
#define PUT_CHOICE(...) POOLS.choices.put(__VA_ARGS__).index
#define PUT_AGGREGATE(...) POOLS.aggregates.put(__VA_ARGS__).index
#define PUT_WEIGHT(...) POOLS.weights.put(__VA_ARGS__).index
#define PUT_PARENTS(...) POOLS.parents.put(__VA_ARGS__).index

/* The weight part of a weak constraint without brackets; no pool handle. */
constexpr uint32_t WEIGHT_WITHOUT_BRACKETS = UINT32_MAX;

/* A body literal from an atom value. */
static uint32_t literalBody(ParserValue atom, bool negated) {
    return PUT_BODY(BODY_BUILDER(LITERAL(ATOMV(atom), negated)));
}
}

%define api.value.type {ParserValue}
%expect 1

%token ID NUMBER SCAN_ERROR EOL_IMPORT COMMA DOT COLON SEMICOLON BANG PLUS TIMES
%token POWER DIV MINUS EQUAL VBAR AT OR IMPLIES WEAK_IMPLIES ANON_VAR PAREN_OPEN
%token PAREN_CLOSE SQUARE_OPEN SQUARE_CLOSE CURLY_OPEN CURLY_CLOSE EQ NE LT GT LE GE
%token KW_INT KW_PREC KW_SUCC KW_MOD KW_ABSDIFF KW_ABS KW_RAND
%token KW_ANY KW_AVG KW_COUNT KW_MAX KW_MIN KW_SUM KW_TIMES
%token KW_MEMBER KW_LAST KW_LENGTH KW_APPEND KW_INSNTH KW_GETNTH KW_DELNTH
%token KW_INSLAST KW_REVERSE KW_SUBLIST KW_HEAD KW_TAIL KW_FLATTEN
%token NOT TILDE KW_MAXINT KW_CONST QUERY_MARK KW_IMPORT KW_EXPORT KW_EXPORT_QUERY_RESULT
%token FACT

%%

/* A plain fact may come as one token where the next statement begins and
   its first token is not read yet, unless an error is being recovered from
   (the tokens of the recovery must stay those of the text). */
program
    : %empty { plainFactMayFollow = yychar == YYEMPTY; }
    | program statement {
          resetStatementState();
          plainFactMayFollow = yychar == YYEMPTY && !YYRECOVERING();
      }
    | error { ++parseErrorCount; resetStatementState(); }
    ;

statement
    : FACT { completePlainFact(plainFact); }
    | odbc_stmt EOL_IMPORT
    | object_def
    | rule_stmt
    | query { groundOutputEndsWithMinusSix = true; }
    | const_def
    | maxint_def DOT { defineMaxint($1.term); }
    ;

object_def
    : object_name opt_parents { beginObjectDefinition(TEXT($1), PARENTS($2)); }
      CURLY_OPEN object_rules CURLY_CLOSE { endObjectDefinition(); }
    ;

object_rules
    : %empty
    | object_rules rule_stmt
    ;

opt_parents
    : %empty { $$.handle = PUT_PARENTS(nullptr); }
    | COLON parent_list { $$ = $2; }
    ;

object_name
    : ident
    ;

parent_list
    : object_name {
          auto parents = std::make_unique<std::vector<uint32_t>>();
          lookupObjectIdentifier(*parents, TEXT($1));
          $$.handle = PUT_PARENTS(std::move(parents));
      }
    | parent_list parent_comma object_name {
          $$ = $1;
          lookupObjectIdentifier(*POOLS.parents.get(Handle<std::unique_ptr<std::vector<uint32_t>>>{$1.handle}), TEXT($3));
      }
    ;

rule_stmt
    : plain_rule { completeRuleStatement(RULES($1), false); }
    | strict_rule { completeRuleStatement(RULES($1), true); }
    | constraint
    | weak_constraint
    ;

maxint_def
    : KW_MAXINT EQUAL term { $$ = $3; }
    ;

odbc_stmt
    : import_stmt
    | export_stmt
    ;

import_stmt
    : KW_IMPORT PAREN_OPEN ID COMMA odbc_user COMMA odbc_password COMMA odbc_select COMMA ID opt_import_types
      PAREN_CLOSE DOT {
          std::string database = TEXT($3), user = TEXT($5), password = TEXT($7), query = TEXT($9);
          std::string predicate = TEXT($11), types = TEXT($12);
          addImportStatement(std::move(database), std::move(user), std::move(password), std::move(query),
                             std::move(predicate), std::move(types));
      }
    ;

opt_import_types
    : %empty { $$.handle = PUT_TEXT(std::string()); }
    | COMMA ID COLON type_list { checkTypeKeyword(TEXT($2)); $$ = $4; }
    ;

type_list
    : ID
    | type_list COMMA ID {
          std::string joined = TEXT($1);
          joined += ", ";
          joined += TEXT($3);
          $$.handle = PUT_TEXT(std::move(joined));
      }
    ;

export_stmt
    : KW_EXPORT PAREN_OPEN ID COMMA odbc_user COMMA odbc_password COMMA ID COMMA ID opt_delete_cond PAREN_CLOSE DOT {
          std::string database = TEXT($3), user = TEXT($5), password = TEXT($7), predicate = TEXT($9);
          std::string table = TEXT($11), condition = TEXT($12);
          addExportStatement(ImportDirective{std::move(database), std::move(user), std::move(password),
                                             std::move(table), std::move(predicate), std::move(condition)});
      }
    | KW_EXPORT_QUERY_RESULT PAREN_OPEN ID COMMA odbc_user COMMA odbc_password COMMA ID opt_delete_cond
      PAREN_CLOSE DOT {
          std::string database = TEXT($3), user = TEXT($5), password = TEXT($7), table = TEXT($9);
          std::string condition = TEXT($10);
          addExportStatement(ImportDirective{std::move(database), std::move(user), std::move(password),
                                             std::move(table), std::string(), std::move(condition)});
      }
    ;

odbc_user
    : ID { checkQuotedUser(POOLS.texts.get(Handle<std::string>{$1.handle})); $$ = $1; }
    ;

odbc_password
    : ID { checkQuotedPassword(POOLS.texts.get(Handle<std::string>{$1.handle})); $$ = $1; }
    ;

odbc_select
    : ID { checkQuotedSelect(POOLS.texts.get(Handle<std::string>{$1.handle})); $$ = $1; }
    ;

opt_delete_cond
    : %empty { $$.handle = PUT_TEXT(std::string()); }
    | COMMA ID { checkQuotedDeleteCondition(POOLS.texts.get(Handle<std::string>{$2.handle})); $$ = $2; }
    ;

plain_rule
    : rule DOT { attachPendingLiterals(POOLS.rules.get(Handle<std::vector<RULE>>{$1.handle})); $$ = $1; }
    ;

strict_rule
    : rule BANG { attachPendingLiterals(POOLS.rules.get(Handle<std::vector<RULE>>{$1.handle})); $$ = $1; }
    ;

rule
    : disj_head { $$.handle = PUT_RULES(makeRule(HEAD($1), std::nullopt)); }
    | disj_head IMPLIES { $$.handle = PUT_RULES(makeRule(HEAD($1), std::nullopt)); }
    | disj_head IMPLIES body { $$.handle = PUT_RULES(makeRule(HEAD($1), BODY($3))); }
    | choice_head { makeChoiceRule(TAKE_CHOICE($1), std::nullopt); $$.handle = PUT_RULES(std::vector<RULE>()); }
    | choice_head IMPLIES {
          makeChoiceRule(TAKE_CHOICE($1), std::nullopt);
          $$.handle = PUT_RULES(std::vector<RULE>());
      }
    | choice_head IMPLIES body {
          makeChoiceRule(TAKE_CHOICE($1), BODY($3));
          $$.handle = PUT_RULES(std::vector<RULE>());
      }
    | ident PAREN_OPEN term DOT DOT term PAREN_CLOSE {
          $$.handle = PUT_RULES(makeRangeFacts(false, rangePredicateName(TEXT($1)), $3.term, $6.term));
      }
    | TILDE ident PAREN_OPEN term DOT DOT term PAREN_CLOSE {
          $$.handle = PUT_RULES(makeRangeFacts(true, rangePredicateName(TEXT($2)), $4.term, $7.term));
      }
    | MINUS ident PAREN_OPEN term DOT DOT term PAREN_CLOSE {
          $$.handle = PUT_RULES(makeRangeFacts(true, rangePredicateName(TEXT($2)), $4.term, $7.term));
      }
    ;

constraint
    : IMPLIES body DOT {
          CONJUNCTION body = BODY($2);
          takePendingLiterals(body);
          checkAggregates(body);
          completeConstraint(std::move(body));
      }
    ;

/* Without brackets a weak constraint ends at its period, but the parser
   knows that only once it has read the next token, perhaps lines further
   on: its messages name the line of the period. */
weak_constraint
    : WEAK_IMPLIES body DOT { $$.number = currentLine; } opt_weight_level {
          if ($5.handle == WEIGHT_WITHOUT_BRACKETS) {
              ReportedLine atPeriod(static_cast<uint32_t>($4.number));
              completeWeakConstraint(BODY($2),
                                     makeWeightLevel(1, TERM::ofInteger(WEIGHT_SCALE), TERM::ofInteger(1)));
          } else {
              completeWeakConstraint(BODY($2), WEIGHT($5));
          }
      }
    ;

opt_weight_level
    : %empty { $$.handle = WEIGHT_WITHOUT_BRACKETS; }
    | SQUARE_OPEN COLON level SQUARE_CLOSE {
          $$.handle = PUT_WEIGHT(makeWeightLevel(2, TERM::ofInteger(WEIGHT_SCALE), $3.term));
      }
    | SQUARE_OPEN weight COLON SQUARE_CLOSE { $$.handle = PUT_WEIGHT(makeWeightLevel(3, $2.term, TERM::ofInteger(1))); }
    | SQUARE_OPEN weight COLON level SQUARE_CLOSE { $$.handle = PUT_WEIGHT(makeWeightLevel(4, $2.term, $4.term)); }
    | SQUARE_OPEN weight AT level SQUARE_CLOSE { $$.handle = PUT_WEIGHT(makeWeightLevel(0, $2.term, $4.term)); }
    | SQUARE_OPEN weight AT level COMMA ignored_terms SQUARE_CLOSE {
          warnIgnoredTermList();
          $$.handle = PUT_WEIGHT(makeWeightLevel(0, $2.term, $4.term));
      }
    | SQUARE_OPEN weight SQUARE_CLOSE { $$.handle = PUT_WEIGHT(makeWeightLevel(0, $2.term, TERM::ofInteger(1))); }
    | SQUARE_OPEN weight COMMA ignored_terms SQUARE_CLOSE {
          warnIgnoredTermList();
          $$.handle = PUT_WEIGHT(makeWeightLevel(0, $2.term, TERM::ofInteger(1)));
      }
    ;

/* The term list of a weight is ignored, and so is any arithmetic in it. */
ignored_terms
    : { openPendingScope(); } term_list {
          TERMS($2);
          CONJUNCTION dropped;
          takePendingLiterals(dropped);
      }
    ;

weight
    : ident { $$.term = termFromIdentifier(TEXT($1)); }
    | weight_number { $$.term = weightTerm($1.number); }
    ;

level
    : ident { $$.term = termFromIdentifier(TEXT($1)); }
    | number { $$.term = TERM::ofInteger(static_cast<int32_t>($1.number)); }
    ;

weight_number
    : number { $$.number = weightThousandths(static_cast<uint32_t>($1.number), ""); }
    | number DOT NUMBER { $$.number = weightThousandths(static_cast<uint32_t>($1.number), TEXT($3)); }
    ;

number
    : NUMBER { $$.number = numberValue(TEXT($1)); }
    ;

query
    : body QUERY_MARK { completeQuery(BODY($1)); }
    ;

disj_head
    : atom {
          std::vector<ATOM> head;
          head.push_back(ATOMV($1));
          $$.handle = PUT_HEAD(std::move(head));
      }
    | disj_head disj_sep atom {
          POOLS.heads.get(Handle<std::vector<ATOM>>{$1.handle}).push_back(ATOMV($3));
          $$ = $1;
      }
    ;

disj_sep
    : OR
    | VBAR
    | SEMICOLON
    ;

choice_head
    : choice_braces
    | choice_braces GE term { boundChoiceAfter(CHOICE($1), Relation::GE, $3.term); $$ = $1; }
    | choice_braces GT term { boundChoiceAfter(CHOICE($1), Relation::GT, $3.term); $$ = $1; }
    | choice_braces LE term { boundChoiceAfter(CHOICE($1), Relation::LE, $3.term); $$ = $1; }
    | choice_braces LT term { boundChoiceAfter(CHOICE($1), Relation::LT, $3.term); $$ = $1; }
    | choice_braces EQUAL term { boundChoiceAfter(CHOICE($1), Relation::EQ, $3.term); $$ = $1; }
    | choice_braces NE term { boundChoiceAfter(CHOICE($1), Relation::NE, $3.term); $$ = $1; }
    | term GE choice_braces { boundChoiceBefore(CHOICE($3), $1.term, Relation::GE); $$ = $3; }
    | term GT choice_braces { boundChoiceBefore(CHOICE($3), $1.term, Relation::GT); $$ = $3; }
    | term LE choice_braces { boundChoiceBefore(CHOICE($3), $1.term, Relation::LE); $$ = $3; }
    | term LT choice_braces { boundChoiceBefore(CHOICE($3), $1.term, Relation::LT); $$ = $3; }
    | eq_lhs_term EQUAL choice_braces { boundChoiceBefore(CHOICE($3), $1.term, Relation::EQ); $$ = $3; }
    | term NE choice_braces { boundChoiceBefore(CHOICE($3), $1.term, Relation::NE); $$ = $3; }
    | term LE choice_braces LE term {
          boundChoiceBefore(CHOICE($3), $1.term, Relation::LE);
          boundChoiceAfter(CHOICE($3), Relation::LE, $5.term);
          $$ = $3;
      }
    | term LE choice_braces LT term {
          boundChoiceBefore(CHOICE($3), $1.term, Relation::LE);
          boundChoiceAfter(CHOICE($3), Relation::LT, $5.term);
          $$ = $3;
      }
    | term LT choice_braces LE term {
          boundChoiceBefore(CHOICE($3), $1.term, Relation::LT);
          boundChoiceAfter(CHOICE($3), Relation::LE, $5.term);
          $$ = $3;
      }
    | term LT choice_braces LT term {
          boundChoiceBefore(CHOICE($3), $1.term, Relation::LT);
          boundChoiceAfter(CHOICE($3), Relation::LT, $5.term);
          $$ = $3;
      }
    | term GE choice_braces GE term {
          boundChoiceBefore(CHOICE($3), $1.term, Relation::GE);
          boundChoiceAfter(CHOICE($3), Relation::GE, $5.term);
          $$ = $3;
      }
    | term GE choice_braces GT term {
          boundChoiceBefore(CHOICE($3), $1.term, Relation::GE);
          boundChoiceAfter(CHOICE($3), Relation::GT, $5.term);
          $$ = $3;
      }
    | term GT choice_braces GE term {
          boundChoiceBefore(CHOICE($3), $1.term, Relation::GT);
          boundChoiceAfter(CHOICE($3), Relation::GE, $5.term);
          $$ = $3;
      }
    | term GT choice_braces GT term {
          boundChoiceBefore(CHOICE($3), $1.term, Relation::GT);
          boundChoiceAfter(CHOICE($3), Relation::GT, $5.term);
          $$ = $3;
      }
    ;

choice_braces
    : CURLY_OPEN choice_elems CURLY_CLOSE { $$ = $2; }
    ;

choice_elems
    : elem_begin atom {
          $$.handle = PUT_CHOICE(CHOICE_HEAD());
          addChoiceElement(CHOICE($$), ATOMV($2), std::nullopt, true);
      }
    | elem_begin atom COLON body {
          $$.handle = PUT_CHOICE(CHOICE_HEAD());
          addChoiceElement(CHOICE($$), ATOMV($2), BODY($4), true);
      }
    | choice_elems SEMICOLON elem_begin atom {
          addChoiceElement(CHOICE($1), ATOMV($4), std::nullopt, false);
          $$ = $1;
      }
    | choice_elems SEMICOLON elem_begin atom COLON body {
          addChoiceElement(CHOICE($1), ATOMV($4), BODY($6), false);
          $$ = $1;
      }
    ;

/* Each choice element collects the arithmetic written in it. */
elem_begin
    : %empty { openPendingScope(); }
    ;

body
    : body_literal
    | body body_comma body_literal {
          BODY_BUILDER& body = POOLS.bodies.get(Handle<BODY_BUILDER>{$1.handle});
          CONJUNCTION next = BODY($3);
          body.insertLiteralOnce(std::move(next[0]));
          $$ = $1;
      }
    ;

body_literal
    : atom { $$.handle = literalBody($1, false); }
    | NOT atom { $$.handle = literalBody($2, true); }
    | builtin_atom { $$.handle = literalBody($1, false); }
    | NOT builtin_atom { $$.handle = literalBody($2, true); }
    | aggregate_atom { $$.handle = literalBody($1, false); }
    | NOT aggregate_atom { $$.handle = literalBody($2, true); }
    ;

atom
    : prop_atom
    | ident PAREN_OPEN term_list PAREN_CLOSE { $$.handle = PUT_ATOM(readAtom(TEXT($1), TERMS($3), false)); }
    | TILDE ident PAREN_OPEN term_list PAREN_CLOSE { $$.handle = PUT_ATOM(readAtom(TEXT($2), TERMS($4), true)); }
    | MINUS ident PAREN_OPEN term_list PAREN_CLOSE { $$.handle = PUT_ATOM(readAtom(TEXT($2), TERMS($4), true)); }
    ;

prop_atom
    : ident { $$.handle = PUT_ATOM(readAtom(TEXT($1), {}, false)); }
    | TILDE ident { $$.handle = PUT_ATOM(readAtom(TEXT($2), {}, true)); }
    | MINUS ident { $$.handle = PUT_ATOM(readAtom(TEXT($2), {}, true)); }
    ;

term_list
    : term { $$.handle = PUT_TERMS(std::vector<TERM>{$1.term}); }
    | term_list term_comma term {
          POOLS.terms.get(Handle<std::vector<TERM>>{$1.handle}).push_back($3.term);
          $$ = $1;
      }
    | MINUS term {
          std::vector<TERM> args;
          appendArgument(args, negated($2.term));
          $$.handle = PUT_TERMS(std::move(args));
      }
    | term_list term_comma MINUS term {
          appendArgument(POOLS.terms.get(Handle<std::vector<TERM>>{$1.handle}), negated($4.term));
          $$ = $1;
      }
    | term arith_op term {
          $$.handle = PUT_TERMS(std::vector<TERM>{arithmeticArgument($1.term, static_cast<int32_t>($2.number), $3.term)});
      }
    | MINUS term arith_op MINUS term {
          std::optional<TERM> left = negated($2.term);
          std::optional<TERM> right = negated($5.term);
          std::vector<TERM> args;
          appendArgument(args, arithmetic(left, static_cast<int32_t>($3.number), right));
          $$.handle = PUT_TERMS(std::move(args));
      }
    | MINUS term arith_op term {
          std::vector<TERM> args;
          appendArgument(args, arithmetic(negated($2.term), static_cast<int32_t>($3.number), $4.term));
          $$.handle = PUT_TERMS(std::move(args));
      }
    | term arith_op MINUS term {
          std::vector<TERM> args;
          appendArgument(args, arithmetic($1.term, static_cast<int32_t>($2.number), negated($4.term)));
          $$.handle = PUT_TERMS(std::move(args));
      }
    | term_list term_comma term arith_op term {
          POOLS.terms.get(Handle<std::vector<TERM>>{$1.handle})
              .push_back(arithmeticArgument($3.term, static_cast<int32_t>($4.number), $5.term));
          $$ = $1;
      }
    | term arith_op term arith_op term {
          TERM t = arithmeticChain($1.term, static_cast<int32_t>($2.number), $3.term, static_cast<int32_t>($4.number),
                                   $5.term);
          $$.handle = PUT_TERMS(std::vector<TERM>{t});
      }
    | term_list term_comma term arith_op term arith_op term {
          TERM t = arithmeticChain($3.term, static_cast<int32_t>($4.number), $5.term, static_cast<int32_t>($6.number),
                                   $7.term);
          POOLS.terms.get(Handle<std::vector<TERM>>{$1.handle}).push_back(t);
          $$ = $1;
      }
    ;

builtin_atom
    : compare_op args2 { $$.handle = PUT_ATOM(builtinAtom(static_cast<int32_t>($1.number), TERMS($2))); }
    | EQUAL args2 { $$.handle = PUT_ATOM(builtinAtom(BI_EQUAL, TERMS($2))); }
    | term compare_op term { $$.handle = PUT_ATOM(builtinAtom(static_cast<int32_t>($2.number), {$1.term, $3.term})); }
    | term compare_op term arith_op term {
          TERM right = arithmeticArgument($3.term, static_cast<int32_t>($4.number), $5.term);
          $$.handle = PUT_ATOM(builtinAtom(static_cast<int32_t>($2.number), {$1.term, right}));
      }
    | term arith_op term compare_op term {
          TERM left = arithmeticArgument($1.term, static_cast<int32_t>($2.number), $3.term);
          $$.handle = PUT_ATOM(builtinAtom(static_cast<int32_t>($4.number), {left, $5.term}));
      }
    | eq_lhs_term EQUAL term { $$.handle = PUT_ATOM(builtinAtom(BI_EQUAL, {$1.term, $3.term})); }
    | KW_INT args1 { $$.handle = PUT_ATOM(intAtom(TERMS($2)[0])); }
    | KW_INT args3 { $$.handle = PUT_ATOM(builtinAtom(BI_INT, TERMS($2))); }
    | KW_PREC args2 { $$.handle = PUT_ATOM(builtinAtom(BI_PREC, TERMS($2))); }
    | KW_SUCC args2 { $$.handle = PUT_ATOM(builtinAtom(BI_SUCC, TERMS($2))); }
    | arith_op args3 { $$.handle = PUT_ATOM(builtinAtom(static_cast<int32_t>($1.number), TERMS($2))); }
    | eq_lhs_term EQUAL term arith_op term {
          $$.handle = PUT_ATOM(assignmentAtom($1.term, $3.term, $3.term, static_cast<int32_t>($4.number), $5.term, $5.term));
      }
    | eq_lhs_term EQUAL MINUS term arith_op MINUS term {
          std::optional<TERM> left = negated($4.term);
          std::optional<TERM> right = negated($7.term);
          $$.handle = PUT_ATOM(assignmentAtom($1.term, left, $4.term, static_cast<int32_t>($5.number), right, $7.term));
      }
    | eq_lhs_term EQUAL MINUS term arith_op term {
          std::optional<TERM> left = negated($4.term);
          $$.handle = PUT_ATOM(assignmentAtom($1.term, left, $4.term, static_cast<int32_t>($5.number), $6.term, $6.term));
      }
    | eq_lhs_term EQUAL term arith_op MINUS term {
          std::optional<TERM> right = negated($6.term);
          $$.handle = PUT_ATOM(assignmentAtom($1.term, $3.term, $3.term, static_cast<int32_t>($4.number), right, $6.term));
      }
    | maxint_def arith_op term {
          $$.handle = PUT_ATOM(maxintAssignmentAtom($1.term, static_cast<int32_t>($2.number), $3.term));
      }
    | KW_RAND args1 { $$.handle = PUT_ATOM(randAtom(TERMS($2)[0])); }
    | KW_RAND args3 { $$.handle = PUT_ATOM(builtinAtom(BI_RAND, TERMS($2))); }
    | list_builtin_atom
    ;

list_builtin_atom
    : KW_MEMBER args2 { $$.handle = PUT_ATOM(builtinAtom(BI_MEMBER, TERMS($2))); }
    | KW_SUBLIST args2 { $$.handle = PUT_ATOM(builtinAtom(BI_SUBLIST, TERMS($2))); }
    | KW_INSNTH args4 { $$.handle = PUT_ATOM(listBuiltinAtom(BI_INSNTH, TERMS($2))); }
    | list_builtin2 args2 { $$.handle = PUT_ATOM(listBuiltinAtom(static_cast<int32_t>($1.number), TERMS($2))); }
    | list_builtin3 args3 { $$.handle = PUT_ATOM(listBuiltinAtom(static_cast<int32_t>($1.number), TERMS($2))); }
    ;

list_builtin2
    : KW_LAST { $$.number = BI_LAST; }
    | KW_LENGTH { $$.number = BI_LENGTH; }
    | KW_REVERSE { $$.number = BI_REVERSE; }
    | KW_HEAD { $$.number = BI_HEAD; }
    | KW_TAIL { $$.number = BI_TAIL; }
    | KW_FLATTEN { $$.number = BI_FLATTEN; }
    ;

list_builtin3
    : KW_APPEND { $$.number = BI_APPEND; }
    | KW_GETNTH { $$.number = BI_GETNTH; }
    | KW_DELNTH { $$.number = BI_DELNTH; }
    | KW_INSLAST { $$.number = BI_INSLAST; }
    ;

aggregate_atom
    : term LT aggregate { $$.handle = PUT_ATOM(aggregateBefore($1.term, Relation::LT, AGGREGATE($3))); }
    | term LE aggregate { $$.handle = PUT_ATOM(aggregateBefore($1.term, Relation::LE, AGGREGATE($3))); }
    | eq_lhs_term EQUAL aggregate { $$.handle = PUT_ATOM(aggregateBefore($1.term, Relation::EQ, AGGREGATE($3))); }
    | term GE aggregate { $$.handle = PUT_ATOM(aggregateBefore($1.term, Relation::GE, AGGREGATE($3))); }
    | term GT aggregate { $$.handle = PUT_ATOM(aggregateBefore($1.term, Relation::GT, AGGREGATE($3))); }
    | aggregate LT term { $$.handle = PUT_ATOM(aggregateAfter(AGGREGATE($1), Relation::LT, $3.term)); }
    | aggregate LE term { $$.handle = PUT_ATOM(aggregateAfter(AGGREGATE($1), Relation::LE, $3.term)); }
    | aggregate EQUAL term { $$.handle = PUT_ATOM(aggregateAfter(AGGREGATE($1), Relation::EQ, $3.term)); }
    | aggregate GE term { $$.handle = PUT_ATOM(aggregateAfter(AGGREGATE($1), Relation::GE, $3.term)); }
    | aggregate GT term { $$.handle = PUT_ATOM(aggregateAfter(AGGREGATE($1), Relation::GT, $3.term)); }
    | term LT aggregate LT term { $$.handle = PUT_ATOM(aggregateBetween($1.term, false, AGGREGATE($3), $5.term, false)); }
    | term LT aggregate LE term { $$.handle = PUT_ATOM(aggregateBetween($1.term, false, AGGREGATE($3), $5.term, true)); }
    | term LE aggregate LT term { $$.handle = PUT_ATOM(aggregateBetween($1.term, true, AGGREGATE($3), $5.term, false)); }
    | term LE aggregate LE term { $$.handle = PUT_ATOM(aggregateBetween($1.term, true, AGGREGATE($3), $5.term, true)); }
    ;

aggregate
    : aggregate_fn CURLY_OPEN term_list COLON body CURLY_CLOSE {
          AGGREGATE_SPEC spec;
          spec.kind = static_cast<int32_t>($1.number);
          spec.terms = TERMS($3);
          spec.conjunction = BODY($5);
          takePendingLiterals(spec.conjunction);
          $$.handle = PUT_AGGREGATE(std::move(spec));
      }
    ;

/* An aggregate collects the arithmetic written inside its braces. */
aggregate_fn
    : KW_ANY { openPendingScope(); $$.number = AGGR_ANY; }
    | KW_AVG { openPendingScope(); $$.number = AGGR_AVG; }
    | KW_COUNT { openPendingScope(); $$.number = AGGR_COUNT; }
    | KW_MAX { openPendingScope(); $$.number = AGGR_MAX; }
    | KW_MIN { openPendingScope(); $$.number = AGGR_MIN; }
    | KW_SUM { openPendingScope(); $$.number = AGGR_SUM; }
    | KW_TIMES { openPendingScope(); $$.number = AGGR_TIMES; }
    ;

compare_op
    : EQ { $$.number = BI_EQUAL; }
    | NE { $$.number = BI_UNEQUAL; }
    | LT { $$.number = BI_LESS; }
    | GT { $$.number = BI_GREATER; }
    | LE { $$.number = BI_LESS_OR_EQ; }
    | GE { $$.number = BI_GREATER_OR_EQ; }
    | KW_ABS { $$.number = BI_ABS; }
    ;

arith_op
    : PLUS { $$.number = BI_ADD; }
    | MINUS { $$.number = BI_SUBT; }
    | TIMES { $$.number = BI_MULT; }
    | POWER { $$.number = BI_POW; }
    | DIV { $$.number = BI_DIV; }
    | KW_MOD { $$.number = BI_MOD; }
    | KW_ABSDIFF { $$.number = BI_ABSDIFF; }
    ;

args1
    : PAREN_OPEN term PAREN_CLOSE { $$.handle = PUT_TERMS(std::vector<TERM>{$2.term}); }
    ;

args2
    : PAREN_OPEN term term_comma term PAREN_CLOSE { $$.handle = PUT_TERMS(std::vector<TERM>{$2.term, $4.term}); }
    ;

args3
    : PAREN_OPEN term term_comma term term_comma term PAREN_CLOSE {
          $$.handle = PUT_TERMS(std::vector<TERM>{$2.term, $4.term, $6.term});
      }
    ;

args4
    : PAREN_OPEN term term_comma term term_comma term term_comma term PAREN_CLOSE {
          $$.handle = PUT_TERMS(std::vector<TERM>{$2.term, $4.term, $6.term, $8.term});
      }
    ;

term
    : ident { $$.term = identifierTerm(TEXT($1)); }
    | number_term
    | ANON_VAR { $$.term = anonymousVariable(); }
    | maxint_term
    | function_term
    | list_term
    | compare_op PAREN_OPEN term PAREN_CLOSE { $$.term = operatorTerm(static_cast<int32_t>($1.number), $3.term); }
    ;

eq_lhs_term
    : ident { $$.term = identifierTerm(TEXT($1)); }
    | number_term
    | ANON_VAR { $$.term = anonymousVariable(); }
    | function_term
    | list_term
    ;

ident
    : ID
    | OR { $$.handle = PUT_TEXT(std::string("v")); }
    ;

number_term
    : number { $$.term = numberTerm(static_cast<uint32_t>($1.number)); }
    ;

maxint_term
    : KW_MAXINT { $$.term = maxintTerm(); }
    ;

const_def
    : KW_CONST ident EQUAL number DOT {
          defineNamedConstantInteger(TEXT($2), static_cast<int32_t>($4.number));
      }
    | KW_CONST ident EQUAL ident DOT { defineNamedConstantSymbol(TEXT($2), TEXT($4)); }
    ;

function_term
    : ident PAREN_OPEN term_list PAREN_CLOSE { $$.term = readFunctionTerm(TEXT($1), TERMS($3)); }
    ;

list_term
    : SQUARE_OPEN term_list SQUARE_CLOSE {
          std::vector<TERM> elements = TERMS($2);
          bool ground = isGroundTermList(elements);
          $$.term = makeListTerm(std::move(elements), ground, false);
      }
    | SQUARE_OPEN term VBAR list_term SQUARE_CLOSE {
          std::vector<TERM> parts{$2.term, $4.term};
          bool ground = isGroundTermList(parts);
          $$.term = makeListTerm(std::move(parts), ground, true);
      }
    | SQUARE_OPEN term VBAR ident SQUARE_CLOSE { $$.term = readListWithTailIdentifier($2.term, TEXT($4)); }
    | SQUARE_OPEN SQUARE_CLOSE { $$.term = makeListTerm({}, true, false); }
    ;

body_comma : COMMA ;
term_comma : COMMA ;
parent_comma : COMMA ;

%%

void yyerror(const char* message) { zeb::parseError(message); }
