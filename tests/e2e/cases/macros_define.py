"""Macro definitions: every line written commented, formal and local names,
how a body is encoded (labels, operations, strings, '^', comments), nesting
counted by depth, and END inside a definition. What a body stores shows
through the lines that a call expands from it."""

from mxpcase import Diag, case, commented, expansion, text


def run(name, source, written, **options):
    """A QUIET run of A.asm."""
    return case(name, source, written, quiet=True, **options)


# --- every line of a definition is written commented -------------------------

PLAIN_DEF = text("SHOW\t%MACRO\tA,B\t; two formals", "", "; a comment",
                 b"\tMOV\tA,B\n", "  ; indented", "\t%ENDM", "\tNOP", "\tEND")

# --- formal names: 16 accepted, a 17th refused, non-names counted -------------

P16 = ",".join("P%d" % i for i in range(1, 17))
P17 = P16 + ",P17"
ARGS16 = ",".join(str(i) for i in range(1, 17))
FORMALS = text("M16\t%MACRO\t" + P16,
               "\tDB\tP1,P10,P16",
               "\t%ENDM",
               "M17\t%MACRO\t" + P17,
               "\tDB\tP1,P16,P17",
               "\t%ENDM",
               "\tM16\t" + ARGS16,
               "\tM17\t" + ARGS16,
               "\tEND")
D_17TH = Diag(4, 2016)

L16 = ",".join("L%d" % i for i in range(1, 17))
FULL_LIST = text("M\t%MACRO\t" + P16,
                 "\t%LOCAL\t" + L16,
                 "\t%LOCAL\tL17",
                 "\tDB\tP16,L1,L16,L17",
                 "\t%ENDM",
                 "\tM\t" + ARGS16,
                 "\tEND")
D_33RD = Diag(3, 2016)

NON_NAME = text("M\t%MACRO\tA,5,B",
                "\tDB\tA,B",
                "\t%ENDM",
                "N\t%MACRO\tA B",
                "\tDB\tA,B",
                "\t%ENDM",
                "\tM\tx,y,z",
                "\tN\t1",
                "\tEND")
D_NON_NAME = Diag(1, 2010)

# --- local names ------------------------------------------------------------

LOCAL_BLANK = text("M\t%MACRO",
                   "\t%LOCAL\tL1 , L2",
                   "\tDB\tL1,L2",
                   "\t%ENDM",
                   "\tM",
                   "\tEND")

# --- encoding of label field, operation and operands --------------------------

FIELDS = text("OPL\t%MACRO\tA",
              "A\tNOP",
              "\tA\t5",
              "\t&A\t5",
              "\tDB\t^A,A",
              "^A\tNOP",
              "\t%ENDM",
              "\tOPL\tLBL",
              "\tEND")

STRINGS_BODY = "\tDB\t'A','&A','A&','X&A&Y','A.B&X','&A\\n',\"&a\",'a&A'"
STRINGS = text("STR\t%MACRO\tA",
               STRINGS_BODY,
               "\tDB\t'&A",
               "\t%ENDM",
               "\tSTR\tAX",
               "\tEND")
D_NO_QUOTE = Diag(3, 2004)

COMMENTS = text("C\t%MACRO\tA",
                "\tNOP\t; A here",
                "; A A",
                "\t%ENDM",
                "\tC\tAX",
                "\tEND")

# --- nesting -----------------------------------------------------------------

NESTING = text("M\t%MACRO",
               "L1: %REPT 3",
               "L2:%FOR I = 1 TO 2",
               "\t%ENDM",
               "\t%ENDREPT",
               "%ENDM",
               "\t%ENDFOR",
               "\tNOP",
               "\tEND")

COLUMN_ONE = text("M\t%MACRO",
                  "\tDB\t1",
                  "%ENDM",
                  "\tDB\t2",
                  "\t%ENDM",
                  "\tM",
                  "\tEND")

