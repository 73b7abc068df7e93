#!/usr/bin/env python3
"""Runs mxp many times while system calls and allocations fail at random,
and checks that every run ends in one of the accepted ways.

Usage: run_faults.py [--runs N] [--seed S] [--jobs J] [--keep DIR] [--list]
                     [--preload LIB] BINARY
       run_faults.py --fixture DIR

Each run gets a seed; the seed chooses which fault points are on and with
which probability and whether the run has the option STRICT, and seeds libfiu's random generator, so that the seed
reproduces a run. The fault points are libfiu's for open, close, read,
write (failures and short transfers), malloc and realloc, plus fstat from
the library given with --preload, which also sizes short transfers by the
seed (libfiu's POSIX library has no fstat point and sizes them by the
clock).

A run is accepted when it ends with
  - status 0 and the expansion and dependency files identical to those of a
    run without faults;
  - status 0 without STRICT, or 2 with it, and error P2000 in the
    expansion file for an include file that could not be opened, everything
    before it as without faults;
  - status 1 with a fatal message of the I/O or memory group at the end of
    standard error (or any text there, when writes may fail), no dependency
    file, and an expansion file, if any, holding the start of the faultless
    one.
Anything else fails the sweep: a signal, a hang, another status, status 0
with other files, a dependency file left by a failed run.

The program must be dynamically linked for the preloaded libraries to reach
it (the faults preset builds it so). Exits with 77 when libfiu, the fstat
library or a dynamic program is missing.
"""

import argparse
import concurrent.futures
import errno
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from mxpcase import MESSAGES  # noqa: E402

SKIP = 77
TIMEOUT_SECONDS = 10
DEFAULT_RUNS = 300

# Every run turns on a few of these, each with its own probability.
FAULT_POINTS = (
    "posix/io/oc/open",
    "posix/io/oc/close",
    "posix/io/rw/read",
    "posix/io/rw/read/reduce",
    "posix/io/rw/write",
    "posix/io/rw/write/reduce",
    "posix/io/stat/fstat",
    "libc/mm/malloc",
    "libc/mm/realloc",
)
# Probabilities spread over orders of magnitude, so that runs fail early,
# late and not at all.
PROBABILITY_RANGE = (1e-4, 0.3)

# The fatal errors that failing I/O or memory may cause, with the text
# argument where it is fixed.
FATAL_BY_FAULTS = {8000: "read_file", 8001: None, 8002: None, 8004: None, 8005: None,
                   8009: None, 8010: None, 8011: None, 8013: None}

ARGS = ["prog.asm", "DF=DEBUG", "DEPFILE=prog.d", "VERBOSE"]
STRICT_WORD = "STRICT"
EXPANSION = "prog.mxp"
DEPFILE = "prog.d"
ENV_INCLUDE = "lib"


def crlf(*lines):
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


def fixture():
    """A source with include files (one through INCLUDE, one nested, one
    larger than a read block, one read twice), macros with local labels,
    nested calls, repetition blocks, a condition and a warning: no error, so
    that a faultless run with STRICT ends with status 0."""
    big = crlf(*("\tDB\t'line %05d of a file that takes several reads'" % i
                 for i in range(1, 1201)))
    return {
        "prog.asm": crlf(
            "; Fault-injection fixture.",
            "\t%INCLUDE 'defs.inc'",
            "\t%INCLUDE <lib.inc>",
            "COUNT\tEQU\t6",
            "MOVE\t%MACRO\tDST, SRC",
            "\t%LOCAL\tAGAIN",
            "AGAIN:\tMOV\tDST, SRC",
            "\tJNZ\tAGAIN",
            "\t%ENDM",
            "FILL\t%MACRO\tN",
            "\t%REPT\tN",
            "\tDB\tN",
            "\t%ENDREPT",
            "\tMOVE\tAX, N",
            "\t%ENDM",
            "\t%FOR\tI = 1 TO COUNT",
            "\tFILL\t%I",
            "\t%ENDFOR",
            "\t%FOR\tR IN AX, BX, CX",
            "\tMOVE\tR, 0",
            "\tSHOW\tR",
            "\t%ENDFOR",
            "\t%IF\tDEBUG",
            "\t%INCLUDE 'big.inc'",
            "\t%ELSE",
            "\tNOP",
            "\t%ENDIF",
            "LABEL\t%INCLUDE 'nested.inc'",
            "\t%REPT\t150",
            "\tMOVE\tSI, DI",
            "\t%ENDREPT",
            "\t%INCLUDE 'defs.inc'",
            "\tEND"),
        "defs.inc": crlf(
            "WIDTH\tEQU\t16",
            "\t%INCLUDE 'nested.inc'",
            "SHOW\t%MACRO\tWHAT",
            "\tDB\t'&WHAT', WIDTH",
            "\t%ENDM"),
        "nested.inc": crlf("DEPTH\tEQU\t2", "\tDW\tDEPTH"),
        "lib/lib.inc": crlf("\tDW\t0FFFFH", "\tDB\t'library'"),
        "big.inc": big,
    }


