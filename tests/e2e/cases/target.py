"""TARGET=NASM and TARGET=YASM: the expansion file written for an assembler.
Line markers stand where the $ control lines would, every expansion started
from a file line is mapped to that line, listing controls are the
assembler's, diagnostics are directives between two markers, END is
commented; the console does not change. Any other value is fatal 8014."""

import re

from mxpcase import Diag, case, crlf, message

SRC = "A.asm"


def mark(line, step, path=SRC):
    """'%line line+step path': the next line is numbered line+step."""
    return "%%line %d+%d %s" % (line, step, path)


START = mark(0, 1)
END = "\tEND\r\n"
NASM = ["TARGET=NASM"]
YASM = ["TARGET=YASM"]


class Directive(Diag):
    """Diagnostic `code` for line `line` of `name` as a target writes it: a
    marker for that line at `path` (the name the host opened), the directive
    `said` (by default nasm's, the message in double quotes), for `yasm` an
    empty line, and `resume`, which numbers the next line (by default the
    file's next line). The console echo is the usual one. `raised` is the
    (line, path) of the statement that raised it, when that is not the line
    it is reported with: the assembler's marker names that one."""

    def __init__(self, line, code, text=None, name=SRC, path=None, said=None,
                 resume=None, yasm=False, raised=None):
        super().__init__(line, code, text, name)
        path = path or name
        if said is None:
            said = '%s "P%u: %s"' % ("%error" if code >= 2000 else "%warning",
                                     code, message(code, text))
        # For yasm an empty line stands between the directive and the marker
        # after it, without which yasm keeps the directive's line number.
        at = mark(raised[0], 0, raised[1]) if raised else mark(line, 0, path)
        self.file = crlf(at, said, *([""] if yasm else []),
                         resume if resume is not None else mark(line, 1, path))


# A macro with one parameter and a local label, and a call of it.
MACRO = "M\t%MACRO\tX\r\n\t%LOCAL\tL\r\nL:\tDB\tX\r\n\t%ENDM\r\n"
MACRO_WRITTEN = [";M\t%MACRO\tX", ";\t%LOCAL\tL", ";L:\tDB\tX", ";\t%ENDM"]


def expansion(line, *lines, on="[list +]", off="[list -]"):
    """An expansion started at `line` of A.asm: mapped to that line, framed
    by the listing controls, then the file's numbering again."""
    return [mark(line, 0), off, *lines, on, mark(line, 1)]


class Mentioning(bytes):
    """An expected text that matches any output in which every pattern is
    found (re.MULTILINE)."""

    def __new__(cls, *patterns):
        self = super().__new__(cls, "".join("a line matching %s\n" % p for p in patterns).encode())
        self.patterns = patterns
        return self

    def __eq__(self, actual):
        return all(re.search(p, actual.decode("latin-1"), re.MULTILINE) for p in self.patterns)

    __hash__ = bytes.__hash__


PLAIN = [
    case("the first line is a marker for line 1 of the source, END is commented",
         "\tNOP\r\n" + END,
         [START, "\tNOP", ";\tEND"], args=NASM),
    case("a diagnostic past line 65535 is marked at its own line",
         ["\tNOP\r\n" * 70000, "\t%IF 1/0", "\t%ENDIF", END],
         [START, "\tNOP\r\n" * 70000, ";\t%IF 1/0", Directive(70001, 2017), ";\t%ENDIF", ";\tEND"], args=NASM),
    case("the option's short name and any case",
         "\tNOP\r\n" + END,
         [START, "\tNOP", ";\tEND"], args=["tg=nasm"]),
    case("YASM in parentheses",
         "\tNOP\r\n" + END,
         [START, "\tNOP", ";\tEND"], args=["Target(yasm)"]),
    case("an empty value is no target",
         "\tNOP\r\n" + END,
         ["\tNOP", END], args=["TARGET=NASM", "TARGET="]),
    case("a labelled END is commented whole and ends the run",
         "\tNOP\r\nSTART:\tEND\tSTART\r\n\tNOP\r\n",
         [START, "\tNOP", ";START:\tEND\tSTART"], args=NASM),
    case("lines keep their own line ends; generated lines end with CR LF",
         "\tNOP\n; LF alone\n\tEND\n",
         [START, b"\tNOP\n; LF alone\n", ";\tEND\n"], args=NASM),
    case("a source without END, as the assemblers' sources are: the inserted END draws no warning",
         "\tNOP\r\n",
         [START, "\tNOP", ";\tEND"], args=NASM),
    case("an EQU operand in the assembler's own forms leaves the symbol unknown to mxp, quietly",
         "X\tequ\t0x10\r\nY\tequ\t1 << 4\r\nZ\tequ\t16\r\n"
         "\t%IF Y EQ 16\r\n\tdb 1\r\n\t%ENDIF\r\n\t%IFDEF X\r\n\tdb 3\r\n\t%ENDIF\r\n"
         "\t%IF Z EQ 16\r\n\tdb 4\r\n\t%ENDIF\r\n" + END,
         [START, "X\tequ\t0x10", "Y\tequ\t1 << 4", "Z\tequ\t16",
          ";\t%IF Y EQ 16", Directive(4, 1005, "Y"), ";\tdb 1", ";\t%ENDIF",
          ";\t%IFDEF X", ";\tdb 3", ";\t%ENDIF",
          ";\t%IF Z EQ 16", "\tdb 4", ";\t%ENDIF", ";\tEND"],
         args=NASM,
         note="Y's operand stops at '<': without a target it would hold 1 and draw 1004"),
    {"name": "a source in a directory is marked by the path the host opened",
     "files": {"src/a.asm": "\tNOP\r\n" + END}, "args": ["SRC\\A.ASM", "MF=A.mxp"] + NASM,
     "outputs": {"A.mxp": crlf(mark(0, 1, "src/a.asm"), "\tNOP", ";\tEND")}, "stderr": "",
     "note": "found without regard to case, '\\' read as '/'"},
]

