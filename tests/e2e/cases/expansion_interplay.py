"""Expansion in combination: the evaluator's repairs as %IF, %REPT and %FOR
lines show them, arguments at their edges, NUL and %IFB on arguments and
items, symbols defined through chains of EQU and TEQ, blocks and
conditionals that start in one expansion and end elsewhere, %INCLUDE inside
an expansion, definitions made by expansions, labels drawn by nested frames,
misplaced closing statements in every kind of frame, and the diagnostics of
lines that an expansion does not write."""

from mxpcase import Diag, case, commented, expansion

# FWD has a forward reference in its definition: it carries SYM_UNDEF with
# the value 1. LATER is never defined.
FWD = "FWD\tEQU\tLATER+1"


# --- the evaluator's repairs and values in %IF ------------------------------


def probe(statement, holds, code=None, arg=None, note=None):
    """`statement` after the line FWD; `holds` tells which branch is
    processed, `code` the one diagnostic reported for the statement."""
    branches = (["\tDB 1", ";\t%ELSE", ";\tDB 2", ";\t%ENDIF"] if holds
                else [";\tDB 1", ";\t%ELSE", "\tDB 2", ";\t%ENDIF"])
    written = ([FWD, ";\t" + statement] + ([Diag(2, code, arg)] if code else [])
               + branches + ["\tEND"])
    return case("%s is %s" % (statement, "true" if holds else "false")
                + (" with %d" % code if code else ""),
                [FWD, "\t" + statement, "\tDB 1", "\t%ELSE", "\tDB 2", "\t%ENDIF",
                 "\tEND"], written, note=note)


IF_VALUES = [
    probe("%IF (1", True, 2021, note="the missing ')' is inserted"),
    probe("%IF 1 NOT 0", False, 2020, note="taken as 1 + NOT 0, which wraps to 0"),
    probe("%IF 5/0 +", False, 2019,
          note="the missing operand outranks the division; the 2018 that the "
               "forward reference adds is a second diagnostic"),
    probe("%IF ()", False, 2019),
    probe("%IF OR 2", True, 2019, note="an operator without its left operand: 2"),
    probe("%IF 2 +", False, 2019, note="a missing right operand makes the value 0"),
    probe("%IF 7 MOD 0 + 1", True, 2017),
    probe("%IF 1)", True, 1004, note="the ')' is left for the statement"),
    probe("%IF $", False, 2018),
    probe("%IF NUL", True),
    probe("%IF NUL ; comment", True),
    probe("%IF NUL X", False, note="the token NUL tests is consumed, not looked up"),
    probe("%IF NUL X Y", False, 2018,
          note="Y is read and not found before it ends the expression; its 1004 "
               "is a second diagnostic"),
    probe("%IF LATER+FWD", True, 1005, "FWD",
          note="the warning comes while the expression is read, before the 2018 "
               "that the forward reference adds"),
    probe("%IF (FWD", True, 1005, "FWD"),
    probe("%IF 2*(3+4) EQ 14", True),
    probe("%IF (NUL)", False, 2021, note="NUL consumes the ')' as the token it tests"),
    probe("%IF NOT 0 EQ 1", True),
    probe("%IF NOT 0 AND 0", False),
    probe("%IF -1 LT 0", False, note="comparisons are unsigned"),
    probe("%IF 1 LT 2 LT 3", False),
    probe("%IF HIGH 1234H EQ 12H", True),
    probe("%IF 'ABC' EQ 'AB'", True, note="only two characters count"),
    probe("%IF '\\n' EQ 10", True),
    probe("%IF '\\x41\\x42' EQ 'AB'", True),
    probe("%IF '\\xG' EQ 10H", True, 1006,
          note="a non-hex digit after \\x is converted all the same: G gives 16"),
    probe("%IF '\\x41\\x' EQ 4100H", True, 1006,
          note="\\x at the very end of a string counts as a character 0"),
    probe("%IF 'A\\' EQ 4100H", True, 2004,
          note="a backslash at the end of the contents stands for 0"),
]


# --- the evaluator's repairs and values in %REPT counts ------------------------


def rept(count, iterations, code=None, arg=None, note=None):
    """`%REPT count` over the body DB 1 after the line FWD."""
    statement = "\t%REPT " + count
    written = [FWD, ";" + statement] + ([Diag(2, code, arg)] if code else []) + [
        ";\tDB 1", ";\t%ENDREPT"]
    if iterations:
        written += ["\tlistoff"] + ["\tDB 1"] * iterations + ["\tliston"]
    return case("%%REPT %s gives %d iterations" % (count, iterations)
                + (" with %d" % code if code else ""),
                [FWD, statement, "\tDB 1", "\t%ENDREPT", "\tDB 2", "\tEND"],
                written + ["\tDB 2", "\tEND"], note=note)


