"""STRICT (ST): a run that reaches its end after an error (codes 2000 to
7999, reported or hidden behind an earlier diagnostic of its line) exits
with status 2; warnings do not count, a fatal error
stays status 1, and the expansion and dependency files are written in full
either way. Without STRICT such a run exits with 0."""

from mxpcase import Diag, case, crlf


def strict(name, source, written, status, args=("STRICT",), files=None, outputs=None,
           stderr=None, note=None):
    built = case(name, source, written, args=args, files=files, quiet=True,
                 stderr=stderr, note=note)
    built["status"] = status
    built["outputs"].update(outputs or {})
    return built


DIVIDE = ["\tDW\t1", "\t%IF 1/0", "\tDB\t1", "\t%ENDIF", "\tEND"]
DIVIDE_WRITTEN = ["\tDW\t1", ";\t%IF 1/0", Diag(2, 2017), ";\tDB\t1", ";\t%ENDIF", "\tEND"]

CASES = [
    strict("no diagnostics: status 0", ["\tDB\t1", "\tEND"], ["\tDB\t1", "\tEND"], 0),
    strict("warnings alone: status 0", ["L\t%IF 1", "\t%ENDIF", "\tDB\t1"],
           [";L\t%IF 1", Diag(1, 1002), ";\t%ENDIF", "\tDB\t1", "\tEND", Diag(4, 1003)], 0),
    strict("an error: status 2, the expansion written in full", DIVIDE, DIVIDE_WRITTEN, 2),
    strict("ST is the short name", DIVIDE, DIVIDE_WRITTEN, 2, args=["st"]),
    strict("NOSTRICT after STRICT turns it off", DIVIDE, DIVIDE_WRITTEN, 0,
           args=["STRICT", "NOSTRICT"]),
    strict("without STRICT an error leaves status 0", DIVIDE, DIVIDE_WRITTEN, 0, args=[]),
    strict("an error that only the console shows counts: an unclosed definition",
           ["M\t%MACRO", "\tDB\t1"],
           [";M\t%MACRO", ";\tDB\t1", ";\tEND", Diag(3, 1003), Diag(3, 2012, written=False)], 2,
           note="2012 is raised after the last line is written and reported by the "
                "flush at the end of the run"),
    strict("an error hidden behind a warning of the same line counts",
           ["L\t%IF 1/0", "\t%ENDIF", "\tEND"],
           [";L\t%IF 1/0", Diag(1, 1002), ";\t%ENDIF", "\tEND"], 2,
           note="only the first diagnostic of a line is reported; the division by "
                "zero behind it is an error all the same"),
    strict("a missing bracketed include hidden behind warning 1000 counts",
           ["\t%INCLUDE <gone.inc>", "\tNOP", "\tEND"],
           ["$SETLNSRCH(GONE.INC);\t%INCLUDE <gone.inc>", "\tNOP", Diag(2, 1000), "\tEND"], 2,
           note="INCLUDE is unset: 1000 is reported with the next line and hides 2000"),
    strict("a hidden error without STRICT leaves status 0",
           ["L\t%IF 1/0", "\t%ENDIF", "\tEND"],
           [";L\t%IF 1/0", Diag(1, 1002), ";\t%ENDIF", "\tEND"], 0, args=[]),
    strict("a missing include: status 2, the dependency file names it",
           ["\t%INCLUDE 'gone.inc'", "\tEND"],
           ["$SETLN(gone.inc);\t%INCLUDE 'gone.inc'", "\tEND", Diag(2, 2000, "gone.inc")], 2,
           args=["STRICT", "DP=deps.d"],
           outputs={"deps.d": "A.mxp: A.asm gone.inc\ngone.inc:\n"}),
    {"name": "a fatal error stays status 1", "args": ["none.asm", "STRICT", "QUIET"],
     "status": 1, "stdout": "",
     "stderr": "Fatal Error P8009 (none.asm:0): Can't open input file 'none.asm'"},
]
