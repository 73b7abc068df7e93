"""Statements: labels and the label rule, EQU and TEQ with forward
references, the END statement, lines passed through unchanged, and symbols
defined by the DEFINE option."""

from mxpcase import Diag, case, console


def same(name, source, args=(), note=None):
    """A source that comes out unchanged, without diagnostics."""
    return case(name, source, [source], args, note=note)


def probe(condition, holds):
    """A %IF block whose DB line shows whether the condition holds."""
    line = "\tDB '%s'\r\n" % condition
    source = "\t%%IF %s\r\n%s\t%%ENDIF\r\n" % (condition, line)
    written = ";\t%%IF %s\r\n%s;\t%%ENDIF\r\n" % (condition, line if holds else ";" + line)
    return source, written


def ifdef(symbol, defined):
    line = "\tDB '%s'\r\n" % symbol
    source = "\t%%IFDEF %s\r\n%s\t%%ENDIF\r\n" % (symbol, line)
    written = ";\t%%IFDEF %s\r\n%s;\t%%ENDIF\r\n" % (symbol, line if defined else ";" + line)
    return source, written


def checked(name, head, probes, args=(), head_written=None, note=None):
    """`head` (lines that define symbols, written unchanged unless
    `head_written` says otherwise) followed by probes and END."""
    if head_written is None:
        head_written = [head] if head else []
    written = list(head_written)
    source = head
    for s, w in probes:
        source += s
        written.append(w)
    return case(name, source + "\tEND\r\n", written + ["\tEND\r\n"], args, note=note)


LABEL32 = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB"