REPT_COUNTS = [
    rept("(2", 2, 2021),
    rept("* 3", 3, 2019, note="no forward reference: no iteration is lost"),
    rept("1 NOT 0", 0, 2020),
    rept("()", 0, 2019),
    rept("6/0", 0, 2017),
    rept("2)", 2, 1004),
    rept("(1)(2)", 1, 1004, note="the second group is junk"),
    rept("'AB' AND 3", 2),
    rept("'\\x02'", 2),
    rept("HIGH 0203H", 2),
    rept("NUL", 1, note="0FFFFH is negative: one iteration"),
    rept("NUL X", 0),
    rept("$", 0, 2018),
    rept("FWD", 1, 1005, "FWD",
         note="a symbol left undefined warns and counts with its value"),
]


# --- counted %FOR at its edges ---------------------------------------------------


def loop(header, values, code=None, note=None):
    """`%FOR header` over the body DB X: `values` are the texts X takes."""
    statement = "\t%FOR " + header
    written = [";" + statement] + ([Diag(1, code)] if code else []) + [
        ";\tDB X", ";\t%ENDFOR", "\tlistoff"] + ["\tDB " + v for v in values] + [
        "\tliston", "\tEND"]
    return case("%%FOR %s" % header + (" gives %d" % code if code else ""),
                [statement, "\tDB X", "\t%ENDFOR", "\tEND"], written, note=note)


NAME33 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"

FOR_EDGES = [
    loop("X = -32768 TO 0 BY -1", [],
         note="the test is made without 16-bit wrap: 32768 > 0, so no iteration"),
    loop("X = -32767 TO -32768 BY -1", ["-32767", "-32768"],
         note="the value passing below -32768 ends the block"),
    loop("X = 32766 TO 32767 BY 2", ["32766"],
         note="the value passing above 32767 ends the block"),
    loop("X = 0FFFFH TO 1", ["-1", "0", "1"], note="bounds are signed"),
    loop("X = 'A' TO 'C'", ["65", "66", "67"]),
    loop("X = 5 TO 1 BY -2", ["5", "3", "1"]),
    loop("X = 1 TO 3 BY -1", []),
    loop("X = 1 TO 2 BY 0FFFFH", []),
    loop("X = (1 TO 2", ["1", "2"], 2021, note="TO ends the first bound"),
    case("a FOR variable of 33 characters is matched by its first 32",
         ["\t%FOR " + NAME33 + " = 1 TO 1",
          "\tDB\t%s,%s,%s" % (NAME33, NAME33[:32] + "7", NAME33[:32]), "\t%ENDFOR",
          "\tEND"],
         [";\t%FOR " + NAME33 + " = 1 TO 1",
          ";\tDB\t%s,%s,%s" % (NAME33, NAME33[:32] + "7", NAME33[:32]), ";\t%ENDFOR",
          "\tlistoff", "\tDB\t1,1,1", "\tliston", "\tEND"]),
    case("a label on FOR warns and the block runs",
         ["L\t%FOR I = 1 TO 2", "\tDB\tI", "\t%ENDFOR", "\tEND"],
         [";L\t%FOR I = 1 TO 2", Diag(1, 1002), ";\tDB\tI", ";\t%ENDFOR", "\tlistoff",
          "\tDB\t1", "\tDB\t2", "\tliston", "\tEND"]),
]


# --- arguments at their edges ---------------------------------------------------

SHOW = ["SHOW\t%MACRO\tA,B,C", "\tDB\t[A] [B] [C]", "\t%ENDM"]

# operands of a call, the three texts bound, and the call line's diagnostic
ARGUMENTS = [
    ("<a>b", "a", "b", "", None),
    ("<a> ,b", "a", "b", "", None),
    ("a^,b", "a^", "b", "", None),
    ("a<b,c>", "a<b", "c>", "", None),
    ("^%3+4", "%3+4", "", "", None),
    ("^^x", "^x", "", "", None),
    ("%3 + 4,5", "7", "5", "", None),
    ("%3 4,5", "3", "", "5", None),
    ("%1,%2,%3", "1", "2", "3", None),
    ("%,x", "0", "x", "", (2019,)),
    ("<a;b>", "a", "", "", (2011,)),
    ("%ENDIF,%IF", "%ENDIF", "%IF", "", None),
    ("%'\\t',%'\\x4A'", "9", "74", "", None),
    ("%FWD", "1", "", "", (1005, "FWD")),
    ("<a^;b>", "a;b", "", "", None),
    ("<^'x>", "'x", "", "", None),
    ("<'a>b'>", "'a>b'", "", "", None),
    ("<a ,b>", "a ,b", "", "", None),
]


def arguments_case():
    source = [FWD] + SHOW
    written = [FWD] + commented(*SHOW)
    for i, (operands, a, b, c, diag) in enumerate(ARGUMENTS):
        source.append("\tSHOW\t" + operands)
        d = Diag(len(source), *diag) if diag else None
        written += expansion("\t;SHOW\t" + operands,
                             "\tDB\t[%s] [%s] [%s]" % (a, b, c), diag=d)
    return case("argument edges: brackets, '^' and '%' and what follows them",
                source + ["\tEND"], written + ["\tEND"],
                note="'^' is special only first in an argument or inside brackets; "
                     "a '%' argument reads an expression across blanks and takes "
                     "the token after it as the separator")


# --- a block opened by a call takes the macro's closing line -------------------