INCLUDES = [
    case("an include file: the commented statement, line 1 of the file, then back after the %INCLUDE",
         "\tDB 0\r\n\t%INCLUDE 'B.INC'\r\n\tDB 3\r\n" + END,
         [START, "\tDB 0", ";\t%INCLUDE 'B.INC'", mark(0, 1, "B.INC"), "\tDB 1", "\tDB 2",
          mark(2, 1), "\tDB 3", ";\tEND"],
         files={"B.INC": "\tDB 1\r\n\tDB 2\r\n"}, args=NASM),
    case("a bracketed name is marked by the path opened in INCLUDE, found without regard to case",
         "\t%INCLUDE <b.inc>\r\n" + END,
         [START, ";\t%INCLUDE <b.inc>", mark(0, 1, "lib/b.inc"), "\tDB 1", mark(1, 1), ";\tEND"],
         files={"lib/b.inc": "\tDB 1\r\n"}, env={"INCLUDE": "lib"}, args=NASM),
    case("nested include files that end together resume each including file",
         "\t%INCLUDE 'B.INC'\r\n" + END,
         [START, ";\t%INCLUDE 'B.INC'", mark(0, 1, "B.INC"), ";\t%INCLUDE 'C.INC'",
          mark(0, 1, "C.INC"), "\tDB 2", mark(1, 1, "B.INC"), mark(1, 1), ";\tEND"],
         files={"B.INC": "\t%INCLUDE 'C.INC'\r\n", "C.INC": "\tDB 2\r\n"}, args=NASM),
    case("a path holding ';' is quoted in its markers: the assemblers would end it there",
         "\t%INCLUDE 'X;Y.INC'\r\n" + END,
         [START, ";\t%INCLUDE 'X;Y.INC'", '%line 0+1 "X;Y.INC"', "\tDB 1", mark(1, 1), ";\tEND"],
         files={"X;Y.INC": "\tDB 1\r\n"}, args=NASM),
    case("a path holding ';' and a double quote is quoted with single quotes, for yasm too",
         "\t%INCLUDE 'X\";.INC'\r\n" + END,
         [START, ";\t%INCLUDE 'X\";.INC'", "%line 0+1 'X\";.INC'", "\tDB 1", mark(1, 1), ";\tEND"],
         files={'X";.INC': "\tDB 1\r\n"}, args=YASM)
    | {"posix_only": "Windows names hold no double quote"},
    case("a path that opens with a quote is quoted: nasm would take it for a string",
         '\t%INCLUDE "\'Q.INC"\r\n' + END,
         [START, ';\t%INCLUDE "\'Q.INC"', "%line 0+1 \"'Q.INC\"", "\tDB 1", mark(1, 1), ";\tEND"],
         files={"'Q.INC": "\tDB 1\r\n"}, args=NASM),
    case("an empty include file",
         "\t%INCLUDE 'E.INC'\r\n" + END,
         [START, ";\t%INCLUDE 'E.INC'", mark(0, 1, "E.INC"), mark(1, 1), ";\tEND"],
         files={"E.INC": ""}, args=NASM),
    case("an include file that cannot be opened leaves the numbering alone; the message names the statement's line",
         "\t%INCLUDE 'NOPE.INC'\r\n\tDB 2\r\n" + END,
         [START, ";\t%INCLUDE 'NOPE.INC'", "\tDB 2",
          Directive(2, 2000, "NOPE.INC", raised=(1, SRC)), ";\tEND"], args=NASM),
    case("for yasm the odd quote of that message is written twice",
         "\t%INCLUDE 'NOPE.INC'\r\n\tDB 2\r\n" + END,
         [START, ";\t%INCLUDE 'NOPE.INC'", "\tDB 2",
          Directive(2, 2000, "NOPE.INC",
                    said="%error \"P2000: Can''t open include file 'NOPE.INC'\"", yasm=True,
                    raised=(1, SRC)),
          ";\tEND"], args=YASM),
    case("a message holding a double quote is a nasm string in backquotes",
         "\t%INCLUDE 'a\"b`c\\.inc'\r\n" + END,
         [START, ";\t%INCLUDE 'a\"b`c\\.inc'", ";\tEND",
          Directive(2, 2000, "a\"b`c\\.inc",
                    said="%error `P2000: Can't open include file 'a\"b\\`c\\\\.inc'`",
                    raised=(1, SRC))],
         args=NASM),
    case("for yasm a double quote in a message becomes a single one",
         "\t%INCLUDE 'a\"b.inc'\r\n" + END,
         [START, ";\t%INCLUDE 'a\"b.inc'", ";\tEND",
          Directive(2, 2000, "a\"b.inc",
                    said="%error \"P2000: Can't open include file 'a'b.inc'\"", yasm=True,
                    raised=(1, SRC))],
         args=YASM),
    case("for yasm a ';' outside quotes would start a comment: it becomes ','",
         "\t%INCLUDE \"a;b'c.inc\"\r\n" + END,
         [START, ";\t%INCLUDE \"a;b'c.inc\"", ";\tEND",
          Directive(2, 2000, "a;b'c.inc",
                    said="%error \"P2000: Can't open include file 'a,b'c.inc'\"", yasm=True,
                    raised=(1, SRC))],
         args=YASM, note="four quotes pair as yasm reads them, leaving the ';' outside"),
    case("an error raised after its statement was written: the assembler shows it at the statement",
         "\t%EXITM\r\n\tDB 2\r\n" + END,
         [START, ";\t%EXITM", "\tDB 2", Directive(2, 2009, raised=(1, SRC)), ";\tEND"], args=NASM),
    case("a warning raised at an include statement: the assembler shows it there, mxp at line 1 of the file",
         "\t%INCLUDE <b.inc>\r\n" + END,
         [START, ";\t%INCLUDE <b.inc>", mark(0, 1, "b.inc"), "\tDB 1",
          Directive(1, 1000, name="B.INC", path="b.inc", raised=(1, SRC)), mark(1, 1), ";\tEND"],
         files={"b.inc": "\tDB 1\r\n"}, args=NASM,
         note="mxp's report names the file as mxp does, the marker as the host opened it"),
    case("yasm warns with %error and a text that is no string",
         "\t%INCLUDE <b.inc>\r\n" + END,
         [START, ";\t%INCLUDE <b.inc>", mark(0, 1, "b.inc"), "\tDB 1",
          Directive(1, 1000, name="B.INC", path="b.inc",
                    said="%error P1000: Environment variable 'INCLUDE' has not been set", yasm=True,
                    raised=(1, SRC)),
          mark(1, 1), ";\tEND"],
         files={"b.inc": "\tDB 1\r\n"}, args=YASM),
]

