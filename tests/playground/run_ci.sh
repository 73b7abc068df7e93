#!/usr/bin/env bash
# The playground's stage of CI: installs what it needs when missing
# (emscripten, Chromium, node and npm), builds the module and the page with
# playground/build.sh (which installs the pinned npm packages), and runs the
# playground's tests with every part required, so that none can skip.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v python3 >/dev/null || need+=(python3)
command -v emcc >/dev/null || need+=(emscripten)
[ -x /usr/bin/chromium ] || need+=(chromium)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi

sh playground/build.sh
# The tests are registered in the ci preset's tree, which also holds the
# native program that playground.wasm_native compares the module with.
[ -f build/ci/CTestTestfile.cmake ] || cmake --preset ci
cmake --build --preset ci --target mxp
MXP_PLAYGROUND_REQUIRED=1 ctest --test-dir build/ci -R '^playground\.' --output-on-failure --no-tests=error
