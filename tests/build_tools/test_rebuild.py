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


def build_ninja(mxp):
    command = "INCLUDE=inc %s $in QUIET MF=$out DP=$out.d" % shlex.quote(mxp).replace("$", "$$")
    return ("rule mxp\n"
            "  command = %s\n"
            "  depfile = $out.d\n"
            "  deps = gcc\n" % command
            + "".join("build %s: mxp src/%s.asm\n" % (out, stem(out)) for out in OUTPUTS))


def makefile(mxp):
    return ("MXP := %s\n"
            "all: %s\n"
            "out/%%.mxp: src/%%.asm\n"
            "\tINCLUDE=inc $(MXP) $< QUIET MF=$@ DP=$@.d\n"
            "-include out/*.d\n" % (shlex.quote(mxp).replace("$", "$$"), " ".join(OUTPUTS)))


TOOLS = {
    "ninja": ("build.ninja", build_ninja, ["ninja"]),
    "make": ("Makefile", makefile, ["make", "--no-print-directory"]),
}


def stem(path):
    return os.path.splitext(os.path.basename(path))[0]


class Project:
    def __init__(self, root, tool, mxp):
        self.root = root
        self.tool = tool
        name, text, self.command = TOOLS[tool]
        for rel, content in FILES.items():
            self.write(rel, content)
        self.write(name, text(mxp))
        os.makedirs(self.path("out"), exist_ok=True)

    def path(self, rel):
        return os.path.join(self.root, rel)

    def write(self, rel, content):
        os.makedirs(os.path.dirname(self.path(rel)), exist_ok=True)
        with open(self.path(rel), "w", encoding="latin-1", newline="") as f:
            f.write(content)

    def mtimes(self):
        return {out: os.stat(self.path(out)).st_mtime_ns for out in OUTPUTS}

    def build(self):
        """Runs the tool; returns the set of expansions it wrote."""
        before = self.mtimes() if all(os.path.exists(self.path(o)) for o in OUTPUTS) else {}
        proc = subprocess.run(self.command, cwd=self.root, capture_output=True, text=True)
        if proc.returncode != 0:
            raise AssertionError("%s failed (%d):\n%s%s" % (self.tool, proc.returncode,
                                                             proc.stdout, proc.stderr))
        after = self.mtimes()
        return {out for out in OUTPUTS if before.get(out) != after[out]}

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
            failures = run_tool(tool, mxp)
        except AssertionError as e:
            failures = [str(e)]
        for failure in failures:
            print("FAIL %s: %s" % (tool, failure))
        if failures:
            failed += 1
        else:
            print("ok   %s rebuilds exactly the expansions that read a touched file" % tool)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