EXPANSIONS = [
    case("a macro call is mapped to its line, then the file's numbering resumes",
         MACRO + "\tM\t5\r\n\tDB\t6\r\n" + END,
         [START, *MACRO_WRITTEN,
          "\t;M\t5", *expansion(5, "??0000:\tDB\t5"), "\tDB\t6", ";\tEND"], args=NASM),
    case("yasm has no listing directive: empty lines stand in its place",
         MACRO + "\tM\t5\r\n" + END,
         [START, *MACRO_WRITTEN, "\t;M\t5", *expansion(5, "??0000:\tDB\t5", off="", on=""),
          ";\tEND"], args=YASM),
    case("NOASMDIRS: empty lines for nasm too",
         MACRO + "\tM\t5\r\n" + END,
         [START, *MACRO_WRITTEN, "\t;M\t5", *expansion(5, "??0000:\tDB\t5", off="", on=""),
          ";\tEND"], args=NASM + ["NOASMDIRS"]),
    case("nested expansions are mapped with the outermost one",
         MACRO + "N\t%MACRO\r\n\tM\t1\r\n\t%REPT\t2\r\n\tNOP\r\n\t%ENDREPT\r\n\t%ENDM\r\n"
         "\tN\r\n" + END,
         [START, *MACRO_WRITTEN, ";N\t%MACRO", ";\tM\t1", ";\t%REPT\t2", ";\tNOP",
          ";\t%ENDREPT", ";\t%ENDM",
          "\t;N", *expansion(11,
                     "\t;M\t1", "[list -]", "??0000:\tDB\t1", "[list +]",
                     "[list -]", "\tNOP", "\tNOP", "[list +]"),
          ";\tEND"], args=NASM),
    case("a repetition block is mapped to its closing line, where it starts",
         "\t%REPT\t2\r\n\tNOP\r\n\t%ENDREPT\r\n\tDB\t4\r\n" + END,
         [START, ";\t%REPT\t2", ";\tNOP", ";\t%ENDREPT",
          *expansion(3, "\tNOP", "\tNOP"), "\tDB\t4", ";\tEND"], args=NASM),
    case("%REPT 0 writes no frame and no marker",
         "\t%REPT\t0\r\n\tNOP\r\n\t%ENDREPT\r\n" + END,
         [START, ";\t%REPT\t0", ";\tNOP", ";\t%ENDREPT", ";\tEND"], args=NASM),
    case("an empty %FOR writes its frame with its markers",
         "\t%FOR\tI = 1 TO 0\r\n\tDB\tI\r\n\t%ENDFOR\r\n" + END,
         [START, ";\t%FOR\tI = 1 TO 0", ";\tDB\tI", ";\t%ENDFOR",
          *expansion(3), ";\tEND"], args=NASM),
    case("a macro called in an include file is mapped to that file's line",
         "\t%INCLUDE 'B.INC'\r\n" + END,
         [START, ";\t%INCLUDE 'B.INC'", mark(0, 1, "B.INC"), *MACRO_WRITTEN, "\t;M\t7",
          mark(5, 0, "B.INC"), "[list -]", "??0000:\tDB\t7", "[list +]", mark(5, 1, "B.INC"),
          mark(1, 1), ";\tEND"],
         files={"B.INC": MACRO + "\tM\t7\r\n"}, args=NASM),
    case("a diagnostic inside an expansion resumes the expansion's map",
         "M\t%MACRO\r\n\tDB\t1\r\n\t%IF\t1/0\r\n\t%ENDIF\r\n\tDB\t2\r\n\t%ENDM\r\n"
         "\tM\r\n" + END,
         [START, ";M\t%MACRO", ";\tDB\t1", ";\t%IF\t1/0", ";\t%ENDIF", ";\tDB\t2", ";\t%ENDM",
          "\t;M", *expansion(7, "\tDB\t1", Directive(7, 2017, resume=mark(7, 0)), "\tDB\t2"),
          ";\tEND"], args=NASM),
    case("a diagnostic of a call line comes before the expansion's map",
         MACRO + "\tM\t1, 2\r\n" + END,
         [START, *MACRO_WRITTEN,
          "\t;M\t1, 2", Directive(5, 1004), *expansion(5, "??0000:\tDB\t1"), ";\tEND"],
         args=NASM, note="one parameter, two arguments: junk"),
    case("an include file opened inside an expansion is read after it, numbered from line 1",
         "M\t%MACRO\r\n\tDB\t1\r\n\t%INCLUDE 'B.INC'\r\n\tDB\t2\r\n\t%ENDM\r\n"
         "\tM\r\n\tDB\t3\r\n" + END,
         [START, ";M\t%MACRO", ";\tDB\t1", ";\t%INCLUDE 'B.INC'", ";\tDB\t2", ";\t%ENDM",
          "\t;M", mark(6, 0), "[list -]", "\tDB\t1", "\tDB\t2", "[list +]",
          mark(0, 1, "B.INC"), "\tDB\t10", mark(6, 1), "\tDB\t3", ";\tEND"],
         files={"B.INC": "\tDB\t10\r\n"}, args=NASM,
         note="the %INCLUDE line is a commented statement inside the expansion: not written"),
    case("SHOWCOMMENTS shows the %INCLUDE inside an expansion, still without a marker",
         "M\t%MACRO\r\n\t%INCLUDE 'B.INC'\r\n\t%ENDM\r\n\tM\r\n" + END,
         [START, ";M\t%MACRO", ";\t%INCLUDE 'B.INC'", ";\t%ENDM",
          "\t;M", mark(4, 0), "[list -]", ";\t%INCLUDE 'B.INC'", ";\t%ENDM", "[list +]",
          mark(0, 1, "B.INC"), "\tDB\t10", mark(4, 1), ";\tEND"],
         files={"B.INC": "\tDB\t10\r\n"}, args=NASM + ["SC"]),
    case("END met while skipping is commented",
         "\t%IF\t0\r\n\tDB\t1\r\n\tEND\r\n",
         [START, ";\t%IF\t0", ";\tDB\t1", ";\tEND", Directive(3, 2015)], args=NASM),
]

