#!/usr/bin/env python3
"""Runs every end-to-end case through the playground's WebAssembly module
under node and compares status, console text and files with what the case
expects of the program, byte for byte, as tests/e2e/run_e2e.py does, and the
module's report of each run with its status and console.

Usage: wasm_e2e.py [-k SUBSTRING] [--line-maps] MODULE_DIR CASEFILE...

With --line-maps it checks the report's map of the expansion file instead:
every line written outside an expansion holds the source line the report
gives it, every line of an expansion lies in it; and the page's own cases
(PAGE_CASES) as the page's modules read their reports.

MODULE_DIR holds mxp_play.js and mxp_play.wasm (build/wasm/module). Exits
77 when node or the module is missing, unless MXP_PLAYGROUND_REQUIRED is set,
as in CI, where that fails. Cases that need what the module's
in-memory file system cannot have are skipped, each with its reason.
"""

import argparse
import base64
import json
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import run_e2e  # noqa: E402  (the cases' loader and comparison)

SKIP = 77
MAX_PROBLEMS_SHOWN = int(os.environ.get("MAX_PROBLEMS_SHOWN", 10))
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


# A diagnostic as the console shows it; a fatal error may follow the dots
# that VERBOSE prints.
CONSOLE_DIAGNOSTIC = re.compile(r"^(.*):(\d+) (?:Warning|Error) +P(\d{4}): (.*)$")
CONSOLE_FATAL = re.compile(r"Fatal Error P(\d{4})(?: \((.*):(\d+)\))?: (.*)$")


def report_problems(result):
    """Where the report of a run disagrees with its exit status or with the
    diagnostics its console shows: each, in order, at the line it names
    (with the name mxp showed, for a file the run opened)."""
    report = result["report"]
    if report is None:
        return ["no report"]
    problems = []
    if report["status"] != result["status"]:
        problems.append("report: status %d, the run's %d" % (report["status"], result["status"]))
    shown = []
    for line in base64.b64decode(result["stderr"]).decode("latin-1").replace("\r", "").split("\n"):
        m = CONSOLE_DIAGNOSTIC.match(line)
        if m:
            shown.append((m[1], int(m[2]), int(m[3]), m[4]))
            continue
        m = CONSOLE_FATAL.search(line)
        if m:
            shown.append((m[2] or "", int(m[3] or 0), int(m[1]), m[4]))
    told = []
    for d in report["diagnostics"]:
        if d["hidden"]:
            continue
        place = d["reported"] or {"file": "", "line": 0}
        file = place["file"]
        told.append((report["files"][file]["name"] if isinstance(file, int) else None,
                     place["line"], d["code"], d["message"]))
    same = len(shown) == len(told) and all(
        (t[0] is None or t[0] == s[0]) and t[1:] == s[1:] for s, t in zip(shown, told))
    if not same:
        problems.append("report: diagnostics %s, the console shows %s" % (told, shown))
    return problems


def compare(case, result):
    """Failure descriptions for one result, as run_e2e.run_case words them."""
    if "crash" in result:
        return ["the module failed: " + result["crash"]]
    problems = report_problems(result)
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

# Where the report and the expansion file disagree today: case name, the
# problems the check finds. Empty while they agree; a disagreement that
# goes away must be taken out.
KNOWN_DISAGREEMENTS = {}

# The page's bounds on a run (playground/src/main.mjs).
PAGE_LIMITS = {"maxLines": 1000000, "maxOutput": 4 * 1024 * 1024}


def page_case(name, source, expect, files=None, args=(), from_source=(), from_output=()):
    """A source prog.asm (lines joined with CR LF) and what the page shows
    of its run: expect holds outcome [kind, text], diagnostics [[file, line,
    severity, code, marks, text]], for each of from_source ([file, line]) the
    lines of the expansion it marks, and for each of from_output (a line of
    the expansion) its text and the source lines it marks."""
    given = {"prog.asm": "".join(line + "\r\n" for line in source)}
    given.update(files or {})
    return {"name": name, "files": given, "args": ["prog.asm", *args], "expect": expect,
            "query": {"limits": PAGE_LIMITS, "fromSource": list(from_source), "fromOutput": list(from_output)}}


