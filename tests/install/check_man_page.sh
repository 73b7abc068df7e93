#!/bin/sh
# Renders the man page as man does and fails on any warning groff gives.
# Usage: check_man_page.sh MAN_PAGE. Exits 77 (skipped) without groff.
set -eu
page=$1
if ! command -v groff >/dev/null; then
  echo "skipped: groff not installed"
  exit 77
fi
warnings=$(groff -ww -man -Tutf8 "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  printf 'FAIL %s renders with warnings:\n%s\n' "$page" "$warnings"
  exit 1
fi
echo "ok   $page renders without warnings"
