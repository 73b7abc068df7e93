#!/usr/bin/env bash
# Replays a fuzz corpus through a coverage build of the fuzz target and
# prints the coverage of the shortcut functions, which the differential
# comparison only tests when inputs reach them. A tool for developers.
# Usage: tests/fuzz/coverage.sh [CORPUS_DIR...]   (default build/fuzz/corpus)
# Needs clang with llvm-profdata and llvm-cov of the same version.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)
build=$top/build/fuzz-coverage

version=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n1)
profdata=$(command -v "llvm-profdata-$version" || command -v llvm-profdata)
cov=$(command -v "llvm-cov-$version" || command -v llvm-cov)

corpora=()
for dir in "${@:-$top/build/fuzz/corpus}"; do corpora+=("$(realpath "$dir")"); done

# No sanitizers: they change nothing the counters see and slow the replay.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DMXP_FUZZ=ON -DMXP_TESTS=OFF -DMXP_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
cmake --build "$build" --target fuzz_mxp >/dev/null

rm -rf "$build/profiles"
mkdir -p "$build/profiles"
# -runs=0 runs every corpus input once; the harness changes directory, hence
# the absolute paths.
LLVM_PROFILE_FILE="$build/profiles/%p.profraw" \
  "$build/tests/fuzz/fuzz_mxp" -runs=0 -max_len=1000000 "${corpora[@]}" 2>&1 |
  grep -E 'INITED|DONE' || true
"$profdata" merge -sparse -o "$build/fuzz.profdata" "$build"/profiles/*.profraw

sources=(src/driver/plain_lines.cpp src/macros/body_plan.cpp src/macros/invoke.cpp src/symbols/evaluator.cpp
  src/input/scanner.cpp)
args=("$build/tests/fuzz/fuzz_mxp" -instr-profile="$build/fuzz.profdata")
"$cov" report "${args[@]}" -show-functions -Xdemangler=c++filt "${sources[@]}" >"$build/functions.txt"
"$cov" export "${args[@]}" -skip-expansions "${sources[@]}" >"$build/coverage.json"
python3 - "$build/functions.txt" "$build/coverage.json" <<'PY'
import json, re, sys
WANTED = ["pass_file_lines", "pass_body_lines", "make_plan", "replay_plan_line",
          "substitute_into", "single_operand", "scan_argument_end"]
# Calls per function, from the mangled names of the export.
calls = {}
for f in json.load(open(sys.argv[2]))["data"][0]["functions"]:
    for w in WANTED:
        if re.search(r"\d%s[A-Z]" % w, f["name"]):
            calls[w] = calls.get(w, 0) + f["count"]
print("%-17s %12s  %-21s %-21s %-21s" % ("function", "calls", "regions (miss/all)",
                                           "lines (miss/all)", "branches (miss/all)"))
for line in open(sys.argv[1]):
    fields = line.split()
    for w in WANTED:
        if re.search(r"::%s\(" % w, line):
            r, rm, rc, l, lm, lc, b, bm, bc = fields[-9:]
            print("%-17s %12d  %-21s %-21s %-21s" % (w, calls.get(w, 0), "%s/%s %s" % (rm, r, rc),
                                                     "%s/%s %s" % (lm, l, lc), "%s/%s %s" % (bm, b, bc)))
PY