def page_view(result):
    page = result["page"]
    return {"outcome": [page["outcome"]["kind"], page["outcome"]["text"]],
            "diagnostics": [[d["file"], d["line"], d["severity"], d["code"], d["marks"], d["text"]]
                            for d in page["diagnostics"]],
            "from_source": page["fromSource"], "from_output": page["fromOutput"]}


INCLUDE_MISSING = "Error   P2000: Can't open include file 'missing.inc'"
LINE_BOUND = "Stopped after 1,000,000 lines, the playground's limit."
OUTPUT_BOUND = "The expansion reached the playground's 4 MB limit."
P2018 = "Error   P2018: Forward reference not allowed here"

PAGE_CASES = [
    page_case("a call in a block marks both its expansions, a body line each line it made, "
              "an expansion line its body line, its call and the block's closing line",
              ["PUT\t%MACRO\tV", "\tDB\tV", "\t%ENDM", "\t%REPT\t2", "\tPUT\t9", "\t%ENDREPT", "\tEND"],
              from_source=[["prog.asm", 5], ["prog.asm", 4], ["prog.asm", 2], ["prog.asm", 6]],
              from_output=[11, 14],
              expect={"outcome": ["ok", "Exit status 0."], "diagnostics": [],
                      "from_source": [[5, *range(8, 16)], [4, *range(7, 17)], [2, 10, 14], [6, *range(7, 17)]],
                      "from_output": [["\tliston", [["prog.asm", 3], ["prog.asm", 5], ["prog.asm", 6]]],
                                      ["\tDB\t9", [["prog.asm", 2], ["prog.asm", 5], ["prog.asm", 6]]]]}),
    # The report and the expansion file disagree here, by design: the file
    # names the line written after the statement, the report the statement.
    page_case("a P2000 is marked on its %INCLUDE, though the expansion file names the line after",
              ["\tnop", "\t%INCLUDE 'missing.inc'", "\tmov ax, 1", "\tEND"],
              from_output=[4],
              expect={"outcome": ["errors", "Exit status 0; 1 error."],
                      "diagnostics": [["prog.asm", 2, "error", 2000, [["prog.asm", 2]],
                                       "prog.asm:2 " + INCLUDE_MISSING]],
                      "from_source": [],
                      "from_output": [["-----> prog.asm:3 " + INCLUDE_MISSING, [["prog.asm", 3]]]]}),
    page_case("a P2000 of an %INCLUDE on the last line is marked there",
              ["\tnop", "\t%INCLUDE 'missing.inc'"],
              expect={"outcome": ["errors", "Exit status 0; 1 error."],
                      "diagnostics": [["prog.asm", 2, "error", 2000, [["prog.asm", 2]],
                                       "prog.asm:2 " + INCLUDE_MISSING]],
                      "from_source": [], "from_output": []}),
    page_case("an error in a body is marked at the call and the body line, in the include file that holds it; "
              "an unclosed block at its opening line",
              ["\t%INCLUDE 'defs.inc'", "\tCHK\t1", "\t%IF 0", "\tnop", "\tEND"],
              files={"defs.inc": "CHK\t%MACRO\tV\r\n\t%IF V GT LIMIT\r\n\t%ENDIF\r\n\t%ENDM\r\n"},
              from_source=[["defs.inc", 2]],
              from_output=[9],
              expect={"outcome": ["errors", "Exit status 0; 2 errors."],
                      "diagnostics": [["prog.asm", 2, "error", 2018, [["prog.asm", 2], ["defs.inc", 2]],
                                       "prog.asm:2 " + P2018 + " (body line defs.inc:2)"],
                                      ["prog.asm", 5, "error", 2015, [["prog.asm", 5], ["prog.asm", 3]],
                                       "prog.asm:5 Error   P2015: %ENDIF missing (opened at prog.asm:3)"]],
                      "from_source": [[3, 9]],
                      "from_output": [["-----> prog.asm:2 " + P2018, [["defs.inc", 2], ["prog.asm", 2]]]]}),
    page_case("the line bound is the playground's, with the place it stopped",
              ["\t%REPT 30000", "\t%REPT 30000", "\tnop", "\t%ENDREPT", "\t%ENDREPT", "\tEND"],
              from_source=[["prog.asm", 1]],
              expect={"outcome": ["bound", LINE_BOUND],
                      "diagnostics": [["prog.asm", 5, "bound", 0, [], "prog.asm:5 " + LINE_BOUND]],
                      "from_source": [[1, *range(6, 45), "..."]], "from_output": []}),
    page_case("the output bound is the playground's, and its P8011 no fault of the source",
              ["\t%REPT 30000", "\tDB\t'%s'" % ("x" * 200), "\t%ENDREPT", "\tEND"],
              expect={"outcome": ["bound", OUTPUT_BOUND],
                      "diagnostics": [["prog.asm", 3, "bound", 0, [], "prog.asm:3 " + OUTPUT_BOUND]],
                      "from_source": [], "from_output": []}),
    page_case("a fatal error ends the run with its code",
              ["\tnop", "\t%INCLUDE 'prog.asm'", "\tEND"],
              expect={"outcome": ["fatal", "Fatal error P8012: the run stopped (exit status 1)."],
                      "diagnostics": [["prog.asm", 2, "fatal", 8012, [["prog.asm", 2]],
                                       "Fatal Error P8012 (prog.asm:2): Include files nested too deeply"]],
                      "from_source": [], "from_output": []}),
    page_case("lines past 65535 are their own",
              ["\tnop"] * 70000 + ["X\tEQU\t1/0", "\tEND"],
              from_source=[["prog.asm", 70001]],
              from_output=[70001],
              expect={"outcome": ["errors", "Exit status 0; 1 error."],
                      "diagnostics": [["prog.asm", 70001, "error", 2017, [["prog.asm", 70001]],
                                       "prog.asm:70001 Error   P2017: Division by zero"]],
                      "from_source": [[70001, 70002]],
                      "from_output": [["X\tEQU\t1/0", [["prog.asm", 70001]]]]}),
]


