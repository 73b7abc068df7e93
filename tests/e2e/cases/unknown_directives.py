"""A '%' word in the operation field that is no directive: with STRICT or a
TARGET, warning 1009 names the nearest directive (the fewest letters
inserted, deleted, changed or swapped), where the line is carried out.
Skipped lines and stored bodies name only a word close to what the skip or
the body looks for. Without STRICT and TARGET such words pass in silence.
(Under a TARGET, where the assembler's own directives are known: target.py.)"""

from mxpcase import Diag, case

STRICT = ["STRICT"]


def meant(line, directive):
    return Diag(line, 1009, directive)


def strict(name, source, written, args=STRICT, **more):
    return case(name, source, written, args=args, quiet=True, **more)


CASES = [
    # Carried out: every unknown word is named.
    strict("a misspelt %ENDIF closing a taken branch is named at its line",
           ["\t%IF\t1", "\tDB\t1", "\t%EDNIF", "\tDB\t2", "\tEND"],
           [";\t%IF\t1", "\tDB\t1", "\t%EDNIF", meant(3, "%ENDIF"), "\tDB\t2", "\tEND"],
           note="the block stays open, which nothing else reports"),
    strict("an extra letter, after a label",
           ["\t%IFNDEF\tX", "X\tEQU\t1", "L1\t%ENDIFF", "\tEND"],
           [";\t%IFNDEF\tX", "X\tEQU\t1", "L1\t%ENDIFF", meant(3, "%ENDIF"), "\tEND"]),
    strict("STRICT without TARGET knows no assembler: %define is named too",
           ["\t%define\tX 1", "\tEND"], ["\t%define\tX 1", meant(1, "%IFNE"), "\tEND"]),
    strict("a word that starts with no letter is the assembler's: %1, %%local",
           ["\t%1", "%%local:\tnop", "\tEND"], ["\t%1", "%%local:\tnop", "\tEND"]),
    strict("without STRICT and TARGET unknown words pass in silence",
           ["\t%EDNIF", "\t%ENDIFF", "\tEND"], ["\t%EDNIF", "\t%ENDIFF", "\tEND"], args=[]),
    strict("in an expansion: at each expansion, reported with the call line",
           ["M\t%MACRO", "\t%ENDIFF", "\t%ENDM", "\tM", "\tM", "\tEND"],
           [";M\t%MACRO", ";\t%ENDIFF", ";\t%ENDM",
            "\t;M", "\tlistoff", "\t%ENDIFF", meant(4, "%ENDIF"), "\tliston",
            "\t;M", "\tlistoff", "\t%ENDIFF", meant(5, "%ENDIF"), "\tliston", "\tEND"],
           note="stored, the line is not carried out: no warning at line 2"),

    # Skipped and stored: only words close to what is looked for.
    strict("a false branch: a misspelt closing word is named, so the skip's run-on shows",
           ["\t%IF\t0", "\tDB\t1", "\t%EDNIF", "\t%ENDIF", "\tEND"],
           [";\t%IF\t0", ";\tDB\t1", ";\t%EDNIF", meant(3, "%ENDIF"), ";\t%ENDIF", "\tEND"]),
    strict("a false branch: other words are left alone",
           ["\t%IF\t0", "\t%FOOBAR", "\t%EXITMM", "\t%ENDIF", "\tEND"],
           [";\t%IF\t0", ";\t%FOOBAR", ";\t%EXITMM", ";\t%ENDIF", "\tEND"],
           note="%EXITMM is one edit from %EXITM, which no skip looks for"),
    strict("an unselected case: the words of %SWITCH",
           ["\t%SWITCH\t1", "\t%CASE\t2", "\t%CAES\t1", "\t%ENDSW", "\tEND"],
           [";\t%SWITCH\t1", ";\t%CASE\t2", ";\t%CAES\t1", meant(3, "%CASE"), ";\t%ENDSW", "\tEND"]),
    strict("a stored body: a misspelt %ENDM, which lets the body run on",
           ["M\t%MACRO", "\t%EDNM", "\t%ENDM", "\tEND"],
           [";M\t%MACRO", ";\t%EDNM", meant(2, "%ENDM"), ";\t%ENDM", "\tEND"]),
    strict("a stored repetition body: %ENDREPT",
           ["\t%REPT\t0", "\t%ENDREP", "\t%ENDREPT", "\tEND"],
           [";\t%REPT\t0", ";\t%ENDREP", meant(2, "%ENDREPT"), ";\t%ENDREPT", "\tEND"]),
]