REPT_INSIDE = text("M\t%MACRO\tA",
                   "\t%REPT\t2",
                   "\tDB\tA",
                   "\t%ENDREPT",
                   "\tDB\t0",
                   "\t%ENDM",
                   "\tM\t7",
                   "\tEND")

# --- replacing a definition, definitions without a label ----------------------

REDEFINED = text("M\t%MACRO", "\tDB\t1", "\t%ENDM",
                 "\tM",
                 "M\t%MACRO", "\tDB\t2", "\t%ENDM",
                 "\tM",
                 "\tEND")

NO_LABEL = text("\t%MACRO\tA",
                "\tDB\tA",
                "\t%ENDM",
                "\tBadmacro\t1",
                "\tBADMACRO\t1",
                "\tEND")

# --- bytes that the stored body uses itself, long lines -----------------------

LOW_BYTES = text("B\t%MACRO\tA", "\tDB\t\x01\x01,A,\x02", "\t%ENDM", "\tB\tX", "\tEND")
NUL_BYTE = text("B\t%MACRO\tA", "\tDB\t\x00,A", "\t%ENDM", "\tB\tX", "\tEND")

MANY_REFS = "\tDB\t" + ",".join(["A"] * 150)
LONG_BODY = text("L\t%MACRO\tA", MANY_REFS, "\t%ENDM", "\tL\t7", "\tEND")

