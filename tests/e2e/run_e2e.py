#!/usr/bin/env python3
"""Runs mxp on fixture files and compares what it produces, byte for byte.

Usage: run_e2e.py [-k SUBSTRING] [--windows] [--console-crlf]
                  [--emulator PROGRAM] BINARY CASEFILE...

A case file is a Python module that defines CASES, a list of dicts:

  name     unique name of the case (required)
  files    {relative path: content} laid out in a fresh temporary directory;
           content is a str (encoded as Latin-1), bytes,
           {"symlink": target} for a symbolic link, or {"dir": True}
  args     the arguments after the program name
  env      extra environment variables; INCLUDE is unset unless given here
  outputs  {relative path: expected content, or None for "must not exist"}
  stdout   expected standard output
  stderr   expected standard error
  status   expected exit status (default 0)
  stdout_to, stderr_to
           "/dev/full" (every write fails) or "closed" (the descriptor is
           not open) in place of capturing that stream; its expected text
           must then be absent
  note     what the case is about, shown when it fails
  posix_only    why the case cannot hold for the Windows program (a case
                about POSIX file names); --windows skips it
  windows_only  why the case holds for the Windows program alone (its
                counterpart); run only with --windows

stdout and stderr are left unchecked when absent or None. An expected text
may also be a list of pieces in which ... (Ellipsis) stands for any run of
bytes within one line, e.g. ["Version ", ..., "\\nDone\\n"].

Each case runs in its temporary directory as working directory, with only
PATH, LC_ALL=C and the sanitizer settings of the caller in the environment,
standard input from /dev/null and a time limit.

--console-crlf reads CR LF as LF on both sides of a comparison of the
console streams: a Windows program writes them in text mode, so each line
feed it prints arrives as CR LF. Where the expected text holds no CR at all
(nothing but console text), a line feed without its CR fails the case.
--windows means the program is the Windows build: --console-crlf, and the
cases marked posix_only are skipped and those marked windows_only run.
--emulator runs the program through PROGRAM (such as a wrapper of Wine).
"""

import argparse
import concurrent.futures
import difflib
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import zlib

# A run that hangs fails; the bound leaves room for a sanitizer build on a
# loaded machine, where the largest cases take ten times their usual time.
TIMEOUT_SECONDS = 60
KNOWN_KEYS = {"name", "files", "args", "env", "outputs", "stdout", "stderr",
              "status", "stdout_to", "stderr_to", "note", "posix_only", "windows_only"}
STREAMS = ("stdout", "stderr")
# Sanitizer settings pass through so that a report fails the case.
PASSED_THROUGH = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")
MAX_DIFF_LINES = 40
MAX_SHOWN_LINE = 160


def as_bytes(text):
    return text if isinstance(text, bytes) else text.encode("latin-1")


def lay_out(root, files):
    for rel, content in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if isinstance(content, dict) and "symlink" in content:
            os.symlink(content["symlink"], path)
        elif isinstance(content, dict) and content.get("dir"):
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(as_bytes(content))


def lf_lines(text):
    """Text with each CR LF read as LF."""
    return text.replace(b"\r\n", b"\n")


def as_console(expected):
    """An expected console text (or list of pieces) with CR LF read as LF."""
    if isinstance(expected, list):
        return [p if p is ... else lf_lines(as_bytes(p)) for p in expected]
    if type(expected) not in (str, bytes):
        return expected  # a text of its own kind compares itself
    return lf_lines(as_bytes(expected))


def bare_line_feed(expected, actual):
    """True when actual console text has a line feed without its CR although
    the expected text, holding no CR, is console text alone."""
    pieces = expected if isinstance(expected, list) else [expected]
    if type(expected) not in (str, bytes, list):
        pieces = []
    if any(p is not ... and b"\r" in as_bytes(p) for p in pieces):
        return False
    return re.search(b"(?<!\r)\n", actual) is not None


def matches(expected, actual):
    """Compares an expected text (or list of pieces) with actual bytes."""
    if not isinstance(expected, list):
        return as_bytes(expected) == actual
    pattern = b"".join(b"[^\n]*" if piece is ... else re.escape(as_bytes(piece))
                       for piece in expected)
    return re.fullmatch(pattern, actual, re.DOTALL) is not None