# The argument makes the body's first line a block statement, whose body then
# runs to the macro's own closing line. When the block is done the macro
# resumes at the end of its stored body, with no closing line left: the
# inserted END ends the run there, without the macro's listing-on line, and
# the source lines after the call are never read.
TAKEN = ["M\t%MACRO\tP", "\t&P", "\tNOP", "\t%ENDREPT"]


def closing_line_taken(block, lines, args=()):
    """`M <block>`; `lines` are what the macro's expansion writes before the
    inserted END."""
    call = "\tM\t<%s>" % block
    return case("a %s block opened by a call takes the body's closing line%s"
                % (block, " with " + " ".join(args) if args else ""),
                TAKEN + [call, "\tDB\t1", "\tEND"],
                commented(*TAKEN) + ["\t;M\t<%s>" % block, "\tlistoff"] + lines
                + ["\tEND", Diag(5, 1003)], args=args)


BLOCK_TAKES_CLOSING_LINE = [
    closing_line_taken("%REPT 2", ["\tlistoff", "\tNOP", "\tNOP", "\tliston"]),
    closing_line_taken("%REPT 2", [";\t%REPT 2", ";\tNOP", ";\t%ENDREPT", "\tlistoff",
                                   "\tNOP", ";\t%ENDREPT", "\tNOP", ";\t%ENDREPT",
                                   "\tliston"], args=["SHOWCOMMENTS"]),
    closing_line_taken("%REPT 0", []),
    closing_line_taken("%FOR I = 1 TO 2", ["\tlistoff", "\tNOP", "\tNOP", "\tliston"]),
]


