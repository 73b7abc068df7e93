"""How the parts of a run meet: diagnostics raised after their line was
written, the file name and line number they carry at that moment, the one
diagnostic a line may report, line breaks and progress dots on the console,
what is left after a fatal error, include files opened from expansions,
line ends around include control lines, '$' control lines, labels and
names at 31 and 32 characters, and numbers in every radix."""

from mxpcase import (BANNER, PROGRESS_NOTICE, Diag, case, commented,
                     expansion, names, text, verbose_head)

END = "\tEND"
RESETLN = "$RESETLN"


def setln(name, statement="", search=False):
    """An include control line; `statement` is the commented %INCLUDE line
    that completes it, or nothing when that copy is not written."""
    head = "$%s(%s)" % ("SETLNSRCH" if search else "SETLN", name)
    return head + (";" + statement if statement else "")


def verbose(name, source, written, tail, args=(), files=None, note=None):
    """A VERBOSE run whose standard output ends, after the progress notice,
    with `tail` (dots and line ends)."""
    return case(name, source, written, ["VERBOSE"] + list(args), files=files,
                stdout=verbose_head("A.asm", "A.mxp") + [tail], note=note)


# --- numbers in every radix, shown through a '%' argument ---------------------

SHOW_DEF = ("SHOW\t%MACRO\tV", "\tDW\tV", "\t%ENDM")

# operand after '%', the value written, the diagnostic of the call line
NUMBERS = [
    ("0FFH", "255", None),
    ("0ffh", "255", None),
    ("1FFFFH", "65535", None),
    ("10000H", "0", None),
    ("0001FFFFH", "65535", None),
    ("123456H", "13398", 2001),
    ("1BH", "27", None),
    ("1010B", "10", None),
    ("11111111111111111B", "65535", None),
    ("0B", "0", None),
    ("17Q", "15", None),
    ("17O", "15", None),
    ("17q", "15", None),
    ("177777Q", "65535", None),
    ("1000000Q", "0", 2001),
    ("19Q", "17", 2002),
    ("255D", "255", None),
    ("255", "255", None),
    ("1D", "1", None),
    ("0", "0", None),
    ("65536", "0", None),
    ("70000", "4464", None),
    ("12AB", "25", 2002),
    ("0E", "21", 2002),
    ("$FF", "255", None),
    ("$0000FF", "255", None),
    ("$1FFFF", "65535", 2001),
    ("@777", "511", None),
    ("@0000777", "511", None),
    ("@00000777", "511", 2001),
    ("&255", "255", None),
    ("&065535", "65535", None),
    ("&999999", "16959", None),
    ("&1000000", "16960", 2001),
    ("'AB'", "16706", None),
    ("''", "0", None),
    ("'AB", "16706", 2004),
]


def numbers_case():
    source = list(SHOW_DEF)
    written = commented(*SHOW_DEF)
    for i, (operand, value, code) in enumerate(NUMBERS):
        source.append("\tSHOW\t%" + operand)
        diag = Diag(len(SHOW_DEF) + 1 + i, code) if code else None
        written += expansion("\t;SHOW\t%" + operand, "\tDW\t" + value, diag=diag)
    return case("numbers in every radix, their limits and their diagnostics",
                source + [END], written + [END],
                note="the table NUMBERS lists each operand with its value; digits "
                     "past a radix count as their code minus '0'")


# Where a number ends: the symbols G and X10 exist, so the only diagnostic is
# the junk after the number.
SPLIT_SOURCE = [*SHOW_DEF, "G\tEQU\t99", "X10\tEQU\t99",
                "N1\tEQU\t12G", "N2\tEQU\t0X10", "N3\tEQU\t@78", "N4\tEQU\t@",
                "\tSHOW\t%N1", "\tSHOW\t%N2", "\tSHOW\t%N3", END]
