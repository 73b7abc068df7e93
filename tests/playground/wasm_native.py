#!/usr/bin/env python3
"""Runs the same sources through the native program and through the
playground's WebAssembly module, and compares what each wrote: status,
console text and every file, byte for byte. The sources are those where the
two builds could part: the nesting bound, reached at a depth that depends on
the room a saved frame takes on the expansion stack.

Usage: wasm_native.py MXP MODULE_DIR

Exits 77 when node, the native program or the module is missing, unless
MXP_PLAYGROUND_REQUIRED is set, as in CI, where that fails.
"""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import run_e2e  # noqa: E402  (the comparison's wording)

SKIP = 77
NODE_TIMEOUT_SECONDS = 300
NATIVE_TIMEOUT_SECONDS = 20


def lines(*text):
    return "\r\n".join(text) + "\r\n"


def countdown(depth):
    """A macro that calls itself depth times, each call one level deeper."""
    return lines("R\t%MACRO\tN", "\t%IF\tN GT 0", "\tdb\tN", "\tR\t%N-1", "\t%ENDIF",
                 "\t%ENDM", "\tR\t%d" % depth, "\tEND")


# (name, files, option words). The countdowns straddle the depth at which
# the native program's stack is full; each is checked whole, so a build that
# stops one level later writes more lines and fails.
CASES = [
    ("a countdown of 600 calls ends", countdown(600), []),
    ("a countdown of 655 calls ends", countdown(655), []),
    ("a countdown of 656 calls stops at the nesting bound", countdown(656), []),
    ("a countdown of 700 calls stops at the nesting bound", countdown(700), []),
    ("a countdown of 713 calls stops at the nesting bound", countdown(713), []),
    ("an unguarded self-call stops at the nesting bound",
     lines("R\t%MACRO\tA", "\tdb\tA", "\tR\tA", "\t%ENDM", "\tR\tgo", "\tEND"), []),
    ("two macros calling each other stop at the nesting bound",
     lines("P\t%MACRO", "\tQ", "\t%ENDM", "Q\t%MACRO\tX", "\tdb\t1", "\tP", "\t%ENDM", "\tP", "\tEND"), []),
    ("a self-call in a repetition block stops at the nesting bound",
     lines("R\t%MACRO\tA", "\t%REPT\t2", "\tR\tA&x", "\t%ENDREPT", "\t%ENDM", "\tR\tgo", "\tEND"), []),
    ("a deep countdown for nasm stops at the nesting bound", countdown(700), ["TARGET=NASM"]),
]
SOURCE = "prog.asm"


def native_run(mxp, text, words):
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, SOURCE), "wb") as f:
            f.write(text.encode("latin-1"))
        proc = subprocess.run([mxp, SOURCE, *words], cwd=work, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=NATIVE_TIMEOUT_SECONDS,
                              env={"PATH": os.environ.get("PATH", ""), "LC_ALL": "C"})
        files = {}
        for name in sorted(os.listdir(work)):
            if name != SOURCE:
                with open(os.path.join(work, name), "rb") as f:
                    files[name] = f.read()
        return {"status": proc.returncode, "stdout": proc.stdout, "stderr": proc.stderr, "files": files}


def module_runs(node, module_dir):
    jobs = [{"files": [{"path": SOURCE, "data": base64.b64encode(text.encode("latin-1")).decode()}],
             "args": [SOURCE, *words], "include": None} for _, text, words in CASES]
    proc = subprocess.run([node, os.path.join(HERE, "run_wasm_jobs.js"), module_dir],
                          input=json.dumps(jobs).encode(), capture_output=True, timeout=NODE_TIMEOUT_SECONDS)
    if proc.returncode != 0:
        sys.stderr.write(proc.stderr.decode(errors="replace"))
        raise SystemExit(1)
    runs = []
    for result in json.loads(proc.stdout):
        if "crash" in result:
            runs.append(result)
            continue
        runs.append({"status": result["status"],
                     "stdout": base64.b64decode(result["stdout"]),
                     "stderr": base64.b64decode(result["stderr"]),
                     "files": {name: base64.b64decode(data) for name, data in result["files"].items()
                               if name != SOURCE}})
    return runs


def differences(native, module):
    if "crash" in module:
        return ["the module failed: " + module["crash"]]
    found = []
    if native["status"] != module["status"]:
        found.append("exit status: native %d, module %d" % (native["status"], module["status"]))
    for what in ("stdout", "stderr"):
        if native[what] != module[what]:
            found.append("%s differs:\n%s" % (what, run_e2e.describe(native[what], module[what])))
    for name in sorted(set(native["files"]) | set(module["files"])):
        if name not in module["files"]:
            found.append("%s: written by the native program only" % name)
        elif name not in native["files"]:
            found.append("%s: written by the module only" % name)
        elif native["files"][name] != module["files"][name]:
            found.append("%s differs (%d bytes native, %d in the module):\n%s"
                         % (name, len(native["files"][name]), len(module["files"][name]),
                            run_e2e.describe(native["files"][name], module["files"][name])))
    return found


def missing(what):
    required = bool(os.environ.get("MXP_PLAYGROUND_REQUIRED"))
    print("%s: %s" % (what, "failed" if required else "skipped"))
    return 1 if required else SKIP


def main():
    if len(sys.argv) != 3:
        print("usage: wasm_native.py MXP MODULE_DIR", file=sys.stderr)
        return 2
    mxp, module_dir = (os.path.abspath(p) for p in sys.argv[1:])
    node = shutil.which("node")
    if not node:
        return missing("node not found")
    if not os.path.isfile(mxp):
        return missing("no native program at %s" % mxp)
    if not os.path.isfile(os.path.join(module_dir, "mxp_play.wasm")):
        return missing("no module in %s (playground/build.sh)" % module_dir)

    failed = 0
    stopped = 0
    for (name, text, words), module in zip(CASES, module_runs(node, module_dir)):
        native = native_run(mxp, text, words)
        stopped += b"P8007" in native["stderr"]
        problems = differences(native, module)
        print("%s %s (status %d)" % ("FAIL" if problems else "ok  ", name, native["status"]))
        for problem in problems:
            print("  " + problem)
        failed += bool(problems)
    # The table must straddle the bound, or it tests nothing.
    if not 0 < stopped < len(CASES):
        print("FAIL: the native program stopped %d of %d sources at the nesting bound" % (stopped, len(CASES)))
        failed += 1
    print("%d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
