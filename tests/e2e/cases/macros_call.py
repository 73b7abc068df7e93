"""Macro calls: the commented call line and its listing-control frame, the
lines written inside an expansion, argument reading, '&' joining, local
labels, %ENDM and %EXITM, nested calls and runaway recursion."""

from mxpcase import Diag, case, commented, expansion, text


def run(name, source, written, **options):
    """A QUIET run of A.asm."""
    return case(name, source, written, quiet=True, **options)


# --- the call line, its frame and the expanded lines ---------------------------

BASIC_DEF = ("mac\t%MACRO\tA,B\t; two formals", "", "; a comment",
             "  ; indented A", "\t%ENDM")
BASIC = (text(BASIC_DEF[0], BASIC_DEF[1], BASIC_DEF[2]) + "\tMOV\tA,B\t; copy A\n"
         + text(BASIC_DEF[3], BASIC_DEF[4], "\tMac\tAX,BX", "\tEND"))


def basic(name, args, off, on):
    return run(name, BASIC,
               [*commented(*BASIC_DEF[:3]), b";\tMOV\tA,B\t; copy A\n",
                *commented(*BASIC_DEF[3:]),
                *expansion("\t;Mac\tAX,BX", "", b"\tMOV\tAX,BX\t; copy A\n",
                           "  ; indented A", off=off, on=on),
                "\tEND"],
               args=args,
               note="the empty body line is written, the comment line and the "
                    "%ENDM are not; the LF-only line keeps its end")


LABELLED = text("M\t%MACRO\tA", "\tDB\tA", "\t%ENDM",
                "L1:\tM\t1", "L2 M 2", "L3:M 3", "  M\t4", "M", "\tEND")

SHOWN_DEF = ("INR\t%MACRO", "\tNOP", "\t%ENDM",
             "M\t%MACRO", "; top comment", "  ; indented", "\tINR\t; call",
             "\tNOP\t; trailing", "\t%ENDM")
SHOWN = text(*SHOWN_DEF, "\tM", "\tEND")

# --- arguments -----------------------------------------------------------------

ARG_DEF = ("SHOW\t%MACRO\tA,B,C", "\tDB\t[A] [B] [C]", "\t%ENDM")

# operands of a call, the three texts bound, and the diagnostic's code if any
ARGUMENTS = [
    ("a b", "a", "b", "", None),
    ("a,b", "a", "b", "", None),
    ("a , b", "a", "b", "", None),
    ("a,,b", "a", "", "b", None),
    (",b", "", "b", "", None),
    ("<a, b>, c", "a, b", "c", "", None),
    ("<a <b> c>", "a <b> c", "", "", None),
    ("<a ^> b>", "a > b", "", "", None),
    ("^,x", ",x", "", "", None),
    ("<<a>>,<>,z", "<a>", "", "z", None),
    ("'x, y',Zz", "'x, y'", "Zz", "", None),
    ("a ;b,c", "a", "", "", None),
    ("%3+4,%10,%65535", "7", "10", "65535", None),
    ("%FWD+1", "1", "", "", 2018),
    ("<a", "a", "", "", 2011),
    ("a,b,c,d", "a", "b", "c", 1004),
    ("a,b,c,", "a", "b", "c", 1004),
]


def arguments_case():
    source = list(ARG_DEF)
    written = commented(*ARG_DEF)
    for i, (operands, a, b, c, code) in enumerate(ARGUMENTS):
        source.append("\tSHOW\t" + operands)
        diag = Diag(len(ARG_DEF) + 1 + i, code) if code else None
        written += expansion("\t;SHOW\t" + operands, "\tDB\t[%s] [%s] [%s]" % (a, b, c),
                             diag=diag)
    return run("argument syntax: blanks, commas, brackets, '^', '%' and errors",
               text(*source, "\tEND"), written + ["\tEND"],
               note="the table ARGUMENTS lists each call's three texts")


CARET_AT_END = (text(*ARG_DEF) + "\tSHOW\t<a^\n" + text("\tEND"))
D_CARET = Diag(4, 2011)

NO_FORMALS = text("N\t%MACRO", "\tNOP", "\t%ENDM", "\tN\t1,2,<3", "\tEND")

# --- '&' --------------------------------------------------------------------

AMPERSANDS = text("AMP\t%MACRO\tA",
                  "\tDB\tA&H,B&A,A+&B,X&Y,A^&H",
                  "\t%ENDM",
                  "TWO\t%MACRO\tA,B",
                  "\tDB\tA&B,A^&B,A & B,&A&,&&A",
                  "\t%ENDM",
                  "\tAMP\tAX",
                  "\tTWO\tAX,BX",
                  "\tEND")

LONG_ARG = "Q" * 300
LONG_LINE = text("M\t%MACRO\tA", "\tDB\tA,A", "\t%ENDM", "\tM\t" + LONG_ARG, "\tEND")

# --- local labels ---------------------------------------------------------------