def shown(line):
    text = repr(line)[1:]
    if len(text) > MAX_SHOWN_LINE:
        # The checksum keeps long lines that differ past the cut apart.
        text = text[:MAX_SHOWN_LINE] + "...(%d bytes, crc %08x)" % (
            len(line), zlib.crc32(line))
    return text


def describe(expected, actual):
    """A readable account of a mismatch: a diff of repr'd lines and the
    first differing byte, so that CR LF and long lines both show."""
    if isinstance(expected, list):
        exp = b"".join(b"<...>" if p is ... else as_bytes(p) for p in expected)
    else:
        exp = as_bytes(expected)
    diff = list(difflib.unified_diff(
        [shown(l) for l in exp.splitlines(keepends=True)],
        [shown(l) for l in actual.splitlines(keepends=True)],
        "expected", "actual", lineterm=""))
    out = diff[:MAX_DIFF_LINES]
    if len(diff) > MAX_DIFF_LINES:
        out.append("... (%d more diff lines)" % (len(diff) - MAX_DIFF_LINES))
    if not isinstance(expected, list):
        at = next((i for i, (a, b) in enumerate(zip(exp, actual)) if a != b),
                  min(len(exp), len(actual)))
        out.append("first difference at byte %d (expected %d bytes, got %d): "
                   "expected %r, got %r" % (at, len(exp), len(actual),
                                            exp[at:at + 20], actual[at:at + 20]))
    return "\n".join("    " + line for line in out)


def spawn(command, case, root, env):
    """Runs the program with each console stream captured, sent to a device
    or closed, as the case says."""
    targets = {}
    closed = []
    for fd, stream in enumerate(STREAMS, start=1):
        target = case.get(stream + "_to")
        if target == "closed":
            targets[stream] = subprocess.DEVNULL
            closed.append(fd)
        elif target is not None:
            targets[stream] = open(target, "wb")
        else:
            targets[stream] = subprocess.PIPE
    if closed:
        # The shell closes them just before it becomes the program; cases run
        # side by side in threads, where a preexec_fn is not safe.
        command = ["sh", "-c", 'exec "$0" "$@" ' + " ".join("%d>&-" % fd for fd in closed)] + command
    try:
        return subprocess.run(command + case.get("args", []), cwd=root, env=env,
                              stdin=subprocess.DEVNULL, stdout=targets["stdout"],
                              stderr=targets["stderr"], timeout=TIMEOUT_SECONDS)
    finally:
        for target in targets.values():
            if hasattr(target, "close"):
                target.close()


# Under an emulator a run now and then ends with status 1 before the
# program has started, printing nothing. The program itself never does:
# every status 1 of its own comes with a fatal message. Such a run is
# made again, at most twice.
LAUNCH_FAILED = object()
LAUNCH_TRIES = 3


def launch_failed(proc):
    return proc.returncode == 1 and proc.stdout == b"" and proc.stderr == b""


def run_case_retrying(command, case, console_crlf, emulated):
    for attempt in range(LAUNCH_TRIES if emulated else 1):
        problems = run_case(command, case, console_crlf, retry_launch=emulated and attempt + 1 < LAUNCH_TRIES)
        if problems is not LAUNCH_FAILED:
            return problems
    return problems


