#!/usr/bin/env python3
"""Latency of mxp-lsp: the time from a didChange to the publishDiagnostics
that answers it, for a 10,000-line source with include files, as the
median of many changes (each adds or removes an error on a line in the
middle, by an incremental change of one character).

Usage: bench/lsp/latency.py [MXP_LSP] [CHANGES] [LINES]
(MXP_LSP defaults to build/default/mxp-lsp; CHANGES to 200; LINES to
10000.)"""

import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "lsp"))
from lsp_client import Client, uri_of  # noqa: E402

LINES = 10_000


def project(root, lines=LINES):
    """main.asm of `lines` lines, which includes macros.inc (20 macros, one of
    which includes a nested file) and equates.inc (500 EQU symbols)."""
    macros = []
    for m in range(20):
        macros += ["M%d\t%%MACRO\tA, B" % m, "\t%LOCAL\tL", "L:\tmov ax, A", "\tadd ax, B + %d" % m, "\t%ENDM", ""]
    equates = ["S%d\tEQU\t%d" % (i, i * 3) for i in range(500)]
    main = ["\t%INCLUDE 'macros.inc'", "\t%INCLUDE 'equates.inc'"]
    i = 0
    while len(main) + 8 <= lines - 1:
        main += ["\tM%d\tS%d, %d" % (i % 20, i % 500, i),
                 "\t%%IF S%d GT 700" % (i % 500),
                 "\tnop",
                 "\t%ELSE",
                 "\tmov bx, S%d" % (i % 500),
                 "\t%ENDIF",
                 "lab%d:\tmov cx, dx" % i,
                 "\tint 21h"]
        i += 1
    main += ["\tnop"] * (lines - 1 - len(main)) + ["\tEND"]
    files = {"main.asm": main, "macros.inc": macros, "equates.inc": equates}
    for name, text in files.items():
        with open(os.path.join(root, name), "w") as f:
            f.write("\n".join(text) + "\n")
    return "\n".join(main) + "\n"


def server_of(argv):
    """The server named on the command line, or the default build's."""
    return argv[1] if len(argv) > 1 else os.path.join(HERE, "..", "..", "build", "default", "mxp-lsp")


def start(server, root, lines):
    """The project written into root and a server initialized on it: the
    client, main.asm's path, its URI and its text."""
    text = project(root, lines)
    path = os.path.join(root, "main.asm")
    client = Client(os.path.abspath(server), cwd=root)
    client.initialize(root)
    return client, path, uri_of(path), text


def main():
    server = server_of(sys.argv)
    changes = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    lines = int(sys.argv[3]) if len(sys.argv) > 3 else LINES
    with tempfile.TemporaryDirectory(prefix="mxp-lsp-bench-") as root:
        client, path, uri, text = start(server, root, lines)
        start_time = time.perf_counter()
        client.open(path, text)
        client.diagnostics(uri, timeout=60)
        first = time.perf_counter() - start_time
        # Line 5001 is an %IF line: "S..." -> "S... GT" toggles a missing operand.
        target = lines // 2
        while not text.split("\n")[target].startswith("\t%IF"):
            target += 1
        column = len(text.split("\n")[target])
        times = []
        for n in range(changes):
            if n % 2 == 0:
                change = {"range": {"start": {"line": target, "character": column},
                                    "end": {"line": target, "character": column}}, "text": " EQ"}
            else:
                change = {"range": {"start": {"line": target, "character": column},
                                    "end": {"line": target, "character": column + 3}}, "text": ""}
            t0 = time.perf_counter()
            client.change(path, n + 2, [change])
            diagnostics = client.diagnostics(uri, timeout=60)
            times.append(time.perf_counter() - t0)
            if bool(diagnostics) != (n % 2 == 0):
                sys.exit("change %d: unexpected diagnostics %s" % (n, diagnostics))
        client.close()
    ms = sorted(t * 1000 for t in times)
    print("source: %d lines in main.asm, 20 macros in macros.inc, 500 symbols in equates.inc" % lines)
    print("first run (didOpen to diagnostics): %.1f ms" % (first * 1000))
    print("didChange to publishDiagnostics over %d changes: median %.1f ms, 90th percentile %.1f ms, max %.1f ms"
          % (len(ms), statistics.median(ms), ms[int(len(ms) * 0.9)], ms[-1]))


if __name__ == "__main__":
    main()
