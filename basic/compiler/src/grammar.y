/* Grammar of NBX source. Actions generate code as the rules are reduced;
   the parser tables are generated at build time. */
%code top {
// The parse stack holds 200 entries; a deeper nesting is reported.
#define YYMAXDEPTH 200
}
%code requires {
#include "compiler.h"
}
%code {
#include "messages.h"
#include "opcodes.h"
#include "tokens.h"

using namespace vekcom;
using namespace vekcom::op;

int vkclex(VKCSTYPE* value, Compiler& cc);
void vkcerror(Compiler& cc, const char* text);
#define LAST (vkcchar_is_last(yychar))
static bool vkcchar_is_last(int c) { return c != ','; }
}

%define api.pure full
%define api.prefix {vkc}
%define api.token.prefix {T_}
%define api.value.type {vekcom::ParseValue}
%define parse.error custom
%define lr.default-reduction consistent
%param {vekcom::Compiler& cc}
%expect 4

/* The token numbers are written here and nowhere else: the generated token
   enum names them for the scanner, the keyword table, the messages and the
   code. They are part of the BUILTINS table format, where a built-in can be
   named by its keyword token, so they never change. CHARACTER, VARIABLE and
   the two textless keyword entries are never produced; they keep their
   numbers and display names. */
%token LABEL 257 CHARACTER 258 INTLIT 259 STRLIT 260 LONGLIT 261 SNGLIT 262 DBLLIT 263 EOL 264
%token IDENT 265 VARIABLE 266 DOT 267
%token STATIC 268 SUB 269 BYVAL 270 AS 271 LET 272 IF 273 THEN 274 ELSE 275 ELSEIF 276 END 277
%token END_SUB 278 END_FUNCTION 279 END_DIALOG 280 END_IF 281 END_SELECT 282
%token GOTO 283 EXIT 284 WHILE 285 WEND 286 FOR 287 TO 288 STEP 289 NEXT 290 DO 291
%token COMMAND_NAME 292 FUNCTION_NAME 293 SUB_NAME 294 SCRIPT_FUNCTION_NAME 295
%token CONST 296 DIM 297 ON 298 ERROR 299 RESUME 300 FUNCTION 301 NAME 302 MSGBOX 303
%token CLIPBOARD 304 DOEVENTS 305 DATE 306 TIME 307 ERR 308 SELECT 309 CASE 310 IS 311
%token DECLARE 312 LIB 313 ALIAS 314 EXTERNAL_SUB_NAME 315 EXTERNAL_FUNCTION_NAME 316 REM 317
%token CALL 318 OPEN 319 INPUT 320 OUTPUT 321 APPEND 322 LINE 323 PRINT 324 SEEK 325 WRITE 326
%token CLOSE 327 MID 328 REDIM 329 STOP 330 LOOP 331 UNTIL 332 GOSUB 333 RETURN 334 OPTION 335
%token BASE 336 INPUTS 337 CHR 338 RESERVED_NAME 339
%token DEFINT 340 DEFLNG 341 DEFSNG 342 DEFDBL 343 DEFSTR 344
%token STRING 345 INTEGER 346 LONG 347 SINGLE 348 DOUBLE 349 DIALOG 350 BEGIN 351
%token CANCELBUTTON 352 OKBUTTON 353 OPTIONGROUP 354 GROUPBOX 355 OPTIONBUTTON 356
%token PUSHBUTTON 357 TEXT 358 COMBOBOX 359 LISTBOX 360 TEXTBOX 361 CHECKBOX 362
%token TEXTLESS_363 363 TEXTLESS_364 364
%token XOR 366 OR 367 AND 368 NOT 369 NE 370 GT 371 GE 372 LT 373 LE 374 MOD 375 UMINUS 376

%left XOR
%left OR
%left AND
%precedence NOT
%left '=' NE GT GE LT LE
%left '+' '-'
%left MOD
%left '\\'
%left '*' '/'
%precedence UMINUS
%left '^'

%%

program
  : %empty
  | program module_item
  ;

module_item
  : sub_definition
  | function_definition
  | const_statement
  | declare_statement
  | deftype_statement
  | option_base_statement
  | dialog_definition
  | REM
  | EOL
  ;

/* Dialog templates */

