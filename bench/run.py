#!/usr/bin/env python3
"""Times mxp against the copy floor (cat) and the peer preprocessors on the
workloads that gen.py writes, and prints one table.

Usage: run.py [--mxp PATH] [--floor PATH] [--work DIR] [--only NAME,...]
              [--runs N] [--no-linearity] [--json FILE]

For every workload and every tool that is installed (mxp, the line floor,
cat, nasm -E, yasm -e, m4 -P, gpp; a missing peer is skipped), run.py

  1. runs the tool once under /usr/bin/time -v for its peak resident set
     size, checking that it exits with status 0 (a tool that fails is left
     out of the table, with a note);
  2. times it with hyperfine (warm-up runs, then several runs; the median is
     taken from hyperfine's JSON export).

Every tool writes its output to a file in the workload's directory, so the
tools pay the same for output. mxp runs with QUIET. cat copies mxp's source
file: it is the copy floor of passthrough, and for the other workloads only
a reference. The line floor (bench/floor/line_floor.cpp, built with the
benchmarks or compiled here with c++ -O2 when missing) copies the same file
in user space, 256 KB a block, and finds every line end with memchr: what
any program that looks at each line must pay.

The table gives, per workload and tool: the median time, the input bytes
per second (the bytes the tool reads, include files counted each time they
are read), the peak RSS, the output size, and how many times faster mxp is
than that tool (tool time / mxp time). The targets follow: passthrough at
least half of cat's throughput; macros, loops, conditionals and includes at
least 10 times faster than the fastest peer; peak RSS
under 4 MB; time per MB within 20% from 1 MB to 100 MB of input (passthrough
and macros), also shown with the time of a run on an empty source subtracted
and beside the floor's and cat's time per MB on the same file.

The workloads are generated under --work (default build/bench in the
source tree) when missing; outputs are deleted after each measurement. The
mxp binary is copied there first, so a rebuild during the run does not
disturb it; so is the floor program.
"""

import argparse
import json
import os
import platform
import shlex
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MB = 1_000_000
WORKLOADS = ["passthrough", "macros", "loops", "conditionals", "includes"]
PEERS = ["nasm", "yasm", "m4", "gpp"]
TARGET_FASTER = {"macros": 10, "loops": 10, "conditionals": 10, "includes": 10}
TARGET_CAT_SHARE = 0.5
TARGET_RSS_MB = 4.0
TARGET_LINEARITY = 0.20
LINEAR_SIZES = [1, 100]
DISPLAY_NAMES = {"floor": "line floor"}


def tool_command(tool, mxp, src, floor=None):
    """(argv, stdout file or None, output file) for a tool reading src."""
    out = "out." + tool
    if tool == "mxp":
        return [mxp, src, "QUIET", "MF=" + out], None, out
    if tool == "floor":
        return [floor, src, out], None, out
    if tool == "cat":
        return ["cat", src], out, out
    if tool == "nasm":
        return ["nasm", "-E", src, "-o", out], None, out
    if tool == "yasm":
        return ["yasm", "-e", src, "-o", out], None, out
    if tool == "m4":
        return ["m4", "-P", src], out, out
    if tool == "gpp":
        return ["gpp", src, "-o", out], None, out
    raise ValueError(tool)


def shell_command(argv, stdout_file):
    cmd = shlex.join(argv)
    if stdout_file:
        cmd += " > " + shlex.quote(stdout_file)
    return cmd + " 2>/dev/null"