LOCALS_DEF = ("M\t%MACRO\tA", "\t%LOCAL\tT1,T2", "T1:\tJMP\tT2", "T2:\tDB\tA", "\t%ENDM",
              "N\t%MACRO", "\t%GENSYM\tG", "\tDW\tG", "\t%ENDM")
LOCALS = text(*LOCALS_DEF, "\tM\t1", "\tM\t2", "\tN", "\tEND")

MANY_CALLS = 10001
COUNTER_DEF = ("M\t%MACRO", "\t%LOCAL\tL", "L:\tNOP", "\t%ENDM",
               "\t%%REPT\t%d" % MANY_CALLS, "\tM", "\t%ENDREPT")
COUNTER_WRITTEN = commented(*COUNTER_DEF) + ["\tlistoff"]
for _n in range(MANY_CALLS):
    COUNTER_WRITTEN += expansion("\t;M", "??%04u:\tNOP" % _n)
COUNTER_WRITTEN += ["\tliston", "\tEND"]

# --- ending an expansion ----------------------------------------------------------

EXITM = text("M\t%MACRO", "\tDB\t1", "\t%EXITM", "\tDB\t2", "\t%ENDM",
             "\tM", "\tNOP", "\tEND")
EXITM_DEF = commented("M\t%MACRO", "\tDB\t1", "\t%EXITM", "\tDB\t2", "\t%ENDM")

MISPLACED = text("\t%ENDM", "\tNOP", "\t%EXITM", "\tEND")
D_ENDM = Diag(2, 2007)
D_EXITM = Diag(4, 2009)

ENDM_IN_REPT = text("\t%REPT\t3", "\tDB\t1", "\t%ENDM", "\tNOP", "\tEND")
D_ENDM_REPT = Diag(4, 2007)

LABELLED_ENDM = text("M\t%MACRO", "\tDB\t1", "FOO\t%ENDM", "\tM", "\tEND")
D_LABEL = Diag(4, 1002)

# --- calls inside expansions -------------------------------------------------------

NESTED_DEF = ("INNER\t%MACRO\tX", "\tDB\tX", "\t%ENDM",
              "OUTER\t%MACRO\tY", "\tINNER\t<Y+1>", "\tDB\tY", "\t%ENDM")
NESTED = text(*NESTED_DEF, "\tOUTER\t5", "\tEND")

MAKER_DEF = ("MAKE\t%MACRO\tNAME,V", "NAME\t%MACRO", "\tDB\tV", "\t%ENDM", "\t%ENDM")
MAKER = text(*MAKER_DEF, "\tMAKE\tFOO,7", "\tFOO", "\tEND")