dialog_definition
  : BEGIN DIALOG IDENT { cc.dialog_begin($3.id); }
    dialog_rect ',' dialog_string EOL dialog_body END_DIALOG { cc.dialog_end(); }
  ;

dialog_integer
  : expression { cc.dialog_integer($1.e); }
  ;

dialog_string
  : expression { cc.dialog_string($1.e); }
  ;

dialog_rect
  : dialog_integer ',' dialog_integer ',' dialog_integer ',' dialog_integer
  ;

dialog_body
  : dialog_fillers dialog_element EOL dialog_rest
  ;

dialog_fillers
  : %empty
  | dialog_fillers EOL
  | dialog_fillers REM EOL
  ;

dialog_rest
  : %empty
  | dialog_rest dialog_element EOL
  | dialog_rest EOL
  | dialog_rest REM EOL
  ;

dialog_element
  : OKBUTTON { cc.dialog_kind(0); } dialog_rect
  | CANCELBUTTON { cc.dialog_kind(1); } dialog_rect
  | PUSHBUTTON { cc.dialog_kind(2); } dialog_rect ',' dialog_string
  | OPTIONGROUP { cc.dialog_kind(3); } DOT IDENT { cc.dialog_named($4.id, BT_INTEGER); }
  | OPTIONBUTTON { cc.dialog_kind(4); } dialog_rect ',' dialog_string
  | CHECKBOX { cc.dialog_kind(5); } dialog_rect ',' dialog_string ',' DOT IDENT { cc.dialog_named($8.id, BT_INTEGER); }
  | GROUPBOX { cc.dialog_kind(6); } dialog_rect ',' dialog_string
  | TEXT { cc.dialog_kind(7); } dialog_rect ',' dialog_string
  | TEXTBOX { cc.dialog_kind(8); } dialog_rect ',' DOT IDENT { cc.dialog_named($6.id, BT_STRING); }
  | LISTBOX { cc.dialog_kind(9); } dialog_rect ',' IDENT { cc.dialog_array($5.id); } ',' DOT IDENT { cc.dialog_named($9.id, BT_INTEGER); }
  | COMBOBOX { cc.dialog_kind(10); } dialog_rect ',' IDENT { cc.dialog_array($5.id); } ',' DOT IDENT { cc.dialog_named($9.id, BT_STRING); }
  ;

opt_static
  : %empty
  | STATIC
  ;

sub_definition
  : opt_static SUB IDENT { cc.sub_start($3.id, false); } opt_parameter_part { cc.sub_header_end(0); }
    EOL statement_block END_SUB { cc.proc_end(); }
  ;

function_definition
  : opt_static FUNCTION IDENT { cc.sub_start($3.id, true); } opt_parameter_part opt_as_type { cc.sub_header_end(uint16_t($6.n)); }
    EOL statement_block END_FUNCTION { cc.proc_end(); }
  ;

opt_parameter_part
  : %empty
  | '(' ')'
  | '(' parameter_list ')'
  ;

parameter_list
  : parameter
  | parameter_list ',' parameter
  ;

parameter
  : opt_byval IDENT opt_empty_parens opt_as_type { cc.param($2.id, $1.n != 0, $3.n != 0, uint16_t($4.n)); }
  ;

opt_byval
  : %empty { $$.n = 0; }
  | BYVAL { $$.n = 1; }
  ;

opt_empty_parens
  : %empty { $$.n = 0; }
  | '(' ')' { $$.n = 1; }
  ;

opt_as_type
  : %empty { $$.n = 0; }
  | AS type_name { $$.n = $2.n; }
  ;

type_name
  : INTEGER { $$.n = BT_INTEGER; }
  | LONG { $$.n = BT_LONG; }
  | STRING { $$.n = BT_STRING; }
  | SINGLE { $$.n = BT_SINGLE; }
  | DOUBLE { $$.n = BT_DOUBLE; }
  ;

statement_block
  : %empty
  | statement_block line EOL
  ;

line
  : %empty
  | statement_sequence
  ;

statement_sequence
  : statement_mark statement
  | statement_sequence ':' statement_mark statement
  ;

statement_mark
  : %empty { cc.line_mark(); }
  ;