def page_job(case):
    files = [{"path": path, "data": base64.b64encode(text.encode("latin-1")).decode()}
             for path, text in case["files"].items()]
    return {"files": files, "args": case["args"], "include": None, "maxLines": PAGE_LIMITS["maxLines"],
            "maxOutput": PAGE_LIMITS["maxOutput"], "lineMap": True, "page": case["query"]}


def report_line_maps(chosen, results):
    failed = checked = 0
    for (name, case), result in zip(chosen, results):
        if "crash" in result:
            problems = ["the module failed: " + result["crash"]]
        else:
            known = KNOWN_DISAGREEMENTS.get(name, [])
            found = result["lineMap"]["problems"]
            problems = [p for p in found if p not in known]
            problems += ["the report agrees now: take %r from KNOWN_DISAGREEMENTS" % p for p in known if p not in found]
            for p in known:
                if p in found:
                    print("known %s: %s" % (name, p))
            checked += result["lineMap"]["checked"]
            if "expect" in case and page_view(result) != case["expect"]:
                problems.append("the page shows %s" % json.dumps(page_view(result)))
                problems.append("        not %s" % json.dumps(case["expect"]))
        if problems:
            failed += 1
            print("FAIL " + name)
            for problem in problems[:MAX_PROBLEMS_SHOWN]:
                print("  " + problem)
    print("%d lines mapped and checked" % checked)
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
    if opts.line_maps:
        page = [case for case in PAGE_CASES if opts.k in case["name"]]
        chosen += [("page::" + case["name"], case) for case in page]
        jobs += [page_job(case) for case in page]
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