CASES = [
    run("every line of a definition is written commented and nothing else",
        PLAIN_DEF,
        [*commented("SHOW\t%MACRO\tA,B\t; two formals", "", "; a comment"),
         b";\tMOV\tA,B\n",
         *commented("  ; indented", "\t%ENDM"), "\tNOP", "\tEND"],
        note="the blank line, comment lines and the LF-only line keep their "
             "line ends; the definition ends at %ENDM"),

    # Formal names.
    run("16 formals are accepted and a 17th gives 2016",
        FORMALS,
        [*commented("M16\t%MACRO\t" + P16, "\tDB\tP1,P10,P16", "\t%ENDM",
                    "M17\t%MACRO\t" + P17),
         D_17TH,
         *commented("\tDB\tP1,P16,P17", "\t%ENDM"),
         *expansion("\t;M16\t" + ARGS16, "\tDB\t1,10,16"),
         *expansion("\t;M17\t" + ARGS16, "\tDB\t1,16,P17"),
         "\tEND"],
        note="P10 is stored as 0x01 0x0A, whose number byte equals a line "
             "feed; P17 is not a formal, so it stays as text"),
    run("16 formals and 16 local names fit, a 33rd name gives 2016",
        FULL_LIST,
        [*commented("M\t%MACRO\t" + P16, "\t%LOCAL\t" + L16, "\t%LOCAL\tL17"),
         D_33RD,
         *commented("\tDB\tP16,L1,L16,L17", "\t%ENDM"),
         *expansion("\t;M\t" + ARGS16, "\tDB\t16,??0000,??0015,L17"),
         "\tEND"],
        note="the name list holds 32 entries; L17 would be the 33rd and is "
             "ignored"),
    run("a formal that is not a name gives 2010 and keeps its place; a blank "
        "ends the list",
        NON_NAME,
        [";M\t%MACRO\tA,5,B", D_NON_NAME,
         *commented("\tDB\tA,B", "\t%ENDM", "N\t%MACRO\tA B", "\tDB\tA,B", "\t%ENDM"),
         *expansion("\t;M\tx,y,z", "\tDB\tx,z"),
         *expansion("\t;N\t1", "\tDB\t1,B"),
         "\tEND"],
        note="5 takes entry 2, so B is the third formal; in 'A B' the name "
             "after the blank is not read, so N has one formal and no 1004"),

    # Local names.
    run("in %LOCAL a blank after a name ends the list",
        LOCAL_BLANK,
        [*commented("M\t%MACRO", "\t%LOCAL\tL1 , L2", "\tDB\tL1,L2", "\t%ENDM"),
         *expansion("\t;M", "\tDB\t??0000,L2"),
         "\tEND"],
        note="a body is read with blanks as tokens, so 'L1 , L2' declares L1 only"),

    # Encoding.
    run("a formal is replaced as a label, not as the operation; '&' and '^' "
        "decide in between",
        FIELDS,
        [*commented("OPL\t%MACRO\tA", "A\tNOP", "\tA\t5", "\t&A\t5",
                    "\tDB\t^A,A", "^A\tNOP", "\t%ENDM"),
         *expansion("\t;OPL\tLBL", "LBL\tNOP", "\tA\t5", "\tLBL\t5",
                    "\tDB\tA,LBL", "A\tNOP"),
         "\tEND"],
        note="the statement token is copied as written; '&A' makes the '&' the "
             "statement token; '^A' stores the text A in both fields"),
    run("inside strings only formals marked by '&' are replaced",
        STRINGS,
        [";STR\t%MACRO\tA", ";" + STRINGS_BODY, ";\tDB\t'&A", D_NO_QUOTE,
         ";\t%ENDM",
         *expansion("\t;STR\tAX",
                    "\tDB\t'A','AX','AX','XAXY','A.B&X','AX\\n',\"AX\",'AXAX'",
                    "\tDB\t'AX'"),
         "\tEND"],
        note="'A.B&X': the run is A.B, no formal; 'a&A': both runs match A "
             "without regard to case; an unclosed string gets its quote"),
    run("without EXPANDCOMMENTS comments in a body are stored as written",
        COMMENTS,
        [*commented("C\t%MACRO\tA", "\tNOP\t; A here", "; A A", "\t%ENDM"),
         *expansion("\t;C\tAX", "\tNOP\t; A here", "; A A", ";\t%ENDM"),
         "\tEND"],
        args=["SHOWCOMMENTS"]),
    run("with EXPANDCOMMENTS formals in comments are replaced",
        COMMENTS,
        [*commented("C\t%MACRO\tA", "\tNOP\t; A here", "; A A", "\t%ENDM"),
         *expansion("\t;C\tAX", "\tNOP\t; AX here", "; A AX", ";\t%ENDM"),
         "\tEND"],
        args=["SHOWCOMMENTS", "EC"],
        note="in a line starting with ';' the ';' is the label field and the "
             "first A the statement token, which is copied as written"),

    # Nesting.
    run("any closing statement closes any opening one in a body",
        NESTING,
        [*commented("M\t%MACRO", "L1: %REPT 3", "L2:%FOR I = 1 TO 2", "\t%ENDM",
                    "\t%ENDREPT", "%ENDM", "\t%ENDFOR"),
         "\tNOP", "\tEND"],
        note="%REPT and %FOR after a label open levels, %ENDM closes the %FOR, "
             "%ENDREPT the %REPT, %ENDM in column 1 is plain text, and %ENDFOR "
             "ends the definition"),
    run("a directive in column 1 of a body is stored as written",
        COLUMN_ONE,
        [*commented("M\t%MACRO", "\tDB\t1", "%ENDM", "\tDB\t2", "\t%ENDM"),
         *expansion("\t;M", "\tDB\t1"),
         "\tEND"],
        note="it does not end the definition, but replayed it is a %ENDM "
             "statement and ends the expansion"),
    run("a %REPT block in a body is stored whole and takes the arguments",
        REPT_INSIDE,
        [*commented("M\t%MACRO\tA", "\t%REPT\t2", "\tDB\tA", "\t%ENDREPT",
                    "\tDB\t0", "\t%ENDM"),
         *expansion("\t;M\t7", "\tlistoff", "\tDB\t7", "\tDB\t7", "\tliston",
                    "\tDB\t0"),
         "\tEND"]),

    # Redefinition and missing label.
    run("a later definition replaces an earlier one for later calls",
        REDEFINED,
        [*commented("M\t%MACRO", "\tDB\t1", "\t%ENDM"),
         *expansion("\t;M", "\tDB\t1"),
         *commented("M\t%MACRO", "\tDB\t2", "\t%ENDM"),
         *expansion("\t;M", "\tDB\t2"),
         "\tEND"]),
    run("%MACRO without a label gives 2013 and defines nothing callable",
        NO_LABEL,
        [";\t%MACRO\tA", Diag(1, 2013),
         *commented("\tDB\tA", "\t%ENDM"),
         "\tBadmacro\t1", "\tBADMACRO\t1", "\tEND"],
        note="the body is stored as Badmacro; names in calls arrive "
             "upper-cased, so no call finds it"),

    # END inside a definition.
    run("END inside a definition ends the run; 2012 only on the console",
        text("M\t%MACRO", "\tDB\t1", "\tEND", "\tDB\t2", "\tEND"),
        [*commented("M\t%MACRO", "\tDB\t1", "\tEND"), Diag(3, 2012, written=False)],
        note="2012 is raised after the END line's commented copy is written; "
             "only the flush after the files are closed reports it"),
    run("END in column 1 of a body is a label; a labelled END ends the run",
        text("M\t%MACRO", "END", "X\tEND", "\tDB\t2", "\tEND"),
        [*commented("M\t%MACRO", "END", "X\tEND"), Diag(3, 2012, written=False)]),
    run("a definition running to the end of the source meets the inserted END",
        text("M\t%MACRO", "\tDB\t1"),
        [*commented("M\t%MACRO", "\tDB\t1", "\tEND"),
         Diag(3, 1003), Diag(3, 2012, written=False)]),

    # Strings in the label field are copied as written; operand strings are
    # substituted. An unclosed one stays unclosed and draws 2004 again at
    # every replay, with the line of the call.
    run("strings in the label field of a body line are copied as written",
        text("M\t%MACRO\tA", "'&A'\tDB\t'&A'", "X'A&'Y\tDB\t'A&'", "'&A\tDB\t1",
             "\t%ENDM", "\tM\tq", "\tM\tr", "\tEND"),
        [*commented("M\t%MACRO\tA", "'&A'\tDB\t'&A'", "X'A&'Y\tDB\t'A&'", "'&A\tDB\t1"),
         Diag(4, 2004), *commented("\t%ENDM"),
         *expansion("\t;M\tq", "'&A'\tDB\t'q'", "X'A&'Y\tDB\t'q'", "'&A\tDB\t1",
                    Diag(6, 2004)),
         *expansion("\t;M\tr", "'&A'\tDB\t'r'", "X'A&'Y\tDB\t'r'", "'&A\tDB\t1",
                    Diag(7, 2004)),
         "\tEND"]),

    # Bytes and lengths.
    run("source bytes 0x01 and 0x02 in a body replay as themselves",
        LOW_BYTES,
        [*commented("B\t%MACRO\tA", "\tDB\t\x01\x01,A,\x02", "\t%ENDM"),
         *expansion("\t;B\tX", "\tDB\t\x01\x01,X,\x02"),
         "\tEND"],
        note="stored as they are, 0x01 0x01 would read as a reference to A "
             "and 0x02 as a literal '&'"),
    run("a source byte 0x00 in a body replays as itself",
        NUL_BYTE,
        [*commented("B\t%MACRO\tA", "\tDB\t\x00,A", "\t%ENDM"),
         *expansion("\t;B\tX", "\tDB\t\x00,X"),
         "\tEND"]),
    run("an encoded body line longer than 258 bytes is stored whole",
        LONG_BODY,
        [*commented("L\t%MACRO\tA", MANY_REFS, "\t%ENDM"),
         *expansion("\t;L\t7", "\tDB\t" + ",".join(["7"] * 150)),
         "\tEND"],
        note="150 references take 300 bytes of the stored line"),
]