def peak_rss(argv, stdout_file, cwd):
    """Runs argv once under /usr/bin/time -v; returns (status, KB, seconds)."""
    report = os.path.join(cwd, "time.txt")
    out = open(os.path.join(cwd, stdout_file), "wb") if stdout_file else subprocess.DEVNULL
    start = time.monotonic()
    try:
        p = subprocess.run(["/usr/bin/time", "-v", "-o", report] + argv, cwd=cwd, stdout=out,
                           stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    finally:
        if stdout_file:
            out.close()
    seconds = time.monotonic() - start
    kb = None
    with open(report) as f:
        for line in f:
            if "Maximum resident set size" in line:
                kb = int(line.rsplit(":", 1)[1])
    os.remove(report)
    return p.returncode, kb, seconds


def hyperfine(cmd, cwd, probe_seconds, runs):
    """Median seconds of cmd, and all run times."""
    if runs:
        plan = ["--warmup", "1", "--runs", str(runs)]
    elif probe_seconds > 3:
        plan = ["--warmup", "0", "--runs", "3"]  # the RSS run warmed the caches
    elif probe_seconds > 0.5:
        plan = ["--warmup", "1", "--runs", "5"]
    else:
        plan = ["--warmup", "3", "--min-runs", "10"]
    export = os.path.join(cwd, "hyperfine.json")
    p = subprocess.run(["hyperfine", "--style", "none", *plan, "--export-json", export, "--", cmd],
                       cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        raise RuntimeError(p.stderr.strip().splitlines()[-1] if p.stderr.strip() else "hyperfine failed")
    with open(export) as f:
        result = json.load(f)["results"][0]
    os.remove(export)
    return result["median"], result["times"]


def generate(work, names, extra=()):
    subprocess.run([sys.executable, os.path.join(HERE, "gen.py"), work, "--only", ",".join(names), *extra],
                   check=True)
    # The new files' pages are written back now, not while the first tools
    # are timed (they would pay for it in their own writes).
    os.sync()


def load_manifest(d):
    with open(os.path.join(d, "manifest.json")) as f:
        return json.load(f)


def measure(tool, argv_src, mxp, d, runs, floor=None):
    argv, stdout_file, out = tool_command(tool, mxp, argv_src, floor)
    status, kb, probe = peak_rss(argv, stdout_file, d)
    out_path = os.path.join(d, out)
    if status != 0:
        return {"failed": f"exit status {status}"}
    try:
        median, times = hyperfine(shell_command(argv, stdout_file), d, probe, runs)
    except RuntimeError as e:
        return {"failed": str(e)}
    size = os.path.getsize(out_path) if os.path.exists(out_path) else 0
    if os.path.exists(out_path):
        os.remove(out_path)
    return {"median": median, "times": times, "rss_kb": kb, "output_bytes": size,
            "command": shell_command(argv, stdout_file)}


def installed(tool):
    return shutil.which(tool) is not None


def prepare_floor(path, work):
    """Copies the floor program into work, compiling it first when path does
    not name one; returns the copy's path, or None with a note on stderr."""
    dest = os.path.join(os.path.abspath(work), "line_floor")
    if os.access(path, os.X_OK):
        shutil.copy2(path, dest)
        return dest
    cxx = shutil.which("c++") or shutil.which("g++")
    source = os.path.join(HERE, "floor", "line_floor.cpp")
    if cxx and subprocess.run([cxx, "-O2", "-std=c++20", "-o", dest, source]).returncode == 0:
        return dest
    print(f"run.py: no floor program at {path} and it does not compile here; left out", file=sys.stderr)
    return None


def fmt_rss(kb):
    return f"{kb / 1024:.1f}" if kb else "?"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mxp", default=os.path.join(ROOT, "build", "default", "mxp"))
    ap.add_argument("--floor", default=os.path.join(ROOT, "build", "default", "bench", "line_floor"))
    ap.add_argument("--work", default=os.path.join(ROOT, "build", "bench"))
    ap.add_argument("--only", default=",".join(WORKLOADS))
    ap.add_argument("--runs", type=int, help="hyperfine runs per command (default: by duration)")
    ap.add_argument("--no-linearity", action="store_true")
    ap.add_argument("--json", help="also write every number to this file")
    a = ap.parse_args()

    for need in ("hyperfine", "/usr/bin/time"):
        if not shutil.which(need):
            sys.exit(f"run.py: {need} is needed (apt-get install hyperfine time)")
    if not os.access(a.mxp, os.X_OK):
        sys.exit(f"run.py: no mxp at {a.mxp}; build it first")
    names = a.only.split(",")
    os.makedirs(a.work, exist_ok=True)
    # Measure a copy, so that a rebuild during the run changes nothing.
    mxp = os.path.join(os.path.abspath(a.work), "mxp")
    shutil.copy2(a.mxp, mxp)
    floor = prepare_floor(a.floor, a.work)
    missing = [n for n in names if not os.path.exists(os.path.join(a.work, n, "manifest.json"))]
    if missing:
        generate(a.work, missing)

    load_before = os.getloadavg()
    peers = [p for p in PEERS if installed(p)]
    skipped = [p for p in PEERS if p not in peers]
    results = {}
    for name in names:
        d = os.path.join(a.work, name)
        manifest = load_manifest(d)
        tools = manifest["tools"]
        rows = {}
        for tool in ["mxp"] + (["floor"] if floor else []) + ["cat"] + peers:
            if tool in ("floor", "cat"):
                src, in_bytes = tools["mxp"]["file"], os.path.getsize(os.path.join(d, tools["mxp"]["file"]))
            elif tool in tools:
                src, in_bytes = tools[tool]["file"], tools[tool]["input_bytes"]
            else:
                continue
            print(f"  {name}: {tool} ...", file=sys.stderr, flush=True)
            r = measure(tool, src, mxp, d, a.runs, floor)
            r["input_bytes"] = in_bytes
            r["note"] = tools.get(tool, {}).get("note", "")
            rows[tool] = r
        results[name] = rows

    linearity = {}
    if not a.no_linearity:
        linearity = measure_linearity(a.work, mxp, a.runs, floor)
    load_after = os.getloadavg()

    report = render(results, linearity, skipped, load_before, load_after)
    print(report)
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"results": results, "linearity": linearity, "load": [load_before, load_after]}, f,
                      indent=1)


