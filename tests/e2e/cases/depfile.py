"""Dependency files for make and ninja (DEPFILE, DP) and the INCLUDE search
list. A dependency file holds the rule "EXPANSION: SOURCE INCLUDE..." with
every file opened, once each, in the order first opened, as host paths with
'/' separators and make's escapes, then an empty rule per include file. An
include file that could not be opened is listed too, by the path tried, so
that make and ninja run mxp again once it exists. The file is written only
by a run that reaches its end."""

from mxpcase import Diag, crlf


def run(name, files, args, deps, depfile="deps.d", env=None, outputs=None,
        stderr="", status=0, note=None):
    """A QUIET run whose dependency file `depfile` must hold `deps` (None:
    must not exist); `depfile` None leaves it unchecked."""
    expected = dict(outputs or {})
    if depfile is not None:
        expected[depfile] = deps
    case = {"name": name, "files": files, "args": args + ["QUIET"],
            "outputs": expected, "stdout": "", "stderr": stderr, "status": status,
            "note": note}
    if env is not None:
        case["env"] = env
    return case


def rule(target, *prerequisites):
    """The rule for one expansion: the target depends on all files read, and
    each include file (all but the source) gets an empty rule."""
    return ("%s: %s\n" % (target, " ".join(prerequisites))
            + "".join("%s:\n" % p for p in prerequisites[1:]))


NESTED = {
    "prog.asm": crlf("\t%INCLUDE 'a.inc'", "\t%INCLUDE 'b.inc'", "\t%INCLUDE 'a.inc'",
                     "\t%IF 0", "\t%INCLUDE 'skipped.inc'", "\t%ENDIF",
                     "\t%INCLUDE 'missing.inc'", "\tEND"),
    "a.inc": crlf("\t%INCLUDE 'c.inc'", "\tDB 1"),
    "b.inc": crlf("\t%INCLUDE 'c.inc'"),
    "c.inc": crlf("\tDB 3"),
    "skipped.inc": crlf("\tDB 4"),
}
NESTED_DEPS = rule("prog.mxp", "prog.asm", "a.inc", "c.inc", "b.inc", "missing.inc")
MISSING_2000 = Diag(8, 2000, "missing.inc", name="prog.asm").console

INCLUDE_M = crlf("\t%INCLUDE <m.inc>", "\tEND")
SELF = crlf("\t%INCLUDE 'prog.asm'", "\tEND")
PLAIN = crlf("\tNOP", "\tEND")

