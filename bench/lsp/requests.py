#!/usr/bin/env python3
"""Time of mxp-lsp's requests on the project of latency.py: from the
request to its reply, the median of several, for each feature that walks
a whole document or run (symbols, folding, completion, references) and
for the point requests (hover, definition).

Usage: bench/lsp/requests.py [MXP_LSP] [LINES] [RUNS]
(MXP_LSP defaults to build/default/mxp-lsp; LINES to 10000; RUNS to 10.)

"answered" is the time from the request to the last byte of its answer;
"and parsed" adds this client's parse of the JSON (Python's, which for an
answer of megabytes takes longer than the server)."""

import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from latency import LINES, server_of, start  # noqa: E402


def main():
    server = server_of(sys.argv)
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else LINES
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    with tempfile.TemporaryDirectory(prefix="mxp-lsp-bench-") as root:
        client, path, uri, text = start(server, root, lines)
        client.open(path, text)
        client.diagnostics(uri, timeout=120)
        doc = {"textDocument": {"uri": uri}}
        # Line 2 is "\tM0\tS0, 0": a call, a symbol, an operand.
        at = lambda column: dict(doc, position={"line": 2, "character": column})
        cases = [
            ("documentSymbol", "textDocument/documentSymbol", doc),
            ("foldingRange", "textDocument/foldingRange", doc),
            ("completion in an operand", "textDocument/completion", at(5)),
            ("references of a macro", "textDocument/references", dict(at(2), context={"includeDeclaration": True})),
            ("hover on a call", "textDocument/hover", at(2)),
            ("hover on a symbol", "textDocument/hover", at(5)),
            ("definition of a symbol", "textDocument/definition", at(5)),
        ]
        print("source: %d lines in main.asm; median of %d runs" % (lines, runs))
        print("%-26s %9s %12s" % ("", "answered", "and parsed"))
        for name, method, params in cases:
            times, parsed = [], []
            for _ in range(runs):
                t0 = time.perf_counter()
                reply = client.request(method, params)
                parsed.append(time.perf_counter() - t0)
                times.append(client.arrived.pop(reply["id"]) - t0)
                if "error" in reply:
                    sys.exit("%s: %s" % (method, reply["error"]))
            result = reply["result"]
            if isinstance(result, dict) and "items" in result:
                result = result["items"]
            size = len(result) if isinstance(result, list) else 1 if result else 0
            print("%-26s %9.2f ms %9.2f ms  (%d items)" % (name, statistics.median(times) * 1000,
                                                        statistics.median(parsed) * 1000, size))
        client.close()


if __name__ == "__main__":
    main()
