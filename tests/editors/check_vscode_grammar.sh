#!/bin/sh
# Runs the TextMate grammar of editors/vscode over the annotated samples in
# tests/editors/vscode with the pinned vscode-tmgrammar-test, after a check
# of the extension manifest. Exits 77 (skipped) when node or the runner is
# missing; install_npm.sh NPM_DIR installs the runner.
# Usage: check_vscode_grammar.sh NPM_DIR SOURCE_DIR
set -eu
npm_dir=$1
src=$2
runner=$npm_dir/node_modules/.bin/vscode-tmgrammar-test
if ! command -v node >/dev/null 2>&1; then
  echo "node not found: skipped"
  exit 77
fi
if [ ! -x "$runner" ]; then
  echo "$runner not found (tests/editors/install_npm.sh $npm_dir installs it): skipped"
  exit 77
fi
cd "$src"
node tests/editors/check_vscode_manifest.js editors/vscode
"$runner" --config editors/vscode/package.json 'tests/editors/vscode/*.mxp'