DEPFILE_CASES = [
    run("nested and repeated includes are listed once, in the order opened",
        NESTED, ["prog.asm", "DEPFILE=deps.d"], NESTED_DEPS, stderr=MISSING_2000,
        note="a.inc opens c.inc, then b.inc opens it again, then a.inc is read "
             "again; the skipped include is never tried, the missing one is "
             "listed by the name tried"),
    run("an unquoted include name is listed as the file on disk",
        {"prog.asm": crlf("\t%INCLUDE macros.inc", "\tEND"), "macros.inc": PLAIN},
        ["prog.asm", "DP=deps.d"], rule("prog.mxp", "prog.asm", "macros.inc"),
        note="the scanner upper-cases the name to MACROS.INC; make must be "
             "given the name that exists"),
    run("spaces and '#' are escaped with a backslash, '$' is doubled",
        {"my prog.asm": crlf("\t%INCLUDE 'sub dir/a#1$.inc'", "\tEND"),
         "sub dir/a#1$.inc": PLAIN},
        ["my prog.asm", "DP=deps.d"],
        rule("my\\ prog.mxp", "my\\ prog.asm", "sub\\ dir/a\\#1$$.inc")),
    run("a source given with backslashes is listed with '/'",
        {"src/prog.asm": PLAIN}, ["src\\prog.asm", "DP=deps.d"],
        rule("prog.mxp", "src/prog.asm")),
    run("an expansion file in a MACFILE directory is the target, with '/'",
        {"prog.asm": PLAIN, "out": {"dir": True}}, ["prog.asm", "MF=out", "DP=deps.d"],
        rule("out/prog.mxp", "prog.asm"), outputs={"out/prog.mxp": PLAIN}),
    run("a <name> include is listed with the INCLUDE directory, in '/' form",
        {"prog.asm": INCLUDE_M, "lib/sub/m.inc": PLAIN},
        ["prog.asm", "DP=deps.d"], rule("prog.mxp", "prog.asm", "lib/sub/m.inc"),
        env={"INCLUDE": "lib\\sub"}),
    run("the dependency file may lie in another directory",
        {"prog.asm": PLAIN, "deps": {"dir": True}}, ["prog.asm", "DP=deps/prog.d"],
        rule("prog.mxp", "prog.asm"), depfile="deps/prog.d"),
    run("a source without includes has the source alone and no empty rule",
        {"prog.asm": PLAIN}, ["prog.asm", "DP=deps.d"], "prog.mxp: prog.asm\n"),

    # The option word.
    *(run("option words " + " ".join(words), {"prog.asm": PLAIN}, ["prog.asm", *words],
          "prog.mxp: prog.asm\n", outputs={"other.d": None})
      for words in (["DEPFILE=deps.d"], ["dp(deps.d)"], ["Dp=other.d", "DP=deps.d"])),
    run("a later DP= clears the dependency file", {"prog.asm": PLAIN},
        ["prog.asm", "DP=deps.d", "DP="], None),
    run("without DEPFILE no dependency file is written", NESTED, ["prog.asm"], None,
        stderr=MISSING_2000),

    # Fatal errors leave no dependency file.
    run("nothing is written after a fatal error in the run",
        {"prog.asm": SELF}, ["prog.asm", "DP=deps.d"], None, status=1,
        stderr="Fatal Error P8012 (prog.asm:1): Include files nested too deeply",
        note="the source includes itself until the sixth level is refused"),
    run("nothing is written when the source cannot be opened", {},
        ["prog.asm", "DP=deps.d"], None, status=1,
        stderr="Fatal Error P8009 (prog.asm:0): Can't open input file 'prog.asm'"),
    run("a dependency file that cannot be written is fatal 8013",
        {"prog.asm": PLAIN, "full": {"symlink": "/dev/full"}},
        ["prog.asm", "DP=full"], None, depfile=None, status=1,
        outputs={"prog.mxp": PLAIN},
        stderr=["Fatal Error P8013", ..., ": Can't write dependency file 'full'"]),
    run("a dependency file in a missing directory is fatal 8013",
        {"prog.asm": PLAIN}, ["prog.asm", "DP=nodir/deps.d"], None,
        depfile="nodir", status=1, outputs={"prog.mxp": PLAIN},
        stderr=["Fatal Error P8013", ..., ": Can't write dependency file 'nodir/deps.d'"],
        note="the directory is not made"),
]


def searched(name, include, files, opened, deps, found=True, note=None):
    """`%INCLUDE <m.inc>` with INCLUDE set to `include` and the include
    files `files`. `opened` is the path the include file is read under, or
    when it is not `found`, the path error 2000 names."""
    head = "$SETLNSRCH(M.INC);\t%INCLUDE <m.inc>\r\n"
    if found:
        # Each include file is a statement without its label, so the error
        # line shows the name the file was opened under.
        text = files[deps.splitlines()[1].rstrip(":")]
        problem = Diag(1, 2013, name=opened)
        expansion = head + text + problem.file + crlf("$RESETLN", "\tEND")
    else:
        problem = Diag(2, 2000, opened, name="prog.asm")
        expansion = head + "\tEND\r\n" + problem.file
    return run(name, dict(files, **{"prog.asm": INCLUDE_M}), ["prog.asm", "DP=deps.d"],
               deps, env={"INCLUDE": include}, outputs={"prog.mxp": expansion},
               stderr=problem.console, note=note)


ONE = {"one/M.INC": "\tEQU 1\r\n"}
TWO = {"two/M.INC": "\tEQU 2\r\n"}
LIB = {"lib/M.INC": "\tEQU 3\r\n"}

