#!/usr/bin/env python3
"""EQU and TEQ written for nasm and yasm (TARGET=NASM, TARGET=YASM), checked
by the assemblers themselves:

- the counter example assembles to the bytes mxp computes;
- an expression that needs the assembler (a symbol defined after it) gives
  the same 16-bit word as mxp gives when the symbol is defined before it:
  every operator, the grouping of mixed precedences, every radix, strings,
  and a batch of random expressions;
- warning 1008 stands exactly where the assembler refuses the definition.

Usage: test_symbols.py MXP
Exits 77 (skipped) when nasm or yasm is missing.
"""

import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
ASSEMBLERS = ("nasm", "yasm")
TIME_LIMIT = 60

COUNTER = ("X\tTEQ\t1\nX\tTEQ\tX+1\nY\tEQU\t3 SHL 2\nZ\tEQU\t0FFFFH+2\n"
           "\tDB\tX,Y,Z\nX\tTEQ\tX*5\n\tDB\tX\n")
COUNTER_BYTES = bytes([0x02, 0x0C, 0x01, 0x0A])

# Expressions of Z (7 when defined), each operator and each pair of levels
# that group differently in mxp and in the assemblers.
EXPRESSIONS = [
    "Z + 1", "Z - 9", "Z * 3", "100 / Z", "100 MOD Z", "Z AND 3", "Z OR 8", "Z XOR 5",
    "NOT Z", "- Z", "+ Z", "HIGH (Z * 1000)", "LOW (Z * 1000)", "Z SHL 3", "1000 SHR Z",
    "Z SHL 16", "Z SHL 256", "Z SHR 17", "1 SHL Z", "Z SHL (Z + 9)",
    "Z EQ 7", "Z NE 7", "Z LT 8", "Z LE 6", "Z GT 6", "Z GE 8",
    "Z - 9 SHR 1", "(Z - 9) SHR 1", "(Z - 9) / 2", "(Z - 9) MOD 5", "HIGH (Z - 9)",
    "NOT Z + 1", "NOT Z AND 0FH", "NOT Z EQ 7", "Z AND 3 OR 8", "Z OR 3 AND 8",
    "Z EQ 7 AND Z", "Z + 1 EQ 8", "Z * 2 + 1", "1 + Z * 2", "Z - 2 - 3", "100 / Z / 2",
    "HIGH Z * 2", "- Z * 2", "Z * NOT Z + 1", "Z + NOT Z EQ 0",
    "Z + 0FFH + 17Q + 101B + 12D + $1F + @17 + &12", "Z + 'A' + 'AB'", "Z + 65535 + 1",
]

# Sources whose definitions the assembler must refuse (True) or take
# (False), and the targets they are for: 1008 stands where it refuses.
REFUSALS = [
    ("H\tTEQ\t$\n", True, ASSEMBLERS),
    ("L\tTEQ\tLATER + 1\nLATER:\n", True, ASSEMBLERS),
    ("N\tTEQ\t1\nN\tEQU\t2\n", True, ASSEMBLERS),
    ("V\tEQU\t5\nV\tEQU\t6\n", True, ASSEMBLERS),
    ("V\tEQU\t5\nV\tEQU\t5\n", False, ("nasm",)),
    ("V\tEQU\t5\nV\tEQU\t5\n", True, ("yasm",)),
    ("C\tEQU\tLBL EQ 1\nLBL:\n", False, ("nasm",)),
    ("C\tEQU\tLBL EQ 1\nLBL:\n", True, ("yasm",)),
    ("K\tEQU\t2 EQ 2\n\tDW\tK\n", False, ASSEMBLERS),
    ("T\tTEQ\t1 << 4\n\tDB\tT\n", False, ASSEMBLERS),
    ("N\tEQU\t1\nN\tTEQ\t2\n\tDB\tN\n", False, ASSEMBLERS),
    ("BASE:\nA\tEQU\tLBL - BASE\nB\tEQU\tA * 2\n\tDW\tB\nLBL:\n", False, ASSEMBLERS),
    ("N\tTEQ\t0\n\t%REPT\t3\nN\tTEQ\tN + 1\n\tDB\tN\n\t%ENDREPT\n", False, ASSEMBLERS),
]

BINARY = ["+", "-", "*", "/", "MOD", "AND", "OR", "XOR", "SHL", "SHR", "EQ", "NE", "LT", "LE", "GT", "GE"]
UNARY = ["-", "+", "NOT", "HIGH", "LOW"]
ATOMS = ["Z", "Z", "0", "1", "3", "7", "8", "100", "255", "256", "65535", "40000", "0FFH", "17Q", "'AB'"]
RANDOM_COUNT = 300
RANDOM_SEED = 1


def random_expressions():
    rng = random.Random(RANDOM_SEED)

    def expr(depth):
        if depth == 0:
            return rng.choice(ATOMS)
        r = rng.random()
        if r < 0.2:
            return rng.choice(UNARY) + " " + expr(depth - 1)
        if r < 0.35:
            return "(" + expr(depth - 1) + ")"
        return expr(depth - 1) + " " + rng.choice(BINARY) + " " + expr(depth - 1)

    return [expr(rng.randint(1, 4)) for _ in range(RANDOM_COUNT)]


