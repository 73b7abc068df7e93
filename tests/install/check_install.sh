#!/bin/sh
# Installs a build tree into a temporary prefix, and again staged under
# DESTDIR, and checks that the program, the man page, the editor support
# and the examples land where GNUInstallDirs puts them.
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

# same SOURCE_FOLDER INSTALLED_FOLDER FILE...: each FILE of the source
# folder is in the installed one, the same.
same() {
  from=$1
  to=$2
  shift 2
  for file in "$@"; do
    if ! cmp -s "$source/$from/$file" "$to/$file"; then
      fail "$to/$file is missing or differs from $from/$file"
    fi
  done
}

# check ROOT: ROOT/bin/mxp runs, ROOT/share/man/man1/mxp.1 is the page,
# ROOT/share/mxp holds editors/vim and editors/vscode, and
# ROOT/share/doc/mxp/examples the examples, its DOSBox script executable.
check() {
  if [ ! -x "$1/bin/mxp" ]; then
    fail "$1/bin/mxp is missing or not executable"
  elif [ "$("$1/bin/mxp" --version)" != "$(printf 'mxp 1.11\nLicense: MIT')" ]; then
    fail "$1/bin/mxp --version does not print 'mxp 1.11' and 'License: MIT'"
  fi
  if ! cmp -s "$source/doc/mxp.1" "$1/share/man/man1/mxp.1"; then
    fail "$1/share/man/man1/mxp.1 is missing or differs from doc/mxp.1"
  fi
  # The language server and its page, when the build has it.
  if [ -e "$build/mxp-lsp" ]; then
    if [ "$("$1/bin/mxp-lsp" --version 2>/dev/null)" != "$(printf 'mxp-lsp 1.11\nLicense: MIT')" ]; then
      fail "$1/bin/mxp-lsp is missing or --version does not print 'mxp-lsp 1.11' and 'License: MIT'"
    fi
    if ! cmp -s "$source/doc/mxp-lsp.1" "$1/share/man/man1/mxp-lsp.1"; then
      fail "$1/share/man/man1/mxp-lsp.1 is missing or differs from doc/mxp-lsp.1"
    fi
  fi
  same editors/vim "$1/share/mxp/vim" ftdetect/mxp.vim ftplugin/mxp.vim syntax/mxp.vim lua/mxp/lsp.lua
  same editors/vscode "$1/share/mxp/vscode" package.json package-lock.json language-configuration.json \
    extension.js syntaxes/mxp.tmLanguage.json
  same examples "$1/share/doc/mxp/examples" hello.asm nasm/Makefile nasm/greet.asm \
    nasm/inc/dos.inc nasm/dosbox-run.sh
  if [ ! -x "$1/share/doc/mxp/examples/nasm/dosbox-run.sh" ]; then
    fail "$1/share/doc/mxp/examples/nasm/dosbox-run.sh is not executable"
  fi
}

"$cmake" --install "$build" --prefix "$tmp/prefix" >/dev/null
check "$tmp/prefix"

DESTDIR="$tmp/stage" "$cmake" --install "$build" --prefix /opt/mxp >/dev/null
check "$tmp/stage/opt/mxp"

if [ "$failed" = 0 ]; then
  echo "ok   cmake --install puts bin/mxp, share/man/man1/mxp.1, share/mxp and share/doc/mxp/examples in place"
fi
exit "$failed"