statement
  : GOTO IDENT { cc.goto_ident($2.id, OP_JMP); }
  | GOTO LABEL { cc.goto_label($2.id, OP_JMP); }
  | GOSUB IDENT { cc.goto_ident($2.id, OP_GOSUB); }
  | GOSUB LABEL { cc.goto_label($2.id, OP_GOSUB); }
  | RETURN { cc.out.emit({OP_RETSUB}); }
  | IDENT ':' { cc.define_label_ident($1.id); }
  | LABEL ':' { cc.define_label($1.id); }
  | ON ERROR RESUME NEXT { cc.out.emit({OP_ONERROR, 2}); }
  | ON ERROR GOTO IDENT { cc.goto_ident($4.id, OP_ONERROR); }
  | ON ERROR GOTO LABEL { cc.goto_label($4.id, OP_ONERROR); }
  | ON ERROR GOTO INTLIT { cc.on_error_literal($4.e); }
  | RESUME { cc.out.emit({OP_RESUME, 0}); }
  | RESUME NEXT { cc.out.emit({OP_RESUME, 1}); }
  | RESUME LABEL { cc.goto_label($2.id, OP_RESUME); }
  | RESUME IDENT { cc.goto_ident($2.id, OP_RESUME); }
  | RESUME INTLIT { cc.resume_literal($2.e); }
  | EXIT DO { cc.exit_do(); }
  | EXIT FOR { cc.exit_for(); }
  | EXIT FUNCTION { cc.exit_proc(true); }
  | EXIT SUB { cc.exit_proc(false); }
  | if_statement
  | while_statement
  | for_statement
  | do_statement
  | STOP { cc.out.emit({OP_STOP}); }
  | END { cc.out.emit({OP_END}); }
  | assignment
  | LET assignment
  | dim_statement
  | redim_statement
  | command_statement
  | call_statement
  | NAME { cc.builtin_statement_begin(T_NAME); } argument AS argument { cc.end_command_call(); }
  | MID '(' { cc.builtin_statement_begin(T_MID); } variable_reference { cc.pass_argument($4.e, false); }
    ',' argument mid_length ')' '=' expression { cc.mid_statement_end($8.n != 0, $8.e, $11.e); }
  | select_statement
  | file_statement
  | REM
  | const_statement
  | dialog_definition
  ;

mid_length
  : %empty { $$.n = 0; }
  | ',' expression { $$ = $2; $$.n = 1; }
  ;

/* IF */

if_statement
  : IF { cc.if_begin(); } if_rest
  ;

if_rest
  : expression THEN { cc.if_then($1.e); } if_tail
  ;

if_tail
  : statement_sequence single_line_else
  | EOL block_if_rest
  ;

single_line_else
  : %empty { cc.if_end(); }
  | ELSE { cc.if_else(); } statement_sequence { cc.if_end(); }
  | ELSEIF { cc.if_else(); cc.if_begin(); } if_rest { cc.if_end(); }
  ;

block_if_rest
  : statement_block block_if_end
  ;

block_if_end
  : END_IF { cc.if_end(); }
  | ELSE { cc.if_else(); } else_tail
  | ELSEIF { cc.if_else(); cc.if_begin(); } if_rest { cc.if_end(); }
  ;

else_tail
  : EOL statement_block END_IF { cc.if_end(); }
  | statement_sequence EOL END_IF { cc.if_end(); }
  ;

/* Loops */

while_statement
  : WHILE { cc.while_begin(); } expression { cc.while_cond($3.e); } EOL statement_block WEND { cc.while_end(); }
  ;

do_statement
  : DO { cc.do_begin(); } do_rest
  ;

do_rest
  : WHILE expression { cc.do_top($2.e, false); } EOL statement_block LOOP { cc.do_end(0, {}); }
  | UNTIL expression { cc.do_top($2.e, true); } EOL statement_block LOOP { cc.do_end(0, {}); }
  | EOL statement_block LOOP loop_condition
  ;

loop_condition
  : %empty { cc.do_end(0, {}); }
  | WHILE expression { cc.do_end(1, $2.e); }
  | UNTIL expression { cc.do_end(2, $2.e); }
  ;