def run(args, cwd):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True, errors="replace",
                          input="", timeout=TIME_LIMIT)


def assemble(mxp, asm, source, scratch, name="t"):
    """mxp for asm, then asm: (mxp's stderr, the assembler's result, bytes
    or None)."""
    with open(os.path.join(scratch, name + ".asm"), "w") as f:
        f.write(source)
    said = run([mxp, "-q", "--target=" + asm, "-o", name + ".mxp", name + ".asm"], scratch)
    out = os.path.join(scratch, name + ".bin")
    if os.path.exists(out):
        os.remove(out)
    result = run([asm, "-f", "bin", "-o", name + ".bin", name + ".mxp"], scratch)
    program = open(out, "rb").read() if result.returncode == 0 and os.path.exists(out) else None
    return said.stderr, result, program


def readable(mxp, expressions, scratch):
    """The expressions mxp computes without a diagnostic, Z defined first."""
    source = "Z\tEQU\t7\n" + "".join("E%d\tEQU\t%s\n" % (i, e) for i, e in enumerate(expressions)) + "\tEND\n"
    with open(os.path.join(scratch, "all.asm"), "w") as f:
        f.write(source)
    said = run([mxp, "-q", "-o", "all.mxp", "all.asm"], scratch)
    bad = {int(n) - 2 for n in re.findall(r"^all\.asm:(\d+) ", said.stderr, re.M)}
    return [e for i, e in enumerate(expressions) if i not in bad]


def same_words(mxp, asm, expressions, scratch):
    """Problems: each expression's word with Z known to mxp, and with Z left
    to the assembler."""
    words = "".join("\tDW\tE%d\n" % i for i in range(len(expressions)))
    defs = "".join("E%d\tEQU\t%s\n" % (i, e) for i, e in enumerate(expressions))
    _, known_result, known = assemble(mxp, asm, "Z\tEQU\t7\n" + defs + words, scratch, "known")
    _, later_result, later = assemble(mxp, asm, defs + words + "Z\tEQU\t7\n", scratch, "later")
    if known is None or later is None:
        return ["%s failed: %s%s" % (asm, known_result.stderr, later_result.stderr)]
    expansion = open(os.path.join(scratch, "later.mxp"), encoding="latin-1").read().splitlines()
    problems = []
    for i, e in enumerate(expressions):
        if known[2 * i:2 * i + 2] != later[2 * i:2 * i + 2]:
            problems.append("%s: %s gives %s, written as %r gives %s" % (
                asm, e, known[2 * i:2 * i + 2].hex(), expansion[i + 1], later[2 * i:2 * i + 2].hex()))
    return problems


def check(name, problems):
    print(("FAIL " if problems else "ok   ") + name)
    for problem in problems:
        print("  " + problem.replace("\n", "\n  "))
    return not problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    mxp = os.path.abspath(sys.argv[1])
    missing = [tool for tool in ASSEMBLERS if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: not installed: %s" % ", ".join(missing))
        return SKIPPED
    results = []
    with tempfile.TemporaryDirectory(prefix="mxp-symbols-") as scratch:
        for asm in ASSEMBLERS:
            said, result, program = assemble(mxp, asm, COUNTER, scratch)
            results.append(check("%s: the counter example gives %s" % (asm, COUNTER_BYTES.hex(" ")),
                                 [] if program == COUNTER_BYTES and not said else
                                 ["got %r, mxp said %r, %s said %r" % (program, said, asm, result.stderr)]))
        expressions = readable(mxp, EXPRESSIONS, scratch)
        batch = readable(mxp, random_expressions(), scratch)
        for asm in ASSEMBLERS:
            # yasm has no comparisons: those draw 1008 instead (below).
            keep = (lambda e: True) if asm == "nasm" else (
                lambda e: not re.search(r"\b(EQ|NE|LT|LE|GT|GE)\b", e))
            results.append(check("%s: %d expressions that need the assembler give mxp's words"
                                 % (asm, len(expressions)),
                                 same_words(mxp, asm, [e for e in expressions if keep(e)], scratch)))
            results.append(check("%s: %d random expressions, the same" % (asm, len(batch)),
                                 same_words(mxp, asm, [e for e in batch if keep(e)], scratch)))
        for source, refused, targets in REFUSALS:
            for asm in targets:
                said, result, _ = assemble(mxp, asm, source + "\tEND\n", scratch)
                warned = "P1008" in said
                failed = result.returncode != 0
                results.append(check("%s %s: %r" % (asm, "refuses" if refused else "takes", source),
                                     [] if warned == refused == failed else
                                     ["1008 %s, %s %s: %s" % ("given" if warned else "not given", asm,
                                                              "failed" if failed else "passed",
                                                              result.stderr)]))
    print("%d passed, %d failed" % (results.count(True), results.count(False)))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
