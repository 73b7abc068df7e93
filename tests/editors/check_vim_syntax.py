#!/usr/bin/env python3
"""Reads back the Vim syntax of editors/vim in a headless Vim.

Usage: check_vim_syntax.py SOURCE_DIR

The samples in tests/editors/vim, sample*.*, carry their expectations in
comment lines under the line they describe:

    ;       ^^^^^^ mxpDirMacro      the group at each column under a caret
    ; <---- mxpLabel                the group at the first four columns
    ;           ^ NONE              no group at all
    ;       ^^^ mxpName>asmIdentifier   the innermost groups, outer first
    ;          ^ mxpCR concealed    ... and the character is concealed

Each such line checks the nearest line above it that is not an annotation.
Each sample is opened as a user opens it (file type detection, file type
plugin, syntax) and must get the file type mxp, and be written back byte
for byte as it was read. The file type detection is also checked on the
files detect_mxp_*, which must get the file type mxp, and detect_other_*,
which must not, and its words are the directive words of the syntax file
(those that tests/tables compares with the program's table) less %SET,
which is no statement. Exits 77 (skipped) when there is no Vim with syntax
support.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

CARETS = re.compile(r"^;(\s*)(\^+)\s+(\S+)(\s+concealed)?\s*$")
ARROW = re.compile(r"^;\s*<(~*)(-+)\s+(\S+)(\s+concealed)?\s*$")
DETECT = re.compile(r"^detect_(mxp|other)_\w+\.\w+$")
SAMPLE = re.compile(r"^sample\w*\.\w+$")


def parse_annotations(path):
    """Returns ((line, column, group, concealed, annotation line), ...),
    1-based."""
    checks = []
    described = 0
    with open(path, encoding="ascii", newline="") as f:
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
                concealed = carets.group(4) is not None
            else:
                first = len(arrow.group(1))
                width, group = len(arrow.group(2)), arrow.group(3)
                concealed = arrow.group(4) is not None
            for column in range(first + 1, first + width + 1):
                checks.append((described, column, group, concealed, number))
    return checks


def vim_string(text):
    return "'" + text.replace("'", "''") + "'"


def run_vim(vim, runtime, detect_files, samples, scratch):
    """Runs Vim once over the files; returns its report lines. samples is
    ((path, checks), ...); each sample is written to scratch/N."""
    report = os.path.join(scratch, "report")
    script = os.path.join(scratch, "check.vim")
    lines = [
        "set nocompatible",
        # No runtime files but Vim's own and these, nor Vim packages.
        f"let &runtimepath = {vim_string(runtime)} . ',' . $VIMRUNTIME",
        "set packpath=",
        "filetype plugin on",
        "syntax on",
        "let s:out = []",
    ]
    for path in detect_files:
        lines += [
            f"execute 'edit ' . fnameescape({vim_string(path)})",
            f"call add(s:out, 'ft ' . {vim_string(path)} . ' ' . &filetype)",
        ]
    for index, (path, checks) in enumerate(samples):
        lines += [
            f"execute 'edit ' . fnameescape({vim_string(path)})",
            f"call add(s:out, 'ft ' . {vim_string(path)} . ' ' . &filetype)",
            f"execute 'write! ' . fnameescape({vim_string(os.path.join(scratch, str(index)))})",
        ]
        for line, column, _, _, _ in checks:
            lines.append(
                f"call add(s:out, '{index} {line} {column} ' . "
                f"synconcealed({line}, {column})[0] . ' ' . "
                f"join(map(synstack({line}, {column}), "
                f"'synIDattr(v:val, \"name\")'), '>'))")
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


def detected_words(runtime):
    """(words of ftdetect's statement pattern, directive words of the
    syntax's mxpExprArg)."""
    with open(os.path.join(runtime, "ftdetect", "mxp.vim"), encoding="utf-8") as f:
        detect = f.read()
    pattern = detect[detect.index("let s:statement"):detect.index("function!")]
    pattern = "".join(re.findall(r"'([^']*)'", pattern))
    listed = re.search(r"%\\%\(((?:[a-z]+\\\|)*[a-z]+)\\\)", pattern)
    with open(os.path.join(runtime, "syntax", "mxp.vim"), encoding="utf-8") as f:
        syntax = f.read()
    expr_arg = re.search(r"syn region mxpExprArg .*?%\\%\(\\%\(((?:[a-z]+\\\|)*[a-z]+)\\\)",
                         syntax)
    return (set(listed.group(1).split("\\|")) if listed else set(),
            set(expr_arg.group(1).split("\\|")) if expr_arg else set())


def matches(group, stack):
    """group names the innermost groups of the stack, outer first."""
    if group == "NONE":
        return not stack
    wanted = group.split(">")
    return stack[-len(wanted):] == wanted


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
    names = sorted(os.listdir(samples))
    detect_files = [os.path.join(samples, n) for n in names if DETECT.match(n)]
    sample_files = [os.path.join(samples, n) for n in names if SAMPLE.match(n)]
    checked = [(path, parse_annotations(path)) for path in sample_files]

    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        report = run_vim(vim, runtime, detect_files, checked, scratch)
        for index, (path, _) in enumerate(checked):
            with open(path, "rb") as f:
                read = f.read()
            with open(os.path.join(scratch, str(index)), "rb") as f:
                written = f.read()
            if written != read:
                failures.append(f"{path}: written back with other bytes")

    filetypes = [line.split(" ") for line in report if line.startswith("ft ")]
    for _, path, *filetype in filetypes:
        kind = DETECT.match(os.path.basename(path))
        want_mxp = kind is None or kind.group(1) == "mxp"
        got = filetype[0] if filetype else ""
        if (got == "mxp") != want_mxp:
            expected = "mxp" if want_mxp else "not mxp"
            failures.append(f"{path}: file type {got!r}, expected {expected}")

    found = [line.split(" ", 4) for line in report if not line.startswith("ft ")]
    expected = [(path, check) for path, checks in checked for check in checks]
    if len(found) != len(expected):
        failures.append(f"vim reported {len(found)} of {len(expected)} positions")
    for (path, (line, column, group, concealed, annotation)), entry in zip(expected, found):
        stack = entry[4].split(">") if len(entry) > 4 and entry[4] else []
        problems = []
        if not matches(group, stack):
            problems.append(f"groups {'>'.join(stack) or 'NONE'}, expected {group}")
        if concealed and entry[3] != "1":
            problems.append("not concealed")
        if problems:
            failures.append(f"{path}:{line}:{column}: {', '.join(problems)} "
                            f"(annotation line {annotation})")

    detected, directives = detected_words(runtime)
    if not detected or detected != directives - {"set"}:
        failures.append(f"ftdetect/mxp.vim names {sorted(detected)}, the syntax "
                        f"{sorted(directives - {'set'})}")

    for failure in failures:
        print(failure)
    total = len(expected) + len(filetypes) + len(checked) + 1
    print(f"{total - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