CASES = [
    # Labels.
    same("labels in column 1 pass through",
         "START:\tMOV AX,1\r\nNEXT MOV AX,2\r\n\tMOV AX,3\r\nSTART:\r\nONLY_A_LABEL\r\n"
         "L1: ; comment\r\n\tEND\r\n"),
    same("a keyword in column 1 is a label",
         "EQU 5\r\nTEQ\r\nNOT AND OR\r\nMACRO\r\n\tEND\r\n",
         note="no keyword lookup for labels: nothing is defined, no 2013"),
    same("labels on pass-through % words draw no warning",
         "L1\t%LOCAL X\r\nL2\t%GENSYM Y\r\nL3:\t%SET A,1\r\n\tEND\r\n"),
    case("label on %ENDIF: warning 1002",
         "FOO\t%ENDIF\r\nBAR:\t%endif\r\n\tEND\r\n",
         [";FOO\t%ENDIF\r\n", Diag(1, 1002), ";BAR:\t%endif\r\n", Diag(2, 1002), "\tEND\r\n"]),
    case("1002 comes before the statement's own diagnostics",
         "L1\t%IF 1 2\r\n\tDB 1\r\n\t%ENDIF\r\nL2\t%IFDEF 5\r\n\tDB 2\r\n\t%ENDIF\r\n"
         "L3\t%IF FOO\r\n\tDB 3\r\n\t%ENDIF\r\n\tEND\r\n",
         [";L1\t%IF 1 2\r\n", Diag(1, 1002), "\tDB 1\r\n;\t%ENDIF\r\n",
          ";L2\t%IFDEF 5\r\n", Diag(4, 1002), ";\tDB 2\r\n;\t%ENDIF\r\n",
          ";L3\t%IF FOO\r\n", Diag(7, 1002), ";\tDB 3\r\n;\t%ENDIF\r\n", "\tEND\r\n"],
         note="without the labels these lines report 1004, 1006 and 2018; the "
              "statements are still carried out"),
    case("the same statements without labels",
         "\t%IF 1 2\r\n\tDB 1\r\n\t%ENDIF\r\n\t%IFDEF 5\r\n\tDB 2\r\n\t%ENDIF\r\n"
         "\t%IF FOO\r\n\tDB 3\r\n\t%ENDIF\r\n\tEND\r\n",
         [";\t%IF 1 2\r\n", Diag(1, 1004), "\tDB 1\r\n;\t%ENDIF\r\n",
          ";\t%IFDEF 5\r\n", Diag(4, 1006), ";\tDB 2\r\n;\t%ENDIF\r\n",
          ";\t%IF FOO\r\n", Diag(7, 2018), ";\tDB 3\r\n;\t%ENDIF\r\n", "\tEND\r\n"]),
    case("label on %EXITM outside an expansion",
         "X\t%EXITM\r\n\t%EXITM\r\n\tEND\r\n",
         [";X\t%EXITM\r\n", Diag(1, 1002), ";\t%EXITM\r\n", Diag(2, 2009),
          "\tEND\r\n", Diag(3, 2009)],
         note="2009 is raised after the line is written, so it goes out with the "
              "next line"),
    case("%MACRO without a label is error 2013 and defines Badmacro",
         "\t%MACRO\r\n\tNOP\r\n\t%ENDM\r\n\tBadmacro\r\n\tEND\r\n",
         [";\t%MACRO\r\n", Diag(1, 2013), ";\tNOP\r\n;\t%ENDM\r\n", "\tBadmacro\r\n\tEND\r\n"],
         note="called names arrive upper-cased, so Badmacro is never called"),
    case("a label on the closing %ENDM warns when the body is expanded",
         "M\t%MACRO\r\n\tNOP\r\nFOO\t%ENDM\r\n\tM\r\n\tEND\r\n",
         [";M\t%MACRO\r\n;\tNOP\r\n;FOO\t%ENDM\r\n\t;M\r\n\tlistoff\r\n\tNOP\r\n",
          Diag(4, 1002), "\tliston\r\n\tEND\r\n"]),
    case("a name both symbol and macro is called in the statement position",
         "M\tEQU\t1\r\nM\t%MACRO\r\n\tNOP\r\n\t%ENDM\r\n\tM\r\n\tEND\r\n",
         ["M\tEQU\t1\r\n;M\t%MACRO\r\n;\tNOP\r\n;\t%ENDM\r\n\t;M\r\n\tlistoff\r\n\tNOP\r\n"
          "\tliston\r\n\tEND\r\n"]),

    # EQU and TEQ.
    checked("EQU with and without a colon", "X EQU 5\r\nY:\tEQU\t2+3\r\n",
            [probe("X EQ 5 AND Y EQ 5", True)]),
    case("EQU and TEQ without a label: 2013, nothing defined",
         "\tEQU 5\r\n\tteq 6\r\n\tEND\r\n",
         ["\tEQU 5\r\n", Diag(1, 2013), "\tteq 6\r\n", Diag(2, 2013), "\tEND\r\n"]),
    checked("names are case-blind, lines keep their case", "lower equ 3\r\nMiXeD teq 4\r\n",
            [probe("LOWER EQ 3 and mixed eq 4", True)]),
    checked("a later definition replaces the value",
            "X EQU 1\r\nX TEQ 2\r\nX EQU X+1\r\n", [probe("X EQ 3", True)]),
    checked("TEQ with a forward reference: no 1005, the symbol is undefined",
            "X\tTEQ\tY+1\r\nY\tEQU\t2\r\n",
            [ifdef("X", False), ifdef("Y", True)]),
    case("using a symbol left undefined gives 1005 and its value",
         "X\tTEQ\tY+1\r\n" + probe("X EQ 1", True)[0] + "\tEND\r\n",
         ["X\tTEQ\tY+1\r\n", ";\t%IF X EQ 1\r\n", Diag(2, 1005, "X"),
          "\tDB 'X EQ 1'\r\n;\t%ENDIF\r\n\tEND\r\n"]),
    checked("an undefined symbol in an EQU operand is no forward reference",
            "A EQU B\r\nC EQU A+1\r\n", [ifdef("A", False), ifdef("C", True)],
            note="A is in the table, so C is defined; no 1005 inside EQU"),
    checked("$ makes the symbol undefined", "H EQU $+2\r\nK EQU 2\r\n",
            [ifdef("H", False), ifdef("K", True)]),
    checked("an EQU whose operand is missing leaves the symbol undefined",
            "E EQU\r\n", [ifdef("E", False)],
            head_written=["E EQU\r\n", Diag(1, 2019)]),
    checked("junk after the operand: 1004, the symbol is defined",
            "X EQU 5 6\r\nY EQU 7 ; comment\r\n",
            [probe("X EQ 5 AND Y EQ 7", True)],
            head_written=["X EQU 5 6\r\n", Diag(1, 1004), "Y EQU 7 ; comment\r\n"]),
    checked("expression errors in an operand are reported with the line",
            "X EQU (4\r\nY EQU 5/0\r\n", [probe("X EQ 4", True), ifdef("Y", True)],
            head_written=["X EQU (4\r\n", Diag(1, 2021), "Y EQU 5/0\r\n", Diag(2, 2017)]),
    checked("a label of 32 characters defines its first 31",
            LABEL32 + " EQU 1\r\n", [ifdef(LABEL32[:31], True), ifdef(LABEL32, False)]),

    # END.
    case("END with a label ends the run", "\tNOP\r\ndone:\tEND\r\n\tNOP\r\n\tEQU 1\r\n",
         ["\tNOP\r\ndone:\tEND\r\n"]),
    same("END as an operand is not the END statement", "\tDB END\r\n\tEND\r\n"),

    # Other lines pass through unchanged.
    same("lines without a statement of their own pass through",
         "$SETLN(X.INC)\r\n$\r\n\t%LOCAL X\r\n\t%GENSYM Y\r\n\t%SET A,1\r\n%FOO bar\r\n"
         "\tTO BY IN CHARS NUL\r\n5 DUP\r\n'str'\r\n\t+1\r\n\t(\r\n\t\x80\xfe\r\n"
         "\tMOV AX,BX\r\n\t%\r\n\r\n;\r\n\tEND\r\n"),

    # DEFINE.
    checked("DF=DEBUG defines DEBUG as 1", "", [ifdef("DEBUG", True), probe("DEBUG EQ 1", True)],
            args=["DF=DEBUG"]),
    checked("DF(LEVEL,3) defines LEVEL as 3", "", [probe("LEVEL EQ 3", True)],
            args=["DF(LEVEL,3)"]),
    checked("define=name in lower case", "", [ifdef("DEBUG", True)], args=["define=debug"]),
    checked("several DEFINE words define several symbols", "",
            [probe("A EQ 1 AND B EQ 2 AND C EQ 16", True)],
            args=["DF=A", "DF=B,2", "DEFINE(C,10H)"]),
    checked("a later DEFINE of the same name sets its value", "",
            [probe("A EQ 5", True)], args=["DF=A", "DF=A", "DF=A,5"]),
    checked("a DEFINE symbol can be redefined by EQU", "A EQU 9\r\n",
            [probe("A EQ 9", True)], args=["DF=A,5"]),
    checked("a DEFINE diagnostic is reported with the first line written", "\tEQU 1\r\n",
            [probe("BIG EQ 3456H", True)], args=["DF=BIG,123456H"],
            head_written=["\tEQU 1\r\n", Diag(1, 2001)],
            note="the line's own 2013 is then not reported"),
    checked("an illegal digit in a DEFINE value", "; first\r\n",
            [probe("OCT EQ 17", True)], args=["DF=OCT,19Q"],
            head_written=["; first\r\n", Diag(1, 2002)]),
    checked("a DEFINE value that does not start with a name defines nothing", "",
            [ifdef("X", False)], args=["DF==X", "DF=,5", "DF=(X)"]),
    {"name": "a DEFINE value with a bad number after the comma",
     "files": {"A.asm": "\tNOP\r\n\tEND\r\n"}, "args": ["A.asm", "DF=A,X", "DF=B,"],
     "stdout": console("A.asm", "A.mxp"),
     "note": "the bad part defines nothing; the run goes on"},
]
