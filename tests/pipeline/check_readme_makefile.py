#!/usr/bin/env python3
"""Checks that the README shows the example's Makefile as it is.

Usage: check_readme_makefile.py SOURCE_DIR

A fenced block of README.md that follows a comment line
    <!-- whole examples/nasm/Makefile ... -->
must be that file byte for byte, tabs included; one that follows
    <!-- lines of examples/nasm/Makefile ... -->
must be lines of that file, in the file's order. There must be one whole
copy. Exits 1 when a copy differs.
"""

import difflib
import os
import re
import sys

MAKEFILE = "examples/nasm/Makefile"

# The marker line, then the block: ```make, its lines, ```.
BLOCK = re.compile(r"^<!-- (whole|lines of) (\S+) [^\n]*-->\n```make\n(.*?)^```$",
                   re.MULTILINE | re.DOTALL)


def is_subsequence(lines, of):
    """Whether `lines` are lines of `of`, in the same order."""
    rest = iter(of)
    return all(any(line == other for other in rest) for line in lines)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    with open(os.path.join(root, "README.md"), encoding="utf-8", newline="") as f:
        readme = f.read()
    with open(os.path.join(root, MAKEFILE), encoding="utf-8", newline="") as f:
        makefile = f.read()

    failures = []
    wholes = 0
    blocks = [m for m in BLOCK.finditer(readme) if m.group(2) == MAKEFILE]
    markers = [line for line in readme.splitlines() if line.startswith("<!-- ")
               and MAKEFILE in line]
    if len(markers) != len(blocks):
        failures.append("%d comment lines name %s, but %d are followed by a "
                        "```make block" % (len(markers), MAKEFILE, len(blocks)))
    for m in blocks:
        kind, text = m.group(1), m.group(3)
        line = readme.count("\n", 0, m.start()) + 1
        if kind == "whole":
            wholes += 1
            if text != makefile:
                diff = difflib.unified_diff(
                    makefile.splitlines(True), text.splitlines(True),
                    MAKEFILE, "README.md:%d" % line)
                failures.append("README.md:%d: the copy differs from %s:\n%s"
                                % (line, MAKEFILE, "".join(diff)))
        elif not is_subsequence(text.splitlines(), makefile.splitlines()):
            missing = [l for l in text.splitlines() if l not in makefile.splitlines()]
            failures.append("README.md:%d: not lines of %s in its order%s"
                            % (line, MAKEFILE, "; not in it: %r" % missing if missing else ""))
    if wholes != 1:
        failures.append("README.md holds %d whole copies of %s, not one" % (wholes, MAKEFILE))

    for failure in failures:
        print("FAIL " + failure)
    if failures:
        return 1
    print("ok   %d copies of %s in README.md" % (len(blocks), MAKEFILE))
    return 0


if __name__ == "__main__":
    sys.exit(main())
