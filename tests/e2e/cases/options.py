"""Option words: NO prefixes, long and short names in any case, values after
'=' or in parentheses, unknown words, and the text options MACFILE and
DEFINE."""

from mxpcase import BANNER, PROGRESS_NOTICE, Diag, console, crlf, verbose_head

SOURCE = "\tNOP\r\n\tEND\r\n"


def option(words, quiet=False, verbose=False, expansion="A.mxp", note=None):
    """A two-line source run with the option `words`; the console shows the
    settings that the words must leave, and the expansion lands at
    `expansion`."""
    if quiet and verbose:
        stdout = [BANNER, ..., "\n" + PROGRESS_NOTICE]
    elif verbose:
        stdout = verbose_head("A.asm", expansion) + ["\n"]
    elif quiet:
        stdout = ""
    else:
        stdout = console("A.asm", expansion)
    outputs = {expansion.replace("\\", "/"): SOURCE}
    if expansion != "A.mxp":
        outputs["A.mxp"] = None
    return {"name": " ".join(repr(w) for w in words), "files": {"A.asm": SOURCE},
            "args": ["A.asm"] + words, "outputs": outputs, "stdout": stdout,
            "stderr": "", "note": note}


def defined(name, words, written, stderr):
    return {"name": name, "files": {"A.asm": SOURCE}, "args": ["A.asm"] + words,
            "outputs": {"A.mxp": written}, "stdout": console("A.asm", "A.mxp"),
            "stderr": stderr}


ILLEGAL_DIGIT = Diag(1, 2002)


# V's value shows as the one pass of a counted block; MASK decides a branch.
VALUE_SOURCE = crlf("\t%FOR I = V TO V", "\tDW I", "\t%ENDFOR", "\t%IF MASK EQ 255",
                    "\tDB 1", "\t%ELSE", "\tDB 0", "\t%ENDIF", "\tEND")


def define_value(word, value, diag=None):
    """The run of VALUE_SOURCE with DF=MASK,FFH and `word` defining V:
    V is `value`, MASK is 255, and `diag` (a Diag) comes with line 1."""
    written = (crlf(";\t%FOR I = V TO V") + (diag.file if diag else "")
               + crlf(";\tDW I", ";\t%ENDFOR", "\tlistoff", "\tDW %d" % value, "\tliston",
                      ";\t%IF MASK EQ 255", "\tDB 1", ";\t%ELSE", ";\tDB 0", ";\t%ENDIF",
                      "\tEND"))
    return {"name": "%s gives %d" % (word, value), "files": {"A.asm": VALUE_SOURCE},
            "args": ["A.asm", "DF=MASK,FFH", word], "outputs": {"A.mxp": written},
            "stdout": console("A.asm", "A.mxp"), "stderr": diag.console if diag else ""}

CASES = [
    # Switches: long and short names, any case, NO prefix in any case.
    option(["QUIET"], quiet=True),
    option(["quiet"], quiet=True),
    option(["Qu"], quiet=True),
    option(["VERBOSE"], verbose=True),
    option(["vb"], verbose=True),
    option(["VERBOSE", "QU"], quiet=True, verbose=True),
    option(["QUIET", "NOQUIET"]),
    option(["QU", "noquiet"]),
    option(["QUIET", "nOqU"]),
    option(["NOQUIET", "QUIET"], quiet=True),
    option(["VB", "NOVERBOSE"]),
    option(["VERBOSE", "noverbose"]),
    option(["VERBOSE", "NoVb"]),
    option(["NOVERBOSE", "Verbose"], verbose=True),

    # A value after a switch is ignored: the word still switches it on.
    option(["QUIET=0"], quiet=True),
    option(["QUIET(0)"], quiet=True),
    option(["QU=NO"], quiet=True),
    option(["QUIET", "NOQUIET=1"]),
    option(["QUIET MF=OUT"], quiet=True,
           note="the name ends at the blank; what follows is the switch's value"),

    # Names match exactly (no prefixes or longer words); the rest is ignored.
    option(["XYZ"]),
    option(["MACFILES=X"]),
    option(["Q"]),
    option(["QUI"]),
    option(["QUIETX"]),
    option(["VERB"]),
    option(["NO"]),
    option(["N"]),
    option(["NOXYZ=1"]),
    option(["=QUIET"]),
    option(["(QUIET)"]),
    option([""]),

    # The other switches are taken without a word on the console.
    option(["ASMDIRS", "NOADS", "ads", "SC", "NOSHOWCOMMENTS", "EC",
            "noexpandcomments", "ExpandComments"]),

    # MACFILE: long and short names, '=' and parentheses.
    option(["MF=OUT"], expansion="OUT.mxp"),
    option(["MACFILE=OUT"], expansion="OUT.mxp"),
    option(["mf(OUT)"], expansion="OUT.mxp"),
    option(["MacFile(OUT.LST)"], expansion="OUT.LST"),
    option(["MF=out"], expansion="out.mxp"),
    option(["MF=.LST"], expansion="A.LST"),
    option(["MF=OUT", "MF=TWO"], expansion="TWO.mxp"),
    option(["NOMF=OUT"], expansion="OUT.mxp",
           note="a NO prefix on a text option has no effect"),
    # The value ends at ')' or a blank.
    option(["MF(OUT"], expansion="OUT.mxp"),
    option(["MF=OUT)X"], expansion="OUT.mxp"),
    option(["MF=OUT X"], expansion="OUT.mxp"),
    # An empty value gives the default name, whatever came before.
    option(["MF=OUT", "MF"]),
    option(["MF=OUT", "MF="]),
    option(["MF=OUT", "MF()"]),
    option(["MF=OUT", "MF=)OUT"]),
    option(["MF=OUT", "MF( OUT)"]),

    # DEFINE takes effect silently; a bad number in its value is reported
    # with the first line written, and only the first diagnostic of a line.
    option(["DF=DEBUG", "DEFINE(LEVEL,3)", "df=a", "DF=A,5", "DF=B,0FFH"]),
    defined("DEFINE with an illegal digit reports on line 1", ["DF=X,19Q"],
            "\tNOP\r\n" + ILLEGAL_DIGIT.file + "\tEND\r\n", ILLEGAL_DIGIT.console),
    # After the comma the value is read as the number scanner reads a
    # number, whatever its first character: radix suffixes, illegal digits
    # (2002 with line 1, the value as the scanner computes it) and nothing
    # at all (0). Without a comma the value is 1.
    define_value("df=v,abh", 171),
    define_value("DF=V,0FFH", 255),
    define_value("DF(V,1010B)", 10),
    define_value("DF=V,FF", 242, diag=ILLEGAL_DIGIT),
    define_value("DF=V,", 0),
    define_value("DF=V", 1),
    {"name": "DEFINE diagnostic hides the missing END warning of the same line",
     "files": {"A.asm": ""}, "args": ["A.asm", "DF(X,19Q)"],
     "outputs": {"A.mxp": crlf("\tEND") + ILLEGAL_DIGIT.file},
     "stdout": console("A.asm", "A.mxp"), "stderr": ILLEGAL_DIGIT.console},
]
