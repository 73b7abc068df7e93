#!/usr/bin/env python3
"""Writes the benchmark workloads, for mxp and for the peers that can say
the same thing.

Usage: gen.py OUTDIR [--only NAME,...] [--size MB] [--mxp-only] [--suffix TEXT]

Each workload gets a directory OUTDIR/NAME (NAME plus --suffix, if given)
holding one source per language and a manifest.json that run.py reads:

  passthrough   plain assembly lines, no preprocessor statement (50 MB)
  macros        one macro, 3 parameters, 2 local labels, a 6-line body,
                called 300,000 times with varying arguments
  loops         a %FOR I = 1 TO 1000 inside a %REPT 2000: 2,000,000 lines
  conditionals  200,000 %IF/%ELSE/%ENDIF blocks on EQU symbols, half taken
  includes      2,000 small include files, each included 50 times

--size MB sets the input size of the passthrough and macros workloads (for
the linearity check); the other workloads have a fixed shape.

Languages and the files they read (all run with the workload directory as
working directory):

  mxp   mxp.asm     CR LF line ends, ends with "\\tEND"
  nasm  nasm.asm    the NASM preprocessor language; also read by yasm -e
  m4    src.m4      GNU m4 run with -P (builtins are m4_define and so on)
  gpp   src.gpp     gpp in its default mode (#define, #if, #include)

A language that cannot say a workload (m4 and gpp have no loop statement,
gpp has no local labels) either gets an equivalent construction, noted in
the manifest, or no file. The output contents are comparable: the same
assembly lines, with each tool's own framing (mxp comments its statements
out and frames expansions with listoff/liston; nasm writes %line markers).

Everything is deterministic: the same arguments give the same bytes.
"""

import argparse
import json
import os
import sys

MB = 1_000_000
REGS = ["AX", "BX", "CX", "DX", "SI", "DI", "BP", "ES"]
MNEMONICS = ["MOV", "ADD", "SUB", "CMP", "AND", "OR", "XOR", "TEST", "ADC", "SBB"]


