"""%INCLUDE: the three ways of naming the file, the INCLUDE directory, the
control lines around an include file, files that cannot be opened, nesting
up to five files, and the file names and line numbers in diagnostics."""

from mxpcase import console, in_file, names, on_console

MESSAGES = {
    1000: "Environment variable 'INCLUDE' has not been set",
    1002: "Label not allowed here",
    1003: "Missing END statement -- one has been inserted",
    2000: "Can't open include file '%s'",
    2013: "This statement requires a label",
}


class Diag:
    """A diagnostic reported after the line before it in the expected output."""

    def __init__(self, name, line, code, text=None):
        message = MESSAGES[code] % text if text is not None else MESSAGES[code]
        severity = "Error  " if code >= 2000 else "Warning"
        self.file = in_file(name, line, severity, code, message)
        self.console = on_console(name, line, severity, code, message)


def case(name, files, expected, env=None, note=None):
    """A run of A.asm (in `files`); `expected` lists the expansion file's
    pieces: texts and Diag lines, whose echoes make up standard error."""
    result = {"name": name, "files": files, "args": ["A.asm"],
              "outputs": {"A.mxp": "".join(p if isinstance(p, str) else p.file
                                           for p in expected)},
              "stdout": console("A.asm", "A.mxp"),
              "stderr": "".join(p.console for p in expected if isinstance(p, Diag)),
              "note": note}
    if env is not None:
        result["env"] = env
    return result


def setln(name, statement, search=False):
    """The include control line completed by the commented statement."""
    return "$%s(%s);%s" % ("SETLNSRCH" if search else "SETLN", name, statement)


RESETLN = "$RESETLN\r\n"
END = "\tEND\r\n"
INC = "\tDB 1\r\n\tDB 2\r\n"


def nested(depth):
    """A.asm includes I1.INC, which includes I2.INC, and so on to I<depth>;
    each file has a line before and after its %INCLUDE, the one after
    reporting 2013."""
    files = {"A.asm": "\t%INCLUDE 'I1.INC'\r\n\tEQU 0\r\n\tEND\r\n"}
    for k in range(1, depth + 1):
        body = "; in I%d\r\n" % k
        if k < depth:
            body += "\t%%INCLUDE 'I%d.INC'\r\n\tEQU %d\r\n" % (k + 1, k)
        files["I%d.INC" % k] = body
    return files


