#!/usr/bin/env python3
"""The assemblers' directives that mxp knows under a TARGET (the 'assembler'
rows of print_tables) are directives of the installed nasm and yasm: each
word, alone on a line (a condition inside an %if 1 block), draws no
"unknown preprocessor directive" and no "label or instruction expected".
A word an assembler does not know would hide a misspelling from warning
1009.

Usage: check_assembler_directives.py PROGRAM [ARG...]
PROGRAM [ARG...] runs print_tables. Exits 77 (skipped) when nasm or yasm is
missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
UNKNOWN = ("unknown preprocessor directive", "label or instruction expected", "instruction expected")


def source(word):
    """The word on line 2; a condition opens a block of its own."""
    if word.startswith(("if", "elif")):
        return "%%if 1\n%%%s x\n%%endif\n" % word
    return "\n%%%s\n" % word


def unknown_to(assembler, word, scratch):
    path = os.path.join(scratch, "w.asm")
    with open(path, "w") as f:
        f.write(source(word))
    proc = subprocess.run([assembler, "-f", "bin", "-o", os.path.join(scratch, "w.bin"), path],
                          capture_output=True, text=True, input="", timeout=60)
    said = [line for line in (proc.stdout + proc.stderr).splitlines() if ":2: " in line]
    return any(u in line for line in said for u in UNKNOWN)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    missing = [tool for tool in ("nasm", "yasm") if shutil.which(tool) is None]
    if missing:
        print("skipped: not installed: %s" % ", ".join(missing))
        return SKIPPED
    rows = subprocess.run(sys.argv[1:], check=True, capture_output=True, text=True).stdout.splitlines()
    words = {"NASM": [], "YASM": []}
    for row in rows:
        kind, *fields = row.split("\t")
        if kind == "assembler":
            words[fields[0]].append(fields[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix="mxp-directives-") as scratch:
        for target, listed in words.items():
            if not listed:
                failures.append("no %s directives listed" % target)
            failures += ["%%%s is no directive of %s" % (w, target.lower())
                         for w in listed if unknown_to(target.lower(), w, scratch)]
    for failure in failures:
        print("FAIL " + failure)
    if failures:
        return 1
    print("ok   %d nasm and %d yasm directives are the assemblers' own"
          % (len(words["NASM"]), len(words["YASM"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
