#!/usr/bin/env python3
"""Runs mxp on fixture files and compares what it produces, byte for byte.

Usage: run_e2e.py [-k SUBSTRING] BINARY CASEFILE...

A case file is a Python module that defines CASES, a list of dicts:

  name     unique name of the case (required)
  files    {relative path: content} laid out in a fresh temporary directory;
           content is a str (encoded as Latin-1), bytes,
           {"symlink": target} for a symbolic link, or {"dir": True}
  args     the arguments after the program name
  env      extra environment variables; INCLUDE is unset unless given here
  outputs  {relative path: expected content, or None for "must not exist"}
  stdout   expected standard output
  stderr   expected standard error
  status   expected exit status (default 0)
  note     what the case is about, shown when it fails

stdout and stderr are left unchecked when absent or None. An expected text
may also be a list of pieces in which ... (Ellipsis) stands for any run of
bytes within one line, e.g. ["Version ", ..., "\\nDone\\n"].

Each case runs in its temporary directory as working directory, with only
PATH, LC_ALL=C and the sanitizer settings of the caller in the environment,
standard input from /dev/null and a time limit.
"""

import argparse
import concurrent.futures
import difflib
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import zlib

TIMEOUT_SECONDS = 20
KNOWN_KEYS = {"name", "files", "args", "env", "outputs", "stdout", "stderr",
              "status", "note"}
# Sanitizer settings pass through so that a report fails the case.
PASSED_THROUGH = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")
MAX_DIFF_LINES = 40
MAX_SHOWN_LINE = 160


def as_bytes(text):
    return text if isinstance(text, bytes) else text.encode("latin-1")


def lay_out(root, files):
    for rel, content in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(content, dict) and "symlink" in content:
            os.symlink(content["symlink"], path)
        elif isinstance(content, dict) and content.get("dir"):
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(as_bytes(content))


def matches(expected, actual):
    """Compares an expected text (or list of pieces) with actual bytes."""
    if not isinstance(expected, list):
        return as_bytes(expected) == actual
    pattern = b"".join(b"[^\n]*" if piece is ... else re.escape(as_bytes(piece))
                       for piece in expected)
    return re.fullmatch(pattern, actual, re.DOTALL) is not None


def shown(line):
    text = repr(line)[1:]
    if len(text) > MAX_SHOWN_LINE:
        # The checksum keeps long lines that differ past the cut apart.
        text = text[:MAX_SHOWN_LINE] + "...(%d bytes, crc %08x)" % (
            len(line), zlib.crc32(line))
    return text


def describe(expected, actual):
    """A readable account of a mismatch: a diff of repr'd lines and the
    first differing byte, so that CR LF and long lines both show."""
    if isinstance(expected, list):
        exp = b"".join(b"<...>" if p is ... else as_bytes(p) for p in expected)
    else:
        exp = as_bytes(expected)
    diff = list(difflib.unified_diff(
        [shown(l) for l in exp.splitlines(keepends=True)],
        [shown(l) for l in actual.splitlines(keepends=True)],
        "expected", "actual", lineterm=""))
    out = diff[:MAX_DIFF_LINES]
    if len(diff) > MAX_DIFF_LINES:
        out.append("... (%d more diff lines)" % (len(diff) - MAX_DIFF_LINES))
    if not isinstance(expected, list):
        at = next((i for i, (a, b) in enumerate(zip(exp, actual)) if a != b),
                  min(len(exp), len(actual)))
        out.append("first difference at byte %d (expected %d bytes, got %d): "
                   "expected %r, got %r" % (at, len(exp), len(actual),
                                            exp[at:at + 20], actual[at:at + 20]))
    return "\n".join("    " + line for line in out)


def run_case(binary, case):
    """Runs one case; returns a list of failure descriptions."""
    unknown = set(case) - KNOWN_KEYS
    if unknown:
        return ["unknown keys in case: %s" % ", ".join(sorted(unknown))]
    problems = []
    with tempfile.TemporaryDirectory(prefix="mxp-e2e-") as root:
        lay_out(root, case.get("files", {}))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
        env.update({k: os.environ[k] for k in PASSED_THROUGH if k in os.environ})
        env.update(case.get("env", {}))
        try:
            proc = subprocess.run([binary] + case.get("args", []), cwd=root,
                                  env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            return ["timed out after %d s" % TIMEOUT_SECONDS]

        expected_status = case.get("status", 0)
        if proc.returncode != expected_status:
            problems.append("exit status: expected %d, got %d"
                            % (expected_status, proc.returncode))
        for stream, actual in (("stdout", proc.stdout), ("stderr", proc.stderr)):
            expected = case.get(stream)
            if expected is not None and not matches(expected, actual):
                problems.append("%s differs:\n%s" % (stream, describe(expected, actual)))
        for rel, expected in case.get("outputs", {}).items():
            path = os.path.join(root, rel)
            if expected is None:
                if os.path.lexists(path):
                    problems.append("%s: should not exist" % rel)
            elif not os.path.isfile(path):
                problems.append("%s: missing" % rel)
            else:
                with open(path, "rb") as f:
                    actual = f.read()
                if not matches(expected, actual):
                    problems.append("%s differs:\n%s" % (rel, describe(expected, actual)))
    return problems


def load_cases(case_file):
    spec = importlib.util.spec_from_file_location(
        os.path.splitext(os.path.basename(case_file))[0], case_file)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.CASES


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-k", metavar="SUBSTRING", default="",
                        help="run only the cases whose name contains SUBSTRING")
    parser.add_argument("binary")
    parser.add_argument("case_files", nargs="+")
    opts = parser.parse_args()

    # Case files may share helpers kept beside this runner.
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    binary = os.path.abspath(opts.binary)
    passed = failed = 0
    # Cases are independent processes in directories of their own: run them
    # side by side, report them in order.
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2)
    for case_file in opts.case_files:
        stem = os.path.splitext(os.path.basename(case_file))[0]
        names = set()
        chosen = []
        for case in load_cases(case_file):
            name = case["name"]
            if name in names:
                sys.exit("%s: duplicate case name %r" % (case_file, name))
            names.add(name)
            if opts.k in name:
                chosen.append(case)
        results = pool.map(lambda c: run_case(binary, c), chosen)
        for case, problems in zip(chosen, results):
            name = case["name"]
            if problems:
                failed += 1
                print("FAIL %s::%s" % (stem, name))
                if case.get("note"):
                    print("  note: %s" % case["note"])
                for problem in problems:
                    print("  " + problem)
            else:
                passed += 1
                print("ok   %s::%s" % (stem, name))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