def lay_out(root, files):
    for rel, content in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)


def fiu_library_dir():
    """The directory of the libraries that fiu-run preloads, or None."""
    fiu_run = shutil.which("fiu-run")
    if not fiu_run:
        return None
    directory = "/usr/lib/fiu"
    try:
        with open(fiu_run, encoding="utf-8", errors="replace") as f:
            found = re.search(r'^PLIBPATH="([^"]*)"', f.read(), re.MULTILINE)
        if found:
            directory = found.group(1)
    except OSError:
        pass
    needed = ("fiu_run_preload.so", "fiu_posix_preload.so")
    if all(os.path.isfile(os.path.join(directory, n)) for n in needed):
        return directory
    return None


class Plan:
    """The faults of one run, chosen by its seed."""

    def __init__(self, seed):
        self.seed = seed
        rng = random.Random(seed)
        chosen = [p for p in FAULT_POINTS if rng.random() < 0.4] or [rng.choice(FAULT_POINTS)]
        low, high = PROBABILITY_RANGE
        self.points = {p: round(low * (high / low) ** rng.random(), 6) for p in chosen}
        self.strict = rng.random() < 0.5  # a lost include must then end with status 2

    def enable_text(self):
        # A failing system call sets errno to failinfo; left out, libfiu
        # picks one at random (EINTR among them), and the seed would not
        # reproduce the run.
        return "\n".join("enable_random name=%s,probability=%g%s"
                         % (name, p, ",failinfo=%d" % errno.EIO if name.startswith("posix/") else "")
                         for name, p in self.points.items())

    def writes_may_fail(self):
        return "posix/io/rw/write" in self.points


class Sweep:
    def __init__(self, binary, fiu_dir, preload):
        self.binary = binary
        self.preload = ["%s/fiu_run_preload.so" % fiu_dir, "%s/fiu_posix_preload.so" % fiu_dir,
                        preload]
        self.files = fixture()

    @staticmethod
    def args(plan):
        return ARGS + ([STRICT_WORD] if plan is not None and plan.strict else [])

    def env(self, plan):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C",
               "INCLUDE": ENV_INCLUDE}
        if plan is not None:
            # What fiu-run -x sets up, with the fstat library beside it and
            # no control pipe.
            env.update({"FIU_ENABLE": plan.enable_text(), "FIU_CTRL_FIFO": "",
                        "FIU_PRNG_SEED": str(plan.seed), "LD_PRELOAD": " ".join(self.preload)})
        return env

    def run(self, root, plan):
        """Runs mxp in a fresh copy of the fixture; returns (status or
        None on timeout, stderr, expansion or None, depfile or None)."""
        lay_out(root, self.files)
        try:
            proc = subprocess.run([self.binary] + self.args(plan), cwd=root, env=self.env(plan),
                                  stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=TIMEOUT_SECONDS)
            status = proc.returncode
            stderr = proc.stderr
        except subprocess.TimeoutExpired:
            status, stderr = None, b""
        return status, stderr, read_or_none(root, EXPANSION), read_or_none(root, DEPFILE)

    def reproducer(self, plan):
        env = self.env(plan)
        shown = " ".join("%s=%s" % (k, shell_quote(env[k]))
                         for k in ("FIU_ENABLE", "FIU_CTRL_FIFO", "FIU_PRNG_SEED", "LD_PRELOAD",
                                   "INCLUDE"))
        return "%s %s %s" % (shown, self.binary, " ".join(self.args(plan)))