for_statement
  : FOR IDENT '=' { cc.for_assign_begin($2.id); } expression { cc.for_start($2.id, $5.e); }
    TO expression opt_step { cc.for_test($8.e, $9.n != 0, $9.e); } EOL statement_block next_clause
  ;

opt_step
  : %empty { $$.n = 0; }
  | STEP expression { $$ = $2; $$.n = 1; }
  ;

next_clause
  : NEXT { cc.line_mark(); } next_variable
  ;

next_variable
  : %empty { cc.for_next(0); }
  | IDENT { cc.for_next($1.id); }
  | IDENT ',' { cc.for_next($1.id); cc.inject_next(); }
  ;

/* SELECT CASE */

select_statement
  : SELECT CASE expression EOL opt_line_ends { cc.select_begin($3.e); } case_clauses case_else END_SELECT { cc.select_end(); }
  ;

opt_line_ends
  : %empty
  | opt_line_ends EOL
  ;

case_clauses
  : case_clause
  | case_clauses case_clause
  ;

case_clause
  : CASE { cc.case_start(); } case_tests { cc.case_tests_end(); } EOL statement_block { cc.case_body_end(); }
  ;

case_tests
  : case_test
  | case_tests ',' case_test
  ;

case_test
  : expression { cc.case_test(0, 0, $1.e, {}); }
  | expression TO expression { cc.case_test(1, 0, $1.e, $3.e); }
  | IS relation expression { cc.case_test(2, $2.n, $3.e, {}); }
  ;

relation
  : '=' { $$.n = '='; }
  | NE { $$.n = T_NE; }
  | GT { $$.n = T_GT; }
  | GE { $$.n = T_GE; }
  | LT { $$.n = T_LT; }
  | LE { $$.n = T_LE; }
  ;

case_else
  : %empty
  | CASE ELSE { cc.case_else_start(); } EOL statement_block { cc.case_else_end(); }
  ;

/* Assignments and declarations */

assignment
  : IDENT '=' { cc.assign_begin($1.id); } expression { cc.assign_variable($1.id, $4.e); }
  | IDENT '(' subscript_list ')' '=' { cc.assign_element_begin($1.id); } expression { cc.assign_element($1.id, $7.e, $3.n); }
  | IDENT DOT IDENT '=' expression { cc.assign_dialog_field($1.id, $3.id, $5.e); }
  | SCRIPT_FUNCTION_NAME '=' { cc.assign_function_begin($1.id); } expression { cc.assign_variable($1.id, $4.e); }
  ;

subscript_list
  : expression { cc.push_subscript($1.e); $$.n = 1; }
  | subscript_list ',' expression { cc.push_subscript($3.e); $$.n = $1.n + 1; }
  ;

dim_statement
  : DIM dim_item
  | dim_statement ',' dim_item
  ;

dim_item
  : IDENT '(' { cc.dim_array_begin(); } opt_bounds ')' opt_as_type { cc.dim_array($1.id, $4.n, uint16_t($6.n), false); }
  | IDENT AS type_name { cc.dim_scalar($1.id, uint16_t($3.n)); }
  | IDENT AS IDENT { cc.dim_dialog($1.id, $3.id); }
  | IDENT { cc.dim_scalar($1.id, 0); }
  ;

redim_statement
  : REDIM redim_item
  | redim_statement ',' redim_item
  ;

redim_item
  : IDENT '(' { cc.dim_array_begin(); } opt_bounds ')' opt_as_type { cc.dim_array($1.id, $4.n, uint16_t($6.n), true); }
  ;

opt_bounds
  : %empty { $$.n = 0; }
  | bound_list
  ;

bound_list
  : bound { $$.n = 1; }
  | bound_list ',' bound { $$.n = $1.n + 1; }
  ;

bound
  : expression { cc.dim_bound(false, $1.e, {}); }
  | expression TO expression { cc.dim_bound(true, $1.e, $3.e); }
  ;

const_statement
  : CONST { cc.line_mark(); } const_list
  ;

const_list
  : const_item
  | const_list ',' const_item
  ;

const_item
  : IDENT '=' expression { cc.const_item($1.id, $3.e); }
  ;

