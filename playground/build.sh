#!/bin/sh
# Builds the playground into build/playground/site, a folder of plain files
# to serve as they are: the pinned npm packages (installed once per lock
# file), the WebAssembly module (the wasm preset), then the page.
set -eu
cd "$(dirname "$0")/.."
sh playground/install_npm.sh build/playground-npm
cmake --preset wasm
cmake --build --preset wasm
node playground/build.mjs build/wasm/module build/playground-npm/node_modules build/playground/site