# EQU and TEQ as the assembler defines them: mxp's values, %assign for
# TEQ, the assembler's expression where the value depends on it.
SYMBOLS = [
    case("EQU with mxp's value, TEQ as %assign; label and comment kept",
         "X\tTEQ\t1\r\nX\tTEQ\tX+1\r\nY\tEQU\t3 SHL 2\t; twelve\r\nZ\tEQU\t0FFFFH+2\r\n"
         "\tDB\tX,Y,Z\r\nX\tTEQ\tX*5\r\n\tDB\tX\r\n" + END,
         [START, "%assign X 1", "%assign X 2", "Y\tEQU\t12\t; twelve", "Z\tEQU\t1",
          "\tDB\tX,Y,Z", "%assign X 10", "\tDB\tX", ";\tEND"], args=NASM,
         note="nasm and yasm assemble it to 02 0C 01 0A (tests/pipeline/test_symbols.py)"),
    case("the label as written, with a colon; a blank where the operand touched the keyword",
         "count:\tTEQ\t'A'\r\nSize:\tEQU(2)\r\n" + END,
         [START, "%assign count 65", "Size:\tEQU 2", ";\tEND"], args=YASM),
    case("TEQ counting in a repetition block: one %assign for each pass",
         "N\tTEQ\t0\r\n\t%REPT\t2\r\nN\tTEQ\tN+1\r\n\tDB\tN\r\n\t%ENDREPT\r\n" + END,
         [START, "%assign N 0", ";\t%REPT\t2", ";N\tTEQ\tN+1", ";\tDB\tN", ";\t%ENDREPT",
          *expansion(5, "%assign N 1", "\tDB\tN", "%assign N 2", "\tDB\tN"), ";\tEND"], args=NASM),
    case("a value that needs the assembler: its spelling, grouped as mxp groups",
         "K\tEQU\t4\r\n"
         "A\tEQU\t$ - msg\r\n"
         "B\tEQU\tLBL + K * 2 SHL 1\t; K known\r\n"
         "C\tEQU\t(LBL MOD 10H) AND NOT 1 OR 17Q XOR 101B\r\n"
         "D\tEQU\tHIGH Lbl + LOW 'AB' - $1F / @17 + &12\r\n"
         "E\tEQU\tLBL SHR 2 EQ 0 AND LBL NE 3\r\n"
         "F\tEQU\tLBL SHL LBL\r\n"
         "G\tEQU\t100 / LATER\r\n"
         "M\tEQU\t(LBL - 1) / 2\r\n" + END,
         [START, "K\tEQU\t4", "A\tEQU\t$ - msg", "B\tEQU\tLBL + ((4 * 2) << 1)\t; K known",
          "C\tEQU\t((LBL % 16) & ~1) | (15 ^ 5)",
          "D\tEQU\t(((Lbl >> 8) + (16706 & 0FFh)) - (31 / 15)) + 12",
          "E\tEQU\t-((LBL >> 2) == 0) & -(LBL != 3)",
          "F\tEQU\t(LBL << ((LBL & 0FFh) & 0Fh)) << ((((LBL & 0FFh) + 0F0h) >> 8) * 16)",
          "G\tEQU\t100 / LATER", "M\tEQU\t((LBL - 1) & 0FFFFh) / 2", ";\tEND"], args=NASM,
         note="a name is taken for a 16-bit value, a difference is cut to one before a division; "
              "division by a name not yet known is no division by zero for the assembler"),
    case("a name whose value depended on the assembler stays a name",
         "A\tEQU\tLBL\r\nB\tEQU\tA+1\r\n" + END,
         [START, "A\tEQU\tLBL", "B\tEQU\tA + 1", ";\tEND"], args=NASM),
    case("an operand in the assembler's own form: EQU unchanged, TEQ as %assign with it",
         "T\tTEQ\t1 << 4\t; sixteen\r\nW\tEQU\t0x10\r\n" + END,
         [START, "%assign T 1 << 4\t; sixteen", "W\tEQU\t0x10", ";\tEND"], args=NASM),
    case("what the assembler would refuse draws 1008: %assign of '$' or a later name, "
         "EQU after TEQ, EQU again with another value",
         "H\tTEQ\t$\r\nL\tTEQ\tLATER+1\r\nN\tTEQ\t1\r\nN\tEQU\t2\r\n"
         "V\tEQU\t5\r\nV\tEQU\t5\r\nV\tEQU\t6\r\n" + END,
         [START, "%assign H $", Directive(1, 1008, "H"), "%assign L LATER + 1", Directive(2, 1008, "L"),
          "%assign N 1", "N\tEQU\t2", Directive(4, 1008, "N"),
          "V\tEQU\t5", "V\tEQU\t5", "V\tEQU\t6", Directive(7, 1008, "V"), ";\tEND"], args=NASM,
         note="nasm takes an EQU again with the same value"),
    case("for yasm: any EQU again, and a comparison that needs the assembler",
         "V\tEQU\t5\r\nV\tEQU\t5\r\nC\tEQU\tLBL EQ 1\r\nK\tEQU\t2 EQ 2\r\n" + END,
         [START, "V\tEQU\t5", "V\tEQU\t5",
          Directive(2, 1008, "V", yasm=True, said="%error P1008: Can''t define 'V' for the assembler"),
          "C\tEQU\t-(LBL == 1)",
          Directive(3, 1008, "C", yasm=True, said="%error P1008: Can''t define 'C' for the assembler"),
          "K\tEQU\t65535", ";\tEND"], args=YASM,
         note="a comparison mxp computes is its value, which yasm takes"),
    case("without a TARGET EQU and TEQ pass unchanged",
         "X\tTEQ\t1\r\nX\tTEQ\tX+1\r\nY\tEQU\t3 SHL 2\r\nA\tEQU\t$ - msg\r\n" + END,
         ["X\tTEQ\t1", "X\tTEQ\tX+1", "Y\tEQU\t3 SHL 2", "A\tEQU\t$ - msg", END]),
]