class Lcg:
    """A small linear congruential generator, so the bytes never depend on
    the Python version."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.state >> 8) % n


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return len(data)


def crlf(lines):
    """Joins lines (without line ends) with CR LF, the last one included."""
    return ("\r\n".join(lines) + "\r\n").encode("latin-1")


def lf(lines):
    return ("\n".join(lines) + "\n").encode("latin-1")


def plain_lines(rng, serial):
    """A few lines of ordinary assembly: instructions, labels, data,
    comments. serial numbers the labels."""
    r1 = REGS[rng.next(8)]
    r2 = REGS[rng.next(8)]
    n = rng.next(4096)
    op = MNEMONICS[rng.next(len(MNEMONICS))]
    kind = rng.next(8)
    if kind == 0:
        return [f"L{serial}:\t{op}\t{r1}, [BX+{n}]"]
    if kind == 1:
        return [f"\tDB\t'Message {serial}', 0Dh, 0Ah, 0"]
    if kind == 2:
        return [f"; step {serial}: {op.lower()} the counter"]
    if kind == 3:
        return [f"\tPUSH\t{r1}\t\t; keep {r1.lower()}", f"\tCALL\tSUB{n}", f"\tPOP\t{r1}"]
    if kind == 4:
        return [f"\tJNZ\tL{serial}"]
    if kind == 5:
        return [f"\tDW\t{n}, {n * 3 % 65536}, {n * 7 % 65536}"]
    return [f"\t{op}\t{r1}, {r2}"]


def passthrough_text(size, seed=1):
    """About size bytes of plain lines with CR LF, ending with "\\tEND"."""
    rng = Lcg(seed)
    chunks = []
    total = 0
    serial = 0
    end = b"\tEND\r\n"
    while total < size - len(end):
        batch = []
        for _ in range(4096):
            batch.extend(plain_lines(rng, serial))
            serial += 1
        data = crlf(batch)
        if total + len(data) > size - len(end):
            # Cut the last batch at a line end so the size is close to the goal.
            cut = data.rfind(b"\n", 0, size - len(end) - total)
            data = data[: cut + 1] if cut >= 0 else b""
            chunks.append(data)
            total += len(data)
            break
        chunks.append(data)
        total += len(data)
    chunks.append(end)
    return b"".join(chunks)


def gen_passthrough(d, size):
    data = passthrough_text(size)
    n = write_bytes(os.path.join(d, "mxp.asm"), data)
    # Every tool reads the same file: plain lines mean the same to all.
    tools = {t: {"file": "mxp.asm", "input_bytes": n} for t in ("mxp", "nasm", "m4", "gpp")}
    return tools, {"lines": data.count(b"\n")}


def call_arguments(rng):
    dst = REGS[rng.next(6)]
    if rng.next(2):
        src = f"[BX+{rng.next(1000)}]"
    else:
        src = REGS[rng.next(8)]
    return dst, src, str(rng.next(65536))


def gen_macros(d, calls, mxp_only=False):
    # Body lines with the parameter names written as {0} {1} {2}, the local
    # labels as {T} and {S}.
    body = [
        "{T}:\tMOV\t{0}, {1}",
        "\tADD\t{0}, {2}",
        "\tJNZ\t{S}",
        "\tDEC\t{0}",
        "{S}:\tCMP\t{1}, {2}",
        "\tJMP\t{T}",
    ]
    rng = Lcg(2)
    args = [call_arguments(rng) for _ in range(calls)]
    tools = {}

    mxp = ["MAC\t%MACRO\tDST, SRC, CNT", "\t%LOCAL\tTOP, SKIP"]
    mxp += [b.format("DST", "SRC", "CNT", T="TOP", S="SKIP") for b in body]
    mxp += ["\t%ENDM"]
    mxp += [f"\tMAC\t{a}, {b}, {c}" for a, b, c in args]
    mxp += ["\tEND"]
    tools["mxp"] = {"file": "mxp.asm", "input_bytes": write_bytes(os.path.join(d, "mxp.asm"), crlf(mxp))}
    if mxp_only:
        return tools, {"calls": calls}

    nasm = ["%macro MAC 3"]
    nasm += [b.format("%1", "%2", "%3", T="%%TOP", S="%%SKIP") for b in body]
    nasm += ["%endmacro"]
    nasm += [f"\tMAC\t{a}, {b}, {c}" for a, b, c in args]
    tools["nasm"] = {"file": "nasm.asm", "input_bytes": write_bytes(os.path.join(d, "nasm.asm"), lf(nasm))}

    # m4: two fresh labels per call from a counter, formatted like mxp's.
    m4 = [
        "m4_define(`LBL', 0)m4_dnl",
        "m4_define(`NEWLBL', `m4_format(`?" + "?%04d', LBL)m4_define(`LBL', m4_incr(LBL))')m4_dnl",
        "m4_define(`MAC', `m4_pushdef(`TOP', NEWLBL)m4_pushdef(`SKIP', NEWLBL)m4_dnl",
    ]
    m4 += [b.format("$1", "$2", "$3", T="TOP", S="SKIP") for b in body[:-1]]
    m4 += [body[-1].format("$1", "$2", "$3", T="TOP", S="SKIP") + "`'m4_popdef(`TOP')m4_popdef(`SKIP')')m4_dnl"]
    # A call at the start of its line, so that the first label lands in column 1.
    m4 += [f"MAC({a}, {b}, {c})" for a, b, c in args]
    tools["m4"] = {"file": "src.m4", "input_bytes": write_bytes(os.path.join(d, "src.m4"), lf(m4))}

    # gpp has no local labels: a counter raised by #defeval at each call
    # numbers them (?T?n and ?S?n).
    gpp = ["#define LBL 0", "#define NEWLBL #defeval LBL #eval LBL+1"]
    gbody = [b.format("dst", "src", "cnt", T="?T?LBL", S="?S?LBL") for b in body]
    gbody[0] = "#define MAC(dst,src,cnt) NEWLBL" + gbody[0]
    gpp += [line + "\\" for line in gbody[:-1]] + [gbody[-1]]
    gpp += [f"MAC({a}, {b}, {c})" for a, b, c in args]
    tools["gpp"] = {
        "file": "src.gpp",
        "input_bytes": write_bytes(os.path.join(d, "src.gpp"), lf(gpp)),
        "note": "labels numbered by a #defeval counter",
    }
    return tools, {"calls": calls}


def gen_loops(d, outer, inner):
    tools = {}
    mxp = [
        f"\t%REPT\t{outer}",
        f"\t%FOR\tI = 1 TO {inner}",
        "\tMOV\tAX, I",
        "\t%ENDFOR",
        "\t%ENDREPT",
        "\tEND",
    ]
    tools["mxp"] = {"file": "mxp.asm", "input_bytes": write_bytes(os.path.join(d, "mxp.asm"), crlf(mxp))}

    nasm = [
        f"%rep {outer}",
        "%assign I 1",
        f"%rep {inner}",
        "\tMOV\tAX, I",
        "%assign I I+1",
        "%endrep",
        "%endrep",
    ]
    tools["nasm"] = {"file": "nasm.asm", "input_bytes": write_bytes(os.path.join(d, "nasm.asm"), lf(nasm))}

    # m4 has no loop statement: the usual recursive macros stand in.
    m4 = [
        "m4_define(`FOR', `m4_ifelse(m4_eval($2 > $3), 1, `',"
        " `m4_pushdef(`$1', `$2')$4`'m4_popdef(`$1')FOR(`$1', m4_incr($2), $3, `$4')')')m4_dnl",
        "m4_define(`REPT', `m4_ifelse(m4_eval($1 > 0), 1, `$2`'REPT(m4_decr($1), `$2')')')m4_dnl",
        f"REPT({outer}, `FOR(`I', 1, {inner}, `\tMOV\tAX, I",
        "')')m4_dnl",
    ]
    tools["m4"] = {
        "file": "src.m4",
        "input_bytes": write_bytes(os.path.join(d, "src.m4"), lf(m4)),
        "note": "recursive FOR and REPT macros",
    }
    return tools, {"lines": outer * inner}


def gen_conditionals(d, blocks, symbols):
    tools = {}
    mxp = [f"C{k}\tEQU\t{k % 2}" for k in range(symbols)]
    nasm = [f"%assign C{k} {k % 2}" for k in range(symbols)]
    m4 = [f"m4_define(`C{k}', {k % 2})m4_dnl" for k in range(symbols)]
    gpp = [f"#define C{k} {k % 2}" for k in range(symbols)]
    for i in range(blocks):
        k = i % symbols
        mxp += [f"\t%IF\tC{k}", f"\tMOV\tAX, {i}", "\t%ELSE", f"\tMOV\tBX, {i}", "\t%ENDIF"]
        nasm += [f"%if C{k}", f"\tMOV\tAX, {i}", "%else", f"\tMOV\tBX, {i}", "%endif"]
        m4 += [f"m4_ifelse(C{k}, 0, `\tMOV\tBX, {i}', `\tMOV\tAX, {i}')"]
        gpp += [f"#if C{k}", f"\tMOV\tAX, {i}", "#else", f"\tMOV\tBX, {i}", "#endif"]
    mxp += ["\tEND"]
    tools["mxp"] = {"file": "mxp.asm", "input_bytes": write_bytes(os.path.join(d, "mxp.asm"), crlf(mxp))}
    tools["nasm"] = {"file": "nasm.asm", "input_bytes": write_bytes(os.path.join(d, "nasm.asm"), lf(nasm))}
    tools["m4"] = {
        "file": "src.m4",
        "input_bytes": write_bytes(os.path.join(d, "src.m4"), lf(m4)),
        "note": "m4_ifelse on m4_define symbols",
    }
    tools["gpp"] = {"file": "src.gpp", "input_bytes": write_bytes(os.path.join(d, "src.gpp"), lf(gpp))}
    return tools, {"blocks": blocks, "taken": blocks // 2}


def gen_includes(d, files, times):
    inc = os.path.join(d, "inc")
    os.makedirs(inc, exist_ok=True)
    rng = Lcg(5)
    inc_bytes = 0
    names = []
    for f in range(files):
        lines = [f"; include file {f}"]
        serial = f * 100
        while len(lines) < 8:
            lines.extend(plain_lines(rng, serial))
            serial += 1
        name = f"inc/f{f:04d}.inc"
        inc_bytes += write_bytes(os.path.join(d, name), crlf(lines[:8]))
        names.append(name)
    order = [n for _ in range(times) for n in names]
    tools = {}
    sources = {
        "mxp": ("mxp.asm", crlf([f"\t%INCLUDE\t'{n}'" for n in order] + ["\tEND"])),
        "nasm": ("nasm.asm", lf([f'%include "{n}"' for n in order])),
        "m4": ("src.m4", lf([f"m4_include(`{n}')m4_dnl" for n in order])),
        "gpp": ("src.gpp", lf([f'#include "{n}"' for n in order])),
    }
    for tool, (name, data) in sources.items():
        n = write_bytes(os.path.join(d, name), data)
        tools[tool] = {"file": name, "input_bytes": n + inc_bytes * times}
    return tools, {"files": files, "times": times, "include_bytes": inc_bytes}


WORKLOADS = ["passthrough", "macros", "loops", "conditionals", "includes"]
MACRO_CALL_BYTES = 23  # average bytes of one mxp call line, for --size


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("outdir")
    ap.add_argument("--only", default=",".join(WORKLOADS), help="comma-separated workload names")
    ap.add_argument("--size", type=float, help="input MB of passthrough and macros")
    ap.add_argument("--mxp-only", action="store_true", help="write only mxp's source of macros")
    ap.add_argument("--suffix", default="", help="appended to each workload's directory name")
    a = ap.parse_args()

    for name in a.only.split(","):
        if name not in WORKLOADS:
            sys.exit(f"gen.py: unknown workload {name!r}")
        d = os.path.join(a.outdir, name + a.suffix)
        os.makedirs(d, exist_ok=True)
        if name == "passthrough":
            tools, shape = gen_passthrough(d, int((a.size or 50) * MB))
        elif name == "macros":
            calls = int(a.size * MB / MACRO_CALL_BYTES) if a.size else 300_000
            tools, shape = gen_macros(d, calls, a.mxp_only)
        elif name == "loops":
            tools, shape = gen_loops(d, 2000, 1000)
        elif name == "conditionals":
            tools, shape = gen_conditionals(d, 200_000, 1000)
        else:
            tools, shape = gen_includes(d, 2000, 50)
        if "nasm" in tools:
            tools["yasm"] = dict(tools["nasm"])
        manifest = {"workload": name, "shape": shape, "tools": tools}
        with open(os.path.join(d, "manifest.json"), "w") as f:
            json.dump(manifest, f, indent=1)
        print(f"{d}: {tools['mxp']['input_bytes'] / MB:.1f} MB of mxp input", file=sys.stderr)


if __name__ == "__main__":
    main()
