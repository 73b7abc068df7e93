#!/usr/bin/env python3
"""From source to a running DOS program: mxp with TARGET=NASM and
TARGET=YASM, then nasm and yasm, then DOSBox.

Usage: test_pipeline.py MXP EXAMPLE_DIR

Builds the example with make (mxp, then nasm, and mxp, then yasm: the two
programs must be the same bytes) and runs it under DOSBox with no display,
comparing what it prints. Then places one fault at a time into a copy of
the example and checks that both assemblers report it at the source file
and line it came from, failing on errors and not on warnings, and that
mxp's own report names the same line. Exits 77 (skipped) when a tool is
missing.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
TOOLS = ("make", "nasm", "yasm", "dosbox", "timeout")
TIME_LIMIT = 120

# What greet.com prints under DOS.
PRINTED = ("Hello from mxp and nasm\n"
           "Line 1\nLine 2\nLine 3\n"
           "Bonjour\n"
           "That was a short count\n")

ASSEMBLE = {
    "NASM": ["nasm", "-f", "bin", "-o"],
    "YASM": ["yasm", "-f", "bin", "-o"],
}

# "file:line: error: text", as both assemblers print a message; nasm ends a
# warning with the name of its class.
ASM_MESSAGE = re.compile(r"(.+?):(\d+): (error|warning): (.*?)(?: \[-w\+[\w-]+\])?")
MXP_MESSAGE = re.compile(r"(.+?):(\d+) (Error  |Warning) (P\d+): (.*)")

MAIN = "greet.asm"
INC = "inc/dos.inc"


class Fault:
    """One fault placed into a copy of the example.

    edits:    (file, anchor, how, text): the line holding `anchor` is found
              (exactly one must hold it) and `text` is put "after" it or
              "replaces" it.
    expected: (file, anchor, severity[, offset]) for every message an
              assembler must give: at the line holding `anchor` in the
              edited file, or `offset` lines further.
    text:     the message text both assemblers must show, or a dict by
              target, for faults that mxp reports itself.
    mxp:      mxp's own report: (code, file name as mxp shows it), at the
              first expected line, or (code, file name, (file, anchor,
              offset)) where mxp reports it elsewhere: with the line written
              after the statement that raised it, which the assemblers show.
    env:      the INCLUDE value; None leaves it unset.
    include_as: a new path for the include file, named so in the source.
    """

    def __init__(self, name, edits, expected, text=None, mxp=None,
                 env="inc", move_include=False, include_as=None):
        self.name = name
        self.edits = edits
        self.expected = expected
        self.text = text
        self.mxp = mxp
        self.env = env
        self.move_include = move_include
        self.include_as = include_as


FAULTS = [
    Fault("a plain line of an include file",
          edits=[(INC, "DOS_EXIT\tEQU", "after", "\tmov\tax, no_such_label")],
          expected=[(INC, "no_such_label", "error")]),
    Fault("a line of a macro body, at every call",
          edits=[(INC, "mov\tah, DOS_WRITE", "replaces", "\tmov\tah, dx")],
          # A block's lines are numbered as the line that closes it, where
          # its expansion starts, as mxp numbers its own reports there.
          expected=[(MAIN, "'Hello from mxp and nasm'", "error"),
                    (MAIN, "%ENDFOR", "error"),
                    (MAIN, "'Bonjour'", "error"),
                    (MAIN, "'That was a short count'", "error")]),
    Fault("a plain line after expansions and the include file",
          edits=[(MAIN, "EXIT\t0", "replaces", "\tmov\tax, no_such_label\n\tEXIT\t0")],
          expected=[(MAIN, "no_such_label", "error")]),
    Fault("an mxp error",
          edits=[(MAIN, "%ENDSW", "after", "\t%IF\t1/0\n\t%ENDIF")],
          expected=[(MAIN, "%IF\t1/0", "error")],
          text="P2017: Division by zero", mxp=("P2017", MAIN)),
    Fault("assembler errors after an mxp error, before any expansion",
          # yasm used to give every line after the diagnostic its number.
          edits=[(MAIN, "%ENDSW", "after",
                  "\t%IF\t1/0\n\tnop\n\t%ENDIF\n\tnop\n\tmov\tax, no_such_label\n"
                  "\tnop\n\tmov\tbx, no_such_label_either")],
          expected=[(MAIN, "%IF\t1/0", "error"), (MAIN, "ax, no_such_label", "error"),
                    (MAIN, "no_such_label_either", "error")],
          mxp=("P2017", MAIN)),
    Fault("a line of an include file whose path holds ';'",
          # Moved and edited before it is renamed, under its old name.
          edits=[(INC, "DOS_EXIT\tEQU", "after", "\tmov\tax, no_such_label")],
          include_as="inc/a;dos.inc",
          expected=[("inc/a;dos.inc", "no_such_label", "error")]),
    Fault("an mxp error whose message holds quotes, raised after its line was written",
          edits=[(MAIN, "%INCLUDE <dos.inc>", "after", "\t%INCLUDE <nosuch.inc>")],
          expected=[(MAIN, "%INCLUDE <nosuch.inc>", "error")],
          text={"NASM": "P2000: Can't open include file 'inc\\NOSUCH.INC'",
                # yasm reads the message again as source text, where an odd
                # quote would open a string that never ends: the first is
                # written twice.
                "YASM": "P2000: Can''t open include file 'inc\\NOSUCH.INC'"},
          # mxp reports it with the line written after the statement.
          mxp=("P2000", MAIN, (MAIN, "%INCLUDE <nosuch.inc>", 1))),
    Fault("an mxp warning, raised at an include statement",
          # INCLUDE unset: the include file is looked for beside the source.
          edits=[], env=None, move_include=True,
          expected=[(MAIN, "%INCLUDE <dos.inc>", "warning")],
          text="P1000: Environment variable 'INCLUDE' has not been set",
          # mxp reports it with the include file's first line.
          mxp=("P1000", "DOS.INC", ("dos.inc", "; dos.inc", 0))),
]


def run(args, cwd, env=None, check=True):
    proc = subprocess.run(args, cwd=cwd, env=env, capture_output=True,
                          text=True, errors="replace", timeout=TIME_LIMIT,
                          stdin=subprocess.DEVNULL)
    if check and proc.returncode != 0:
        raise AssertionError("%s failed with status %d:\n%s%s" % (
            " ".join(args), proc.returncode, proc.stdout, proc.stderr))
    return proc


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def lines_of(root, rel):
    with open(os.path.join(root, rel), encoding="latin-1") as f:
        return f.read().split("\n")


def line_holding(root, rel, anchor):
    """The 1-based number of the one line of `rel` that holds `anchor`."""
    found = [n for n, line in enumerate(lines_of(root, rel), 1) if anchor in line]
    if len(found) != 1:
        raise AssertionError("%s: %d lines hold %r" % (rel, len(found), anchor))
    return found[0]


def edit(root, rel, anchor, how, text):
    lines = lines_of(root, rel)
    at = line_holding(root, rel, anchor) - 1
    new = text.split("\n")
    lines[at:at + 1] = [lines[at]] + new if how == "after" else new
    with open(os.path.join(root, rel), "w", encoding="latin-1") as f:
        f.write("\n".join(lines))


def messages(output):
    """(file, line, severity, text) of every message an assembler printed;
    any other line fails the test."""
    found = []
    for line in output.splitlines():
        m = ASM_MESSAGE.fullmatch(line)
        if not m:
            raise AssertionError("not an assembler message: %r" % line)
        name = m.group(1)
        # A path that mxp quotes in its markers (it holds a ';') is shown
        # with its quotes by yasm.
        if len(name) > 1 and name[0] == name[-1] == '"':
            name = name[1:-1]
        found.append((name, int(m.group(2)), m.group(3), m.group(4)))
    return found


# What the example's Makefile builds (and .gitignore leaves out): a build the
# user ran in the tree must not be copied along, or a stale program would
# pass for one that the faulty source failed to build.
BUILD_PRODUCTS = shutil.ignore_patterns("*.com", "*.mxp", "*.mxp.d")


def copy_example(example, root):
    shutil.copytree(example, root, ignore=BUILD_PRODUCTS)


def build_and_run(mxp, example, scratch):
    """The example as a user builds it: make, then make run."""
    root = os.path.join(scratch, "example")
    copy_example(example, root)
    env = dict(os.environ)
    env.pop("INCLUDE", None)
    run(["make", "-s", "MXP=" + mxp, "greet.com", "greet-yasm.com"], root, env)
    nasm_program = read_bytes(os.path.join(root, "greet.com"))
    yasm_program = read_bytes(os.path.join(root, "greet-yasm.com"))
    assert nasm_program == yasm_program, "nasm and yasm built different programs"
    with open(os.path.join(root, "greet.mxp.d")) as f:
        assert INC in f.read().split(), "the dependency file misses " + INC

    printed = run(["make", "-s", "MXP=" + mxp, "run"], root, env).stdout
    assert printed == PRINTED, "the program printed %r, not %r" % (printed, PRINTED)
    print("ok   build with make, same program from nasm and yasm, run under DOSBox")
    return nasm_program


def check_fault(mxp, example, scratch, fault, clean_program):
    root = os.path.join(scratch, re.sub(r"\W+", "_", fault.name))
    copy_example(example, root)
    for rel, anchor, how, text in fault.edits:
        edit(root, rel, anchor, how, text)
    if fault.move_include:
        shutil.move(os.path.join(root, INC), os.path.join(root, "dos.inc"))
    if fault.include_as:
        shutil.move(os.path.join(root, INC), os.path.join(root, fault.include_as))
        edit(root, MAIN, "%INCLUDE <dos.inc>", "replaces", "\t%%INCLUDE '%s'" % fault.include_as)
    env = dict(os.environ)
    env.pop("INCLUDE", None)
    if fault.env is not None:
        env["INCLUDE"] = fault.env

    wanted = {(rel, line_holding(root, rel, anchor) + (rest[0] if rest else 0), severity)
              for rel, anchor, severity, *rest in fault.expected}
    fails = any(severity == "error" for _, _, severity in wanted)
    problems = []
    for target, assemble in ASSEMBLE.items():
        expansion = "greet-%s.mxp" % target.lower()
        program = "greet-%s.com" % target.lower()
        said = run([mxp, MAIN, "QUIET", "TARGET=" + target, "MF=" + expansion],
                   root, env)
        if fault.mxp:
            code, shown, *at = fault.mxp
            if at:
                rel, anchor, offset = at[0]
                line = line_holding(root, rel, anchor) + offset
            else:
                rel, line, _ = min(wanted)
            reports = [MXP_MESSAGE.fullmatch(l) for l in said.stderr.splitlines()]
            if not any(m and m.group(1) == shown and int(m.group(2)) == line
                       and m.group(4) == code for m in reports):
                problems.append("%s: mxp did not report %s at %s:%d:\n%s"
                                % (target, code, shown, line, said.stderr))
        result = run(assemble + [program, expansion], root, check=False)
        got = messages(result.stdout + result.stderr)
        where = {(f, n, s) for f, n, s, _ in got}
        if where != wanted:
            problems.append("%s reported at %s, expected %s:\n%s" % (
                target, sorted(where), sorted(wanted), result.stdout + result.stderr))
        if fault.text is not None:
            text = fault.text[target] if isinstance(fault.text, dict) else fault.text
            if any(t != text for _, _, _, t in got):
                problems.append("%s message texts %r, expected %r"
                                % (target, [t for _, _, _, t in got], text))
        built = os.path.exists(os.path.join(root, program))
        if fails and (result.returncode == 0 or built):
            problems.append("%s: the assembly did not fail" % target)
        if not fails:
            if result.returncode != 0 or not built:
                problems.append("%s: a warning failed the assembly" % target)
            elif read_bytes(os.path.join(root, program)) != clean_program:
                problems.append("%s: the program differs from the one without the warning"
                                % target)
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    mxp = os.path.abspath(sys.argv[1])
    example = os.path.abspath(sys.argv[2])
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: not installed: %s" % ", ".join(missing))
        return SKIPPED

    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="mxp-pipeline-") as scratch:
        try:
            clean = build_and_run(mxp, example, scratch)
            passed += 1
        except (AssertionError, subprocess.TimeoutExpired) as e:
            print("FAIL build and run\n  %s" % e)
            print("0 passed, 1 failed")
            return 1
        for fault in FAULTS:
            try:
                problems = check_fault(mxp, example, scratch, fault, clean)
            except (AssertionError, subprocess.TimeoutExpired) as e:
                problems = [str(e)]
            if problems:
                failed += 1
                print("FAIL fault: %s" % fault.name)
                for problem in problems:
                    print("  " + problem.replace("\n", "\n  "))
            else:
                passed += 1
                print("ok   fault: %s" % fault.name)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