SEARCH_CASES = [
    searched("search list: the first directory that has the file wins",
             "one;two", dict(ONE, **TWO), "one\\M.INC",
             rule("prog.mxp", "prog.asm", "one/M.INC")),
    searched("search list: a file missing from the first is found in the second",
             "one;two", dict(TWO, **{"one": {"dir": True}}), "two\\M.INC",
             rule("prog.mxp", "prog.asm", "two/M.INC")),
    searched("search list: a missing first directory is passed over",
             "one\\;two", TWO, "two\\M.INC", rule("prog.mxp", "prog.asm", "two/M.INC"),
             note="one\\ ends in a backslash and keeps it, two gets one"),
    searched("search list: the third directory is tried too",
             "one;two;lib", LIB, "lib\\M.INC", rule("prog.mxp", "prog.asm", "lib/M.INC")),
    searched("search list: none has the file, 2000 and the rule name the first directory's path",
             "one;two", {}, "one\\M.INC", rule("prog.mxp", "prog.asm", "one/M.INC"),
             found=False),
    searched("search list: none has the file, the first directory ends in '/'",
             "one/;two\\", {}, "one/M.INC", rule("prog.mxp", "prog.asm", "one/M.INC"),
             found=False,
             note="each directory is completed as a single INCLUDE value is; on "
                  "this host a '/' at its end needs no backslash"),
    searched("single directory: a backslash is appended",
             "lib", LIB, "lib\\M.INC", rule("prog.mxp", "prog.asm", "lib/M.INC")),
    searched("single directory ending in a backslash is kept", "lib\\", LIB,
             "lib\\M.INC", rule("prog.mxp", "prog.asm", "lib/M.INC")),
    searched("single directory without the file: 2000 and the rule name its path", "lib", {},
             "lib\\M.INC", rule("prog.mxp", "prog.asm", "lib/M.INC"), found=False),
]

# Without a directory list a <name> is opened in the current directory after
# warning 1000, which the include file's first line carries.
NOT_SET = Diag(1, 1000, name="M.INC")
UNSET_EXPANSION = ("$SETLNSRCH(M.INC);\t%INCLUDE <m.inc>\r\n\tNOP\r\n" + NOT_SET.file
                   + crlf("$RESETLN", "\tEND"))
NOT_FOUND = Diag(2, 2000, "M.INC", name="prog.asm")

UNSET_CASES = [
    {"name": "INCLUDE %s: warning 1000, the current directory is used" % how,
     "files": {"prog.asm": INCLUDE_M, "M.INC": "\tNOP\r\n", "one/M.INC": "\tEQU 1\r\n"},
     "args": ["prog.asm", "QUIET", "DP=deps.d"], "env": env,
     "outputs": {"prog.mxp": UNSET_EXPANSION,
                 "deps.d": rule("prog.mxp", "prog.asm", "M.INC")},
     "stdout": "", "stderr": NOT_SET.console}
    for how, env in (("unset", {}), ("empty", {"INCLUDE": ""}))
] + [
    {"name": "a quoted name is not searched for in INCLUDE",
     "files": {"prog.asm": crlf("\t%INCLUDE 'M.INC'", "\tEND"), **ONE},
     "args": ["prog.asm", "QUIET"], "env": {"INCLUDE": "one;two"},
     "outputs": {"prog.mxp": "$SETLN(M.INC);\t%INCLUDE 'M.INC'\r\n\tEND\r\n"
                             + NOT_FOUND.file},
     "stdout": "", "stderr": NOT_FOUND.console},
]

CASES = DEPFILE_CASES + SEARCH_CASES + UNSET_CASES

# A dependency file named like the source or the expansion file would
# overwrite it: the run stops before anything is written.
GUARD_CASES = [
    {"name": "a dependency file naming %s is refused" % what,
     "files": {"prog.asm": "\tNOP\r\n\tEND\r\n"},
     "args": ["prog.asm", "QUIET", "DP=" + target],
     "outputs": {"prog.asm": "\tNOP\r\n\tEND\r\n", "prog.mxp": None},
     "stdout": "",
     "stderr": "Fatal Error P8013 (prog.asm:0): Can't write dependency file '%s'" % target,
     "status": 1}
    for what, target in (("the source", "prog.asm"), ("the source in another case", "PROG.ASM"),
                         ("the expansion file", "prog.mxp"))
]

CASES += GUARD_CASES