def measure_linearity(work, mxp, runs, floor):
    """mxp's seconds per MB at each size of passthrough and macros, and the
    time of a run on an empty source (the fixed cost of a run)."""
    out = {}
    empty = os.path.join(work, "empty")
    os.makedirs(empty, exist_ok=True)
    with open(os.path.join(empty, "mxp.asm"), "wb") as f:
        f.write(b"\tEND\r\n")
    print("  linearity: empty source ...", file=sys.stderr, flush=True)
    out["empty"] = measure("mxp", "mxp.asm", mxp, empty, runs)
    for name in ("passthrough", "macros"):
        for size in LINEAR_SIZES:
            d = os.path.join(work, f"{name}-{size}mb")
            if not os.path.exists(os.path.join(d, "manifest.json")):
                generate(work, [name], ["--size", str(size), f"--suffix=-{size}mb", "--mxp-only"])
            manifest = load_manifest(d)
            print(f"  linearity: {name} {size} MB ...", file=sys.stderr, flush=True)
            r = measure("mxp", "mxp.asm", mxp, d, runs)
            r["input_bytes"] = manifest["tools"]["mxp"]["input_bytes"]
            r["cat"] = measure("cat", "mxp.asm", mxp, d, runs)
            if floor:
                r["floor"] = measure("floor", "mxp.asm", mxp, d, runs, floor)
            out[f"{name}-{size}mb"] = r
    return out