def run_case(command, case, console_crlf=False, retry_launch=False):
    """Runs one case with `command` (the program, after any emulator);
    returns a list of failure descriptions (LAUNCH_FAILED, with retry_launch,
    for a run that the emulator failed to start)."""
    unknown = set(case) - KNOWN_KEYS
    if unknown:
        return ["unknown keys in case: %s" % ", ".join(sorted(unknown))]
    for stream in STREAMS:
        if case.get(stream + "_to") is not None and case.get(stream) is not None:
            return ["%s is not captured when %s_to is given" % (stream, stream)]
    problems = []
    with tempfile.TemporaryDirectory(prefix="mxp-e2e-") as root:
        lay_out(root, case.get("files", {}))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
        env.update({k: os.environ[k] for k in PASSED_THROUGH if k in os.environ})
        env.update(case.get("env", {}))
        try:
            proc = spawn(command, case, root, env)
        except subprocess.TimeoutExpired:
            return ["timed out after %d s" % TIMEOUT_SECONDS]
        if retry_launch and launch_failed(proc):
            return LAUNCH_FAILED

        expected_status = case.get("status", 0)
        if proc.returncode != expected_status:
            problems.append("exit status: expected %d, got %d"
                            % (expected_status, proc.returncode))
        for stream, actual in (("stdout", proc.stdout), ("stderr", proc.stderr)):
            expected = case.get(stream)
            if expected is not None and console_crlf:
                if bare_line_feed(expected, actual):
                    problems.append("%s: a line ends in LF alone, not CR LF:\n    %r"
                                    % (stream, actual[:MAX_SHOWN_LINE]))
                expected, actual = as_console(expected), lf_lines(actual)
            if expected is not None and not matches(expected, actual):
                problems.append("%s differs:\n%s" % (stream, describe(expected, actual)))
        for rel, expected in case.get("outputs", {}).items():
            path = os.path.join(root, rel)
            if expected is None:
                if os.path.lexists(path):
                    problems.append("%s: should not exist" % rel)
            elif not os.path.isfile(path):
                problems.append("%s: missing" % rel)
            else:
                with open(path, "rb") as f:
                    actual = f.read()
                if not matches(expected, actual):
                    problems.append("%s differs:\n%s" % (rel, describe(expected, actual)))
    return problems


def load_cases(case_file):
    spec = importlib.util.spec_from_file_location(
        os.path.splitext(os.path.basename(case_file))[0], case_file)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.CASES


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-k", metavar="SUBSTRING", default="",
                        help="run only the cases whose name contains SUBSTRING")
    parser.add_argument("--console-crlf", action="store_true",
                        help="read CR LF as LF on the console streams")
    parser.add_argument("--windows", action="store_true",
                        help="the program is the Windows build: --console-crlf, "
                             "and the posix_only cases are skipped")
    parser.add_argument("--emulator", metavar="PROGRAM",
                        help="run the program through PROGRAM")
    parser.add_argument("binary")
    parser.add_argument("case_files", nargs="+")
    opts = parser.parse_args()

    # Case files may share helpers kept beside this runner.
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    command = [os.path.abspath(opts.binary)]
    if opts.emulator:
        # Cases run in directories of their own: a path must hold there too.
        emulator = opts.emulator
        if os.sep in emulator:
            emulator = os.path.abspath(emulator)
        command.insert(0, emulator)
    console_crlf = opts.console_crlf or opts.windows
    passed = failed = skipped = 0
    # Cases are independent processes in directories of their own: run them
    # side by side, report them in order.
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2)
    for case_file in opts.case_files:
        stem = os.path.splitext(os.path.basename(case_file))[0]
        names = set()
        chosen = []
        for case in load_cases(case_file):
            name = case["name"]
            if name in names:
                sys.exit("%s: duplicate case name %r" % (case_file, name))
            names.add(name)
            if opts.k not in name:
                continue
            other_host = "posix_only" if opts.windows else "windows_only"
            if case.get(other_host):
                skipped += 1
                print("skip %s::%s (%s: %s)" % (stem, name, other_host.replace("_", " "),
                                                 case[other_host]))
                continue
            chosen.append(case)
        emulated = bool(opts.emulator)
        results = pool.map(lambda c: run_case_retrying(command, c, console_crlf, emulated), chosen)
        for case, problems in zip(chosen, results):
            name = case["name"]
            if problems:
                failed += 1
                print("FAIL %s::%s" % (stem, name))
                if case.get("note"):
                    print("  note: %s" % case["note"])
                for problem in problems:
                    print("  " + problem)
            else:
                passed += 1
                print("ok   %s::%s" % (stem, name))
    print("%d passed, %d failed" % (passed, failed)
          + (", %d skipped" % skipped if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
