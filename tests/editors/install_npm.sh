#!/bin/sh
# Installs the pinned grammar test runner (npm/package-lock.json) into
# DIR/node_modules with npm ci, where the editor test looks for it; the
# test itself never fetches anything. Does nothing when DIR already holds
# an installation from the same lock file.
# Usage: install_npm.sh DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
if [ -x "$dir/node_modules/.bin/vscode-tmgrammar-test" ] &&
   cmp -s "$here/npm/package-lock.json" "$dir/package-lock.json"; then
  exit 0
fi
mkdir -p "$dir"
cp "$here/npm/package.json" "$here/npm/package-lock.json" "$dir/"
cd "$dir"
npm ci --no-audit --no-fund