# '%' words that are no directive, under a TARGET: the assembler's own are
# known (unknown_directives.py has the rest).
DIRECTIVES = [
    case("TARGET=NASM: nasm's directives pass, a misspelt one is named in its case",
         "\t%define\tX 1\r\n\t%assign\tY 2\r\n\t%endmacr\r\n\t%ENDIFF\r\n" + END,
         [START, "\t%define\tX 1", "\t%assign\tY 2",
          "\t%endmacr", Directive(3, 1009, "%endmacro"),
          "\t%ENDIFF", Directive(4, 1009, "%ENDIF"), ";\tEND"], args=NASM),
    case("TARGET=YASM: a directive nasm has and yasm has not is named",
         "\t%strcat\tX 'a', 'b'\r\n" + END,
         [START, "\t%strcat\tX 'a', 'b'",
          Directive(1, 1009, "%strlen", yasm=True,
                    said="%error P1009: Unknown directive -- did you mean %strlen?"),
          ";\tEND"], args=YASM),
]

OPTION = [
    *({"name": "TARGET=%s is fatal before any file is created" % value,
       "files": {"A.asm": "\tNOP\r\n" + END}, "args": ["A.asm", "TARGET=" + value, "DP=A.d"],
       "status": 1, "outputs": {"A.mxp": None, "A.d": None}, "stdout": "",
       "stderr": "Fatal Error P8014: Unknown TARGET '%s' -- use NASM or YASM" % value}
      for value in ("TASM", "nasm2", "MASM,NASM")),
    {"name": "the usage text names the option",
     "args": ["--help"], "stderr": "",
     "stdout": Mentioning(r"^\s*TARGET\s+TG\s.*\bNASM\b.*\bYASM\b")},
]

CASES = PLAIN + INCLUDES + EXPANSIONS + SYMBOLS + DIRECTIVES + OPTION