declare_statement
  : DECLARE SUB IDENT { cc.line_mark(); } LIB STRLIT opt_alias { cc.declare_start($3.id, false, true, $6.e.w[0], $7.n != 0, $7.e.w[0]); }
    opt_parameter_part { cc.declare_end(0); }
  | DECLARE FUNCTION IDENT { cc.line_mark(); } opt_lib { cc.declare_start($3.id, true, $5.n != 0, $5.e.w[0], $5.kw != 0, $5.e.w[1]); }
    opt_parameter_part opt_as_type { cc.declare_end(uint16_t($8.n)); }
  ;

opt_alias
  : %empty { $$.n = 0; }
  | ALIAS STRLIT { $$ = $2; $$.n = 1; }
  ;

opt_lib
  : %empty { $$.n = 0; $$.kw = 0; }
  | LIB STRLIT opt_alias { $$.n = 1; $$.e.w[0] = $2.e.w[0]; $$.kw = $3.n; $$.e.w[1] = $3.e.w[0]; }
  ;

deftype_statement
  : deftype_keyword { cc.deftype_begin($1.n); } letter_ranges { cc.deftype_end(); }
  ;

deftype_keyword
  : DEFINT { $$.n = BT_INTEGER; }
  | DEFLNG { $$.n = BT_LONG; }
  | DEFSNG { $$.n = BT_SINGLE; }
  | DEFDBL { $$.n = BT_DOUBLE; }
  | DEFSTR { $$.n = BT_STRING; }
  ;

letter_ranges
  : letter_range
  | letter_ranges ',' letter_range
  ;

letter_range
  : IDENT { cc.apply_letter_range($1.id, 0); }
  | IDENT '-' IDENT { cc.apply_letter_range($1.id, $3.id); }
  ;

option_base_statement
  : OPTION BASE INTLIT { cc.option_base_stmt($3.e); }
  ;

/* Calls */

command_statement
  : COMMAND_NAME { cc.begin_call(SC_BUILTIN_COMMAND, int32_t($1.id), false); } opt_argument_list { cc.end_command_call(); }
  | SUB_NAME { cc.begin_call(SC_SCRIPT_SUB, int32_t($1.id), false); } opt_argument_list { cc.end_command_call(); }
  | EXTERNAL_SUB_NAME { cc.begin_call(SC_LIBRARY_SUB, int32_t($1.id), false); } opt_external_argument_list { cc.end_command_call(); }
  | keyword_command { cc.begin_call(SC_BUILTIN_COMMAND, $1.kw, false); } opt_argument_list { cc.end_command_call(); }
  | DATE '=' { cc.begin_call(SC_BUILTIN_COMMAND, $1.kw, false); } opt_argument_list { cc.end_command_call(); }
  | TIME '=' { cc.begin_call(SC_BUILTIN_COMMAND, $1.kw, false); } opt_argument_list { cc.end_command_call(); }
  | ERR '=' { cc.begin_call(SC_BUILTIN_COMMAND, $1.kw, false); } opt_argument_list { cc.end_command_call(); }
  | ERROR { cc.begin_call(SC_BUILTIN_COMMAND, $1.kw, false); } opt_argument_list { cc.end_command_call(); }
  ;

keyword_command
  : DIALOG
  | MSGBOX
  | CLIPBOARD
  | DOEVENTS
  ;

call_statement
  : CALL COMMAND_NAME { cc.begin_call(SC_BUILTIN_COMMAND, int32_t($2.id), false); } opt_parenthesised_arguments { cc.end_command_call(); }
  | CALL SUB_NAME { cc.begin_call(SC_SCRIPT_SUB, int32_t($2.id), false); } opt_parenthesised_arguments { cc.end_command_call(); }
  | CALL EXTERNAL_SUB_NAME { cc.begin_call(SC_LIBRARY_SUB, int32_t($2.id), false); } opt_external_arguments { cc.end_command_call(); }
  | CALL keyword_command { cc.begin_call(SC_BUILTIN_COMMAND, $2.kw, false); } opt_argument_list { cc.end_command_call(); }
  ;

opt_argument_list
  : %empty
  | argument_list
  ;

opt_parenthesised_arguments
  : %empty
  | '(' ')'
  | '(' argument_list ')'
  ;

argument_list
  : argument
  | argument ',' { cc.next_argument(); } argument_list
  | ',' { cc.pass_omitted(); } argument_list
  ;

