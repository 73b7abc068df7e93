"""Conditional blocks: the %IF family with %ELSE, %ELSEIF and %ENDIF, the
tests each opener makes, nested skips, END inside a skip, stray closers,
what a skipped line does (nothing), and conditionals inside expansions."""

from mxpcase import Diag, case


# Symbols and a macro for the tests below: FWD has a forward reference in
# its definition (so it carries SYM_UNDEF, with the value 1); LATER is never
# defined; MAC is a macro, not a symbol.
SETUP = ["FWD\tEQU\tLATER+1", "ONE\tEQU\t1", "TWO\tTEQ\t2", "MAC\t%MACRO", "\t%ENDM"]
SETUP_WRITTEN = ["FWD\tEQU\tLATER+1", "ONE\tEQU\t1", "TWO\tTEQ\t2", ";MAC\t%MACRO",
                 ";\t%ENDM"]


def test(statement, holds, code=None, text=None, args=(), note=None):
    """`statement` opens a block with both branches; `holds` tells which one
    is processed, `code` the one diagnostic of the statement's line."""
    line = len(SETUP) + 1
    branches = (["\tDB 1", ";\t%ELSE", ";\tDB 2", ";\t%ENDIF"] if holds
                else [";\tDB 1", ";\t%ELSE", "\tDB 2", ";\t%ENDIF"])
    written = (SETUP_WRITTEN + [";\t" + statement]
               + ([Diag(line, code, text)] if code else []) + branches + ["\tEND"])
    return case("%s is %s" % (statement, "true" if holds else "false")
                + (" with %d" % code if code else "") + (" " + " ".join(args) if args else ""),
                SETUP + ["\t" + statement, "\tDB 1", "\t%ELSE", "\tDB 2", "\t%ENDIF",
                         "\tEND"],
                written, args, note=note)


NAME32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"

TESTS = [
    # %IF: any value other than 0 is true; forward references give 2018 and
    # the value computed is used.
    test("%IF 1", True),
    test("%IF 0", False),
    test("%IF -1", True),
    test("%IF 1 AND 2", False, note="AND is bitwise: 1 AND 2 is 0"),
    test("%IF 2 GT 1", True),
    test("%if one+TWO eq 3", True),
    test("%IF LATER", False, 2018),
    test("%IF LATER+1", True, 2018, note="the value computed with LATER as 0 is used"),
    test("%IF FWD", True, 1005, "FWD",
         note="a symbol with SYM_UNDEF warns but keeps its value 1"),
    test("%IF 1 2", True, 1004),
    test("%IF LATER 2", False, 2018, note="only the first diagnostic of a line shows"),
    test("%IF", False, 2019),
    # %IFEQ and %IFNE compare argument texts byte for byte.
    test("%IFEQ ABC,ABC", True),
    test("%IFEQ ABC,abc", False, note="case matters"),
    test("%IFNE ABC,abc", True),
    test("%IFNE ABC,ABC", False),
    test("%IFEQ ABC , ABC", True, note="blanks around an argument do not count"),
    test("%IFEQ ABC ABC", True, note="a blank run separates arguments"),
    test("%IFEQ <A B>,<A B>", True),
    test("%IFEQ <A B>,<A  B>", False),
    test("%IFEQ ABC", True, note="one argument compares with itself"),
    test("%IFNE ABC", False, note="one argument compares with itself"),
    test("%IFEQ", True),
    test("%IFEQ ,X", False),
    test("%IFEQ 'a','A'", False, note="strings keep their quotes and case"),
    test("%IFEQ 'a','a'", True),
    test("%IFEQ %1+1,2", True),
    test("%IFEQ %-1,65535", True, note="% arguments are unsigned decimal"),
    test("%IFEQ %LATER,0", True, 2018),
    test("%IFEQ A,B,C", False, 1004),
    test("%IFEQ ^<,<^<>", True),
    test("%IFEQ <A,B", True, 2011, note="the runaway argument is the only one"),
    # %IFB and %IFNB.
    test("%IFB", True),
    test("%IFB <>", True),
    test("%IFB X", False),
    test("%IFNB X", True),
    test("%IFNB", False),
    test("%IFNB <>", False),
    test("%IFB < >", False, note="the blank inside the brackets is the argument"),
    test("%IFB\t; comment", True),
    test("%IFB ,X", True, 1004),
    # %IFDEF and %IFNDEF: SYM_UNDEF counts as not defined.
    test("%IFDEF ONE", True),
    test("%IFDEF one", True),
    test("%IFDEF TWO", True, note="TEQ defines too"),
    test("%IFDEF FWD", False),
    test("%IFNDEF FWD", True),
    test("%IFDEF LATER", False),
    test("%IFNDEF LATER", True),
    test("%IFNDEF ONE", False),
    test("%IFDEF MAC", False, note="macros are not symbols"),
    test("%IFDEF OPT", True, args=["DF=OPT"]),
    test("%IFDEF 5", False, 1006),
    test("%IFNDEF 5", True, 1006),
    test("%IFDEF", False, 1006),
    test("%IFDEF IN", False, 1006, note="a keyword is not a name"),
    test("%IFDEF ONE TWO", True, 1004),
    # One operand and the end of the statement, and its near misses.
    test("%IF ONE ;comment", True),
    test("%IF ONE\t", True),
    test("%IF 0012", True),
    test("%IF 65536", False, note="decimal numbers wrap to 16 bits"),
    test("%IF 12G", True, 2018, note="12, then G is read and not found"),
    test("%IF 10H", True),
    test("%IF 19Q", True, 2002),
    test("%IF NUL", True),
    test("%IF TO", False, 2019),
    test("%IF ONE,", True, 1004),
    test("%IF " + NAME32 + "XYZ", False, 2018),
]

