// The account of a run as JSON, as the playground's page reads it: strings
// a strict parser takes whatever their bytes, and a small run's report
// field by field.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/report_json.h"
#include "harness.h"

namespace mxp {
namespace {

TEST(ReportJsonTest, StringsKeepUtf8AndEscapeEveryOtherByteAsLatin1) {
  struct Case {
    const char* name;
    std::string text, json;
  } cases[] = {
      {"plain", "mov ax, 1", R"("mov ax, 1")"},
      {"quote and backslash", R"(DB "a\b")", R"("DB \"a\\b\"")"},
      {"line ends and tab", "a\r\n\tb", R"("a\r\n\tb")"},
      {"other controls", std::string("\x01\x08\x0c\x1a\x1f", 5), R"("\u0001\u0008\u000c\u001a\u001f")"},
      {"NUL", std::string("a\0b", 3), R"("a\u0000b")"},
      {"DEL stays", "\x7f", "\"\x7f\""},
      {"UTF-8 of two, three and four bytes", "\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80",
       "\"\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\x98\x80\""},
      {"a Latin-1 byte", "caf\xe9", R"("caf\u00e9")"},
      {"a lone continuation byte", "\x80", R"("\u0080")"},
      {"a sequence cut short at the end", "\xe2\x9c", R"("\u00e2\u009c")"},
      {"a sequence cut short by ASCII", "\xe2x", R"("\u00e2x")"},
      {"an overlong form", "\xc0\xaf", R"("\u00c0\u00af")"},
      {"a surrogate", "\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
      {"the last code points", "\xed\x9f\xbf\xf4\x8f\xbf\xbf", "\"\xed\x9f\xbf\xf4\x8f\xbf\xbf\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.name;
}

struct ReportJsonRun : ::testing::Test {
  test::ScratchDir dir;
  test::CurrentDir cwd{dir.path()};

  // The report of a run with main.asm holding source, the scratch folder
  // named DIR.
  std::string report(const std::string& source, std::vector<std::string> args) {
    AnalysisInput in;
    in.args = std::move(args);
    in.documents = {{(dir.path() / "main.asm").string(), source}};
    std::string json = report_json(analyze(in));
    // As JSON writes it: a Windows path's backslashes doubled.
    std::string folder;
    for (char c : dir.path().string()) {
      folder += c;
      if (c == '\\') folder += c;
    }
    for (size_t at = json.find(folder); at != std::string::npos; at = json.find(folder, at)) {
      json.replace(at, folder.size(), "DIR");
      if (json.compare(at + 3, 2, "\\\\") == 0) json.replace(at + 3, 2, "/");
    }
    return json;
  }
};

TEST_F(ReportJsonRun, ASmallRunReportsEveryField) {
  std::string json = report(
      "M\t%MACRO\tV\n"       // 1
      "\tDB\tV\n"            // 2
      "\t%ENDM\n"            // 3
      "start:\tM\t1\n"       // 4
      "\t%REPT 2\n"          // 5
      "\tM\t2\n"             // 6
      "\t%ENDREPT\n"         // 7
      "\t%INCLUDE no.inc\n"  // 8
      "X\tEQU\t1/0\n"        // 9: P2000 of line 8 is reported here, and hides this line's own
      "\tjmp\tstart\n"       // 10
      "\t%IF N EQ 0\n"       // 11
      "\tnop\n"              // 12
      "\t%ENDIF\n"           // 13
      "\tEND\n",             // 14
      {"-q", "main.asm", "-D", "N=1"});
  std::string expected =
      R"({"outcome":{"end":"completed","status":0,"code":0,"place":{"file":0,"line":14}},"status":0,)"
      R"("files":[{"name":"main.asm","host":"DIR/main.asm","from":null,"depth":0}],)"
      R"("missing":[{"tried":["NO.INC"],"at":{"file":0,"line":8}}],)"
      R"("macros":[{"name":"M","formals":["V"],"locals":[],"header":{"file":0,"line":1},"end_line":3,)"
      R"("in_expansion":false,"source":{"file":0,"line":1},"body":[{"file":0,"line":2},{"file":0,"line":3}]}],)"
      R"("expansions":[)"
      R"({"kind":"macro","name":"M","at":{"file":0,"line":4},"source":{"file":0,"line":4},"parent":-1,)"
      R"("iteration":0,"iterations":1,"macro":0,"depth":1,"begin":39,"end":64,"first_line":5,"end_line":8},)"
      R"({"kind":"rept","name":"","at":{"file":0,"line":7},"source":{"file":0,"line":5},"parent":-1,)"
      R"("iteration":0,"iterations":2,"macro":-1,"depth":1,"begin":91,"end":172,"first_line":11,"end_line":21},)"
      R"({"kind":"macro","name":"M","at":{"file":0,"line":7},"source":{"file":0,"line":6},"parent":1,)"
      R"("iteration":0,"iterations":1,"macro":0,"depth":2,"begin":107,"end":132,"first_line":13,"end_line":16},)"
      R"({"kind":"macro","name":"M","at":{"file":0,"line":7},"source":{"file":0,"line":6},"parent":1,)"
      R"("iteration":1,"iterations":1,"macro":0,"depth":2,"begin":138,"end":163,"first_line":17,"end_line":20}],)"
      R"("blocks":[{"kind":"rept","variable":"","open":{"file":0,"line":5},"close":{"file":0,"line":7},"expansion":1}],)"
      R"("symbols":[{"name":"N","value":1,"known":true,"teq":false,"at":null,"source":null,"option":"-D N=1"},)"
      R"({"name":"X","value":0,"known":true,"teq":false,"at":{"file":0,"line":9},"source":{"file":0,"line":9},"option":""}],)"
      R"("uses":[{"name":"N","at":{"file":0,"line":11},"source":{"file":0,"line":11},"column":5,"in_expansion":false}],)"
      R"("labels":[{"name":"START","at":{"file":0,"line":4},"column":0,"length":5}],)"
      R"("label_uses":[{"name":"START","at":{"file":0,"line":10},"column":5,"length":5}],)"
      R"("operand_uses":[],)"
      R"("skipped":[{"file":0,"first":12,"last":12}],)"
      R"("diagnostics":[{"code":2017,"severity":"error","message":"Division by zero","reported":{"file":0,"line":9},)"
      R"("raised":{"file":0,"line":9},"body":null,"opened":null,"output_line":0,"hidden":true,"fatal":false},)"
      R"({"code":2000,"severity":"error","message":"Can't open include file 'NO.INC'","reported":{"file":0,"line":9},)"
      R"("raised":{"file":0,"line":8},"body":null,"opened":null,"output_line":23,"hidden":false,"fatal":false}],)"
      // The 28 lines of the expansion file in spans: count, file, line, step,
      // source file, source line, step, expansion.
      R"("lines":{"count":28,"spans":[)"
      R"(4,0,1,1,0,1,1,-1,)"  // the definition commented, and the call line
      R"(2,0,4,0,0,4,-2,0,)"  // listoff (the call), DB 1 (body line 2)
      R"(1,0,4,0,0,3,0,0,)"   // liston (the %ENDM)
      R"(3,0,5,1,0,5,1,-1,)"  // the block commented
      R"(2,0,7,0,0,7,-1,1,)"  // listoff (the %ENDREPT), the call of pass 1 commented
      R"(2,0,7,0,0,6,-4,2,)"  // its listoff, DB 2
      R"(1,0,7,0,0,3,0,2,)"   // liston
      R"(1,0,7,0,0,6,0,1,)"   // the call of pass 2 commented
      R"(2,0,7,0,0,6,-4,3,)"
      R"(1,0,7,0,0,3,0,3,)"
      R"(1,0,7,0,0,7,0,1,)"     // the block's liston
      R"(2,0,8,1,0,8,1,-1,)"    // the %INCLUDE, the EQU
      R"(6,0,9,1,0,9,1,-1]},)"  // the diagnostic (of line 9, as the file says), jmp, the %IF block commented, END
      R"("end":{"file":0,"line":14},"stopped":null})";
  EXPECT_EQ(json, expected);
}

TEST_F(ReportJsonRun, APlaceInAFileNeverOpenedNamesItsPath) {
  std::string json = report("", {"-q", "absent.asm"});
  EXPECT_NE(json.find(R"("outcome":{"end":"fatal","status":1,"code":8009,"place":{"file":"DIR/absent.asm","line":0}})"),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace mxp
