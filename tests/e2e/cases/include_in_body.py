"""A %INCLUDE line held by a macro or block body: a diagnostic raised on it
is reported right after its $SETLN line, at the file and line of the call,
before the rest of the expansion; the included file is read after the
expansion ends."""

from mxpcase import Diag, case, commented, crlf

INC = {"a.inc": crlf("\tDB 1")}
MACRO = ["M\t%MACRO", "X\t%INCLUDE a.inc", "\tNOP", "\t%ENDM"]
LABEL_AT_CALL = Diag(5, 1002)

CASES = [
    case("a label on an include line of a macro body: 1002 follows the $SETLN line",
         MACRO + ["\tM", "\tDW 2", "\tEND"],
         commented(*MACRO) + ["\t;M", "\tlistoff", "$SETLN(A.INC)", LABEL_AT_CALL, "\tNOP",
                              "\tliston", "\tDB 1", "$RESETLN", "\tDW 2", "\tEND"],
         files=INC, quiet=True,
         note="the line number is the call's, 5, not the body line's"),
    case("with SHOWCOMMENTS the $SETLN line carries the statement, 1002 right after it",
         MACRO + ["\tM", "\tDW 2", "\tEND"],
         commented(*MACRO) + ["\t;M", "", "$SETLN(A.INC);X\t%INCLUDE a.inc", LABEL_AT_CALL,
                              "\tNOP", ";\t%ENDM", "", "\tDB 1", "$RESETLN", "\tDW 2",
                              "\tEND"],
         ["NOADS", "SC"], files=INC, quiet=True),
    case("a label on an include line of a %REPT body: 1002 names the %ENDREPT line",
         ["\tNOP", "\t%REPT 1", "X\t%INCLUDE a.inc", "\t%ENDREPT", "\tEND"],
         ["\tNOP"] + commented("\t%REPT 1", "X\t%INCLUDE a.inc", "\t%ENDREPT")
         + ["\tlistoff", "$SETLN(A.INC)", Diag(4, 1002), "\tliston", "\tDB 1", "$RESETLN",
            "\tEND"],
         files=INC, quiet=True),
]
