"""The command-line conveniences of the build tools: --help, -h and /? print
the usage text, --version the program's name and version. They count only as
the sole argument; anywhere else they are a source name or an option word."""

import re

from mxpcase import BANNER, PROGRESS_NOTICE, console

OPTIONS = [("QUIET", "QU"), ("ASMDIRS", "ADS"), ("VERBOSE", "VB"),
           ("MACFILE", "MF"), ("SHOWCOMMENTS", "SC"), ("DEFINE", "DF"),
           ("EXPANDCOMMENTS", "EC"), ("DEPFILE", "DP"), ("STRICT", "ST"),
           ("TARGET", "TG")]


class Mentioning(bytes):
    """An expected text that matches any output in which every pattern is
    found (re.MULTILINE), for texts whose wording is free but whose content
    is not. The runner compares expected texts with ==."""

    def __new__(cls, *patterns):
        shown = "".join("a line matching %s\n" % p for p in patterns)
        self = super().__new__(cls, shown.encode("latin-1"))
        self.patterns = patterns
        return self

    def __eq__(self, actual):
        text = actual.decode("latin-1")
        return all(re.search(p, text, re.MULTILINE) for p in self.patterns)

    __hash__ = bytes.__hash__


# One line names each option with its short name; the variable INCLUDE and
# the exit status are explained; the first line shows the command line.
USAGE = Mentioning(
    r"\Amxp |\AUsage: mxp ",
    *(r"^.*\b%s\b.*\b%s\b.*$" % option for option in OPTIONS),
    r"\bINCLUDE\b.*;|;.*\bINCLUDE\b",
    r"(?i)exit status",
    r"\n\Z")

SOURCE = "\tNOP\r\n\tEND\r\n"

CASES = [
    *({"name": "%s prints the usage text" % word, "args": [word],
       "stdout": USAGE, "stderr": "", "outputs": {"--help.mxp": None}}
      for word in ("--help", "-h", "/?")),
    {"name": "--version prints name and version", "args": ["--version"],
     "stdout": "mxp 1.11\n", "stderr": ""},

    {"name": "--help with an option word is a source name",
     "files": {"--help.asm": SOURCE}, "args": ["--help", "QUIET"],
     "outputs": {"--help.mxp": SOURCE}, "stdout": "", "stderr": ""},
    {"name": "--help with an option word and no such source is fatal 8009",
     "args": ["--help", "QUIET"], "status": 1, "stdout": "",
     "stderr": "Fatal Error P8009 (--help.asm:0): Can't open input file '--help.asm'"},
    {"name": "--version with an option word is a source name",
     "files": {"--version.asm": SOURCE}, "args": ["--version", "VERBOSE", "QUIET"],
     "outputs": {"--version.mxp": SOURCE}, "stderr": "",
     "stdout": [BANNER, ..., "\n" + PROGRESS_NOTICE]},
    {"name": "--help after the source is an unknown option word",
     "files": {"A.asm": SOURCE}, "args": ["A.asm", "--help", "-h", "/?", "--version"],
     "outputs": {"A.mxp": SOURCE}, "stdout": console("A.asm", "A.mxp"), "stderr": ""},
    {"name": "no arguments stays fatal 8008", "args": [], "status": 1, "stdout": "",
     "stderr": "Fatal Error P8008: No input file specified"},
]