def read_or_none(root, rel):
    path = os.path.join(root, rel)
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def shell_quote(text):
    if "\n" in text:
        return "$'" + text.replace("\\", "\\\\").replace("'", "\\'").replace("\n", "\\n") + "'"
    return "'" + text.replace("'", "'\\''") + "'"


FATAL_RE = re.compile(rb"Fatal Error P(\d+)(?: \([^\n]*:\d+\))?: ([^\n]*)\Z")
INCLUDE_ERROR_RE = re.compile(rb"^-----> [^\r\n]* Error   P2000: [^\r\n]*\r\n", re.MULTILINE)
SETLN_RE = re.compile(rb"^\$SETLN(?:SRCH)?\([^\r\n]*\r\n", re.MULTILINE)


def fatal_message_ok(code, text):
    if code not in FATAL_BY_FAULTS:
        return False
    argument = FATAL_BY_FAULTS[code]
    pattern = re.escape(MESSAGES[code]).replace(re.escape("%s"), "(.*)")
    found = re.fullmatch(pattern, text.decode("latin-1"))
    return found is not None and (argument is None or found.group(1) == argument)


def holds_start_of(partial, reference):
    """True when an expansion file left by a run holds the start of the
    faultless one, up to an include file that could not be opened: its
    $SETLN line stands with nothing of the file after it."""
    at = next((i for i, (a, b) in enumerate(zip(partial, reference)) if a != b), None)
    if at is None:
        return len(partial) <= len(reference)
    line = partial.rfind(b"\n", 0, at) + 1
    previous = partial.rfind(b"\n", 0, max(line - 1, 0)) + 1
    return line > 0 and SETLN_RE.match(partial, previous) is not None


def classify(result, reference, plan):
    """Returns (class, problem); problem is None for an accepted run."""
    status, stderr, expansion, deps = result
    ref_expansion, ref_deps = reference
    if status is None:
        return "hang", "no end within %d s" % TIMEOUT_SECONDS
    if status < 0:
        return "signal", "killed by signal %d; stderr ends %r" % (-status, stderr[-200:])
    include_lost = expansion is not None and INCLUDE_ERROR_RE.search(expansion) is not None
    if status == 0:
        if expansion == ref_expansion and deps == ref_deps:
            return "same", None
        if include_lost and not plan.strict and holds_start_of(expansion, ref_expansion):
            return "include lost", None
        return "status 0, other files", describe_files(expansion, deps, reference)
    if status == 2 and plan.strict and include_lost and holds_start_of(expansion, ref_expansion):
        return "include lost, status 2", None
    if status != 1:
        return "status %d" % status, "stderr ends %r" % stderr[-200:]
    if deps is not None:
        return "depfile after fatal", "a failed run left %s:\n%r" % (DEPFILE, deps)
    if expansion is not None and not holds_start_of(expansion, ref_expansion):
        return "fatal, other files", describe_files(expansion, deps, reference)
    tail = stderr.rsplit(b"\n", 1)[-1]
    found = FATAL_RE.search(tail)
    if found and fatal_message_ok(int(found.group(1)), found.group(2)):
        return "fatal %s" % found.group(1).decode(), None
    if plan.writes_may_fail():
        return "fatal, message lost", None
    return "fatal, bad message", "stderr ends %r" % stderr[-300:]