CASES = [
    basic("a call is written commented before the name, framed by listoff and "
          "liston", [], "\tlistoff", "\tliston"),
    basic("with NOASMDIRS the frame lines are empty", ["NOASMDIRS"], "", ""),
    run("a label and blanks before the macro name stay in the call line",
        LABELLED,
        [*commented("M\t%MACRO\tA", "\tDB\tA", "\t%ENDM"),
         *expansion("L1:\t;M\t1", "\tDB\t1"),
         *expansion("L2 ;M 2", "\tDB\t2"),
         *expansion("L3:;M 3", "\tDB\t3"),
         *expansion("  ;M\t4", "\tDB\t4"),
         "M", "\tEND"],
        note="a macro name in column 1 is a label, not a call"),
    run("inside an expansion comment lines and commented statements are left out",
        SHOWN,
        [*commented(*SHOWN_DEF),
         *expansion("\t;M", "  ; indented",
                    *expansion("\t;INR\t; call", "\tNOP"),
                    "\tNOP\t; trailing"),
         "\tEND"],
        note="a call line inside an expansion is written"),
    run("SHOWCOMMENTS writes comment lines and commented statements in expansions",
        SHOWN,
        [*commented(*SHOWN_DEF),
         *expansion("\t;M", "; top comment", "  ; indented",
                    *expansion("\t;INR\t; call", "\tNOP", ";\t%ENDM"),
                    "\tNOP\t; trailing", ";\t%ENDM"),
         "\tEND"],
        args=["SHOWCOMMENTS"]),

    # Arguments.
    arguments_case(),
    run("'^' before the line feed in a bracketed argument gives 2011",
        CARET_AT_END,
        [*commented(*ARG_DEF), b"\t;SHOW\t<a^\n", D_CARET,
         "\tlistoff", "\tDB\t[a] [] []", "\tliston", "\tEND"]),
    run("a macro without formals ignores its operands",
        NO_FORMALS,
        [*commented("N\t%MACRO", "\tNOP", "\t%ENDM"),
         *expansion("\t;N\t1,2,<3", "\tNOP"), "\tEND"],
        note="no 1004 and no 2011: nothing after the name is read"),

    # Substitution.
    run("'&' is dropped where it touches a reference and kept elsewhere",
        AMPERSANDS,
        [*commented("AMP\t%MACRO\tA", "\tDB\tA&H,B&A,A+&B,X&Y,A^&H", "\t%ENDM",
                    "TWO\t%MACRO\tA,B", "\tDB\tA&B,A^&B,A & B,&A&,&&A", "\t%ENDM"),
         *expansion("\t;AMP\tAX", "\tDB\tAXH,BAX,AX+&B,X&Y,AX&H"),
         *expansion("\t;TWO\tAX,BX", "\tDB\tAXBX,AX&BX,AX & BX,AX,&AX"),
         "\tEND"],
        note="'^&' is a literal '&'; in '&&A' only the '&' next to A goes"),
    run("a substituted line longer than 258 bytes is written whole",
        LONG_LINE,
        [*commented("M\t%MACRO\tA", "\tDB\tA,A", "\t%ENDM"),
         *expansion("\t;M\t" + LONG_ARG, "\tDB\t%s,%s" % (LONG_ARG, LONG_ARG)),
         "\tEND"]),

    # Local labels.
    run("local labels come from one counter: ??0000 to ??0004 over three calls",
        LOCALS,
        [*commented(*LOCALS_DEF),
         *expansion("\t;M\t1", "??0000:\tJMP\t??0001", "??0001:\tDB\t1", ";\t%ENDM"),
         *expansion("\t;M\t2", "??0002:\tJMP\t??0003", "??0003:\tDB\t2", ";\t%ENDM"),
         *expansion("\t;N", "\tDW\t??0004", ";\t%ENDM"),
         "\tEND"],
        args=["SHOWCOMMENTS"],
        note="the %LOCAL and %GENSYM lines are written with the definition "
             "but not stored, so SHOWCOMMENTS shows no copy of them"),
    run("local labels past ??9999 are written whole",
        text(*COUNTER_DEF, "\tEND"), COUNTER_WRITTEN),

    # Ending expansions.
    run("%EXITM ends the expansion at once",
        EXITM,
        [*EXITM_DEF, *expansion("\t;M", "\tDB\t1"), "\tNOP", "\tEND"]),
    run("%EXITM ends the expansion at once, shown with SHOWCOMMENTS",
        EXITM,
        [*EXITM_DEF, *expansion("\t;M", "\tDB\t1", ";\t%EXITM"), "\tNOP", "\tEND"],
        args=["SHOWCOMMENTS"]),
    run("%ENDM and %EXITM outside an expansion give 2007 and 2009 with the next line",
        MISPLACED,
        [";\t%ENDM", "\tNOP", D_ENDM, ";\t%EXITM", "\tEND", D_EXITM],
        note="the error is raised after the statement's commented copy is "
             "written, so the next line written carries it"),
    run("%ENDM with a repetition block innermost gives 2007 and ends the block",
        ENDM_IN_REPT,
        [*commented("\t%REPT\t3", "\tDB\t1", "\t%ENDM"),
         "\tlistoff", "\tDB\t1", "\tliston", "\tNOP", D_ENDM_REPT, "\tEND"],
        note="the block ends after its first iteration"),
    run("a label on the closing %ENDM gives 1002 and the expansion ends",
        LABELLED_ENDM,
        [*commented("M\t%MACRO", "\tDB\t1", "FOO\t%ENDM"),
         "\t;M", "\tlistoff", "\tDB\t1", D_LABEL, "\tliston", "\tEND"],
        note="the diagnostic is written although its line is left out"),

    # Calls inside expansions.
    run("a macro calls another with its own argument",
        NESTED,
        [*commented(*NESTED_DEF),
         *expansion("\t;OUTER\t5", *expansion("\t;INNER\t<5+1>", "\tDB\t5+1"),
                    "\tDB\t5"),
         "\tEND"]),
    run("a macro defines a macro",
        MAKER,
        [*commented(*MAKER_DEF), *expansion("\t;MAKE\tFOO,7"),
         *expansion("\t;FOO", "\tDB\t7"), "\tEND"],
        note="the inner definition reads the substituted lines"),
    run("a macro defines a macro, shown with SHOWCOMMENTS",
        MAKER,
        [*commented(*MAKER_DEF),
         *expansion("\t;MAKE\tFOO,7", ";FOO\t%MACRO", ";\tDB\t7", ";\t%ENDM",
                    ";\t%ENDM"),
         *expansion("\t;FOO", "\tDB\t7", ";\t%ENDM"), "\tEND"],
        args=["SHOWCOMMENTS"]),
    {"name": "a macro calling itself without end stops with fatal 8007",
     "files": {"A.asm": text("R\t%MACRO\tA", "\tR\tA", "\t%ENDM", "\tR\tgo", "\tEND")},
     "args": ["A.asm", "QUIET"], "status": 1, "stdout": "",
     "stderr": "Fatal Error P8007 (A.asm:4): Macro too long or missing %ENDM",
     "note": "lines from an expansion keep the number of the call line"},
]
