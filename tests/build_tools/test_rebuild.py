#!/usr/bin/env python3
"""Builds a small project with real ninja and real make, both reading the
dependency files mxp writes (DEPFILE), and checks that touching an include
file rebuilds exactly the expansions that read it.

Usage: test_rebuild.py MXP

The project has three sources; inc/common.inc is read by all of them (as
<common.inc>, through INCLUDE), inc/pair.inc by s1 and s2 (in s2 through
its own include file src/s2.inc), inc/solo.inc by s3 alone. Exits 77 (skipped) when ninja or
make is not installed.
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77

FILES = {
    "src/s1.asm": "\t%INCLUDE <common.inc>\r\n\t%INCLUDE 'inc/pair.inc'\r\n\tEND\r\n",
    "src/s2.asm": "\t%INCLUDE 'src/s2.inc'\r\n\tDB 2\r\n\tEND\r\n",
    "src/s2.inc": "\t%INCLUDE <common.inc>\r\n\t%INCLUDE 'inc/pair.inc'\r\n",
    "src/s3.asm": "\t%INCLUDE <common.inc>\r\n\t%INCLUDE 'inc/solo.inc'\r\n\tEND\r\n",
    "inc/common.inc": "\tDB 'common'\r\n",
    "inc/pair.inc": "\tDB 'pair'\r\n",
    "inc/solo.inc": "\tDB 'solo'\r\n",
}
OUTPUTS = ["out/s1.mxp", "out/s2.mxp", "out/s3.mxp"]

# What each file is read by, as the rebuilds must show it.
DEPENDENTS = {
    "inc/common.inc": {"out/s1.mxp", "out/s2.mxp", "out/s3.mxp"},
    "inc/pair.inc": {"out/s1.mxp", "out/s2.mxp"},
    "src/s2.inc": {"out/s2.mxp"},
    "inc/solo.inc": {"out/s3.mxp"},
    "src/s1.asm": {"out/s1.mxp"},
}

# ninja's record of what each expansion read, in the order mxp opened them.
NINJA_DEPS = {
    "out/s1.mxp": ["src/s1.asm", "inc/common.inc", "inc/pair.inc"],
    "out/s2.mxp": ["src/s2.asm", "src/s2.inc", "inc/common.inc", "inc/pair.inc"],
    "out/s3.mxp": ["src/s3.asm", "inc/common.inc", "inc/solo.inc"],
}


def build_ninja(mxp, outputs, include):
    command = "INCLUDE=%s %s $in QUIET MF=$out DP=$out.d" % (
        shlex.quote(include), shlex.quote(mxp).replace("$", "$$"))
    return ("rule mxp\n"
            "  command = %s\n"
            "  depfile = $out.d\n"
            "  deps = gcc\n" % command
            + "".join("build %s: mxp src/%s.asm\n" % (out, stem(out)) for out in outputs))


def makefile(mxp, outputs, include):
    return ("MXP := %s\n"
            "all: %s\n"
            "out/%%.mxp: src/%%.asm\n"
            "\tINCLUDE=%s $(MXP) $< QUIET MF=$@ DP=$@.d\n"
            "-include out/*.d\n" % (shlex.quote(mxp).replace("$", "$$"), " ".join(outputs),
                                    shlex.quote(include)))


TOOLS = {
    "ninja": ("build.ninja", build_ninja, ["ninja"]),
    "make": ("Makefile", makefile, ["make", "--no-print-directory"]),
}


def stem(path):
    return os.path.splitext(os.path.basename(path))[0]


class Project:
    def __init__(self, root, tool, mxp, files=None, outputs=None, include="inc"):
        self.root = root
        self.tool = tool
        self.outputs = outputs or OUTPUTS
        name, text, self.command = TOOLS[tool]
        for rel, content in (files or FILES).items():
            self.write(rel, content)
        self.write(name, text(mxp, self.outputs, include))
        os.makedirs(self.path("out"), exist_ok=True)

    def path(self, rel):
        return os.path.join(self.root, rel)

    def write(self, rel, content):
        os.makedirs(os.path.dirname(self.path(rel)), exist_ok=True)
        with open(self.path(rel), "w", encoding="latin-1", newline="") as f:
            f.write(content)

    def mtimes(self):
        return {out: os.stat(self.path(out)).st_mtime_ns for out in self.outputs}

    def read(self, rel):
        with open(self.path(rel), encoding="latin-1", newline="") as f:
            return f.read()

    def build(self):
        """Runs the tool; returns the set of expansions it wrote."""
        before = self.mtimes() if all(os.path.exists(self.path(o)) for o in self.outputs) else {}
        proc = subprocess.run(self.command, cwd=self.root, capture_output=True, text=True)
        if proc.returncode != 0:
            raise AssertionError("%s failed (%d):\n%s%s" % (self.tool, proc.returncode,
                                                             proc.stdout, proc.stderr))
        after = self.mtimes()
        return {out for out in self.outputs if before.get(out) != after[out]}

    def touch(self, rel):
        """Makes `rel` newer than every expansion, whatever the clock's
        granularity."""
        newest = max(self.mtimes().values())
        while True:
            os.utime(self.path(rel))
            if os.stat(self.path(rel)).st_mtime_ns > newest:
                return
            time.sleep(0.01)


def check(failures, what, expected, actual):
    if expected != actual:
        failures.append("%s: expected %s, got %s" % (what, sorted(expected), sorted(actual)))


def ninja_deps(project):
    """The dependencies ninja recorded from the dependency files."""
    out = subprocess.run(["ninja", "-t", "deps"], cwd=project.root, capture_output=True,
                         text=True, check=True).stdout
    deps, target = {}, None
    for line in out.splitlines():
        if line and not line.startswith(" "):
            target = line.split(":")[0]
            deps[target] = []
        elif line.strip():
            deps[target].append(line.strip())
    return deps


def run_tool(tool, mxp):
    failures = []
    with tempfile.TemporaryDirectory(prefix="mxp-%s-" % tool) as root:
        project = Project(root, tool, mxp)
        check(failures, "first build", set(OUTPUTS), project.build())
        if tool == "ninja":
            recorded = ninja_deps(project)
            if recorded != NINJA_DEPS:
                failures.append("ninja -t deps: expected %r, got %r" % (NINJA_DEPS, recorded))
        check(failures, "build with nothing changed", set(), project.build())
        for rel, dependents in DEPENDENTS.items():
            project.touch(rel)
            check(failures, "after touching " + rel, dependents, project.build())
            check(failures, "build again after touching " + rel, set(), project.build())

        # An include file that is deleted together with its %INCLUDE must not
        # stop the build: the empty rule for it stands in for the file.
        os.remove(project.path("inc/solo.inc"))
        project.write("src/s3.asm", "\t%INCLUDE <common.inc>\r\n\tEND\r\n")
        project.touch("src/s3.asm")
        try:
            check(failures, "after deleting solo.inc", {"out/s3.mxp"}, project.build())
        except AssertionError as e:
            failures.append("after deleting solo.inc: %s" % e)
        project.touch("inc/pair.inc")
        check(failures, "after touching inc/pair.inc with solo.inc gone",
              DEPENDENTS["inc/pair.inc"], project.build())
    return failures


def run_missing(tool, mxp):
    """An include that cannot be opened is a prerequisite too: the tool runs
    mxp again on every build until the file appears, and not after. One
    source includes a quoted file that is deleted and restored, and a
    <name> file that appears in the second directory of the search list."""
    failures = []
    files = {"src/m.asm": "\t%INCLUDE 'inc/q.inc'\r\n\t%INCLUDE <s.inc>\r\n\tEND\r\n",
             "inc/q.inc": "\tDB 'q'\r\n", "one/s.inc": "\tDB 's'\r\n", "two/keep": ""}
    outputs = ["out/m.mxp"]
    with tempfile.TemporaryDirectory(prefix="mxp-%s-missing-" % tool) as root:
        project = Project(root, tool, mxp, files, outputs, include="one;two")
        check(failures, "first build", set(outputs), project.build())
        check(failures, "build with nothing changed", set(), project.build())
        steps = [
            ("deleting inc/q.inc", lambda: os.remove(project.path("inc/q.inc")), True),
            ("restoring inc/q.inc", lambda: project.write("inc/q.inc", "\tDB 'Q'\r\n"), False),
            ("moving s.inc from the first directory to the second",
             lambda: os.rename(project.path("one/s.inc"), project.path("two/s.inc")), False),
            ("deleting two/s.inc", lambda: os.remove(project.path("two/s.inc")), True),
            ("creating two/s.inc", lambda: project.write("two/s.inc", "\tDB 'S'\r\n"), False),
        ]
        for what, change, missing in steps:
            if what.startswith(("restoring", "creating")):
                # While the file is missing, every build runs mxp again.
                check(failures, "build again before " + what, {"out/m.mxp"}, project.build())
            change()
            check(failures, "after " + what, {"out/m.mxp"}, project.build())
            has_error = "P2000" in project.read("out/m.mxp")
            if has_error != missing:
                failures.append("after %s: the expansion %s error 2000"
                                % (what, "lacks" if missing else "still holds"))
            if not missing:
                check(failures, "build again after " + what, set(), project.build())
    return failures


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: test_rebuild.py MXP")
    mxp = os.path.abspath(sys.argv[1])
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("skipped: %s not installed" % " and ".join(missing))
        return SKIPPED
    failed = 0
    for tool in TOOLS:
        try:
            failures = run_tool(tool, mxp) + run_missing(tool, mxp)
        except AssertionError as e:
            failures = [str(e)]
        for failure in failures:
            print("FAIL %s: %s" % (tool, failure))
        if failures:
            failed += 1
        else:
            print("ok   %s rebuilds exactly the expansions that read a touched file, "
                  "and reruns mxp until a missing include appears" % tool)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
