"""Repetition blocks: %REPT and the counted, list and character forms of
%FOR; the order of the lines written, local labels per iteration, %EXITM,
closing statements of either kind and misplaced ones, blocks inside macros
and inside blocks, macros inside blocks, and the counts at the limits."""

from mxpcase import Diag, case

NO_FORM = "no form"


def loop(header, values, code=None, note=None):
    """`%FOR header` over the body DB X. `values` are the texts X takes, one
    iteration each, between the listing-off and listing-on lines; NO_FORM
    means that the body is skipped and only the listing-on line follows."""
    statement = ("\t%FOR " + header).rstrip()
    written = [";" + statement] + ([Diag(1, code)] if code else []) + [";\tDB X",
                                                                       ";\t%ENDFOR"]
    if values == NO_FORM:
        written += ["\tliston"]
    else:
        written += ["\tlistoff"] + ["\tDB " + v for v in values] + ["\tliston"]
    return case(statement.strip() + (" gives %d" % code if code else ""),
                [statement, "\tDB X", "\t%ENDFOR", "\tEND"], written + ["\tEND"],
                note=note)


def rept(count, iterations, code=None, note=None):
    """`%REPT count` over the body DB 1, expanded `iterations` times; a
    block with no iterations writes no listing lines."""
    statement = ("\t%REPT " + count).rstrip()
    written = [";" + statement] + ([Diag(1, code)] if code else []) + [
        ";\tDB 1", ";\t%ENDREPT"]
    if iterations:
        written += ["\tlistoff"] + ["\tDB 1"] * iterations + ["\tliston"]
    return case("%s gives %d iterations" % (statement.strip(), iterations)
                + (" and %d" % code if code else ""),
                [statement, "\tDB 1", "\t%ENDREPT", "\tDB 2", "\tEND"],
                written + ["\tDB 2", "\tEND"], note=note)


ITEMS = ["A%d" % i for i in range(1, 18)]


BIG_BODY = ["\tDB I,'%s'" % (("%02d" % k) * 20) for k in range(80)]


def items(n):
    return ",".join(ITEMS[:n])


REPT_COUNTS = [
    rept("0", 0),
    rept("1", 1),
    rept("3", 3),
    rept("1+1", 2),
    rept("40000", 1, note="counts from 32768 to 65535 are negative: one iteration"),
    rept("32768", 1),
    rept("-1", 1),
    rept("2 3", 2, 1004),
    rept("LATER", 0, 2018, note="LATER is never defined and counts as 0"),
    rept("LATER+2", 2, 2018),
    rept("", 0, 2019),
]