def render(results, linearity, skipped, load_before, load_after):
    lines = []
    cpu = cpu_model()
    lines.append(f"Machine: {cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}; "
                 f"load average {load_before[0]:.2f} before, {load_after[0]:.2f} after")
    if skipped:
        lines.append(f"Not installed (skipped): {', '.join(skipped)}")
    lines.append("")
    lines.append("| workload | tool | median s | input MB/s | peak RSS MB | output MB | mxp faster by |")
    lines.append("|---|---|---:|---:|---:|---:|---:|")
    notes = []
    for name, rows in results.items():
        mxp_time = rows.get("mxp", {}).get("median")
        for tool, r in rows.items():
            if "failed" in r:
                notes.append(f"{name}: {tool} failed ({r['failed']}), left out")
                continue
            # A source of a few bytes (loops) has no meaningful input rate.
            mbs = f"{r['input_bytes'] / MB / r['median']:.1f}" if r["input_bytes"] >= 100_000 else "-"
            ratio = f"{r['median'] / mxp_time:.2f}x" if mxp_time else "?"
            label = DISPLAY_NAMES.get(tool, tool) + (" *" if r.get("note") else "")
            if r.get("note"):
                notes.append(f"{name}: {tool}: {r['note']}")
            lines.append(f"| {name} | {label} | {r['median']:.3f} | {mbs} | {fmt_rss(r['rss_kb'])} | "
                         f"{r['output_bytes'] / MB:.1f} | {ratio} |")
    if notes:
        lines.append("")
        lines.extend("* " + n for n in notes)

    lines.append("")
    lines.append("Targets:")
    for name, rows in results.items():
        mxp_r = rows.get("mxp")
        if not mxp_r or "failed" in mxp_r:
            lines.append(f"- {name}: mxp failed")
            continue
        if name == "passthrough" and "cat" in rows and "median" in rows["cat"]:
            share = rows["cat"]["median"] / mxp_r["median"]
            floor_r = rows.get("floor", {})
            of_floor = (f", {floor_r['median'] / mxp_r['median']:.2f} of the line floor's"
                        if "median" in floor_r else "")
            lines.append(f"- passthrough: mxp runs at {share:.2f} of cat's throughput{of_floor} "
                         f"(target >= {TARGET_CAT_SHARE} of cat's): "
                         f"{'met' if share >= TARGET_CAT_SHARE else 'NOT met'}")
        if name in TARGET_FASTER:
            peer_times = {t: r["median"] for t, r in rows.items() if t in PEERS and "median" in r}
            if peer_times:
                best = min(peer_times, key=peer_times.get)
                f = peer_times[best] / mxp_r["median"]
                goal = TARGET_FASTER[name]
                lines.append(f"- {name}: {f:.1f}x faster than the fastest peer ({best}) "
                             f"(target >= {goal}x): {'met' if f >= goal else 'NOT met'}")
    rss = [(n, r["mxp"]["rss_kb"]) for n, r in results.items() if r.get("mxp", {}).get("rss_kb")]
    if rss:
        worst = max(rss, key=lambda x: x[1])
        lines.append(f"- peak RSS of mxp: at most {worst[1] / 1024:.1f} MB ({worst[0]}) "
                     f"(target < {TARGET_RSS_MB} MB): {'met' if worst[1] / 1024 < TARGET_RSS_MB else 'NOT met'}")

    if linearity:
        lines.append("")
        empty = linearity["empty"]["median"]
        lines.append(f"Linearity (mxp; an empty source takes {empty * 1000:.2f} ms):")
        lines.append("")
        lines.append("| workload | input MB | mxp median s | mxp ms per MB | mxp ms per MB, empty run subtracted | "
                     "floor ms per MB | cat ms per MB | mxp peak RSS MB |")
        lines.append("|---|---:|---:|---:|---:|---:|---:|---:|")
        verdicts = []
        for name in ("passthrough", "macros"):
            per = {}
            for size in LINEAR_SIZES:
                r = linearity.get(f"{name}-{size}mb")
                if not r or "failed" in r:
                    continue
                mb = r["input_bytes"] / MB
                raw = r["median"] / mb * 1000
                net = (r["median"] - empty) / mb * 1000
                per[size] = (raw, net)
                cat, fl = r.get("cat", {}), r.get("floor", {})
                cat_per = f"{cat['median'] / mb * 1000:.2f}" if "median" in cat else "-"
                floor_per = f"{fl['median'] / mb * 1000:.2f}" if "median" in fl else "-"
                lines.append(f"| {name} | {mb:.1f} | {r['median']:.4f} | {raw:.2f} | {net:.2f} | {floor_per} | "
                             f"{cat_per} | {fmt_rss(r['rss_kb'])} |")
            if len(per) == 2:
                lo, hi = per[LINEAR_SIZES[0]], per[LINEAR_SIZES[-1]]
                raw_dev = abs(lo[0] / hi[0] - 1)
                net_dev = abs(lo[1] / hi[1] - 1)
                if raw_dev <= TARGET_LINEARITY:
                    verdict = "met"
                elif net_dev <= TARGET_LINEARITY:
                    verdict = "met once the fixed cost of a run is subtracted"
                else:
                    verdict = "NOT met"
                verdicts.append(f"- {name}: time per MB at {LINEAR_SIZES[0]} MB differs from "
                                f"{LINEAR_SIZES[-1]} MB by {raw_dev * 100:.0f}% "
                                f"({net_dev * 100:.0f}% without the empty run) "
                                f"(target within {TARGET_LINEARITY * 100:.0f}%): {verdict}")
        lines.append("")
        lines.extend(verdicts)
    return "\n".join(lines)


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown CPU"


if __name__ == "__main__":
    main()
