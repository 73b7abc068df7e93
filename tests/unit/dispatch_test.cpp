// The statement head and the dispatcher: labels, the statements carried
// out on the spot (END, EQU, TEQ, %INCLUDE) and the hand-over to handlers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/dispatch.h"
#include "harness.h"
#include "input/scanner.h"
#include "state/run.h"
#include "symbols/name_table.h"

namespace mxp {
namespace {

// Source lines run one statement at a time.
class Statements : public ::testing::Test {
 protected:
  test::TestRun t;
};

TEST_F(Statements, EquThenTeqKeepsOneEntry) {
  t.source("X EQU 5\r\nX TEQ 7\r\n\tEND\r\n");
  t.step();
  sym_entry* x = t.run().names.find_sym("X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->value, 5);
  EXPECT_EQ(x->flags, SYM_EQU);
  t.step();
  EXPECT_EQ(t.run().names.find_sym("X"), x);
  EXPECT_EQ(x->value, 7);
  EXPECT_EQ(x->flags, 0);
  EXPECT_EQ(t.reported(), "");
}

TEST_F(Statements, ForwardReferenceMarksTheSymbolUndefined) {
  t.source("X: TEQ Y+1\r\nY EQU 2\r\nZ equ x*2\r\nW EQU $\r\nV EQU 5+\r\n\tEND\r\n");
  t.step();
  sym_entry* x = t.run().names.find_sym("X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->value, 1);
  EXPECT_EQ(x->flags, SYM_UNDEF);
  EXPECT_EQ(t.run().names.find_sym("Y"), nullptr);  // only used, not entered
  t.step();
  EXPECT_EQ(t.run().names.find_sym("Y")->flags, SYM_EQU);
  t.step();  // X is known, though undefined: no forward reference, no 1005
  EXPECT_EQ(t.run().names.find_sym("Z")->value, 2);
  EXPECT_EQ(t.run().names.find_sym("Z")->flags, SYM_EQU);
  t.step();
  EXPECT_EQ(t.run().names.find_sym("W")->flags, SYM_EQU | SYM_UNDEF);
  t.step();
  EXPECT_EQ(t.run().names.find_sym("V")->flags, SYM_EQU | SYM_UNDEF);
  EXPECT_EQ(t.run().names.find_sym("V")->value, 0);
  EXPECT_EQ(t.reported().find("P1005"), std::string::npos);
}

TEST_F(Statements, LabelIsCutTo31Characters) {
  const std::string label = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB";  // 32
  t.source(label + " EQU 1\r\n\tEND\r\n");
  t.step();
  EXPECT_EQ(t.run().names.find_sym(label.c_str()), nullptr);
  ASSERT_NE(t.run().names.find_sym(label.substr(0, 31).c_str()), nullptr);
}

TEST_F(Statements, NoLabelDefinesNothing) {
  t.source("\tEQU 5\r\n\tTEQ 6\r\n\tEND\r\n");
  t.step();
  EXPECT_EQ(t.queued_code(), 0);  // reported with the line
  EXPECT_NE(t.reported().find("P2013"), std::string::npos);
  t.step();
  EXPECT_EQ(t.run().names.find_sym(""), nullptr);
  EXPECT_EQ(t.run().names.find_sym("EQU"), nullptr);
  EXPECT_EQ(t.run().names.find_sym("5"), nullptr);
}

TEST_F(Statements, HeadTakesTheLabelAndItsColon) {
  t.source("L1: EQU 1\r\nL2:\tmov ax\r\n\tnop\r\n$SETLN(X)\r\n");
  EXPECT_EQ(statement_head(t.run()), TOK_EQU);
  EXPECT_TRUE(t.run().head.label_seen);
  EXPECT_STREQ(t.run().head.label_text, "L1");
  dispatch_statement(t.run(), TOK_EQU);
  EXPECT_EQ(statement_head(t.run()), TOK_NAME);
  EXPECT_STREQ(t.run().head.label_text, "L2");
  EXPECT_STREQ(t.run().scan.tok_text, "MOV");
  dispatch_statement(t.run(), TOK_NAME);
  EXPECT_EQ(statement_head(t.run()), TOK_NAME);
  EXPECT_FALSE(t.run().head.label_seen);
  dispatch_statement(t.run(), TOK_NAME);
  EXPECT_EQ(statement_head(t.run()), TOK_CONTROL);
}

// next_statement takes some lines by shorter paths than statement_head;
// for a line that is not plain it must leave what statement_head leaves.
TEST(Heads, NextStatementAgreesWithStatementHead) {
  const char* lines[] = {
      "\t%IF\tC1",  "\t%if x ;c",  "%IF 1",       "  \t%ENDIF", "\t%ELSE;x",  "\t%ENDREPT", "\t%include 'a'",
      "\t%DEFAULT", "\t%ENDREPTX", "\t%INCLUDES", "\t%IFX 1",   "\t%FOO",     "\t% IF",     "\t%10",
      "\t%END",     "\t%AND 1",    "L\t%IF 1",    "L: %ELSE",   "\t%MACRO",   "\t%",        "\t%%IF",
      "\tEND",      "$SETLN(X)",   "\t'a'",       "L%IF 1",     " %ELSEIF 1", "\t%ENDM",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    std::string text = std::string(line) + "\r\n\tEND\r\n";
    test::TestRun a;
    a.source(text);
    std::memset(a.run().scan.tok_text, 'x', 16);  // the text of a longer token before
    test::TestRun b;
    b.source(text);
    std::memset(b.run().scan.tok_text, 'x', 16);
    a.run().head.label_seen = b.run().head.label_seen = true;  // from a line before
    uint16_t want = statement_head(a.run());
    EXPECT_EQ(next_statement(b.run()), want);
    const ScanState& sa = a.run().scan;
    const ScanState& sb = b.run().scan;
    EXPECT_EQ(b.run().head.label_seen, a.run().head.label_seen);
    EXPECT_STREQ(b.run().head.label_text, a.run().head.label_text);
    EXPECT_STREQ(sb.tok_text, sa.tok_text);
    EXPECT_EQ(sb.tok_text_len, sa.tok_text_len);
    EXPECT_EQ(sb.tok_len, sa.tok_len);
    EXPECT_EQ(sb.tok_key, sa.tok_key);
    EXPECT_EQ(sb.tok_start - b.run().in.line_start, sa.tok_start - a.run().in.line_start);
    EXPECT_EQ(b.run().in.scan_pos - b.run().in.line_start, a.run().in.scan_pos - a.run().in.line_start);
    // And the rest of the line scans alike.
    for (uint16_t t = 0; t != TOK_EOS;) {
      t = scan_token(a.run());
      EXPECT_EQ(scan_token(b.run()), t);
      EXPECT_STREQ(sb.tok_text, sa.tok_text);
    }
    EXPECT_EQ(b.queued_code(), a.queued_code());
  }
}

// Block and conditional statements take no label: the label is reported
// and the statement still carried out.
TEST(Labels, NotAllowedOnBlockAndConditionalStatements) {
  struct Case {
    const char* line;
    bool warned;
  } cases[] = {
      {"L\t%IF 1", true},          {"L\t%IFEQ a,a", true}, {"L\t%IFNE a,b", true}, {"L\t%IFB", true},
      {"L\t%IFNB x", true},        {"L\t%IFDEF X", true},  {"L\t%IFNDEF X", true}, {"L\t%ELSE", true},
      {"L\t%ELSEIF 1", true},      {"L\t%ENDIF", true},    {"L\t%SWITCH 1", true}, {"L\t%CASE 1", true},
      {"L\t%DEFAULT", true},       {"L\t%ENDSW", true},    {"L\t%REPT 0", true},   {"L\t%FOR I = 1 TO 0", true},
      {"L\t%ENDREPT", true},       {"L\t%ENDFOR", true},   {"L\t%ENDM", true},     {"L\t%EXITM", true},
      {"L\t%INCLUDE X.INC", true}, {"L\tEQU 1", false},    {"L\tTEQ 1", false},    {"L\t%MACRO", false},
      {"L\tmov ax,1", false},      {"L\tEND", false},      {"L\t%LOCAL X", false}, {"L\t%GENSYM X", false},
      {"L\t%SET", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::TestRun t;
    t.add_file("X.INC", "\tnop\r\n");
    // A closing line for whatever the statement opens, then the end.
    t.source(std::string(c.line) + "\r\n\t%ENDM\r\n\t%ENDIF\r\n\t%ENDSW\r\n\tEND\r\n");
    t.step();
    EXPECT_EQ(t.reported().find("P1002") != std::string::npos, c.warned) << t.reported();
  }
}

TEST_F(Statements, MacroWithoutLabelIsKeptAsBadmacro) {
  t.source("\t%MACRO A\r\n\tDB A\r\n\t%ENDM\r\n\tBADMACRO 1\r\n\tEND\r\n");
  t.step();
  EXPECT_NE(t.reported().find("P2013"), std::string::npos);
  const macro_entry* m = t.run().names.find_macro("Badmacro");
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->body, nullptr);
  EXPECT_EQ(m->formal_count, 1);
  t.step();  // names arrive upper-cased: no call reaches it
  EXPECT_FALSE(t.run().stack.frame.expanding);
}

TEST_F(Statements, NameCallsAMacroOnlyOnceItsBodyIsStored) {
  t.source("M %MACRO\r\n\tM\r\n\t%ENDM\r\nS EQU 1\r\n\tS\r\n\tm\r\n\tEND\r\n");
  t.step();  // the M inside the body is captured, not called
  EXPECT_FALSE(t.run().stack.frame.expanding);
  t.step();
  t.step();  // a symbol is no macro
  EXPECT_FALSE(t.run().stack.frame.expanding);
  t.step();
  EXPECT_TRUE(t.run().stack.frame.expanding);
  EXPECT_EQ(t.run().stack.frame.kind, FRAME_MACRO);
}

// %EXITM is written before it is judged: its error goes out with the next
// line, under that line's number.
TEST_F(Statements, EndStopsTheRunAndExitmOutsideAnExpansionIsReported) {
  t.source("\t%EXITM\r\n\tEND\r\n\tnop\r\n", test::Expansion::capture);
  t.step();
  EXPECT_EQ(t.queued_code(), 2009);
  t.step();
  EXPECT_TRUE(t.run().end_seen);
  EXPECT_EQ(t.expansion(),
            ";\t%EXITM\r\n"
            "\tEND\r\n"
            "-----> MAIN.ASM:2 Error   P2009: Badly placed %EXITM\r\n");
}

// %INCLUDE name, 'name' and <name>: the name is opened as written, or
// searched in the INCLUDE directories, the first that has it winning. Its
// diagnostic comes after its line and goes out with the next line read,
// under that line's file and number.
TEST(Include, FormsAndSearch) {
  struct Case {
    const char* line;
    std::vector<std::string> dirs;
    const char* opened;    // cur_name after the statement
    const char* written;   // the line in the expansion file
    const char* reported;  // the diagnostic, or ""
  } cases[] = {
      {"\t%INCLUDE X.INC", {}, "X.INC", "$SETLN(X.INC);\t%INCLUDE X.INC\r\n", ""},
      {"\t%include 'x.inc'", {}, "x.inc", "$SETLN(x.inc);\t%include 'x.inc'\r\n", ""},
      {"\t%INCLUDE <x.inc>", {"D1\\", "D2\\", "D3\\"}, "D2\\X.INC", "$SETLNSRCH(X.INC);\t%INCLUDE <x.inc>\r\n", ""},
      {"\t%INCLUDE <'X.INC'>", {"D3\\", "D2\\"}, "D3\\X.INC", "$SETLNSRCH(X.INC);\t%INCLUDE <'X.INC'>\r\n", ""},
      {"\t%INCLUDE <X.INC>",
       {},
       "X.INC",
       "$SETLNSRCH(X.INC);\t%INCLUDE <X.INC>\r\n",
       "X.INC:1 Warning P1000: Environment variable 'INCLUDE' has not been set"},
      {"\t%INCLUDE <Y.INC>",
       {"D1\\", "D2\\"},
       "MAIN.ASM",
       "$SETLNSRCH(Y.INC);\t%INCLUDE <Y.INC>\r\n",
       "MAIN.ASM:2 Error   P2000: Can't open include file 'D1\\Y.INC'"},
      {"\t%INCLUDE Y.INC",
       {},
       "MAIN.ASM",
       "$SETLN(Y.INC);\t%INCLUDE Y.INC\r\n",
       "MAIN.ASM:2 Error   P2000: Can't open include file 'Y.INC'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    test::TestRun t;
    for (const char* name : {"X.INC", "x.inc", "D2\\X.INC", "D3\\X.INC"}) t.add_file(name, "\tnop\r\n");
    t.run().include_dirs = c.dirs;
    t.source(std::string(c.line) + "\r\n\tEND\r\n", test::Expansion::capture);
    t.step();
    EXPECT_EQ(t.run().in.cur_name, c.opened);
    std::string out = t.expansion();
    EXPECT_EQ(out.substr(0, out.find("\r\n") + 2), c.written);
    EXPECT_EQ(t.reported(), "");
    t.step();
    EXPECT_EQ(t.reported(), *c.reported ? std::string(c.reported) + "\n" : "");
  }
}

}  // namespace
}  // namespace mxp