FOR_FORMS = [
    # Counted form.
    loop("X = 1 TO 3", ["1", "2", "3"]),
    loop("X = 1 TO 1", ["1"]),
    loop("X = 3 TO 1 BY -1", ["3", "2", "1"]),
    loop("X = 3 TO 1", [], note="an empty range still writes listoff and liston"),
    loop("X = 1 TO 5 BY 0", ["1", "2", "3", "4", "5"], note="a step of 0 becomes 1"),
    loop("X = -2 TO 2", ["-2", "-1", "0", "1", "2"]),
    loop("X = 1 TO 6 BY 2", ["1", "3", "5"]),
    loop("X = 2*2 TO 10/2", ["4", "5"]),
    loop("x = 1 TO 2", ["1", "2"], note="the loop variable is matched without regard to case"),
    loop("X = 32765 TO 32767", ["32765", "32766", "32767"]),
    loop("X = 32760 TO 32767 BY 5", ["32760", "32765"]),
    loop("X = 1 TO 0FFFFH", [], note="bounds are signed: 0FFFFH is -1"),
    loop("X = LATER TO 2", ["0", "1", "2"], 2018),
    loop("X = 1 TO 3 BY LATER", ["1", "2", "3"], 2018),
    loop("X = 1, 3", ["1", "2", "3"], 1006, note="the token in place of TO is consumed"),
    loop("X = 1 UPTO 3", ["1", "2", "3"], 2018,
         note="the first bound's evaluation reads the name UPTO, which is not "
              "defined: a forward reference, reported before the 1006"),
    loop("X = 1 TO 3 BY", ["1", "2", "3"], 2019, note="a missing step is 0, hence 1"),
    loop("X = 1 TO 3 4", ["1", "2", "3"], 1004),
    loop("X = 1 TO 2 BY 1 4", ["1", "2"], 1004),
    # No form, no name.
    loop("X", NO_FORM, 1006),
    loop("X TO 3", NO_FORM, 1006),
    loop("5 = 1 TO 2", ["X", "X"], 2010, note="no loop variable: X stays as written"),
    loop("= 1 TO 2", NO_FORM, 2010, note="the = is taken for the name; 1 is no form"),
    loop("", NO_FORM, 2010),
    # List form.
    loop("X IN P, Q ,R", ["P", "Q", "R"]),
    loop("X IN P Q", ["P", "Q"]),
    loop("X IN <P,Q,R>", ["P,Q,R"]),
    loop("X IN ,", ["", ""], note="two empty items"),
    loop("X IN", [], note="nothing after IN: no iteration"),
    loop("X IN <>", []),
    loop("X IN <>,A", ["", "A"]),
    loop("X IN 'a b',%2+3,<x y>", ["'a b'", "5", "x y"]),
    loop("X IN <P,Q", ["P,Q"], 2011),
    loop("X IN " + items(16), ITEMS[:16]),
    loop("X IN " + items(17), ITEMS[:16], 1004, note="a seventeenth item is ignored"),
    # Character form: every character counts.
    loop("X CHARS XYZ", ["X", "Y", "Z"]),
    loop("X CHARS abc", ["a", "b", "c"]),
    loop("X CHARS <A B>", ["A", " ", "B"]),
    loop("X CHARS 'AB'", ["'", "A", "B", "'"]),
    loop("X CHARS %12", ["1", "2"]),
    loop("X CHARS <>", []),
    loop("X CHARS", []),
    loop("X CHARS A B", ["A"], 1004),
    loop("X CHARS <A,B", ["A", ",", "B"], 2011),
]