def describe_files(expansion, deps, reference):
    ref_expansion, ref_deps = reference
    lines = []
    if expansion != ref_expansion:
        if expansion is None:
            lines.append("no expansion file")
        else:
            at = next((i for i, (a, b) in enumerate(zip(expansion, ref_expansion)) if a != b),
                      min(len(expansion), len(ref_expansion)))
            lines.append("expansion differs at byte %d (%d bytes, faultless %d): %r against %r"
                         % (at, len(expansion), len(ref_expansion),
                            expansion[max(0, at - 40):at + 40],
                            ref_expansion[max(0, at - 40):at + 40]))
    if deps != ref_deps:
        lines.append("dependency file %r, faultless %r" % (deps, ref_deps))
    return "\n".join(lines)


def probe(sweep, root):
    """True when the preloaded libraries reach the program: with every open
    failing, it cannot read its source."""
    plan = Plan(0)
    plan.points = {"posix/io/oc/open": 1}
    status, stderr, _, _ = sweep.run(root, plan)
    return status == 1 and b"P8009" in stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=DEFAULT_RUNS)
    parser.add_argument("--seed", type=int, default=1, help="seed of the first run")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--keep", metavar="DIR", help="keep the files of failing runs here")
    parser.add_argument("--list", action="store_true", help="print the outcome of every run")
    parser.add_argument("--preload", metavar="LIB", help="the library with the fstat point (fiu_shim.cpp)")
    parser.add_argument("--fixture", metavar="DIR",
                        help="only lay out the fixture in DIR, to reproduce a run there")
    parser.add_argument("binary", nargs="?")
    opts = parser.parse_args()
    if opts.fixture:
        lay_out(opts.fixture, fixture())
        return 0
    if not opts.binary:
        parser.error("the program to run is missing")

    fiu_dir = fiu_library_dir()
    if fiu_dir is None:
        print("SKIPPED: fiu-run and its preload libraries are not installed (fiu-utils)")
        return SKIP
    if not opts.preload or not os.path.isfile(opts.preload):
        print("SKIPPED: no fstat fault library (configure with libfiu-dev installed)")
        return SKIP
    binary = os.path.abspath(opts.binary)
    sweep = Sweep(binary, fiu_dir, os.path.abspath(opts.preload))

    with tempfile.TemporaryDirectory(prefix="mxp-faults-") as top:
        base = os.path.join(top, "faultless")
        status, stderr, expansion, deps = sweep.run(base, None)
        if status != 0 or expansion is None or deps is None:
            print("the run without faults failed: status %r\n%s" % (status, stderr.decode("latin-1")))
            return 1
        reference = (expansion, deps)
        if not probe(sweep, os.path.join(top, "probe")):
            print("SKIPPED: the preloaded libraries do not reach %s (is it linked statically?)"
                  % binary)
            return SKIP

        def one(seed):
            root = os.path.join(top, "run%d" % seed)
            plan = Plan(seed)
            result = sweep.run(root, plan)
            kind, problem = classify(result, reference, plan)
            if problem and opts.keep:
                shutil.copytree(root, os.path.join(opts.keep, "run%d" % seed), dirs_exist_ok=True)
            shutil.rmtree(root, ignore_errors=True)
            return seed, plan, kind, problem

        counts = {}
        failures = []
        seeds = range(opts.seed, opts.seed + opts.runs)
        with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
            for seed, plan, kind, problem in pool.map(one, seeds):
                counts[kind] = counts.get(kind, 0) + 1
                if opts.list:
                    print("seed %d: %s" % (seed, kind))
                if problem:
                    failures.append((seed, plan, kind, problem))

    for seed, plan, kind, problem in failures:
        print("FAIL seed %d: %s" % (seed, kind))
        print("  " + problem.replace("\n", "\n  "))
        print("  reproduce in a directory laid out with --fixture: " + sweep.reproducer(plan))
    print("%d runs from seed %d: %s" % (opts.runs, opts.seed, ", ".join(
        "%s %d" % item for item in sorted(counts.items()))))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