SPLIT_WRITTEN = [*commented(*SHOW_DEF), "G\tEQU\t99", "X10\tEQU\t99",
                 "N1\tEQU\t12G", Diag(6, 1004), "N2\tEQU\t0X10", Diag(7, 1004),
                 "N3\tEQU\t@78", Diag(8, 1004), "N4\tEQU\t@", Diag(9, 2019),
                 *expansion("\t;SHOW\t%N1", "\tDW\t12"),
                 *expansion("\t;SHOW\t%N2", "\tDW\t0"),
                 *expansion("\t;SHOW\t%N3", "\tDW\t7"), END]

# --- names of 31, 32 and 40 characters ------------------------------------------

L32 = "ABCDEFGHIJABCDEFGHIJABCDEFGHIJAB"
L31 = L32[:31]
N40 = "NAME_OF_FORTY_CHARACTERS_FOR_THE_DEFINES"
assert len(L32) == 32 and len(N40) == 40


def ifdef(symbol, defined):
    """An %IFDEF block around one line, and how it is written."""
    line = "\tDB\t'%s'" % symbol[:3]
    return (["\t%IFDEF\t" + symbol, line, "\t%ENDIF"],
            [";\t%IFDEF\t" + symbol, line if defined else ";" + line, ";\t%ENDIF"])


DEFINE_PROBES = [ifdef(N40, True), ifdef(N40[:32], True), ifdef(N40[:31], False)]

# --- include files read from an expansion ----------------------------------------

INCLUDE_IN_BODY = ["M\t%MACRO", "\t%INCLUDE 'X.INC'", "\tEQU\t1", "\t%ENDM", "\tM",
                   "\tNOP", END]


def lf(*lines):
    """Lines ended by a line feed alone."""
    return "".join(line + "\n" for line in lines)


# --- the progress display ---------------------------------------------------------

def dots_source(calls, with_if):
    """A definition of three lines, `calls` calls of it (three lines each
    when expanded: the call, the body line, the %ENDM), an optional false
    %IF block of three lines, an %INCLUDE of a two-line file and END."""
    source = ["M\t%MACRO", "\tDB\t1", "\t%ENDM"] + ["\tM"] * calls
    written = [";M\t%MACRO", ";\tDB\t1", ";\t%ENDM"]
    written += expansion("\t;M", "\tDB\t1") * calls
    if with_if:
        source += ["\t%IF\t0", "\tDB\t2", "\t%ENDIF"]
        written += [";\t%IF\t0", ";\tDB\t2", ";\t%ENDIF"]
    source += ["\t%INCLUDE 'B.INC'", END]
    written += [setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), "\tDB\t3", "\tDB\t4", RESETLN,
                END]
    return source, written


DOTS_FILES = {"B.INC": text("\tDB\t3", "\tDB\t4")}


def lines(count):
    return ["\tDB\t%d" % i for i in range(count)]


ROW = "." * 50 + "\n"


def self_include_output():
    statement = "\t%INCLUDE 'R.INC'\r\n"
    return text(setln("R.INC", statement), *(["; r", setln("R.INC", statement)] * 5))


