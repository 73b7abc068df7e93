#!/usr/bin/env python3
"""The example's Makefile, which the README shows as the one to copy, does
what it promises to make: a second make does nothing, a changed include
file makes the programs again, an mxp error fails the build and leaves no
expansion behind, and make clean removes what the build made.

Usage: test_makefile.py MXP EXAMPLE_DIR

Works on copies of the example's sources (not of what a build left in it).
Needs make, nasm and yasm, not DOSBox. Exits 77 (skipped) when a tool is
missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_pipeline import MAIN, copy_example, edit, run  # noqa: E402

SKIPPED = 77
TOOLS = ("make", "nasm", "yasm")

PROGRAMS = ("greet.com", "greet-yasm.com")
# What building both programs makes: the expansions are kept.
PRODUCTS = ("greet.com", "greet.mxp", "greet.mxp.d",
            "greet-yasm.com", "greet-yasm.mxp", "greet-yasm.mxp.d")


class Example:
    """A copy of the example, and make run in it."""

    def __init__(self, mxp, example, root):
        self.mxp = mxp
        self.root = root
        copy_example(example, root)
        self.sources = self.files()
        self.env = dict(os.environ)
        self.env.pop("INCLUDE", None)

    def make(self, *goals, check=True):
        return run(["make", "MXP=" + self.mxp] + list(goals), self.root, self.env,
                   check=check)

    def up_to_date(self, goal):
        """Whether make -q finds nothing to do for `goal`."""
        status = self.make("-q", goal, check=False).returncode
        if status not in (0, 1):
            raise AssertionError("make -q %s: status %d" % (goal, status))
        return status == 0

    def files(self):
        return {os.path.relpath(os.path.join(d, name), self.root)
                for d, _, names in os.walk(self.root) for name in names}

    def exists(self, name):
        return os.path.exists(os.path.join(self.root, name))

    def set_time(self, name, when):
        os.utime(os.path.join(self.root, name), (when, when))


def second_make_does_nothing(ex):
    ex.make("-s")
    ex.make("-s", "yasm")
    missing = [name for name in PRODUCTS if not ex.exists(name)]
    assert not missing, "not there after the build: %s" % ", ".join(missing)
    for goal in ("all",) + PROGRAMS:
        assert ex.up_to_date(goal), "a second make would make %s again" % goal
    again = ex.make(*PROGRAMS).stdout
    assert "mxp" not in again and "nasm" not in again, "the second make ran:\n" + again


def changed_include_file_makes_again(ex):
    ex.make("-s", *PROGRAMS)
    # The sources two hours old, the build one hour, the include file
    # changed since (no time in the future, which make would warn about).
    now = int(time.time())
    for name in ex.files():
        ex.set_time(name, now - (7200 if name in ex.sources else 3600))
    ex.set_time("inc/dos.inc", now - 60)
    for goal in PROGRAMS:
        assert not ex.up_to_date(goal), "%s is not made again" % goal
    ex.make("-s", *PROGRAMS)
    for goal in PROGRAMS:
        assert ex.up_to_date(goal), "%s is still out of date after make" % goal


def mxp_error_leaves_no_expansion(ex):
    edit(ex.root, MAIN, "%ENDSW", "after", "\t%IF\t1/0\n\t%ENDIF")
    for program in PROGRAMS:
        expansion = program.replace(".com", ".mxp")
        result = ex.make(program, check=False)
        assert result.returncode != 0, "make %s did not fail" % program
        assert "P2017" in result.stderr, "mxp's report is not shown:\n" + result.stderr
        # STRICT fails the run, .DELETE_ON_ERROR deletes what mxp wrote:
        # the next make runs mxp again.
        assert not ex.exists(expansion), "%s is left after the failed build" % expansion
        assert not ex.exists(program), "%s was built" % program


def clean_removes_the_build(ex):
    ex.make("-s", *PROGRAMS)
    ex.make("-s", "clean")
    left = ex.files() - ex.sources
    assert not left, "make clean left %s" % ", ".join(sorted(left))


CHECKS = [
    ("a second make does nothing, the expansions are kept", second_make_does_nothing),
    ("a changed include file makes both programs again", changed_include_file_makes_again),
    ("an mxp error fails the build and leaves no expansion", mxp_error_leaves_no_expansion),
    ("make clean removes what the build made", clean_removes_the_build),
]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    mxp = os.path.abspath(sys.argv[1])
    example = os.path.abspath(sys.argv[2])
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: not installed: %s" % ", ".join(missing))
        return SKIPPED

    failed = 0
    with tempfile.TemporaryDirectory(prefix="mxp-makefile-") as scratch:
        for n, (name, check) in enumerate(CHECKS):
            try:
                check(Example(mxp, example, os.path.join(scratch, str(n))))
                print("ok   " + name)
            except (AssertionError, subprocess.TimeoutExpired) as e:
                failed += 1
                print("FAIL %s\n  %s" % (name, str(e).replace("\n", "\n  ")))
    print("%d passed, %d failed" % (len(CHECKS) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