CASES = REPT_COUNTS + FOR_FORMS + [
    # The order of the lines: statement, commented body with its closing
    # line, listoff, the iterations, liston; one fresh label per iteration.
    case("REPT 3 with a local label",
         ["\tDB 0", "\t%REPT 3", "\t%LOCAL HERE", "HERE:\tDB 1", "\tJMP HERE",
          "\t%ENDREPT", "\tDB 2", "\tEND"],
         ["\tDB 0", ";\t%REPT 3", ";\t%LOCAL HERE", ";HERE:\tDB 1", ";\tJMP HERE",
          ";\t%ENDREPT", "\tlistoff", "??0000:\tDB 1", "\tJMP ??0000", "??0001:\tDB 1",
          "\tJMP ??0001", "??0002:\tDB 1", "\tJMP ??0002", "\tliston", "\tDB 2", "\tEND"]),
    case("macro calls and blocks draw labels from one counter",
         ["M\t%MACRO", "\t%LOCAL A,B", "A:\tJMP B", "B:", "\t%ENDM", "\tM",
          "\t%REPT 2", "\t%LOCAL C", "C:\tNOP", "\t%ENDREPT", "\tM", "\tEND"],
         [";M\t%MACRO", ";\t%LOCAL A,B", ";A:\tJMP B", ";B:", ";\t%ENDM",
          "\t;M", "\tlistoff", "??0000:\tJMP ??0001", "??0001:", "\tliston",
          ";\t%REPT 2", ";\t%LOCAL C", ";C:\tNOP", ";\t%ENDREPT",
          "\tlistoff", "??0002:\tNOP", "??0003:\tNOP", "\tliston",
          "\t;M", "\tlistoff", "??0004:\tJMP ??0005", "??0005:", "\tliston", "\tEND"]),
    case("REPT 0 skips a body holding a nested block",
         ["\t%REPT 0", "\t%FOR I = 1 TO 2", "\tDB I", "\t%ENDFOR", "\tDB 1", "\t%ENDREPT",
          "\tDB 2", "\tEND"],
         [";\t%REPT 0", ";\t%FOR I = 1 TO 2", ";\tDB I", ";\t%ENDFOR", ";\tDB 1",
          ";\t%ENDREPT", "\tDB 2", "\tEND"]),
    case("comment lines in a block body are left out of the iterations",
         ["\t%REPT 2", "; note", "  ; indented", "\tDB 1", "\t%ENDREPT", "\tEND"],
         [";\t%REPT 2", ";; note", ";  ; indented", ";\tDB 1", ";\t%ENDREPT", "\tlistoff",
          "  ; indented", "\tDB 1", "  ; indented", "\tDB 1", "\tliston", "\tEND"]),
    case("SHOWCOMMENTS writes the comments and the closing line of every iteration",
         ["\t%REPT 2", "; note", "\tDB 1", "\t%ENDREPT", "\tEND"],
         [";\t%REPT 2", ";; note", ";\tDB 1", ";\t%ENDREPT", "\tlistoff",
          "; note", "\tDB 1", ";\t%ENDREPT", "; note", "\tDB 1", ";\t%ENDREPT",
          "\tliston", "\tEND"],
         args=["SHOWCOMMENTS"]),
    case("NOASMDIRS turns the listing lines into empty lines",
         ["\t%FOR I = 3 TO 1", "\tDB I", "\t%ENDFOR", "\t%REPT 2", "\tDB 1", "\t%ENDREPT",
          "\tEND"],
         [";\t%FOR I = 3 TO 1", ";\tDB I", ";\t%ENDFOR", "", "",
          ";\t%REPT 2", ";\tDB 1", ";\t%ENDREPT", "", "\tDB 1", "\tDB 1", "", "\tEND"],
         args=["NOASMDIRS"]),

    case("blocks without iterations draw no labels",
         ["\t%FOR X IN", "\t%LOCAL L", "L:", "\t%ENDFOR",
          "\t%FOR X = 3 TO 1", "\t%LOCAL L", "L:", "\t%ENDFOR",
          "\t%REPT 0", "\t%LOCAL L", "L:", "\t%ENDREPT",
          "\t%FOR X", "\t%LOCAL L", "L:", "\t%ENDFOR",
          "\t%REPT 1", "\t%LOCAL L", "L:", "\t%ENDREPT", "\tEND"],
         [";\t%FOR X IN", ";\t%LOCAL L", ";L:", ";\t%ENDFOR", "\tlistoff", "\tliston",
          ";\t%FOR X = 3 TO 1", ";\t%LOCAL L", ";L:", ";\t%ENDFOR", "\tlistoff",
          "\tliston",
          ";\t%REPT 0", ";\t%LOCAL L", ";L:", ";\t%ENDREPT",
          ";\t%FOR X", Diag(13, 1006), ";\t%LOCAL L", ";L:", ";\t%ENDFOR", "\tliston",
          ";\t%REPT 1", ";\t%LOCAL L", ";L:", ";\t%ENDREPT", "\tlistoff", "??0000:",
          "\tliston", "\tEND"]),

    # List blocks of 15 and 16 items fit, with a local name besides.
    case("list block of 15 items with a local label",
         ["\t%FOR X IN " + items(15), "\t%LOCAL LB", "LB:\tDW X", "\t%ENDFOR", "\tEND"],
         [";\t%FOR X IN " + items(15), ";\t%LOCAL LB", ";LB:\tDW X", ";\t%ENDFOR",
          "\tlistoff"] + ["??%04d:\tDW %s" % (i, ITEMS[i]) for i in range(15)]
         + ["\tliston", "\tEND"]),
    case("list block of 16 items with a local label",
         ["\t%FOR X IN " + items(16), "\t%LOCAL LB", "LB:\tDW X", "\t%ENDFOR", "\tEND"],
         [";\t%FOR X IN " + items(16), ";\t%LOCAL LB", ";LB:\tDW X", ";\t%ENDFOR",
          "\tlistoff"] + ["??%04d:\tDW %s" % (i, ITEMS[i]) for i in range(16)]
         + ["\tliston", "\tEND"]),

    case("nested blocks each renew their own labels",
         ["\t%REPT 2", "\t%LOCAL A", "A:", "\t%REPT 2", "\t%LOCAL B", "B:\tDW A",
          "\t%ENDREPT", "\t%ENDREPT", "\tEND"],
         [";\t%REPT 2", ";\t%LOCAL A", ";A:", ";\t%REPT 2", ";\t%LOCAL B", ";B:\tDW A",
          ";\t%ENDREPT", ";\t%ENDREPT", "\tlistoff",
          "??0000:", "\tlistoff", "??0001:\tDW ??0000", "??0002:\tDW ??0000", "\tliston",
          "??0003:", "\tlistoff", "??0004:\tDW ??0003", "??0005:\tDW ??0003", "\tliston",
          "\tliston", "\tEND"],
         note="the inner %LOCAL belongs to the inner block; the outer label of "
              "each iteration is drawn before the inner block's"),
    case("IFEQ in every iteration of a list block leaves the items intact",
         ["\t%FOR X IN A,B,C", "\t%IFEQ X,B", "\tDB 1", "\t%ENDIF", "\tDB X",
          "\t%ENDFOR", "\tEND"],
         [";\t%FOR X IN A,B,C", ";\t%IFEQ X,B", ";\tDB 1", ";\t%ENDIF", ";\tDB X",
          ";\t%ENDFOR", "\tlistoff", "\tDB A", "\tDB 1", "\tDB B", "\tDB C",
          "\tliston", "\tEND"]),

    case("block bodies that outgrow the expansion stack, one read from another",
         ["\t%REPT 2", "\t%FOR I = 1 TO 2"] + BIG_BODY + ["\t%ENDFOR", "\t%ENDREPT",
                                                        "\tEND"],
         [";\t%REPT 2", ";\t%FOR I = 1 TO 2"] + [";" + l for l in BIG_BODY]
         + [";\t%ENDFOR", ";\t%ENDREPT", "\tlistoff"]
         + (["\tlistoff"] + [l.replace("DB I", "DB 1") for l in BIG_BODY]
            + [l.replace("DB I", "DB 2") for l in BIG_BODY] + ["\tliston"]) * 2
         + ["\tliston", "\tEND"],
         note="each body is about 4000 bytes, twice the stack's first size"),

    # Counted blocks at the limit end after exactly the iterations asked for.
    case("REPT 32767 ends after 32767 iterations",
         ["\t%REPT 32767", "\tNOP", "\t%ENDREPT", "\tDB 9", "\tEND"],
         [";\t%REPT 32767", ";\tNOP", ";\t%ENDREPT", "\tlistoff"] + ["\tNOP"] * 32767
         + ["\tliston", "\tDB 9", "\tEND"]),
    case("FOR I = 1 TO 32767 ends after 32767 iterations",
         ["\t%FOR I = 1 TO 32767", "\tDW I", "\t%ENDFOR", "\tDB 9", "\tEND"],
         [";\t%FOR I = 1 TO 32767", ";\tDW I", ";\t%ENDFOR", "\tlistoff"]
         + ["\tDW %d" % i for i in range(1, 32768)] + ["\tliston", "\tDB 9", "\tEND"]),

    # Labels rewritten in place at each iteration may grow and shrink.
    case("block labels grow past ??9999",
         ["\t%REPT 9999", "\t%LOCAL L", "L:", "\t%ENDREPT",
          "\t%REPT 3", "\t%LOCAL L", "L:\tDW L", "\t%ENDREPT", "\tEND"],
         [";\t%REPT 9999", ";\t%LOCAL L", ";L:", ";\t%ENDREPT", "\tlistoff"]
         + ["??%04d:" % i for i in range(9999)]
         + ["\tliston", ";\t%REPT 3", ";\t%LOCAL L", ";L:\tDW L", ";\t%ENDREPT",
            "\tlistoff", "??9999:\tDW ??9999", "??10000:\tDW ??10000",
            "??10001:\tDW ??10001", "\tliston", "\tEND"]),
    case("block labels wrap from ??65535 to ??0000",
         ["\t%REPT 32767", "\t%LOCAL L", "L:", "\t%ENDREPT",
          "\t%REPT 32767", "\t%LOCAL L", "L:", "\t%ENDREPT",
          "\t%REPT 3", "\t%LOCAL L", "L:\tDW L", "\t%ENDREPT", "\tEND"],
         [";\t%REPT 32767", ";\t%LOCAL L", ";L:", ";\t%ENDREPT", "\tlistoff"]
         + ["??%04d:" % i for i in range(32767)]
         + ["\tliston", ";\t%REPT 32767", ";\t%LOCAL L", ";L:", ";\t%ENDREPT", "\tlistoff"]
         + ["??%04d:" % i for i in range(32767, 65534)]
         + ["\tliston", ";\t%REPT 3", ";\t%LOCAL L", ";L:\tDW L", ";\t%ENDREPT",
            "\tlistoff", "??65534:\tDW ??65534", "??65535:\tDW ??65535",
            "??0000:\tDW ??0000", "\tliston", "\tEND"]),

    # %EXITM leaves the innermost block only.
    case("EXITM in the first iteration of REPT 5",
         ["\t%REPT 5", "\tDB 1", "\t%EXITM", "\tDB 2", "\t%ENDREPT", "\tDB 3", "\tEND"],
         [";\t%REPT 5", ";\tDB 1", ";\t%EXITM", ";\tDB 2", ";\t%ENDREPT", "\tlistoff",
          "\tDB 1", "\tliston", "\tDB 3", "\tEND"]),
    case("EXITM in an inner block ends that block only",
         ["\t%REPT 2", "\t%REPT 3", "\tDB 1", "\t%EXITM", "\t%ENDREPT", "\tDB 2",
          "\t%ENDREPT", "\tEND"],
         [";\t%REPT 2", ";\t%REPT 3", ";\tDB 1", ";\t%EXITM", ";\t%ENDREPT", ";\tDB 2",
          ";\t%ENDREPT", "\tlistoff",
          "\tlistoff", "\tDB 1", "\tliston", "\tDB 2",
          "\tlistoff", "\tDB 1", "\tliston", "\tDB 2", "\tliston", "\tEND"]),
    case("EXITM in a block inside a macro ends the block, not the macro",
         ["M\t%MACRO", "\t%REPT 3", "\tDB 1", "\t%EXITM", "\t%ENDREPT", "\tDB 2", "\t%ENDM",
          "\tM", "\tEND"],
         [";M\t%MACRO", ";\t%REPT 3", ";\tDB 1", ";\t%EXITM", ";\t%ENDREPT", ";\tDB 2",
          ";\t%ENDM", "\t;M", "\tlistoff", "\tlistoff", "\tDB 1", "\tliston", "\tDB 2",
          "\tliston", "\tEND"]),
    case("EXITM under an IF stops a counted block in its third iteration",
         ["\t%FOR I = 1 TO 5", "\t%IF I EQ 3", "\t%EXITM", "\t%ENDIF", "\tDB I",
          "\t%ENDFOR", "\tEND"],
         [";\t%FOR I = 1 TO 5", ";\t%IF I EQ 3", ";\t%EXITM", ";\t%ENDIF", ";\tDB I",
          ";\t%ENDFOR", "\tlistoff", "\tDB 1", "\tDB 2", "\tliston", "\tEND"]),
    case("EXITM under an IFEQ stops a list block at its second item",
         ["\t%FOR X IN A,B,C", "\t%IFEQ X,B", "\t%EXITM", "\t%ENDIF", "\tDB X",
          "\t%ENDFOR", "\tEND"],
         [";\t%FOR X IN A,B,C", ";\t%IFEQ X,B", ";\t%EXITM", ";\t%ENDIF", ";\tDB X",
          ";\t%ENDFOR", "\tlistoff", "\tDB A", "\tliston", "\tEND"]),

    # Closing statements.
    case("ENDFOR closes a REPT and ENDREPT a counted FOR",
         ["\t%REPT 2", "\tDB 1", "\t%ENDFOR", "\t%FOR I = 1 TO 2", "\tDB I", "\t%ENDREPT",
          "\tEND"],
         [";\t%REPT 2", ";\tDB 1", ";\t%ENDFOR", "\tlistoff", "\tDB 1", "\tDB 1",
          "\tliston", ";\t%FOR I = 1 TO 2", ";\tDB I", ";\t%ENDREPT", "\tlistoff",
          "\tDB 1", "\tDB 2", "\tliston", "\tEND"]),
    case("ENDREPT and ENDFOR outside any expansion",
         ["\t%ENDREPT", "; one", "\t%ENDFOR", "; two", "\tEND"],
         [";\t%ENDREPT", "; one", Diag(2, 2008), ";\t%ENDFOR", "; two", Diag(4, 2006),
          "\tEND"],
         note="the errors come after the next line written; the comment lines "
              "show that the expansion depth is still 0"),
    case("ENDFOR inside a macro expansion gives 2006 and the macro goes on",
         ["M\t%MACRO", "\tDB 1", "%ENDFOR", "\tDB 2", "\t%ENDM", "\tM", "\tEND"],
         [";M\t%MACRO", ";\tDB 1", ";%ENDFOR", ";\tDB 2", ";\t%ENDM",
          "\t;M", "\tlistoff", "\tDB 1", "\tDB 2", Diag(6, 2006), "\tliston", "\tEND"],
         note="in the first column of a body line %ENDFOR does not close the "
              "definition, but it is carried out when the line is expanded"),
    case("ENDM with a block innermost gives 2007 and ends the block",
         ["\t%REPT 3", "\tDB 1", "\t%ENDM", "\tDB 2", "\tEND"],
         [";\t%REPT 3", ";\tDB 1", ";\t%ENDM", "\tlistoff", "\tDB 1", "\tliston", "\tDB 2",
          Diag(4, 2007), "\tEND"]),
    case("ENDM with a block innermost inside a macro ends the block only",
         ["M\t%MACRO", "\t%REPT 3", "\tDB 1", "\t%ENDM", "\tDB 2", "\t%ENDM", "\tM",
          "\tEND"],
         [";M\t%MACRO", ";\t%REPT 3", ";\tDB 1", ";\t%ENDM", ";\tDB 2", ";\t%ENDM",
          "\t;M", "\tlistoff", "\tlistoff", "\tDB 1", "\tliston", "\tDB 2", Diag(7, 2007),
          "\tliston", "\tEND"]),
    case("END inside a block body gives 2012 and ends the run",
         ["\t%REPT 2", "\tDB 1", "\tEND", "\tDB 2"],
         [";\t%REPT 2", ";\tDB 1", ";\tEND", "\tlistoff", Diag(3, 2012, written=False)],
         note="the END line is captured like a body line; 2012 is raised after it "
              "was written and only the console sees it, at the end of the run"),
    case("source ending inside a FOR body",
         ["\t%FOR I = 1 TO 2", "\tDB I"],
         [";\t%FOR I = 1 TO 2", ";\tDB I", ";\tEND", Diag(3, 1003), "\tlistoff",
          Diag(3, 2012, written=False)]),

    # Blocks and macros together.
    case("blocks in a macro body take the macro's arguments in bounds and items",
         ["M\t%MACRO N,L,S", "\t%FOR I = 1 TO N", "\tDB I", "\t%ENDFOR", "\t%FOR X IN L",
          "\tDW X", "\t%ENDFOR", "\t%FOR C CHARS S", "\tDB C", "\t%ENDFOR", "\t%ENDM",
          "\tM 2,<A,B>,XY", "\tEND"],
         [";M\t%MACRO N,L,S", ";\t%FOR I = 1 TO N", ";\tDB I", ";\t%ENDFOR",
          ";\t%FOR X IN L", ";\tDW X", ";\t%ENDFOR", ";\t%FOR C CHARS S", ";\tDB C",
          ";\t%ENDFOR", ";\t%ENDM",
          "\t;M 2,<A,B>,XY", "\tlistoff",
          "\tlistoff", "\tDB 1", "\tDB 2", "\tliston",
          "\tlistoff", "\tDW A", "\tDW B", "\tliston",
          "\tlistoff", "\tDB X", "\tDB Y", "\tliston",
          "\tliston", "\tEND"]),
    case("a macro parameter name is not replaced in a top-level block",
         ["M\t%MACRO A", "\tDB A", "\t%ENDM", "\t%REPT 1", "\tDB A", "\t%ENDREPT",
          "\t%FOR I = 1 TO 1", "\tDB A,I", "\t%ENDFOR", "\tEND"],
         [";M\t%MACRO A", ";\tDB A", ";\t%ENDM", ";\t%REPT 1", ";\tDB A", ";\t%ENDREPT",
          "\tlistoff", "\tDB A", "\tliston", ";\t%FOR I = 1 TO 1", ";\tDB A,I",
          ";\t%ENDFOR", "\tlistoff", "\tDB A,1", "\tliston", "\tEND"]),
    case("a block nested in a block takes the outer variable in its bounds",
         ["\t%FOR I = 1 TO 2", "\t%FOR J = 1 TO I", "\tDB I,J", "\t%ENDFOR", "\t%ENDFOR",
          "\tEND"],
         [";\t%FOR I = 1 TO 2", ";\t%FOR J = 1 TO I", ";\tDB I,J", ";\t%ENDFOR",
          ";\t%ENDFOR", "\tlistoff",
          "\tlistoff", "\tDB 1,1", "\tliston",
          "\tlistoff", "\tDB 2,1", "\tDB 2,2", "\tliston",
          "\tliston", "\tEND"]),
    case("a macro called in a block",
         ["M\t%MACRO A", "\tDB A", "\t%ENDM", "\t%FOR I = 1 TO 2", "\tM I", "\t%ENDFOR",
          "\tEND"],
         [";M\t%MACRO A", ";\tDB A", ";\t%ENDM", ";\t%FOR I = 1 TO 2", ";\tM I",
          ";\t%ENDFOR", "\tlistoff",
          "\t;M 1", "\tlistoff", "\tDB 1", "\tliston",
          "\t;M 2", "\tlistoff", "\tDB 2", "\tliston",
          "\tliston", "\tEND"]),
    case("a recursive macro stops through IF and EXITM",
         ["CNT\t%MACRO N", "\t%IF N EQ 0", "\t%EXITM", "\t%ENDIF", "\tDB N",
          "\tCNT %N-1", "\t%ENDM", "\tCNT 2", "\tEND"],
         [";CNT\t%MACRO N", ";\t%IF N EQ 0", ";\t%EXITM", ";\t%ENDIF", ";\tDB N",
          ";\tCNT %N-1", ";\t%ENDM",
          "\t;CNT 2", "\tlistoff", "\tDB 2",
          "\t;CNT %2-1", "\tlistoff", "\tDB 1",
          "\t;CNT %1-1", "\tlistoff", "\tliston",
          "\tliston", "\tliston", "\tEND"]),
]
