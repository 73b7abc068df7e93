#!/usr/bin/env python3
"""Checks that the README's example shows what mxp writes for it.

Usage: check_readme_example.py MXP SOURCE_DIR

README.md holds a fenced block after the line
    <!-- example source NAME.asm: OPTION... -->
and one after
    <!-- example expansion NAME.mxp -->
The source is run through MXP with the options (its lines ended by CR LF,
as a DOS editor saves them), and the expansion it writes, CR dropped, must
be the second block. Exits 1 when it is not.
"""

import difflib
import os
import re
import subprocess
import sys
import tempfile

SOURCE = re.compile(r"^<!-- example source (\S+): ?([^\n]*?) ?-->\n```\w*\n(.*?)^```$", re.MULTILINE | re.DOTALL)
EXPANSION = re.compile(r"^<!-- example expansion (\S+) -->\n```\w*\n(.*?)^```$", re.MULTILINE | re.DOTALL)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    mxp, root = sys.argv[1], sys.argv[2]
    with open(os.path.join(root, "README.md"), encoding="utf-8", newline="") as f:
        readme = f.read()
    source, expansion = SOURCE.search(readme), EXPANSION.search(readme)
    if not source or not expansion:
        print("FAIL README.md: no example source and expansion blocks marked")
        return 1
    name, options, text = source.groups()
    out_name, shown = expansion.groups()
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, name), "wb") as f:
            f.write(text.replace("\n", "\r\n").encode("latin-1"))
        run = subprocess.run([mxp, name, "QUIET"] + options.split(), cwd=work, capture_output=True)
        with open(os.path.join(work, out_name), "rb") as f:
            written = f.read().decode("latin-1")
    if run.returncode != 0 or run.stderr:
        print("FAIL the example ran with status %d: %s" % (run.returncode, run.stderr.decode("latin-1")))
        return 1
    written = written.replace("\r\n", "\n")
    if written != shown:
        print("FAIL README.md's expansion is not what mxp writes:")
        sys.stdout.writelines(difflib.unified_diff(shown.splitlines(True), written.splitlines(True),
                                                   "README.md", "mxp"))
        return 1
    print("ok   README.md's example and its expansion")
    return 0


if __name__ == "__main__":
    sys.exit(main())