CASES = TESTS + [
    case("IF false takes the ELSE branch, IF true skips it",
         ["\t%IF 0", "\tDB 1", "\t%ELSE", "\tDB 2", "\t%ENDIF",
          "\t%IF 1", "\tDB 3", "\t%ELSE", "\tDB 4", "\t%ENDIF",
          "\t%IF 0", "\tDB 5", "\t%ENDIF", "\tEND"],
         [";\t%IF 0", ";\tDB 1", ";\t%ELSE", "\tDB 2", ";\t%ENDIF",
          ";\t%IF 1", "\tDB 3", ";\t%ELSE", ";\tDB 4", ";\t%ENDIF",
          ";\t%IF 0", ";\tDB 5", ";\t%ENDIF", "\tEND"]),
    case("skipped lines are written whole with a semicolon in front",
         ["\t%IF 0", "LAB:  DB 5 ; note", "", "; comment", "\tDB 6\n", "  \tDB 7",
          "\t%ENDIF", "\tEND"],
         [";\t%IF 0", ";LAB:  DB 5 ; note", ";", ";; comment", ";\tDB 6\n", ";  \tDB 7",
          ";\t%ENDIF", "\tEND"],
         note="an LF-only line keeps its LF"),

    case("'%' words that are no directive are skipped and passed like other lines",
         ["\t%IF 0", "\t%IFX", "\t%ENDIFX", "\t%ENDREPTX", "\t%INCLUDES", "\t%Endif",
          "\t%ENDIFX", "%if 1", "\tDB 1", "%ELSE", "\tDB 2", "%endif", "\tEND"],
         [";\t%IF 0", ";\t%IFX", ";\t%ENDIFX", ";\t%ENDREPTX", ";\t%INCLUDES", ";\t%Endif",
          "\t%ENDIFX", ";%if 1", "\tDB 1", ";%ELSE", ";\tDB 2", ";%endif", "\tEND"],
         note="directives in column 1 count as well"),

    # Nesting while skipping: every opener counts, and nested %ELSE,
    # %ELSEIF and %ENDIF lines do not end the skip.
    case("inner ENDIF, ELSE and ELSEIF do not end the outer skip",
         ["\t%IF 0", "\t%IF 1", "\t%ELSEIF LATER", "\t%ELSE", "\t%IFEQ A,A",
          "\t%IFNE A,B", "\t%IFB", "\t%IFNB X", "\t%IFDEF X", "\t%IFNDEF X", "\tDB 1",
          "\t%ENDIF", "\t%ENDIF", "\t%ENDIF", "\t%ENDIF", "\t%ENDIF", "\t%ENDIF",
          "\t%ENDIF", "\tDB 2", "\t%ELSE", "\tDB 3", "\t%ENDIF", "\tEND"],
         [";\t%IF 0", ";\t%IF 1", ";\t%ELSEIF LATER", ";\t%ELSE", ";\t%IFEQ A,A",
          ";\t%IFNE A,B", ";\t%IFB", ";\t%IFNB X", ";\t%IFDEF X", ";\t%IFNDEF X",
          ";\tDB 1", ";\t%ENDIF", ";\t%ENDIF", ";\t%ENDIF", ";\t%ENDIF", ";\t%ENDIF",
          ";\t%ENDIF", ";\t%ENDIF", ";\tDB 2", ";\t%ELSE", "\tDB 3", ";\t%ENDIF", "\tEND"],
         note="the nested ELSEIF is not evaluated: LATER would give 2018"),
    case("the ELSE branch of a true IF skips a nested block whole",
         ["\t%IF 1", "\tDB 1", "\t%ELSE", "\t%IF 0", "\tDB 2", "\t%ELSE", "\tDB 3",
          "\t%ENDIF", "\tDB 4", "\t%ENDIF", "\tDB 5", "\tEND"],
         [";\t%IF 1", "\tDB 1", ";\t%ELSE", ";\t%IF 0", ";\tDB 2", ";\t%ELSE", ";\tDB 3",
          ";\t%ENDIF", ";\tDB 4", ";\t%ENDIF", "\tDB 5", "\tEND"]),
    case("nested blocks in a chosen branch are processed in turn",
         ["\t%IF 1", "\t%IF 0", "\tDB 1", "\t%ELSE", "\tDB 2", "\t%ENDIF", "\tDB 3",
          "\t%ELSE", "\tDB 4", "\t%ENDIF", "\tEND"],
         [";\t%IF 1", ";\t%IF 0", ";\tDB 1", ";\t%ELSE", "\tDB 2", ";\t%ENDIF", "\tDB 3",
          ";\t%ELSE", ";\tDB 4", ";\t%ENDIF", "\tEND"]),
    case("a skipped macro definition is skipped line by line, its IF lines counting",
         ["\t%IF 0", "N\t%MACRO", "\t%IF 1", "\tDB 1", "\t%ENDIF", "\t%ENDM", "\tDB 2",
          "\t%ENDIF", "\tN", "\tEND"],
         [";\t%IF 0", ";N\t%MACRO", ";\t%IF 1", ";\tDB 1", ";\t%ENDIF", ";\t%ENDM",
          ";\tDB 2", ";\t%ENDIF", "\tN", "\tEND"],
         note="N is never defined, so its call line passes through"),

    # %ELSEIF chains.
    case("only the first true ELSEIF is processed",
         ["\t%IF 0", "\tDB 1", "\t%ELSEIF 0", "\tDB 2", "\t%ELSEIF 1", "\tDB 3",
          "\t%ELSEIF LATER", "\tDB 4", "\t%ELSEIF 1", "\tDB 5", "\t%ELSE", "\tDB 6",
          "\t%ENDIF", "\tEND"],
         [";\t%IF 0", ";\tDB 1", ";\t%ELSEIF 0", ";\tDB 2", ";\t%ELSEIF 1", "\tDB 3",
          ";\t%ELSEIF LATER", ";\tDB 4", ";\t%ELSEIF 1", ";\tDB 5", ";\t%ELSE", ";\tDB 6",
          ";\t%ENDIF", "\tEND"],
         note="the ELSEIF after the taken one is not evaluated: LATER would give 2018"),
    case("an ELSEIF is evaluated only while a false branch is skipped",
         ["\t%IF 1", "\tDB 1", "\t%ELSEIF LATER", "\tDB 2", "\t%ENDIF",
          "\t%IF 0", "\tDB 3", "\t%ELSEIF LATER", "\tDB 4", "\t%ELSE", "\tDB 5",
          "\t%ENDIF", "\tEND"],
         [";\t%IF 1", "\tDB 1", ";\t%ELSEIF LATER", ";\tDB 2", ";\t%ENDIF",
          ";\t%IF 0", ";\tDB 3", ";\t%ELSEIF LATER", Diag(8, 2018), ";\tDB 4", ";\t%ELSE",
          "\tDB 5", ";\t%ENDIF", "\tEND"]),
    case("ELSEIF chain with no true branch and no ELSE skips to ENDIF",
         ["\t%IF 0", "\tDB 1", "\t%ELSEIF 0", "\tDB 2", "\t%ELSEIF 2 LT 1", "\tDB 3",
          "\t%ENDIF", "\tDB 4", "\tEND"],
         [";\t%IF 0", ";\tDB 1", ";\t%ELSEIF 0", ";\tDB 2", ";\t%ELSEIF 2 LT 1", ";\tDB 3",
          ";\t%ENDIF", "\tDB 4", "\tEND"]),
    case("junk after an evaluated ELSEIF",
         ["\t%IF 0", "\t%ELSEIF 1 2", "\tDB 1", "\t%ENDIF", "\tEND"],
         [";\t%IF 0", ";\t%ELSEIF 1 2", Diag(2, 1004), "\tDB 1", ";\t%ENDIF", "\tEND"]),

    # What skipped lines do: nothing.
    case("skipped lines draw no label warning, the processed ENDIF does",
         ["\t%IF 0", "LAB1\tDB 1", "LAB2\t%REPT 2", "LAB3:\t%IF 1", "LAB4\t%ENDIF",
          "LAB5\t%ELSE", "\tDB 2", "LAB6\t%ENDIF", "\tEND"],
         [";\t%IF 0", ";LAB1\tDB 1", ";LAB2\t%REPT 2", ";LAB3:\t%IF 1", ";LAB4\t%ENDIF",
          ";LAB5\t%ELSE", "\tDB 2", ";LAB6\t%ENDIF", Diag(8, 1002), "\tEND"],
         note="the ELSE that ends the skip is read by the skip, not dispatched; "
              "the skipped REPT captures no body"),
    case("skipped calls, EQU, INCLUDE and control lines do nothing",
         ["M\t%MACRO", "\tDB 1", "\t%ENDM", "\t%IF 0", "\tM", "SYM\tEQU\t1",
          "\t%INCLUDE 'X.INC'", "$SETLN(X.INC)", "\t%ENDIF", "\t%IFDEF SYM", "\tDB 2",
          "\t%ENDIF", "\tEND"],
         [";M\t%MACRO", ";\tDB 1", ";\t%ENDM", ";\t%IF 0", ";\tM", ";SYM\tEQU\t1",
          ";\t%INCLUDE 'X.INC'", ";$SETLN(X.INC)", ";\t%ENDIF", ";\t%IFDEF SYM",
          ";\tDB 2", ";\t%ENDIF", "\tEND"],
         files={"X.INC": "\tDB 99\r\n"}),

    # END while skipping.
    case("END while skipping gives 2015 and ends the run",
         ["\t%IF 0", "\tDB 1", "LAB\tEND", "\tDB 2", "\tEND"],
         [";\t%IF 0", ";\tDB 1", "LAB\tEND", Diag(3, 2015)],
         note="the END line is written unchanged; nothing after it is read"),
    case("END while skipping the ELSE branch gives 2015",
         ["\t%IF 1", "\t%ELSE", "\tDB 1", "\tEND"],
         [";\t%IF 1", ";\t%ELSE", ";\tDB 1", "\tEND", Diag(4, 2015)]),
    case("source ending inside a skip: the inserted END's 1003 hides 2015",
         ["\t%IF 0", "\tDB 1"],
         [";\t%IF 0", ";\tDB 1", "\tEND", Diag(3, 1003)]),

    # Closers without an open block.
    case("stray ENDIF is written, stray ELSE and ELSEIF skip to the next unmatched ENDIF",
         ["\t%ENDIF", "\tDB 1", "\t%ELSE", "\tDB 2", "\t%IF 1", "\tDB 3", "\t%ENDIF",
          "\tDB 4", "\t%ENDIF", "\tDB 5", "\t%ELSEIF LATER", "\tDB 6", "\t%ENDIF", "\tEND"],
         [";\t%ENDIF", "\tDB 1", ";\t%ELSE", ";\tDB 2", ";\t%IF 1", ";\tDB 3", ";\t%ENDIF",
          ";\tDB 4", ";\t%ENDIF", "\tDB 5", ";\t%ELSEIF LATER", ";\tDB 6", ";\t%ENDIF",
          "\tEND"],
         note="the stray ELSEIF is not evaluated"),
    case("a skip runs on past the end of an include file",
         ["\t%INCLUDE 'X.INC'", "\tDB 2", "\t%ENDIF", "\tEND"],
         ["$SETLN(X.INC);\t%INCLUDE 'X.INC'", ";\t%IF 0", ";\tDB 1", "$RESETLN", ";\tDB 2",
          ";\t%ENDIF", "\tEND"],
         files={"X.INC": "\t%IF 0\r\n\tDB 1\r\n"}),
    case("a skip that passes the end of a macro body meets the inserted END",
         ["M\t%MACRO", "\t%IF 0", "\tDB 1", "\t%ENDM", "\tM", "\tDB 2", "\tEND"],
         [";M\t%MACRO", ";\t%IF 0", ";\tDB 1", ";\t%ENDM", "\t;M", "\tlistoff", "\tEND",
          Diag(5, 1003)],
         note="the skipped %ENDM does not end the expansion; the exhausted body "
              "supplies END with 1003, which hides 2015, and the run ends"),
    case("a label on an IF opener warns and the IF is carried out",
         ["LAB\t%IF 0", "\tDB 1", "\t%ENDIF", "\tEND"],
         [";LAB\t%IF 0", Diag(1, 1002), ";\tDB 1", ";\t%ENDIF", "\tEND"]),
    case("stray ELSE reaching END gives 2015",
         ["\t%ELSE", "\tDB 1", "\tEND"],
         [";\t%ELSE", ";\tDB 1", "\tEND", Diag(3, 2015)]),

    # Definitions that a test sees change.
    case("IFDEF follows redefinitions of a symbol",
         ["X\tEQU\tY", "\t%IFDEF X", "\tDB 1", "\t%ENDIF", "Y\tEQU\t1", "X\tTEQ\tY",
          "\t%IFDEF X", "\tDB 2", "\t%ENDIF", "\tEND"],
         ["X\tEQU\tY", ";\t%IFDEF X", ";\tDB 1", ";\t%ENDIF", "Y\tEQU\t1", "X\tTEQ\tY",
          ";\t%IFDEF X", "\tDB 2", ";\t%ENDIF", "\tEND"]),

    case("IFDEF looks a label up as EQU stored it, cut to 31 characters",
         [NAME32 + "\tEQU\t1", "\t%IFDEF " + NAME32, "\tDB 1", "\t%ENDIF",
          "\t%IFDEF " + NAME32[:31], "\tDB 2", "\t%ENDIF", "\tEND"],
         [NAME32 + "\tEQU\t1", ";\t%IFDEF " + NAME32, ";\tDB 1", ";\t%ENDIF",
          ";\t%IFDEF " + NAME32[:31], "\tDB 2", ";\t%ENDIF", "\tEND"],
         note="the operand keeps 32 characters, so the full name is not found"),

    # Inside expansions the statement lines and skipped lines are written
    # only with SHOWCOMMENTS; their diagnostics always are.
    case("IF in a macro body writes only the chosen lines",
         ["M\t%MACRO A", "\t%IF A", "\tDB 1", "\t%ELSE", "\tDB 2", "\t%ENDIF", "; note",
          "\t%ENDM", "\tM 1", "\tM 0", "\tEND"],
         [";M\t%MACRO A", ";\t%IF A", ";\tDB 1", ";\t%ELSE", ";\tDB 2", ";\t%ENDIF",
          ";; note", ";\t%ENDM",
          "\t;M 1", "\tlistoff", "\tDB 1", "\tliston",
          "\t;M 0", "\tlistoff", "\tDB 2", "\tliston", "\tEND"]),
    case("IF in a macro body with SHOWCOMMENTS writes every line",
         ["M\t%MACRO A", "\t%IF A", "\tDB 1", "\t%ELSE", "\tDB 2", "\t%ENDIF", "; note",
          "\t%ENDM", "\tM 1", "\tM 0", "\tEND"],
         [";M\t%MACRO A", ";\t%IF A", ";\tDB 1", ";\t%ELSE", ";\tDB 2", ";\t%ENDIF",
          ";; note", ";\t%ENDM",
          "\t;M 1", "\tlistoff", ";\t%IF 1", "\tDB 1", ";\t%ELSE", ";\tDB 2", ";\t%ENDIF",
          "; note", ";\t%ENDM", "\tliston",
          "\t;M 0", "\tlistoff", ";\t%IF 0", ";\tDB 1", ";\t%ELSE", "\tDB 2", ";\t%ENDIF",
          "; note", ";\t%ENDM", "\tliston", "\tEND"],
         args=["SHOWCOMMENTS"]),
    case("IFB on a missing argument, and diagnostics of unwritten IF lines",
         ["N\t%MACRO A", "\t%IFB A", "\tDB 0", "\t%ENDIF", "\t%IF LATER", "\tDB 1",
          "\t%ENDIF", "\t%ENDM", "\tN", "\tN X", "\tEND"],
         [";N\t%MACRO A", ";\t%IFB A", ";\tDB 0", ";\t%ENDIF", ";\t%IF LATER", ";\tDB 1",
          ";\t%ENDIF", ";\t%ENDM",
          "\t;N", "\tlistoff", "\tDB 0", Diag(9, 2018), "\tliston",
          "\t;N X", "\tlistoff", Diag(10, 2018), "\tliston", "\tEND"],
         note="inside an expansion a diagnostic carries the call line's number"),
]