CASES = [
    # --- Numbers and where they end ------------------------------------------
    numbers_case(),
    case("a number ends where its digits end; '@' alone is no number",
         SPLIT_SOURCE, SPLIT_WRITTEN,
         note="12G is 12 and the name G, 0X10 is 0 and the name X10, @78 is 7 "
              "and 8; the name or number left over is junk for EQU"),

    # --- Labels and names at the length limits --------------------------------
    case("a macro labelled with 32 characters is named by the first 31",
         [L32 + "\t%MACRO", "\tDB\t1", "\t%ENDM", "\t" + L32, "\t" + L31.lower(), END],
         [";" + L32 + "\t%MACRO", ";\tDB\t1", ";\t%ENDM", "\t" + L32,
          *expansion("\t;" + L31.lower(), "\tDB\t1"), END],
         note="the call with all 32 characters finds no macro and passes through"),
    case("a DEFINE name keeps 32 characters, as the scanner does",
         [line for probe in DEFINE_PROBES for line in probe[0]] + [END],
         [line for probe in DEFINE_PROBES for line in probe[1]] + [END],
         args=["DF=" + N40.lower()],
         note="a 40-character operand is read whole but compared by its first 32 "
              "characters, with no junk after it"),

    case("a label with a colon names a macro; a second colon makes a plain line",
         ["M:\t%MACRO", "\tDB\t1", "\t%ENDM", "\tM", "Y::\tEQU\t5"]
         + ifdef("Y", False)[0] + [END],
         [";M:\t%MACRO", ";\tDB\t1", ";\t%ENDM", *expansion("\t;M", "\tDB\t1"),
          "Y::\tEQU\t5"] + ifdef("Y", False)[1] + [END],
         note="after the label one ':' is passed over; the second is the statement "
              "token, so the line is passed through and defines nothing"),

    # --- '$' in column 1 ---------------------------------------------------------
    case("a '$' line in column 1 is passed through without being scanned",
         ["$'open", "$123456H 19Q", "$%IF\t0", "$X\tEQU\t5", "\t%10"]
         + ifdef("X", False)[0] + [END],
         ["$'open", "$123456H 19Q", "$%IF\t0", "$X\tEQU\t5", "\t%10"]
         + ifdef("X", False)[1] + [END],
         note="no string, number or statement is seen after the '$': no "
              "diagnostic, no %IF block, no symbol X"),
    case("a '$' line in a macro body takes the arguments and is written",
         ["M\t%MACRO\tA", "$SETLN(A)", "\t%ENDM", "\tM\tFOO.INC", END],
         [";M\t%MACRO\tA", ";$SETLN(A)", ";\t%ENDM",
          *expansion("\t;M\tFOO.INC", "$SETLN(FOO.INC)"), END],
         note="the capture encodes the tokens after the '$' like an operand field; "
              "replayed, the line is a control line, passed through"),

    # --- END reached inside an expansion ---------------------------------------------
    case("END produced by an expansion ends the run at once",
         ["RUN\t%MACRO\tA", "\tDB\t1", "\t&A", "\tDB\t2", "\t%ENDM", "\tRUN\tEND",
          "\tDB\t3", END],
         [";RUN\t%MACRO\tA", ";\tDB\t1", ";\t&A", ";\tDB\t2", ";\t%ENDM",
          "\t;RUN\tEND", "\tlistoff", "\tDB\t1", END],
         note="'&A' in the operation field is replaced; the END line is written "
              "and no liston follows"),

    # --- The first byte decides, after substitution -------------------------------------
    case("a substituted line that starts with ';' is left out of an expansion",
         ["M\t%MACRO\tA", "A\tDB\t1", "\t%ENDM", "\tM\t<^;X>", "\tM\tY", END],
         [";M\t%MACRO\tA", ";A\tDB\t1", ";\t%ENDM",
          *expansion("\t;M\t<^;X>"), *expansion("\t;M\tY", "Y\tDB\t1"), END]),
    case("a substituted line that starts with ';' is written with SHOWCOMMENTS",
         ["M\t%MACRO\tA", "A\tDB\t1", "\t%ENDM", "\tM\t<^;X>", END],
         [";M\t%MACRO\tA", ";A\tDB\t1", ";\t%ENDM",
          *expansion("\t;M\t<^;X>", ";X\tDB\t1", ";\t%ENDM"), END],
         args=["SHOWCOMMENTS"]),

    # --- Diagnostics raised after their line was written ---------------------------------
    case("a diagnostic left queued takes the place of the next line's own",
         ["\t%EXITM", "\tEQU\t5", "\t%INCLUDE 'none'", "X\tEQU\t1 2",
          "\t%INCLUDE 'B.INC'", "\tNOP", END],
         [";\t%EXITM", "\tEQU\t5", Diag(2, 2009),
          setln("none", "\t%INCLUDE 'none'\r\n"), "X\tEQU\t1 2", Diag(4, 2000, "none"),
          setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), "\tNOP", ";\t%EXITM", RESETLN,
          "\tNOP", Diag(6, 2009), END],
         files={"B.INC": text("\tNOP", "\t%EXITM")},
         note="2013 and 1004 of the next lines are discarded; the 2009 of the "
              "include file's last line is reported with the includer's next line"),
    case("warning 1000 is reported with the next line written, wherever it is",
         ["\t%INCLUDE <E.INC>", "\t%INCLUDE <B.INC>", END],
         [setln("E.INC", "\t%INCLUDE <E.INC>\r\n", search=True), RESETLN,
          setln("B.INC", "\t%INCLUDE <B.INC>\r\n", search=True), Diag(2, 1000),
          "\tEQU\t1", Diag(1, 1000, name="B.INC"), RESETLN, END],
         files={"E.INC": "", "B.INC": text("\tEQU\t1")},
         note="the empty file's warning goes out with the next control line; the "
              "second warning hides the 2013 of the file's first line"),
    case("expansion diagnostics carry the last file line read",
         ["\t%REPT\t2", "\tEQU\t1", "\t%ENDREPT", "\t%INCLUDE 'B.INC'", END],
         [";\t%REPT\t2", ";\tEQU\t1", ";\t%ENDREPT", "\tlistoff",
          "\tEQU\t1", Diag(3, 2013), "\tEQU\t1", Diag(3, 2013), "\tliston",
          setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), ";M\t%MACRO", ";\tTEQ\t2",
          ";\t%ENDM", "\tNOP", "\t;M", "\tlistoff", "\tTEQ\t2",
          Diag(5, 2013, name="B.INC"), "\tliston", RESETLN, END],
         files={"B.INC": text("M\t%MACRO", "\tTEQ\t2", "\t%ENDM", "\tNOP", "\tM")},
         note="a block's lines carry the number of its closing line, a call's "
              "the number of the call line in its own file"),

    # --- Include files opened from an expansion ------------------------------------------
    case("an include from an expansion: LF-only lines, SHOWCOMMENTS off",
         lf(*INCLUDE_IN_BODY),
         [lf(*commented(*INCLUDE_IN_BODY[:4]), "\t;M"), "\tlistoff", setln("X.INC"),
          lf("\tEQU\t1"), Diag(0, 2013, name="X.INC"), "\tliston", "\tDB\t9", RESETLN,
          lf("\tNOP", END)],
         files={"X.INC": text("\tDB\t9")},
         note="the control line ends in CR LF; the body goes on from memory with "
              "the include file's name and line 0; the file is read after the "
              "expansion"),
    case("an include from an expansion: CR LF lines, SHOWCOMMENTS on",
         INCLUDE_IN_BODY,
         [*commented(*INCLUDE_IN_BODY[:4]), "\t;M", "\tlistoff",
          setln("X.INC", "\t%INCLUDE 'X.INC'\r\n"), "\tEQU\t1",
          Diag(0, 2013, name="X.INC"), ";\t%ENDM", "\tliston", lf("\tDB\t9"), RESETLN,
          "\tNOP", END],
         args=["SHOWCOMMENTS"], files={"X.INC": lf("\tDB\t9")}),
    case("an include from an expansion that cannot be opened",
         ["M\t%MACRO", "\t%INCLUDE 'NONE.INC'", "\t%ENDM", "\tM", END],
         [";M\t%MACRO", ";\t%INCLUDE 'NONE.INC'", ";\t%ENDM", "\t;M", "\tlistoff",
          setln("NONE.INC"), Diag(4, 2000, "NONE.INC"), "\tliston", END],
         note="the unwritten %ENDM line still flushes the diagnostic"),

    # --- Include names and the include stack ------------------------------------------------
    case("a keyword names an include file; a number adds nothing to a name",
         ["\t%INCLUDE END", "\t%INCLUDE B1 2.INC", END],
         [setln("END", "\t%INCLUDE END\r\n"), "; end", RESETLN,
          setln("B1.INC", "\t%INCLUDE B1 2.INC\r\n"), "; b1", RESETLN, END],
         files={"END": text("; end"), "B1.INC": text("; b1")}),
    case("a failed include leaves no entry on the include stack",
         ["\t%INCLUDE 'I1.INC'", END],
         [setln("I1.INC", "\t%INCLUDE 'I1.INC'\r\n"), setln("I2.INC", "\t%INCLUDE 'I2.INC'\r\n"),
          setln("I3.INC", "\t%INCLUDE 'I3.INC'\r\n"), setln("I4.INC", "\t%INCLUDE 'I4.INC'\r\n"),
          setln("none", "\t%INCLUDE 'none'\r\n"), setln("I5.INC", "\t%INCLUDE 'I5.INC'\r\n"),
          Diag(2, 2000, "none", name="I4.INC"), "; in I5", *[RESETLN] * 5, END],
         files={"I1.INC": text("\t%INCLUDE 'I2.INC'"), "I2.INC": text("\t%INCLUDE 'I3.INC'"),
                "I3.INC": text("\t%INCLUDE 'I4.INC'"),
                "I4.INC": text("\t%INCLUDE 'none'", "\t%INCLUDE 'I5.INC'"),
                "I5.INC": text("; in I5")},
         note="with four files suspended the missing file is tried and dropped, "
              "so the fifth level still opens"),
    case("an %INCLUDE as the last line, without a line end",
         "\t%INCLUDE 'B.INC'",
         [setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), lf("; b"), RESETLN, END,
          Diag(2, 1003)],
         files={"B.INC": lf("; b")}),

    # Line numbers count on past 65535: a long file's diagnostics name
    # their own line, not one 65536 lines earlier.
    case("line numbers count past 65535: the inserted END of a long file",
         "\tNOP\r\n" * 65536, ["\tNOP\r\n" * 65536, END, Diag(65537, 1003)], quiet=True),
    case("line numbers count past 65535: an error at line 70,001",
         ["\tNOP\r\n" * 70000, "\t%IF 1/0", "\t%ENDIF", END],
         ["\tNOP\r\n" * 70000, ";\t%IF 1/0", Diag(70001, 2017), ";\t%ENDIF", END], quiet=True),
    {"name": "line numbers count past 65535: a fatal error at line 70,001",
     "files": {"A.asm": text("\tNOP\r\n" * 70000, "\t%INCLUDE 'A.asm'", END)},
     "args": ["A.asm", "QUIET"], "status": 1, "stdout": "", "outputs": {},
     "stderr": "Fatal Error P8012 (A.asm:70001): Include files nested too deeply"},

    # --- Fatal errors -------------------------------------------------------------------------
    {"name": "a DEFINE diagnostic still queued is lost at a fatal error",
     "files": {}, "args": ["A.asm", "DF=X,19Q"], "status": 1,
     "outputs": {"A.mxp": None}, "stdout": names("A.asm", "A.mxp"),
     "stderr": "Fatal Error P8009 (A.asm:0): Can't open input file 'A.asm'"},
    {"name": "a diagnostic of a call line is lost when its arguments are fatal",
     "files": {"A.asm": text("M\t%MACRO\tA,B", "\tDB\tA,B", "\t%ENDM",
                             "\tM\t%LATER,<" + "x" * (1 << 20) + ">", END)},
     "args": ["A.asm", "QUIET"], "status": 1, "stdout": "",
     "outputs": {"A.mxp": text(";M\t%MACRO\tA,B", ";\tDB\tA,B", ";\t%ENDM")},
     "stderr": "Fatal Error P8007 (A.asm:4): Macro too long or missing %ENDM",
     "note": "the 2018 of the first argument is queued, and a fatal error "
             "reports nothing that is queued"},
    {"name": "8010 with VERBOSE comes before the progress notice",
     "files": {"A.asm": text("\tNOP", END)}, "args": ["A.asm", "VERBOSE", "MF=nodir/OUT"],
     "status": 1, "outputs": {"A.mxp": None},
     "stdout": [BANNER, ..., "\n" + names("A.asm", "nodir/OUT.mxp")],
     "stderr": "Fatal Error P8010 (A.asm:0): Can't create macro expansion file "
               "'nodir/OUT.mxp'"},
    {"name": "8012 with VERBOSE: the dots so far and no closing line end",
     "files": {"A.asm": text("\t%INCLUDE 'R.INC'", END),
               "R.INC": text("; r", "\t%INCLUDE 'R.INC'")},
     "args": ["A.asm", "VERBOSE"], "status": 1,
     "outputs": {"A.mxp": self_include_output()},
     "stdout": verbose_head("A.asm", "A.mxp") + ["."],
     "stderr": "Fatal Error P8012 (R.INC:2): Include files nested too deeply",
     "note": "eleven lines are finished before the sixth file is to be opened"},

    # --- The console with VERBOSE --------------------------------------------------------------
    verbose("a diagnostic in mid-run breaks the row of dots",
            lines(11) + ["\tEQU\t1"] + lines(12) + [END],
            lines(11) + ["\tEQU\t1", Diag(12, 2013)] + lines(12) + [END],
            ".\n.\n"),
    verbose("a diagnostic on the 500th line follows the row's own line end",
            lines(499) + ["\tEQU\t1", END],
            lines(499) + ["\tEQU\t1", Diag(500, 2013), END],
            ROW + "\n\n"),
    verbose("the closing report has its line break before the closing line end",
            ["M\t%MACRO", "\tDB\t1", END, "\tDB\t2"],
            [";M\t%MACRO", ";\tDB\t1", ";" + END, Diag(3, 2012, written=False)],
            "\n\n"),
    verbose("a DEFINE diagnostic has its line break too",
            ["\tNOP", END], ["\tNOP", Diag(1, 2002), END], "\n\n", args=["DF=X,19Q"]),
    {"name": "QUIET VERBOSE keeps the line break before a diagnostic",
     "files": {"A.asm": text("\tNOP")}, "args": ["A.asm", "QUIET", "VERBOSE"],
     "outputs": {"A.mxp": text("\tNOP", END, Diag(2, 1003))},
     "stdout": [BANNER, ..., "\n" + PROGRESS_NOTICE + "\n"],
     "stderr": Diag(2, 1003).console},
    verbose("definition, expansion and include lines count for the dots: ten",
            *dots_source(1, False), ".\n", files=DOTS_FILES,
            note="3 definition lines, the call, its body line and %ENDM, the "
                 "%INCLUDE, two include lines and END"),
    verbose("definition, expansion, skipped and include lines: nineteen",
            *dots_source(3, True), ".\n", files=DOTS_FILES,
            note="the listing and include control lines do not count"),
    verbose("a '$' line is finished twice and counts two lines",
            ["$A", "$B", "$C", "$D", "$E", END], ["$A", "$B", "$C", "$D", "$E", END],
            ".\n",
            note="the statement head finishes a control line, and the dispatcher "
                 "finishes it again before writing it: 11 lines"),
    verbose("a skipped '$' line counts two lines",
            ["\t%IF\t0", "$A", "$B", "$C", "\t%ENDIF", "\tDB\t1", END],
            [";\t%IF\t0", ";$A", ";$B", ";$C", ";\t%ENDIF", "\tDB\t1", END],
            ".\n", note="1 + 3 * 2 + 3 = 10 lines"),
    verbose("a '$' line in an expansion counts two lines",
            ["M\t%MACRO", "$X", "\t%ENDM", "\tM", "\tM", "\tM", "\tM", END],
            [";M\t%MACRO", ";$X", ";\t%ENDM"] + expansion("\t;M", "$X") * 4 + [END],
            "..\n", note="3 + 4 * (1 + 2 + 1) + 1 = 20 lines"),
]