CASES = [
    # The three forms.
    case("a name as written is upper-cased",
         {"A.asm": "\t%INCLUDE macros.inc\r\n\tNOP\r\n" + END, "MACROS.INC": INC},
         [setln("MACROS.INC", "\t%INCLUDE macros.inc\r\n"), INC, RESETLN, "\tNOP\r\n", END]),
    case("the upper-cased name finds a lower-case file",
         {"A.asm": "\t%include macros.inc\r\n" + END, "macros.inc": INC},
         [setln("MACROS.INC", "\t%include macros.inc\r\n"), INC, RESETLN, END]),
    case("a name as written joins names and drops punctuation",
         {"A.asm": "\t%INCLUDE sub\\x.inc ; SUBX.INC\r\n" + END,
          "SUBX.INC": "; SUBX\r\n", "sub/x.inc": "; sub\\x\r\n"},
         [setln("SUBX.INC", "\t%INCLUDE sub\\x.inc ; SUBX.INC\r\n"), "; SUBX\r\n", RESETLN, END]),
    case("a quoted name is taken as it stands",
         {"A.asm": "\t%INCLUDE 'sub\\x.inc'\r\n" + END,
          "sub/x.inc": "\tNOP\r\n\tEQU 1\r\n", "SUBX.INC": "; wrong\r\n"},
         [setln("sub\\x.inc", "\t%INCLUDE 'sub\\x.inc'\r\n"), "\tNOP\r\n\tEQU 1\r\n",
          Diag("sub\\x.inc", 2, 2013), RESETLN, END],
         note="the diagnostic shows the name as written"),
    case("a double-quoted name",
         {"A.asm": "\t%INCLUDE \"Mixed.Inc\"\r\n" + END, "Mixed.Inc": INC},
         [setln("Mixed.Inc", "\t%INCLUDE \"Mixed.Inc\"\r\n"), INC, RESETLN, END]),
    case("a quoted name ignores INCLUDE",
         {"A.asm": "\t%INCLUDE 'B.INC'\r\n" + END, "B.INC": "; here\r\n",
          "lib/B.INC": "; lib\r\n"},
         [setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), "; here\r\n", RESETLN, END],
         env={"INCLUDE": "lib"}),
    case("a name as written ignores INCLUDE",
         {"A.asm": "\t%INCLUDE b.inc\r\n" + END, "B.INC": "; here\r\n",
          "lib/B.INC": "; lib\r\n"},
         [setln("B.INC", "\t%INCLUDE b.inc\r\n"), "; here\r\n", RESETLN, END],
         env={"INCLUDE": "lib"}),
    case("a quoted name ends the name",
         {"A.asm": "\t%INCLUDE 'B.INC' C.INC\r\n" + END, "B.INC": "; b\r\n"},
         [setln("B.INC", "\t%INCLUDE 'B.INC' C.INC\r\n"), "; b\r\n", RESETLN, END]),
    case("a quoted name in brackets is searched in INCLUDE",
         {"A.asm": "\t%INCLUDE <'b.Inc'>\r\n" + END, "lib/b.Inc": "; lib\r\n"},
         [setln("b.Inc", "\t%INCLUDE <'b.Inc'>\r\n", search=True), "; lib\r\n", RESETLN, END],
         env={"INCLUDE": "lib"}),
    case("a bracketed name is searched in INCLUDE",
         {"A.asm": "\t%INCLUDE <macros.inc>\r\n" + END,
          "lib/MACROS.INC": "\tEQU 1\r\n", "MACROS.INC": "; wrong\r\n"},
         [setln("MACROS.INC", "\t%INCLUDE <macros.inc>\r\n", search=True),
          "\tEQU 1\r\n", Diag("lib\\MACROS.INC", 1, 2013), RESETLN, END],
         env={"INCLUDE": "lib"},
         note="a backslash is added to INCLUDE; the control line has the bare name"),
    case("an INCLUDE value ending in a backslash is taken unchanged",
         {"A.asm": "\t%INCLUDE <macros.inc>\r\n" + END, "lib/MACROS.INC": "\tEQU 1\r\n"},
         [setln("MACROS.INC", "\t%INCLUDE <macros.inc>\r\n", search=True),
          "\tEQU 1\r\n", Diag("lib\\MACROS.INC", 1, 2013), RESETLN, END],
         env={"INCLUDE": "lib\\"}),
    case("an INCLUDE value ending in a slash needs no backslash",
         {"A.asm": "\t%INCLUDE <macros.inc>\r\n" + END, "lib/MACROS.INC": "\tEQU 1\r\n"},
         [setln("MACROS.INC", "\t%INCLUDE <macros.inc>\r\n", search=True),
          "\tEQU 1\r\n", Diag("lib/MACROS.INC", 1, 2013), RESETLN, END],
         env={"INCLUDE": "lib/"},
         note="on this host '/' separates directories as well as a backslash"),
    case("a bracketed name without INCLUDE: warning 1000 with the file's first line",
         {"A.asm": "\t%INCLUDE <macros.inc>\r\n\tNOP\r\n" + END, "MACROS.INC": INC},
         [setln("MACROS.INC", "\t%INCLUDE <macros.inc>\r\n", search=True),
          "\tDB 1\r\n", Diag("MACROS.INC", 1, 1000), "\tDB 2\r\n", RESETLN, "\tNOP\r\n", END]),
    case("an empty INCLUDE counts as not set",
         {"A.asm": "\t%INCLUDE <B.INC>\r\n" + END, "B.INC": "; b\r\n"},
         [setln("B.INC", "\t%INCLUDE <B.INC>\r\n", search=True),
          "; b\r\n", Diag("B.INC", 1, 1000), RESETLN, END],
         env={"INCLUDE": ""}),
    case("the control line keeps the statement's own line end",
         {"A.asm": "\t%INCLUDE 'B.INC'\n\tNOP\n" + END, "B.INC": "; b\n"},
         [setln("B.INC", "\t%INCLUDE 'B.INC'\n"), "; b\n", RESETLN, "\tNOP\n", END]),
    case("names from several tokens are joined",
         {"A.asm": "\t%INCLUDE B .INC\r\n" + END, "B.INC": "; b\r\n"},
         [setln("B.INC", "\t%INCLUDE B .INC\r\n"), "; b\r\n", RESETLN, END]),
    case("a label on %INCLUDE: 1002 with the control line",
         {"A.asm": "X:\t%INCLUDE 'B.INC'\r\n" + END, "B.INC": "; b\r\n"},
         [setln("B.INC", "X:\t%INCLUDE 'B.INC'\r\n"), Diag("A.asm", 1, 1002),
          "; b\r\n", RESETLN, END]),

    # Include files and their ends.
    case("an empty include file",
         {"A.asm": "\t%INCLUDE 'E.INC'\r\n\tEQU 2\r\n" + END, "E.INC": ""},
         [setln("E.INC", "\t%INCLUDE 'E.INC'\r\n"), RESETLN, "\tEQU 2\r\n",
          Diag("A.asm", 2, 2013), END]),
    case("an include file without a final line end",
         {"A.asm": "\t%INCLUDE 'B.INC'\r\n" + END, "B.INC": "\tDB 1\x1a"},
         [setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), "\tDB 1\r\n", RESETLN, END]),
    case("END inside an include file ends the run",
         {"A.asm": "\t%INCLUDE 'B.INC'\r\n\tNOP\r\n" + END,
          "B.INC": "\tDB 1\r\nL\tEND\r\n\tDB 2\r\n"},
         [setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), "\tDB 1\r\nL\tEND\r\n"]),
    case("the main file ends without END after an include",
         {"A.asm": "\t%INCLUDE 'B.INC'\r\n", "B.INC": "; b\r\n"},
         [setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), "; b\r\n", RESETLN, END,
          Diag("A.asm", 2, 1003)]),
    case("an include file can be included again",
         {"A.asm": "\t%INCLUDE 'B.INC'\r\n\t%INCLUDE 'B.INC'\r\n" + END, "B.INC": "; b\r\n"},
         [setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), "; b\r\n", RESETLN,
          setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), "; b\r\n", RESETLN, END]),
    case("line numbers and names across includes",
         {"A.asm": "\tEQU 1\r\n\t%INCLUDE 'B.INC'\r\n\tEQU 3\r\n" + END,
          "B.INC": "\tNOP\r\n\tTEQ 2\r\n\t%INCLUDE 'C.INC'\r\n\tEQU 4\r\n",
          "C.INC": "\tEQU 5\r\n"},
         ["\tEQU 1\r\n", Diag("A.asm", 1, 2013),
          setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"),
          "\tNOP\r\n\tTEQ 2\r\n", Diag("B.INC", 2, 2013),
          setln("C.INC", "\t%INCLUDE 'C.INC'\r\n"),
          "\tEQU 5\r\n", Diag("C.INC", 1, 2013), RESETLN,
          "\tEQU 4\r\n", Diag("B.INC", 4, 2013), RESETLN,
          "\tEQU 3\r\n", Diag("A.asm", 3, 2013), END]),
    case("five nested include files, ending together",
         nested(5),
         [setln("I1.INC", "\t%INCLUDE 'I1.INC'\r\n"), "; in I1\r\n",
          setln("I2.INC", "\t%INCLUDE 'I2.INC'\r\n"), "; in I2\r\n",
          setln("I3.INC", "\t%INCLUDE 'I3.INC'\r\n"), "; in I3\r\n",
          setln("I4.INC", "\t%INCLUDE 'I4.INC'\r\n"), "; in I4\r\n",
          setln("I5.INC", "\t%INCLUDE 'I5.INC'\r\n"), "; in I5\r\n", RESETLN,
          "\tEQU 4\r\n", Diag("I4.INC", 3, 2013), RESETLN,
          "\tEQU 3\r\n", Diag("I3.INC", 3, 2013), RESETLN,
          "\tEQU 2\r\n", Diag("I2.INC", 3, 2013), RESETLN,
          "\tEQU 1\r\n", Diag("I1.INC", 3, 2013), RESETLN,
          "\tEQU 0\r\n", Diag("A.asm", 2, 2013), END]),
    case("nested files ending together write one RESETLN each",
         {"A.asm": "\t%INCLUDE 'B.INC'\r\n" + END, "B.INC": "\t%INCLUDE 'C.INC'\r\n",
          "C.INC": "\t%INCLUDE 'D.INC'\r\n", "D.INC": "; d\r\n"},
         [setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), setln("C.INC", "\t%INCLUDE 'C.INC'\r\n"),
          setln("D.INC", "\t%INCLUDE 'D.INC'\r\n"), "; d\r\n", RESETLN * 3, END]),
    {"name": "a sixth nested include file is fatal 8012",
     "files": dict(nested(6), **{"I6.INC": "; in I6\r\n"}), "args": ["A.asm"],
     "outputs": {"A.mxp": "".join(setln("I%d.INC" % k, "\t%%INCLUDE 'I%d.INC'\r\n" % k)
                                  + "; in I%d\r\n" % k for k in range(1, 6))
                 + setln("I6.INC", "\t%INCLUDE 'I6.INC'\r\n")},
     "stdout": names("A.asm", "A.mxp"), "status": 1,
     "stderr": "Fatal Error P8012 (I5.INC:2): Include files nested too deeply",
     "note": "the control line of the sixth is written before the stack is full"},
    {"name": "a file including itself stops at the sixth level",
     "files": {"A.asm": "\t%INCLUDE 'R.INC'\r\n" + END,
               "R.INC": "; r\r\n\t%INCLUDE 'R.INC'\r\n"}, "args": ["A.asm"],
     "outputs": {"A.mxp": setln("R.INC", "\t%INCLUDE 'R.INC'\r\n")
                 + ("; r\r\n" + setln("R.INC", "\t%INCLUDE 'R.INC'\r\n")) * 5},
     "stdout": names("A.asm", "A.mxp"), "status": 1,
     "stderr": "Fatal Error P8012 (R.INC:2): Include files nested too deeply"},

    # Files that cannot be opened.
    case("a missing include file: 2000 with the next line",
         {"A.asm": "\t%INCLUDE 'nofile.inc'\r\n\tNOP\r\n" + END},
         [setln("nofile.inc", "\t%INCLUDE 'nofile.inc'\r\n"), "\tNOP\r\n",
          Diag("A.asm", 2, 2000, "nofile.inc"), END]),
    case("a missing include file at the end of the source hides 1003",
         {"A.asm": "\t%INCLUDE 'x.inc'\r\n"},
         [setln("x.inc", "\t%INCLUDE 'x.inc'\r\n"), END, Diag("A.asm", 2, 2000, "x.inc")]),
    case("a missing bracketed file shows the path tried, cut to 31 characters",
         {"A.asm": "\t%INCLUDE <missing.inc>\r\n\tNOP\r\n" + END},
         [setln("MISSING.INC", "\t%INCLUDE <missing.inc>\r\n", search=True), "\tNOP\r\n",
          Diag("A.asm", 2, 2000, "a_long_include_directory_name\\M"), END],
         env={"INCLUDE": "a_long_include_directory_name"}),
    case("warning 1000 hides error 2000",
         {"A.asm": "\t%INCLUDE <missing.inc>\r\n\tNOP\r\n" + END},
         [setln("MISSING.INC", "\t%INCLUDE <missing.inc>\r\n", search=True), "\tNOP\r\n",
          Diag("A.asm", 2, 1000), END]),
    case("a label and a missing file: 1002, then 2000 with the next line",
         {"A.asm": "X:\t%INCLUDE 'none.inc'\r\n\tNOP\r\n" + END},
         [setln("none.inc", "X:\t%INCLUDE 'none.inc'\r\n"), Diag("A.asm", 1, 1002),
          "\tNOP\r\n", Diag("A.asm", 2, 2000, "none.inc"), END]),
    case("a missing file inside an include file names the including file",
         {"A.asm": "\t%INCLUDE 'B.INC'\r\n" + END, "B.INC": "\t%INCLUDE 'none'\r\n\tDB 1\r\n"},
         [setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), setln("none", "\t%INCLUDE 'none'\r\n"),
          "\tDB 1\r\n", Diag("B.INC", 2, 2000, "none"), RESETLN, END]),
    case("a missing file as the last line of an include file",
         {"A.asm": "\t%INCLUDE 'B.INC'\r\n\tNOP\r\n" + END, "B.INC": "\t%INCLUDE 'none'\r\n"},
         [setln("B.INC", "\t%INCLUDE 'B.INC'\r\n"), setln("none", "\t%INCLUDE 'none'\r\n"),
          RESETLN, "\tNOP\r\n", Diag("A.asm", 2, 2000, "none"), END],
         note="the RESETLN line reports nothing; the next line written does"),
    case("a directory cannot be included",
         {"A.asm": "\t%INCLUDE 'sub'\r\n\tNOP\r\n" + END, "sub": {"dir": True}},
         [setln("sub", "\t%INCLUDE 'sub'\r\n"), "\tNOP\r\n",
          Diag("A.asm", 2, 2000, "sub"), END]),
    case("%INCLUDE without a name",
         {"A.asm": "\t%INCLUDE\r\n\tNOP\r\n" + END},
         [setln("", "\t%INCLUDE\r\n"), "\tNOP\r\n", Diag("A.asm", 2, 2000, ""), END]),
]
