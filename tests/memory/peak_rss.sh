#!/usr/bin/env bash
# Shows that the preprocessor's memory does not grow with the size of its
# input: it generates a 1 MB and a 100 MB source of the same shape (plain
# lines, macro calls with arguments and local labels, REPT and FOR blocks,
# conditionals, an include file), runs the program on each and prints the
# peak resident set size of both runs.
#
# Usage: tests/memory/peak_rss.sh [BINARY]   (default build/default/mxp)
# Needs GNU time as /usr/bin/time. Not run by ctest: it writes about
# 200 MB into a temporary directory and takes a few seconds.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
binary=$(realpath "${1:-$top/build/default/mxp}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import os
import sys

work = sys.argv[1]

HEAD = (
    "SAVE\t%MACRO\tR1,R2\r\n"
    "\t%LOCAL\tSKIP\r\n"
    "\tPUSH\tR1\r\n"
    "\tPUSH\tR2\r\n"
    "\tJMP\tSKIP\r\n"
    "SKIP:\r\n"
    "\t%ENDM\r\n"
    "FILL\t%MACRO\tN,V\r\n"
    "\t%REPT\tN\r\n"
    "\tDB\tV\r\n"
    "\t%ENDREPT\r\n"
    "\t%ENDM\r\n"
    "LEVEL\tEQU\t2\r\n"
    "\t%INCLUDE\t'part.inc'\r\n"
)

CHUNK = (
    "; a block of ordinary lines\r\n"
    "START:\tMOV\tAX,BX\t; copy\r\n"
    "\tADD\tAX,1234H\r\n"
    "\tDB\t'some text in a string',0\r\n"
    "\tSAVE\tAX,BX\r\n"
    "\tFILL\t3,<1,2>\r\n"
    "\t%FOR\tI = 1 TO 4\r\n"
    "\tDW\tI*2\r\n"
    "\t%ENDFOR\r\n"
    "\t%IF\tLEVEL GT 1\r\n"
    "\tNOP\r\n"
    "\t%ELSE\r\n"
    "\tHLT\r\n"
    "\t%ENDIF\r\n"
    "\t%FOR\tX IN AX,BX,CX\r\n"
    "\tPOP\tX\r\n"
    "\t%ENDFOR\r\n"
)

with open(os.path.join(work, "part.inc"), "w", newline="") as f:
    f.write("\tDB\t'included'\r\n")

for name, size in (("small.asm", 1 << 20), ("large.asm", 100 << 20)):
    count = (size - len(HEAD)) // len(CHUNK)
    with open(os.path.join(work, name), "w", newline="") as f:
        f.write(HEAD)
        block = CHUNK * 1000
        for _ in range(count // 1000):
            f.write(block)
        f.write(CHUNK * (count % 1000))
        f.write("\tEND\r\n")
PY

cd "$work"
for name in small large; do
  /usr/bin/time -v -o "$name.time" "$binary" "$name.asm" QUIET
  rss=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$name.time")
  secs=$(sed -n 's/^[[:space:]]*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$name.time")
  printf '%-6s source %10d bytes, expansion %10d bytes: peak RSS %6d KB, %s elapsed\n' \
    "$name" "$(stat -c %s "$name.asm")" "$(stat -c %s "$name.mxp")" "$rss" "$secs"
done