argument
  : expression { cc.pass_argument($1.e, LAST); }
  ;

opt_external_arguments
  : %empty
  | '(' ')'
  | '(' external_argument_list ')'
  ;

opt_external_argument_list
  : %empty
  | external_argument_list
  ;

external_argument_list
  : argument
  | external_argument_list ',' { cc.next_argument(); } argument
  ;

/* File statements */

file_statement
  : OPEN { cc.builtin_statement_begin(T_OPEN); } argument open_mode AS file_number_argument { cc.open_end($4.n); }
  | WRITE { cc.builtin_statement_begin(T_WRITE); } file_number_argument write_items { cc.write_end($4.n); }
  | CLOSE { cc.builtin_statement_begin(T_CLOSE); } opt_close_list { cc.end_command_call($3.n); }
  | LINE INPUT { cc.builtin_statement_begin(T_LINE); } file_number_argument ',' input_target { cc.line_input_end($6.e); }
  | INPUT { cc.builtin_statement_begin(T_INPUT); } file_number_argument ',' input_targets { cc.input_end(); }
  | PRINT { cc.print_begin(); } opt_print_channel opt_print_items { cc.print_end(); }
  | SEEK { cc.builtin_statement_begin(T_SEEK); } file_number_argument ',' argument { cc.end_command_call(2); }
  ;

open_mode
  : %empty { $$.n = 8; }
  | FOR INPUT { $$.n = 1; }
  | FOR OUTPUT { $$.n = 2; }
  | FOR APPEND { $$.n = 8; }
  ;

file_number
  : '#' expression { $$ = $2; }
  | expression
  ;

file_number_argument
  : file_number { cc.file_number_argument($1.e); }
  ;

write_items
  : %empty { $$.n = 0; }
  | write_items ',' { cc.next_argument(); } expression { cc.pass_argument($4.e, LAST); $$.n = $1.n + 1; }
  ;

opt_close_list
  : %empty { $$.n = 0; }
  | close_list
  ;

close_list
  : file_number_argument { $$.n = 1; }
  | close_list ',' { cc.next_argument(); } file_number_argument { $$.n = $1.n + 1; }
  ;

input_targets
  : input_target { cc.input_target($1.e); }
  | input_targets ',' input_target { cc.input_target($3.e); }
  ;

input_target
  : IDENT { $$.e = cc.input_variable($1.id); }
  | IDENT '(' subscript_list ')' { $$.e = cc.reference_element($1.id, $3.n); }
  | IDENT DOT IDENT { $$.e = cc.reference_dialog_field($1.id, $3.id); }
  ;

opt_print_channel
  : %empty
  | '#' expression ',' { cc.print_channel_argument($2.e); }
  ;

opt_print_items
  : %empty
  | print_items
  ;

print_items
  : expression { cc.print_item($1.e); }
  | print_items print_separator expression { cc.print_separator($2.n); cc.print_item($3.e); }
  | print_items print_separator { cc.print_separator($2.n); }
  ;

print_separator
  : ',' { $$.n = ','; }
  | ';' { $$.n = ';'; }
  ;

/* Expressions */

expression
  : expression '+' expression { $$.e = cc.binary('+', $1.e, $3.e); }
  | expression '-' expression { $$.e = cc.binary('-', $1.e, $3.e); }
  | expression '*' expression { $$.e = cc.binary('*', $1.e, $3.e); }
  | expression '/' expression { $$.e = cc.binary('/', $1.e, $3.e); }
  | expression '\\' expression { $$.e = cc.binary('\\', $1.e, $3.e); }
  | expression MOD expression { $$.e = cc.binary(T_MOD, $1.e, $3.e); }
  | expression '^' expression { $$.e = cc.binary('^', $1.e, $3.e); }
  | expression AND expression { $$.e = cc.binary(T_AND, $1.e, $3.e); }
  | expression OR expression { $$.e = cc.binary(T_OR, $1.e, $3.e); }
  | expression XOR expression { $$.e = cc.binary(T_XOR, $1.e, $3.e); }
  | expression '=' expression { $$.e = cc.binary('=', $1.e, $3.e); }
  | expression NE expression { $$.e = cc.binary(T_NE, $1.e, $3.e); }
  | expression GT expression { $$.e = cc.binary(T_GT, $1.e, $3.e); }
  | expression GE expression { $$.e = cc.binary(T_GE, $1.e, $3.e); }
  | expression LT expression { $$.e = cc.binary(T_LT, $1.e, $3.e); }
  | expression LE expression { $$.e = cc.binary(T_LE, $1.e, $3.e); }
  | '-' expression %prec UMINUS { $$.e = cc.unary('-', $2.e); }
  | NOT expression { $$.e = cc.unary(T_NOT, $2.e); }
  | operand
  ;

