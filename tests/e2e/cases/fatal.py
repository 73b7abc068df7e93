"""Fatal errors: no input file (8008), a source that cannot be opened (8009),
an expansion file that cannot be created (8010) or written (8011). Each
prints one message with no line end and exits with status 1."""

from mxpcase import BANNER, names

SOURCE = "\tNOP\r\n\tEND\r\n"


def cannot_open(name, files, args, shown, stdout=None, note=None):
    """8009 for the source path `shown`; no expansion file is made."""
    stem = shown.replace("\\", "/").rsplit("/", 1)[-1].rsplit(".", 1)[0]
    return {"name": name, "files": files, "args": args, "status": 1,
            "outputs": {stem + ".mxp": None},
            "stdout": names(shown, stem + ".mxp") if stdout is None else stdout,
            "stderr": "Fatal Error P8009 (%s:0): Can't open input file '%s'"
                      % (shown, shown),
            "note": note}


def cannot_create(name, files, args, expansion, outputs, note=None):
    """8010 for the expansion path `expansion`, reported after the file-name
    lines; `outputs` says what must be left as it was."""
    return {"name": name, "files": files, "args": args, "status": 1,
            "outputs": outputs, "stdout": names(args[0], expansion),
            "stderr": "Fatal Error P8010 (%s:0): Can't create macro expansion "
                      "file '%s'" % (args[0], expansion),
            "note": note}


def device(word, shown):
    return cannot_create("MACFILE=%s has no device here" % word, {"A.asm": SOURCE},
                         ["A.asm", "MF=" + word], shown,
                         {"A.mxp": None, word: None, shown: None})


LONG_DIR = "a_rather_long_directory_name"
FULL = {"symlink": "/dev/full"}

CASES = [
    # 8008
    {"name": "no arguments", "args": [], "status": 1, "stdout": "",
     "stderr": "Fatal Error P8008: No input file specified"},

    # 8009
    cannot_open("missing source", {}, ["MISSING.asm"], "MISSING.asm"),
    cannot_open("missing source after completion", {}, ["PROG"], "PROG.asm"),
    cannot_open("typed extension is not completed", {"PROG.x.asm": SOURCE},
                ["PROG.x"], "PROG.x"),
    cannot_open("the first argument is the source even if it looks like an option",
                {}, ["QUIET"], "QUIET.asm"),
    cannot_open("missing source with QUIET", {}, ["MISSING.asm", "QUIET"],
                "MISSING.asm", stdout=""),
    cannot_open("missing source with VERBOSE has no progress notice", {},
                ["MISSING.asm", "VERBOSE"], "MISSING.asm",
                stdout=[BANNER, ..., "\n" + names("MISSING.asm", "MISSING.mxp")]),
    cannot_open("missing source in a missing directory", {}, ["nodir\\A.asm"],
                "nodir\\A.asm"),
    cannot_open("a long path is shown whole", {},
                [LONG_DIR + "/and_a_long_source_name.asm"],
                LONG_DIR + "/and_a_long_source_name.asm",
                note="only queued diagnostics cut their text to 31 characters"),
    cannot_open("source that is a directory", {"A.asm": {"dir": True}},
                ["A.asm"], "A.asm"),

    # 8010
    cannot_create("MACFILE in a directory that does not exist", {"A.asm": SOURCE},
                  ["A.asm", "MF=nodir/OUT"], "nodir/OUT.mxp",
                  {"A.asm": SOURCE, "nodir": None, "A.mxp": None}),
    cannot_create("MACFILE naming a missing directory with a backslash",
                  {"A.asm": SOURCE}, ["A.asm", "MF=nodir\\"], "nodir\\A.mxp",
                  {"A.asm": SOURCE, "nodir": None, "A.mxp": None}),
    device("PRN", "PRN"),
    device("prn", "PRN"),
    device("AUX", "AUX"),
    device("Lpt1", "LPT1"),
    device("LPT2", "LPT2"),
    device("LPT3", "LPT3"),
    device("COM1", "COM1"),
    device("com2", "COM2"),
    device("LST", "LST"),
    device("sub\\prn.lst", "PRN"),
    cannot_create("source named X.mxp with the default MACFILE", {"X.mxp": SOURCE},
                  ["X.mxp"], "X.mxp", {"X.mxp": SOURCE},
                  "the source must not be destroyed"),
    cannot_create("MACFILE naming the source", {"A.asm": SOURCE},
                  ["A.asm", "MF=A.asm"], "A.asm", {"A.asm": SOURCE}),
    cannot_create("MACFILE naming the source by another path", {"A.asm": SOURCE},
                  ["A.asm", "MF=./A.asm"], "./A.asm", {"A.asm": SOURCE}),
    cannot_create("MACFILE directory holding the source named X.mxp",
                  {"sub/X.mxp": SOURCE}, ["sub/X.mxp", "MF=sub\\"], "sub\\X.mxp",
                  {"sub/X.mxp": SOURCE, "X.mxp": None}),
    cannot_create("expansion path is a link to the source",
                  {"A.asm": SOURCE, "A.mxp": {"symlink": "A.asm"}}, ["A.asm"],
                  "A.mxp", {"A.asm": SOURCE},
                  "writing through the link would destroy the source"),

    # 8011
    {"name": "expansion file on a full device",
     "files": {"A.asm": SOURCE, "A.mxp": FULL}, "args": ["A.asm"], "status": 1,
     "stdout": names("A.asm", "A.mxp"),
     "stderr": "Fatal Error P8011 (A.asm:2): Can't write macro expansion file 'A.mxp'",
     "note": "the write fails when the file is closed after the END line"},
    {"name": "expansion file on a full device, failing in mid-run",
     "files": {"A.asm": "\tDB 1,2,3,4,5,6,7,8,9\r\n" * 5000 + "\tEND\r\n", "A.mxp": FULL},
     "args": ["A.asm", "QUIET"], "status": 1, "stdout": "",
     "stderr": ["Fatal Error P8011 (A.asm:", ...,
                "): Can't write macro expansion file 'A.mxp'"]},
    {"name": "diagnostics come before the failure to write",
     "files": {"A.asm": "\tNOP\r\n", "A.mxp": FULL}, "args": ["A.asm"], "status": 1,
     "stdout": names("A.asm", "A.mxp"),
     "stderr": "A.asm:2 Warning P1003: Missing END statement -- one has been inserted\n"
               "Fatal Error P8011 (A.asm:2): Can't write macro expansion file 'A.mxp'"},
]
