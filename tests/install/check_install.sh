#!/bin/sh
# Installs a build tree into a temporary prefix, and again staged under
# DESTDIR, and checks that the program and the man page land where
# GNUInstallDirs puts them.
# Usage: check_install.sh CMAKE BUILD_DIR SOURCE_DIR
set -eu
cmake=$1
build=$2
source=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mxp-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0

fail() {
  echo "FAIL $*"
  failed=1
}

# check ROOT: ROOT/bin/mxp runs, ROOT/share/man/man1/mxp.1 is the page.
check() {
  if [ ! -x "$1/bin/mxp" ]; then
    fail "$1/bin/mxp is missing or not executable"
  elif [ "$("$1/bin/mxp" --version)" != "mxp 1.11" ]; then
    fail "$1/bin/mxp --version does not print 'mxp 1.11'"
  fi
  if ! cmp -s "$source/doc/mxp.1" "$1/share/man/man1/mxp.1"; then
    fail "$1/share/man/man1/mxp.1 is missing or differs from doc/mxp.1"
  fi
}

"$cmake" --install "$build" --prefix "$tmp/prefix" >/dev/null
check "$tmp/prefix"

DESTDIR="$tmp/stage" "$cmake" --install "$build" --prefix /opt/mxp >/dev/null
check "$tmp/stage/opt/mxp"

if [ "$failed" = 0 ]; then
  echo "ok   cmake --install puts bin/mxp and share/man/man1/mxp.1 in place"
fi
exit "$failed"