CASES = IF_VALUES + REPT_COUNTS + FOR_EDGES + [
    arguments_case(),

    # NUL and %IFB on arguments and items.
    case("IF NUL on a macro argument",
         ["N\t%MACRO\tA", "\t%IF NUL A", "\tDB\t'none'", "\t%ELSE", "\tDB\tA", "\t%ENDIF",
          "\t%ENDM", "\tN", "\tN\tX", "\tN\t<>", "\tN\t<X Y>", "\tEND"],
         [*commented("N\t%MACRO\tA", "\t%IF NUL A", "\tDB\t'none'", "\t%ELSE", "\tDB\tA",
                     "\t%ENDIF", "\t%ENDM"),
          *expansion("\t;N", "\tDB\t'none'"),
          *expansion("\t;N\tX", "\tDB\tX"),
          *expansion("\t;N\t<>", "\tDB\t'none'"),
          *expansion("\t;N\t<X Y>", Diag(11, 2018), "\tDB\tX Y"),
          "\tEND"],
         note="an empty argument leaves NUL before the line end; with X Y the "
              "name Y ends the expression as a forward reference"),
    case("IFB on the items of a list block",
         ["\t%FOR X IN A,,B", "\t%IFB X", "\tDB\t'empty'", "\t%ELSE", "\tDB\tX",
          "\t%ENDIF", "\t%ENDFOR", "\tEND"],
         [*commented("\t%FOR X IN A,,B", "\t%IFB X", "\tDB\t'empty'", "\t%ELSE",
                     "\tDB\tX", "\t%ENDIF", "\t%ENDFOR"),
          "\tlistoff", "\tDB\tA", "\tDB\t'empty'", "\tDB\tB", "\tliston", "\tEND"]),
    case("IFEQ with a '%' argument in a counted block",
         ["\t%FOR I = 1 TO 3", "\t%IFEQ %I*2,4", "\tDB\tI", "\t%ENDIF", "\t%ENDFOR",
          "\tEND"],
         [*commented("\t%FOR I = 1 TO 3", "\t%IFEQ %I*2,4", "\tDB\tI", "\t%ENDIF",
                     "\t%ENDFOR"),
          "\tlistoff", "\tDB\t2", "\tliston", "\tEND"]),
    case("the argument texts of IFB and IFEQ are released in every iteration",
         ["\t%REPT 2000", "\t%IFB <" + "x" * 200 + ">", "\tDB\t0", "\t%ENDIF",
          "\t%IFEQ <" + "y" * 200 + ">,<" + "y" * 200 + ">", "\tNOP", "\t%ENDIF",
          "\t%ENDREPT", "\tEND"],
         [*commented("\t%REPT 2000", "\t%IFB <" + "x" * 200 + ">", "\tDB\t0", "\t%ENDIF",
                     "\t%IFEQ <" + "y" * 200 + ">,<" + "y" * 200 + ">", "\tNOP",
                     "\t%ENDIF", "\t%ENDREPT"),
          "\tlistoff"] + ["\tNOP"] * 2000 + ["\tliston", "\tEND"],
         note="kept, the texts would need 1.2 MB of expansion stack"),

    # Symbols through chains of EQU and TEQ.
    case("SYM_UNDEF through a chain of EQU and TEQ",
         ["A\tEQU\tB", "C\tEQU\tA+1", "\t%IF C EQ 1", "\tDB\t1", "\t%ENDIF", "\t%IF A",
          "\tDB\t2", "\t%ENDIF", "B\tEQU\t5", "\t%IFDEF A", "\tDB\t3", "\t%ENDIF",
          "A\tTEQ\tB", "\t%IF A EQ 5", "\tDB\t4", "\t%ENDIF", "\tEND"],
         ["A\tEQU\tB", "C\tEQU\tA+1", ";\t%IF C EQ 1", "\tDB\t1", ";\t%ENDIF", ";\t%IF A",
          Diag(6, 1005, "A"), ";\tDB\t2", ";\t%ENDIF", "B\tEQU\t5", ";\t%IFDEF A",
          ";\tDB\t3", ";\t%ENDIF", "A\tTEQ\tB", ";\t%IF A EQ 5", "\tDB\t4", ";\t%ENDIF",
          "\tEND"],
         note="A is in the table, so C is defined; A stays undefined until it "
              "is defined again"),
    case("a symbol defined in terms of itself is defined",
         ["CNT\tTEQ\tCNT+1", "CNT\tTEQ\tCNT+1", "\t%IFDEF CNT", "\tDB\t1", "\t%ENDIF",
          "\t%IF CNT EQ 2", "\tDB\t2", "\t%ENDIF", "SELF\tEQU\tSELF", "\t%IFDEF SELF",
          "\tDB\t3", "\t%ENDIF", "\tEND"],
         ["CNT\tTEQ\tCNT+1", "CNT\tTEQ\tCNT+1", ";\t%IFDEF CNT", "\tDB\t1", ";\t%ENDIF",
          ";\t%IF CNT EQ 2", "\tDB\t2", ";\t%ENDIF", "SELF\tEQU\tSELF", ";\t%IFDEF SELF",
          "\tDB\t3", ";\t%ENDIF", "\tEND"],
         note="the entry is created before its operand is evaluated, so the "
              "operand finds it (value 0, no forward reference)"),

    # Switch details.
    case("an empty SWITCH selector is 0 and an empty CASE matches it",
         ["\t%SWITCH", "\t%CASE 1", "\tDB 1", "\t%CASE", "\tDB 2", "\t%ENDSW", "\tEND"],
         [";\t%SWITCH", Diag(1, 2019), ";\t%CASE 1", ";\tDB 1", ";\t%CASE", Diag(4, 2019),
          "\tDB 2", ";\t%ENDSW", "\tEND"]),
    case("CASE with an undefined symbol warns; cases after the selected one "
         "are not selected, not even CASE 0",
         [FWD, "\t%SWITCH 1", "\t%CASE FWD", "\tDB 1", "\t%CASE 0", "\tDB 2", "\t%DEFAULT",
          "\tDB 3", "\t%ENDSW", "\tEND"],
         [FWD, ";\t%SWITCH 1", ";\t%CASE FWD", Diag(3, 1005, "FWD"), "\tDB 1", ";\t%CASE 0",
          ";\tDB 2", ";\t%DEFAULT", ";\tDB 3", ";\t%ENDSW", "\tEND"]),
    case("text after ELSE, ENDIF, DEFAULT and ENDSW is not looked at",
         ["\t%IF 0", "\t%ELSE 5", "\tDB 1", "\t%ENDIF foo", "\t%IF 1", "\tDB 2",
          "\t%ELSE (", "\tDB 3", "\t%ENDIF", "\t%SWITCH 2", "\t%DEFAULT bar", "\tDB 4",
          "\t%ENDSW baz", "\tEND"],
         [";\t%IF 0", ";\t%ELSE 5", "\tDB 1", ";\t%ENDIF foo", ";\t%IF 1", "\tDB 2",
          ";\t%ELSE (", ";\tDB 3", ";\t%ENDIF", ";\t%SWITCH 2", ";\t%DEFAULT bar",
          "\tDB 4", ";\t%ENDSW baz", "\tEND"]),
    case("a switch in every iteration of a counted block",
         ["\t%FOR I = 1 TO 3", "\t%SWITCH I", "\t%CASE 1", "\tDB\t'one'", "\t%CASE 2",
          "\tDB\t'two'", "\t%DEFAULT", "\tDB\tI", "\t%ENDSW", "\t%ENDFOR", "\tEND"],
         [*commented("\t%FOR I = 1 TO 3", "\t%SWITCH I", "\t%CASE 1", "\tDB\t'one'",
                     "\t%CASE 2", "\tDB\t'two'", "\t%DEFAULT", "\tDB\tI", "\t%ENDSW",
                     "\t%ENDFOR"),
          "\tlistoff", "\tDB\t'one'", "\tDB\t'two'", "\tDB\t3", "\tliston", "\tEND"]),

    case("a skipped macro definition holding ELSE ends the skip there",
         ["\t%IF 0", "M\t%MACRO", "\tDB 1", "\t%ELSE", "\tDB 2", "\t%ENDM", "\t%ENDIF",
          "\tEND"],
         [";\t%IF 0", ";M\t%MACRO", ";\tDB 1", ";\t%ELSE", "\tDB 2", ";\t%ENDM",
          ";\t%ENDIF", Diag(7, 2007), "\tEND"],
         note="skipped lines are only counted as IF openers and ENDIFs; the %ENDM "
              "is then carried out outside any expansion"),
    case("a switch skip does not count IF blocks",
         ["\t%SWITCH 1", "\t%CASE 2", "\t%IF 1", "\t%CASE 1", "\tDB 1", "\t%ENDIF",
          "\t%ENDSW", "\tEND"],
         [";\t%SWITCH 1", ";\t%CASE 2", ";\t%IF 1", ";\t%CASE 1", "\tDB 1", ";\t%ENDIF",
          ";\t%ENDSW", "\tEND"]),

    # Conditionals keep no state between statements.
    case("an IF opened in an expansion is ended by an ELSE after the call",
         ["M\t%MACRO", "\t%IF 1", "\tDB 1", "\t%ENDM", "\tM", "\t%ELSE", "\tDB 2",
          "\t%ENDIF", "\tDB 3", "\tEND"],
         [*commented("M\t%MACRO", "\t%IF 1", "\tDB 1", "\t%ENDM"),
          *expansion("\t;M", "\tDB 1"),
          ";\t%ELSE", ";\tDB 2", ";\t%ENDIF", "\tDB 3", "\tEND"]),
    case("a false IF in a block body skips to the body's end and meets the "
         "inserted END",
         ["\t%REPT 2", "\t%IF 0", "\tDB 1", "\t%ENDREPT", "\tDB 2", "\tEND"],
         [";\t%REPT 2", ";\t%IF 0", ";\tDB 1", ";\t%ENDREPT", "\tlistoff", "\tEND",
          Diag(4, 1003)],
         note="the skipped %ENDREPT does not end the iteration; 1003 hides 2015 and "
              "the run ends"),

    # %INCLUDE inside an expansion.
    case("an include file read in an expansion follows the expansion",
         ["M\t%MACRO", "\tDB\t1", "\t%INCLUDE 'X.INC'", "\tEQU\t2", "\t%ENDM", "\tM",
          "\tDB\t3", "\tEND"],
         [*commented("M\t%MACRO", "\tDB\t1", "\t%INCLUDE 'X.INC'", "\tEQU\t2", "\t%ENDM"),
          *expansion("\t;M", "\tDB\t1", "$SETLN(X.INC)", "\tEQU\t2",
                     Diag(0, 2013, name="X.INC")),
          "\tDB\t9", "$RESETLN", "\tDB\t3", "\tEND"],
         files={"X.INC": "\tDB\t9\r\n"},
         note="the rest of the body comes first; its diagnostics already name the "
              "include file, at line 0"),
    case("an include in an expansion with SHOWCOMMENTS",
         ["M\t%MACRO", "\tDB\t1", "\t%INCLUDE 'X.INC'", "\tEQU\t2", "\t%ENDM", "\tM",
          "\tDB\t3", "\tEND"],
         [*commented("M\t%MACRO", "\tDB\t1", "\t%INCLUDE 'X.INC'", "\tEQU\t2", "\t%ENDM"),
          *expansion("\t;M", "\tDB\t1", "$SETLN(X.INC);\t%INCLUDE 'X.INC'", "\tEQU\t2",
                     Diag(0, 2013, name="X.INC"), ";\t%ENDM"),
          "\tDB\t9", "$RESETLN", "\tDB\t3", "\tEND"],
         args=["SHOWCOMMENTS"], files={"X.INC": "\tDB\t9\r\n"}),
    case("an include in each iteration of a block",
         ["\t%REPT 2", "\t%INCLUDE 'X.INC'", "\t%ENDREPT", "\tDB\t3", "\tEND"],
         [";\t%REPT 2", ";\t%INCLUDE 'X.INC'", ";\t%ENDREPT", "\tlistoff",
          "$SETLN(X.INC)", "$SETLN(X.INC)", "\tliston", "\tDB\t9", "$RESETLN", "\tDB\t9",
          "$RESETLN", "\tDB\t3", "\tEND"],
         files={"X.INC": "\tDB\t9\r\n"},
         note="the second inclusion suspends the first before either is read"),

    case("an include file missing in an expansion: 2000 with the next line",
         ["M\t%MACRO", "\t%INCLUDE 'none.inc'", "\tDB\t1", "\t%ENDM", "\tM", "\tDB\t2",
          "\tEND"],
         [*commented("M\t%MACRO", "\t%INCLUDE 'none.inc'", "\tDB\t1", "\t%ENDM"),
          *expansion("\t;M", "$SETLN(none.inc)", "\tDB\t1", Diag(5, 2000, "none.inc")),
          "\tDB\t2", "\tEND"]),
    case("a character block in a macro sees the argument as re-read text",
         ["S\t%MACRO\tT", "\t%FOR C CHARS T", "\tDB\tC", "\t%ENDFOR", "\t%ENDM",
          "\tS\t<A B>", "\tS\t<<A B>>", "\tEND"],
         [*commented("S\t%MACRO\tT", "\t%FOR C CHARS T", "\tDB\tC", "\t%ENDFOR",
                     "\t%ENDM"),
          *expansion("\t;S\t<A B>", Diag(6, 1004), "\tlistoff", "\tDB\tA", "\tliston"),
          *expansion("\t;S\t<<A B>>", "\tlistoff", "\tDB\tA", "\tDB\t ", "\tDB\tB",
                     "\tliston"),
          "\tEND"],
         note="substituted, A B is two arguments of which CHARS takes one"),

    case("a substituted line that begins with ';' is left out of the expansion",
         ["M\t%MACRO\tA", "&A", "\tDB\t1", "\t%ENDM", "\tM\t<^;x>", "\tEND"],
         [*commented("M\t%MACRO\tA", "&A", "\tDB\t1", "\t%ENDM"),
          *expansion("\t;M\t<^;x>", "\tDB\t1"), "\tEND"],
         note="the first byte of the substituted line decides, as for a comment line"),
    case("a substituted line that begins with ';' with SHOWCOMMENTS",
         ["M\t%MACRO\tA", "&A", "\tDB\t1", "\t%ENDM", "\tM\t<^;x>", "\tEND"],
         [*commented("M\t%MACRO\tA", "&A", "\tDB\t1", "\t%ENDM"),
          *expansion("\t;M\t<^;x>", ";x", "\tDB\t1", ";\t%ENDM"), "\tEND"],
         args=["SHOWCOMMENTS"]),

    # Definitions made by expansions take the enclosing arguments.
    case("a block defines one macro per item",
         ["\t%FOR N IN A,B", "M&N\t%MACRO", "\tDB\tN", "\t%ENDM", "\t%ENDFOR", "\tMA",
          "\tMB", "\tEND"],
         [*commented("\t%FOR N IN A,B", "M&N\t%MACRO", "\tDB\tN", "\t%ENDM", "\t%ENDFOR"),
          "\tlistoff", "\tliston",
          *expansion("\t;MA", "\tDB\tA"),
          *expansion("\t;MB", "\tDB\tB"),
          "\tEND"]),
    case("an inner definition whose formal is the outer formal",
         ["OUTER\t%MACRO\tA", "INNER\t%MACRO\tA", "\tDB\tA", "\t%ENDM", "\t%ENDM",
          "\tOUTER\tQ", "\tINNER\t5", "\tOUTER", "\tINNER\t6", "\tEND"],
         [*commented("OUTER\t%MACRO\tA", "INNER\t%MACRO\tA", "\tDB\tA", "\t%ENDM",
                     "\t%ENDM"),
          *expansion("\t;OUTER\tQ"),
          *expansion("\t;INNER\t5", "\tDB\t5"),
          *expansion("\t;OUTER"),
          *expansion("\t;INNER\t6", "\tDB\t"),
          "\tEND"],
         note="called with Q the inner macro gets the formal Q; called with "
              "nothing it gets no formal, so its body keeps the empty text"),
    case("an argument passed on is read again as plain text",
         ["INNER\t%MACRO\tP,Q", "\tDB\t[P] [Q]", "\t%ENDM", "OUTER\t%MACRO\tX",
          "\tINNER\tX", "\t%ENDM", "\tOUTER\t<a,b>", "\tOUTER\t<<a,b>>", "\tINNER\tQ,P",
          "\tEND"],
         [*commented("INNER\t%MACRO\tP,Q", "\tDB\t[P] [Q]", "\t%ENDM",
                     "OUTER\t%MACRO\tX", "\tINNER\tX", "\t%ENDM"),
          *expansion("\t;OUTER\t<a,b>", *expansion("\t;INNER\ta,b", "\tDB\t[a] [b]")),
          *expansion("\t;OUTER\t<<a,b>>",
                     *expansion("\t;INNER\t<a,b>", "\tDB\t[a,b] []")),
          *expansion("\t;INNER\tQ,P", "\tDB\t[Q] [P]"),
          "\tEND"],
         note="an argument's text is never scanned for references"),

    # Formal and local lists.
    case("entries of the formal list taken by non-names",
         ["M\t%MACRO\t'X',Y", "X:\tDB\tX,Y", "\t%ENDM", "D\t%MACRO\tA,A", "\tDB\tA",
          "\t%ENDM", "L\t%MACRO", "\t%LOCAL\t5,T", "\tDW\tT", "\t%ENDM", "\tM\t1,2",
          "\tD\t1,2", "\tL", "\tEND"],
         [";M\t%MACRO\t'X',Y", Diag(1, 2010), ";X:\tDB\tX,Y", ";\t%ENDM",
          ";D\t%MACRO\tA,A", ";\tDB\tA", ";\t%ENDM", ";L\t%MACRO", ";\t%LOCAL\t5,T",
          Diag(8, 2010), ";\tDW\tT", ";\t%ENDM",
          *expansion("\t;M\t1,2", "1:\tDB\t1,2"),
          *expansion("\t;D\t1,2", "\tDB\t1"),
          *expansion("\t;L", "\tDW\t??0001"),
          "\tEND"],
         note="a string formal takes its contents as the name; of two equal "
              "names the first entry wins; the number in %LOCAL takes the first "
              "label"),
    case("a name used before its LOCAL statement stays as written",
         ["M\t%MACRO", "\tJMP\tL", "\t%LOCAL\tL", "L:\tJMP\tL", "\t%ENDM", "\tM", "\tEND"],
         [*commented("M\t%MACRO", "\tJMP\tL", "\t%LOCAL\tL", "L:\tJMP\tL", "\t%ENDM"),
          *expansion("\t;M", "\tJMP\tL", "??0000:\tJMP\t??0000"),
          "\tEND"]),
    case("END among the operands stops the encoding of a body line",
         ["M\t%MACRO\tA,B", "\tmov\ta,b", "\tDB\tA,END,B", "\t%ENDM", "\tM\tX,Y", "\tEND"],
         [*commented("M\t%MACRO\tA,B", "\tmov\ta,b", "\tDB\tA,END,B", "\t%ENDM"),
          *expansion("\t;M\tX,Y", "\tmov\tX,Y", "\tDB\tX,END,B"),
          "\tEND"],
         note="references are found without regard to case; after END the rest "
              "of the line is copied as written"),

    case("'^', '&' and strings in the operation and operand fields of a body",
         ["E\t%MACRO\tA,B", "\t^A", "\tDB\t^'&A',^^,A^", "\tDB\t'\\&A','\\x&A','&A\\x41'",
          "\tDB\tA&&B,A&&&B", "\t'&A'", "\t%ENDM", "\tE\tZZ,YY", "\tEND"],
         [*commented("E\t%MACRO\tA,B", "\t^A", "\tDB\t^'&A',^^,A^",
                     "\tDB\t'\\&A','\\x&A','&A\\x41'", "\tDB\tA&&B,A&&&B", "\t'&A'",
                     "\t%ENDM"),
          *expansion("\t;E\tZZ,YY", "\t^ZZ", "\tDB\t'&A',^,ZZ",
                     "\tDB\t'\\ZZ','\\x&A','ZZ\\x41'", "\tDB\tZZYY,ZZ&YY", "\t'&A'"),
          "\tEND"],
         note="a '^' as the operation is the statement token and protects nothing; "
              "after '^' a string is copied as written and '^' before the line end "
              "vanishes; in a string '\\' takes one character and '\\x' two or "
              "three, and an '&' before a run marks it whatever stands before the "
              "'&'; an '&' between two others touches no reference; a string as the "
              "operation is copied as written"),

    # Labels drawn by nested frames.
    case("a block inside a macro has its own local labels",
         ["M\t%MACRO", "\t%LOCAL\tA", "A:\tNOP", "\t%REPT 2", "\t%LOCAL\tB", "B:\tJMP\tA",
          "\t%ENDREPT", "\t%ENDM", "\tM", "\tEND"],
         [*commented("M\t%MACRO", "\t%LOCAL\tA", "A:\tNOP", "\t%REPT 2", "\t%LOCAL\tB",
                     "B:\tJMP\tA", "\t%ENDREPT", "\t%ENDM"),
          *expansion("\t;M", "??0000:\tNOP",
                     "\tlistoff", "??0001:\tJMP\t??0000", "??0002:\tJMP\t??0000",
                     "\tliston"),
          "\tEND"],
         note="the inner %LOCAL is stored with the body and declared when the "
              "block is captured"),
    case("a macro with a local label called in a block with one",
         ["M\t%MACRO", "\t%LOCAL\tX", "X:\tNOP", "\t%ENDM", "\t%REPT 2", "\t%LOCAL\tY",
          "Y:\tM", "\t%ENDREPT", "\tEND"],
         [*commented("M\t%MACRO", "\t%LOCAL\tX", "X:\tNOP", "\t%ENDM", "\t%REPT 2",
                     "\t%LOCAL\tY", "Y:\tM", "\t%ENDREPT"),
          "\tlistoff",
          *expansion("??0000:\t;M", "??0001:\tNOP"),
          *expansion("??0002:\t;M", "??0003:\tNOP"),
          "\tliston", "\tEND"]),

    # %EXITM in nested frames.
    case("EXITM in a macro called in a block ends the macro only",
         ["M\t%MACRO", "\tDB\t1", "\t%EXITM", "\tDB\t2", "\t%ENDM", "\t%REPT 2", "\tM",
          "\tDB\t3", "\t%ENDREPT", "\tEND"],
         [*commented("M\t%MACRO", "\tDB\t1", "\t%EXITM", "\tDB\t2", "\t%ENDM", "\t%REPT 2",
                     "\tM", "\tDB\t3", "\t%ENDREPT"),
          "\tlistoff",
          *expansion("\t;M", "\tDB\t1"), "\tDB\t3",
          *expansion("\t;M", "\tDB\t1"), "\tDB\t3",
          "\tliston", "\tEND"]),
    case("EXITM in a macro called by a macro ends the inner one only",
         ["INR\t%MACRO", "\tDB\t1", "\t%EXITM", "\tDB\t2", "\t%ENDM", "OUT\t%MACRO",
          "\tINR", "\tDB\t3", "\t%ENDM", "\tOUT", "\tEND"],
         [*commented("INR\t%MACRO", "\tDB\t1", "\t%EXITM", "\tDB\t2", "\t%ENDM",
                     "OUT\t%MACRO", "\tINR", "\tDB\t3", "\t%ENDM"),
          *expansion("\t;OUT", *expansion("\t;INR", "\tDB\t1"), "\tDB\t3"),
          "\tEND"]),

    case("a local label in a character block, one per character",
         ["\t%FOR C CHARS AB", "\t%LOCAL L", "L:\tDB\tC", "\t%ENDFOR", "\tEND"],
         [*commented("\t%FOR C CHARS AB", "\t%LOCAL L", "L:\tDB\tC", "\t%ENDFOR"),
          "\tlistoff", "??0000:\tDB\tA", "??0001:\tDB\tB", "\tliston", "\tEND"]),
    case("an END made by substitution ends the run inside an expansion",
         ["M\t%MACRO\tA", "\t&A", "\tDB\t1", "\t%ENDM", "\tM\tEND", "\tDB\t2", "\tEND"],
         [*commented("M\t%MACRO\tA", "\t&A", "\tDB\t1", "\t%ENDM"),
          "\t;M\tEND", "\tlistoff", "\tEND"],
         note="'&A' in the operation field is replaced; the END it yields is "
              "written unchanged and nothing after it is read"),
    *BLOCK_TAKES_CLOSING_LINE,

    # Blocks without iterations inside a macro or a block: the enclosing
    # expansion goes on after them.
    case("REPT counts taken from an enclosing loop, 0 among them",
         ["\t%FOR I = 0 TO 2", "\t%REPT I", "\tDB\tI", "\t%ENDREPT", "\tDB\t9",
          "\t%ENDFOR", "\tEND"],
         [*commented("\t%FOR I = 0 TO 2", "\t%REPT I", "\tDB\tI", "\t%ENDREPT",
                     "\tDB\t9", "\t%ENDFOR"),
          "\tlistoff", "\tDB\t9", "\tlistoff", "\tDB\t1", "\tliston", "\tDB\t9",
          "\tlistoff", "\tDB\t2", "\tDB\t2", "\tliston", "\tDB\t9", "\tliston",
          "\tEND"]),
    case("empty blocks in a macro body are passed over",
         ["M\t%MACRO\tN", "\t%FOR I = 1 TO N", "\tDB\tI", "\t%ENDFOR", "\t%REPT N",
          "\tDB\t8", "\t%ENDREPT", "\tDB\t9", "\t%ENDM", "\tM\t0", "\tM\t1", "\tEND"],
         [*commented("M\t%MACRO\tN", "\t%FOR I = 1 TO N", "\tDB\tI", "\t%ENDFOR",
                     "\t%REPT N", "\tDB\t8", "\t%ENDREPT", "\tDB\t9", "\t%ENDM"),
          *expansion("\t;M\t0", "\tlistoff", "\tliston", "\tDB\t9"),
          *expansion("\t;M\t1", "\tlistoff", "\tDB\t1", "\tliston", "\tlistoff",
                     "\tDB\t8", "\tliston", "\tDB\t9"),
          "\tEND"]),

    # Misplaced %ENDREPT: error 2008; a macro goes on, a list or character
    # block ends there.
    case("ENDREPT in a macro expansion gives 2008 and the macro goes on",
         ["M\t%MACRO", "\tDB\t1", "%ENDREPT", "\tDB\t2", "\t%ENDM", "\tM", "\tEND"],
         [*commented("M\t%MACRO", "\tDB\t1", "%ENDREPT", "\tDB\t2", "\t%ENDM"),
          *expansion("\t;M", "\tDB\t1", "\tDB\t2", Diag(6, 2008)),
          "\tEND"]),
    case("ENDREPT closing a list block gives 2008 and ends the block",
         ["\t%FOR X IN A,B", "\tDB\tX", "\t%ENDREPT", "\tDB\t9", "\tEND"],
         [";\t%FOR X IN A,B", ";\tDB\tX", ";\t%ENDREPT", "\tlistoff", "\tDB\tA", "\tliston",
          "\tDB\t9", Diag(4, 2008), "\tEND"],
         note="the block ends as a misplaced %ENDM ends it, without further items; "
              "the 2008 goes out with the next line written"),
    case("ENDREPT closing a character block gives 2008 and ends the block",
         ["\t%FOR C CHARS XY", "\tDB\tC", "\t%ENDREPT", "\tDB\t9", "\tEND"],
         [";\t%FOR C CHARS XY", ";\tDB\tC", ";\t%ENDREPT", "\tlistoff", "\tDB\tX", "\tliston",
          "\tDB\t9", Diag(4, 2008), "\tEND"]),

    # Lines that an expansion does not write still report their diagnostics.
    case("diagnostics of statements left out of an expansion",
         ["M\t%MACRO", "\t%REPT 2 3", "\tDB\t1", "\t%ENDREPT", "L\t%ENDIF", "\t%IF 0",
          "\t%ELSEIF LATER", "\tDB\t2", "\t%ENDIF", "\t%ENDM", "\tM", "\tEND"],
         [*commented("M\t%MACRO", "\t%REPT 2 3", "\tDB\t1", "\t%ENDREPT", "L\t%ENDIF",
                     "\t%IF 0", "\t%ELSEIF LATER", "\tDB\t2", "\t%ENDIF", "\t%ENDM"),
          *expansion("\t;M", Diag(11, 1004), "\tlistoff", "\tDB\t1", "\tDB\t1",
                     "\tliston", Diag(11, 1002), Diag(11, 2018)),
          "\tEND"],
         note="each diagnostic follows the last line written and carries the "
              "call line's number"),
]
