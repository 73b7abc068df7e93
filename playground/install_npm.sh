#!/bin/sh
# Installs the playground's pinned npm packages (package-lock.json: the
# editor, the bundler, the browser test's driver) into DIR/node_modules with
# npm ci. Nothing else fetches them; the build and the tests look there.
# Does nothing when DIR already holds an installation from the same lock.
# Usage: install_npm.sh DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
if [ -d "$dir/node_modules/@codemirror/view" ] &&
   cmp -s "$here/package-lock.json" "$dir/package-lock.json"; then
  exit 0
fi
mkdir -p "$dir"
cp "$here/package.json" "$here/package-lock.json" "$dir/"
cd "$dir"
npm ci --no-audit --no-fund
