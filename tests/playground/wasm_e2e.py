#!/usr/bin/env python3
"""Runs every end-to-end case through the playground's WebAssembly module
under node and compares status, console text and files with what the case
expects of the program, byte for byte, as tests/e2e/run_e2e.py does.

Usage: wasm_e2e.py [-k SUBSTRING] [--line-maps] MODULE_DIR CASEFILE...

With --line-maps it checks the playground's map from expansion lines to
source lines instead: each case runs again with TARGET=NASM, and every line
written outside an expansion must map to the source line it came from.

MODULE_DIR holds mxp_play.js and mxp_play.wasm (build/wasm/module). Exits
77 when node or the module is missing, unless MXP_PLAYGROUND_REQUIRED is set,
as in CI, where that fails. Cases that need what the module's
in-memory file system cannot have are skipped, each with its reason.
"""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import run_e2e  # noqa: E402  (the cases' loader and comparison)

SKIP = 77
MAX_PROBLEMS_SHOWN = 10
NODE_TIMEOUT_SECONDS = 600

# Why a case cannot run in the module: a console stream sent to a device or
# closed has no counterpart there (the module's console is collected in
# memory, and never fails), nor has its file system a device that is always
# full.
CONSOLE_REDIRECTED = "its console stream goes to %s, which the module cannot have"
FULL_DEVICE = "/dev/full"
WRITES_TO_FULL_DEVICE = "it writes to /dev/full, which the module's file system does not have"


def skip_reason(case):
    if case.get("windows_only"):
        return "windows only: " + case["windows_only"]
    for stream in run_e2e.STREAMS:
        target = case.get(stream + "_to")
        if target is not None:
            return CONSOLE_REDIRECTED % target
    links = [c["symlink"] for c in case.get("files", {}).values()
             if isinstance(c, dict) and "symlink" in c]
    if FULL_DEVICE in links or any(FULL_DEVICE in arg for arg in case.get("args", [])):
        return WRITES_TO_FULL_DEVICE
    return None


def as_job(case):
    files = []
    for rel, content in case.get("files", {}).items():
        if isinstance(content, dict):
            files.append(dict(content, path=rel))
        else:
            files.append({"path": rel, "data": base64.b64encode(run_e2e.as_bytes(content)).decode()})
    return {"files": files, "args": case.get("args", []),
            "include": case.get("env", {}).get("INCLUDE")}


def compare(case, result):
    """Failure descriptions for one result, as run_e2e.run_case words them."""
    if "crash" in result:
        return ["the module failed: " + result["crash"]]
    problems = []
    expected_status = case.get("status", 0)
    if result["status"] != expected_status:
        problems.append("exit status: expected %d, got %d" % (expected_status, result["status"]))
    for stream in run_e2e.STREAMS:
        expected = case.get(stream)
        actual = base64.b64decode(result[stream])
        if expected is not None and not run_e2e.matches(expected, actual):
            problems.append("%s differs:\n%s" % (stream, run_e2e.describe(expected, actual)))
    given = {rel for rel, content in case.get("files", {}).items() if not isinstance(content, dict)}
    written = result["files"]
    for rel, expected in case.get("outputs", {}).items():
        rel = os.path.normpath(rel)
        if expected is None:
            if rel in written or rel in given:
                problems.append("%s: should not exist" % rel)
        elif rel in written:
            actual = base64.b64decode(written[rel])
            if not run_e2e.matches(expected, actual):
                problems.append("%s differs:\n%s" % (rel, run_e2e.describe(expected, actual)))
        elif rel in given:
            if not run_e2e.matches(expected, run_e2e.as_bytes(case["files"][rel])):
                problems.append("%s: unchanged, but expected otherwise" % rel)
        else:
            problems.append("%s: missing" % rel)
    return problems


# The map must have been checked on this many lines, or the check has
# stopped seeing the cases.
LINE_MAP_MIN_CHECKED = 1000


def report_line_maps(chosen, results):
    failed = checked = parted = 0
    for (name, _), result in zip(chosen, results):
        if "crash" in result:
            problems = ["the module failed: " + result["crash"]]
        else:
            problems = result["lineMap"]["problems"]
            checked += result["lineMap"]["checked"]
            parted += result["lineMap"]["parts"]
        if problems:
            failed += 1
            print("FAIL " + name)
            for problem in problems[:MAX_PROBLEMS_SHOWN]:
                print("  " + problem)
    print("%d lines mapped and checked; %d maps stop where the run for nasm went another way"
          % (checked, parted))
    if checked < LINE_MAP_MIN_CHECKED:
        print("FAIL: fewer than %d lines checked" % LINE_MAP_MIN_CHECKED)
        failed += 1
    print("%d passed, %d failed" % (len(chosen) - failed, failed))
    return 1 if failed else 0


def missing(what):
    required = bool(os.environ.get("MXP_PLAYGROUND_REQUIRED"))
    print("%s: %s" % (what, "failed" if required else "skipped"))
    return 1 if required else SKIP


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-k", metavar="SUBSTRING", default="")
    parser.add_argument("--line-maps", action="store_true",
                        help="check the map from expansion lines to source lines")
    parser.add_argument("module_dir")
    parser.add_argument("case_files", nargs="+")
    opts = parser.parse_args()

    node = shutil.which("node")
    if not node:
        return missing("node not found")
    if not os.path.isfile(os.path.join(opts.module_dir, "mxp_play.wasm")):
        return missing("no module in %s (playground/build.sh)" % opts.module_dir)

    chosen, skipped = [], []
    for case_file in opts.case_files:
        stem = os.path.splitext(os.path.basename(case_file))[0]
        for case in run_e2e.load_cases(case_file):
            if opts.k not in case["name"]:
                continue
            name = "%s::%s" % (stem, case["name"])
            reason = skip_reason(case)
            if reason:
                skipped.append((name, reason))
            else:
                chosen.append((name, case))

    jobs = [as_job(case) for _, case in chosen]
    for job in jobs:
        job["lineMap"] = opts.line_maps
    jobs = json.dumps(jobs)
    proc = subprocess.run([node, os.path.join(HERE, "run_wasm_jobs.js"), opts.module_dir],
                          input=jobs.encode(), capture_output=True, timeout=NODE_TIMEOUT_SECONDS)
    if proc.returncode != 0:
        sys.stderr.write(proc.stderr.decode(errors="replace"))
        return 1
    results = json.loads(proc.stdout)

    if opts.line_maps:
        return report_line_maps(chosen, results)
    failed = 0
    for (name, case), result in zip(chosen, results):
        problems = compare(case, result)
        if problems:
            failed += 1
            print("FAIL " + name)
            if case.get("note"):
                print("  note: %s" % case["note"])
            for problem in problems:
                print("  " + problem)
    for name, reason in skipped:
        print("skip %s (%s)" % (name, reason))
    print("%d passed, %d failed, %d skipped" % (len(chosen) - failed, failed, len(skipped)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
