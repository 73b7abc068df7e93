#!/usr/bin/env bash
# Builds the fuzz target and runs it for the given number of seconds.
# Usage: tests/fuzz/run_fuzz.sh [SECONDS] [extra libFuzzer flags...]
# The harness works in a private directory, so every path given is absolute.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)
seconds=${1:-60}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_mxp
corpus=$top/build/fuzz/corpus
mkdir -p "$corpus" "$top/build/fuzz/artifacts"
python3 tests/fuzz/make_corpus.py "$corpus" tests/e2e/cases/*.py
# libFuzzer leaves its logs (with -jobs) in the working directory.
cd "$top/build/fuzz"
"$top/build/fuzz/tests/fuzz/fuzz_mxp" "$corpus" \
  -dict="$top/tests/fuzz/mxp.dict" -max_total_time="$seconds" -max_len=4096 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$top/build/fuzz/artifacts/" "$@"