operand
  : variable_reference
  | INTLIT
  | LONGLIT
  | STRLIT
  | SNGLIT
  | DBLLIT
  | function_call
  | '(' expression ')' { $$.e = cc.parenthesised($2.e); }
  ;

variable_reference
  : IDENT { $$.e = cc.reference_variable($1.id); }
  | IDENT '(' subscript_list ')' { $$.e = cc.reference_element($1.id, $3.n); }
  | IDENT DOT IDENT { $$.e = cc.reference_dialog_field($1.id, $3.id); }
  ;

function_call
  : FUNCTION_NAME { cc.begin_call(SC_BUILTIN_FUNCTION, int32_t($1.id), true); } opt_parenthesised_arguments { $$.e = cc.end_function_call(); }
  | SCRIPT_FUNCTION_NAME { cc.begin_call(SC_SCRIPT_FUNCTION, int32_t($1.id), true); } opt_parenthesised_arguments { $$.e = cc.end_function_call(); }
  | EXTERNAL_FUNCTION_NAME { cc.begin_call(SC_LIBRARY_FUNCTION, int32_t($1.id), true); } opt_external_arguments { $$.e = cc.end_function_call(); }
  | keyword_function { cc.begin_call(SC_BUILTIN_FUNCTION, $1.kw, true); } opt_parenthesised_arguments { $$.e = cc.end_function_call(); }
  | INPUTS '(' { cc.begin_call(SC_BUILTIN_FUNCTION, $1.kw, true); } argument ',' { cc.next_argument(); } opt_hash argument ')' { $$.e = cc.end_function_call(); }
  | CHR '(' expression ')' { $$.e = cc.chr($3.e); }
  ;

opt_hash
  : %empty
  | '#'
  ;

keyword_function
  : DIALOG
  | MSGBOX
  | CLIPBOARD
  | DOEVENTS
  | DATE
  | TIME
  | ERR
  | MID
  | SEEK
  ;

%%

int vkclex(VKCSTYPE* value, Compiler& cc) { return cc.next_token(*value); }

void vkcerror(Compiler& cc, const char*) { cc.fail(MSG_TOO_NESTED); }

namespace {

// Symbol kinds of the tables back to the token numbers the messages use.
int kind_to_token(int kind) {
  static int table[YYNTOKENS];
  static bool made = false;
  if (!made) {
    for (int& t : table) t = -1;
    for (int code = 0; code <= YYMAXUTOK; ++code) {
      int k = YYTRANSLATE(code);
      if (k >= 0 && k < YYNTOKENS && k != YYSYMBOL_YYUNDEF && table[k] < 0) table[k] = code;
    }
    table[YYSYMBOL_YYerror] = kErrorToken;
    made = true;
  }
  return kind >= 0 && kind < YYNTOKENS ? table[kind] : -1;
}

}  // namespace

static int yyreport_syntax_error(const yypcontext_t* ctx, Compiler& cc) {
  int found = kind_to_token(yypcontext_token(ctx));
  cc.start_syntax_error(found < 0 ? cc.last_token : found);
  yysymbol_kind_t kinds[YYNTOKENS];
  int n = yypcontext_expected_tokens(ctx, kinds, YYNTOKENS);
  std::vector<int> tokens;
  for (int i = 0; i < n; ++i) {
    int t = kind_to_token(kinds[i]);
    if (t >= 0 && t != kErrorToken) tokens.push_back(t);
  }
  std::sort(tokens.begin(), tokens.end());
  for (int t : tokens) cc.add_expected(t);
  cc.deliver_syntax_error();
  throw CompileStop{2};
}

int vekcom::Compiler::parse() { return vkcparse(*this); }
