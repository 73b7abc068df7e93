"""The command-line conveniences of the build tools: --help and -h print the
usage text, --version the program's name, version and licence, wherever they stand
before '--'; /? prints the usage text only as the sole argument, and is an
option word anywhere else."""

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
VERSION = "mxp 1.11\nLicense: MIT\n"

CASES = [
    *({"name": "%s prints the usage text" % word, "args": [word],
       "stdout": USAGE, "stderr": "", "outputs": {"--help.mxp": None}}
      for word in ("--help", "-h", "/?")),
    {"name": "--version prints name and version", "args": ["--version"],
     "stdout": VERSION, "stderr": ""},

    *({"name": "%s anywhere prints the usage text and does nothing else" % " ".join(args),
       "files": {"A.asm": SOURCE}, "args": args, "stdout": USAGE, "stderr": "",
       "outputs": {"A.mxp": None, "--help.mxp": None}}
      for args in (["--help", "QUIET"], ["A.asm", "--help"], ["A.asm", "QUIET", "-h", "-x"],
                   ["-x", "--help"], ["A.asm", "-o", "OUT", "-h"])),
    {"name": "--version with an option word prints the version",
     "files": {"A.asm": SOURCE}, "args": ["A.asm", "VERBOSE", "--version"],
     "outputs": {"A.mxp": None}, "stdout": VERSION, "stderr": ""},
    {"name": "a flag's value is no flag: -o --help names the expansion file",
     "files": {"A.asm": SOURCE}, "args": ["A.asm", "QUIET", "-o", "--help"],
     "outputs": {"--help": SOURCE}, "stdout": "", "stderr": ""},
    {"name": "after '--', --help is a source name",
     "files": {"--help.asm": SOURCE}, "args": ["--", "--help", "QUIET"],
     "outputs": {"--help.mxp": SOURCE}, "stdout": "", "stderr": ""},
    {"name": "/? after the source is an unknown option word",
     "files": {"A.asm": SOURCE}, "args": ["A.asm", "/?"],
     "outputs": {"A.mxp": SOURCE}, "stdout": console("A.asm", "A.mxp"), "stderr": ""},
    {"name": "no arguments stays fatal 8008", "args": [], "status": 1, "stdout": "",
     "stderr": "Fatal Error P8008: No input file specified"},
]
