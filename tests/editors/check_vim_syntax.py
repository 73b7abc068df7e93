#!/usr/bin/env python3
"""Reads back the Vim syntax of editors/vim in a headless Vim.

Usage: check_vim_syntax.py SOURCE_DIR

The samples in tests/editors/vim carry their expectations in comment lines
under the line they describe:

    ;       ^^^^^^ mxpDirMacro      the group at each column under a caret
    ; <---- mxpLabel                the group at the first four columns
    ;           ^ NONE              no group at all

Each such line checks the nearest line above it that is not an annotation.
The file type detection is checked on the files detect_mxp_*, which must
get the file type mxp, and detect_other_*, which must not. Exits 77 (skipped) when there is no Vim
with syntax support.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

CARETS = re.compile(r"^;(\s*)(\^+)\s+(\S+)\s*$")
ARROW = re.compile(r"^;\s*<(~*)(-+)\s+(\S+)\s*$")
DETECT = re.compile(r"^detect_(mxp|other)_\w+\.\w+$")


def parse_annotations(path):
    """Returns ((line, column, group, annotation line), ...), 1-based."""
    checks = []
    described = 0
    with open(path, encoding="ascii") as f:
        for number, text in enumerate(f.read().split("\n"), start=1):
            carets = CARETS.match(text)
            arrow = ARROW.match(text)
            if not carets and not arrow:
                described = number
                continue
            if described == 0:
                sys.exit(f"{path}:{number}: annotation before any line")
            if carets:
                first = 1 + len(carets.group(1))
                width, group = len(carets.group(2)), carets.group(3)
            else:
                first = len(arrow.group(1))
                width, group = len(arrow.group(2)), arrow.group(3)
            for column in range(first + 1, first + width + 1):
                checks.append((described, column, group, number))
    return checks


def vim_string(text):
    return "'" + text.replace("'", "''") + "'"


def run_vim(vim, runtime, detect_files, sample, checks):
    """Runs Vim once; returns its report lines."""
    with tempfile.TemporaryDirectory() as scratch:
        report = os.path.join(scratch, "report")
        script = os.path.join(scratch, "check.vim")
        lines = [
            "set nocompatible",
            f"let &runtimepath = {vim_string(runtime)} . ',' . &runtimepath",
            "filetype on",
            "syntax on",
            "let s:out = []",
        ]
        for path in detect_files + [sample]:
            lines += [
                f"execute 'edit ' . fnameescape({vim_string(path)})",
                f"call add(s:out, 'ft ' . {vim_string(path)} . ' ' . &filetype)",
            ]
        for line, column, _, _ in checks:
            lines.append(
                f"call add(s:out, '{line} {column} ' . "
                f"synIDattr(synID({line}, {column}, 1), 'name'))")
        lines += [f"call writefile(s:out, {vim_string(report)})", "qall!"]
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        result = subprocess.run(
            [vim, "-N", "-u", "NONE", "-i", "NONE", "-n", "-es", "-S", script],
            stdin=subprocess.DEVNULL, capture_output=True, text=True,
            timeout=120)
        if not os.path.exists(report):
            sys.exit(f"vim wrote no report (status {result.returncode}):\n"
                     f"{result.stdout}{result.stderr}")
        with open(report, encoding="utf-8") as f:
            return f.read().splitlines()


def main():
    source_dir = sys.argv[1]
    vim = shutil.which("vim")
    if vim is None:
        print("vim not found: skipped")
        return 77
    features = subprocess.run([vim, "--version"], capture_output=True,
                              text=True).stdout
    if "+syntax" not in features or "+eval" not in features:
        print(f"{vim} has no +syntax or +eval: skipped")
        return 77

    samples = os.path.join(source_dir, "tests", "editors", "vim")
    runtime = os.path.join(source_dir, "editors", "vim")
    sample = os.path.join(samples, "sample.mxp")
    detect_files = sorted(os.path.join(samples, name)
                          for name in os.listdir(samples)
                          if DETECT.match(name))
    checks = parse_annotations(sample)
    report = run_vim(vim, runtime, detect_files, sample, checks)

    failures = []
    filetypes = [line.split(" ") for line in report if line.startswith("ft ")]
    for _, path, *filetype in filetypes:
        kind = DETECT.match(os.path.basename(path))
        want_mxp = kind is None or kind.group(1) == "mxp"
        got = filetype[0] if filetype else ""
        if (got == "mxp") != want_mxp:
            expected = "mxp" if want_mxp else "not mxp"
            failures.append(f"{path}: file type {got!r}, expected {expected}")

    found = [line.split(" ", 2) for line in report if not line.startswith("ft ")]
    if len(found) != len(checks):
        failures.append(f"vim reported {len(found)} of {len(checks)} positions")
    for (line, column, group, annotation), entry in zip(checks, found):
        got = entry[2] if len(entry) > 2 and entry[2] else "NONE"
        if got != group:
            failures.append(f"{sample}:{line}:{column}: group {got}, "
                            f"expected {group} (annotation line {annotation})")

    for failure in failures:
        print(failure)
    print(f"{len(checks) + len(filetypes) - len(failures)} passed, "
          f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
