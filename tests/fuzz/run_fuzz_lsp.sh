#!/usr/bin/env bash
# Builds the language server's fuzz target and runs it for the given number
# of seconds, from the seed sessions of lsp_seeds/.
# Usage: tests/fuzz/run_fuzz_lsp.sh [SECONDS] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)
seconds=${1:-30}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_lsp
corpus=$top/build/fuzz/corpus-lsp
mkdir -p "$corpus" "$top/build/fuzz/artifacts-lsp"
cp tests/fuzz/lsp_seeds/* "$corpus/"
cd "$top/build/fuzz"
"$top/build/fuzz/tests/fuzz/fuzz_lsp" "$corpus" \
  -dict="$top/tests/fuzz/lsp.dict" -max_total_time="$seconds" -max_len=8192 \
  -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$top/build/fuzz/artifacts-lsp/" "$@"
