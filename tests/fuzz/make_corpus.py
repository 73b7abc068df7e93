#!/usr/bin/env python3
"""Builds a seed corpus for fuzz_mxp from the end-to-end case files and the
hand-written seeds in tests/fuzz/seeds.

Usage: make_corpus.py OUTPUT_DIR CASEFILE...
Each case's main source becomes one input, after a "#opts" line of its option
words; its include files (if any) follow after the separator the harness
understands, renamed to the names the harness gives them.
"""
import glob
import hashlib
import importlib.util
import os
import re
import sys

SEPARATOR = b"\n#file\n"
INCLUDE_NAMES = [b"A.INC", b"B.INC", b"C.INC", b"D.INC"]
SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


def write_seed(out, data):
    with open(os.path.join(out, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def as_bytes(x):
    return x if isinstance(x, bytes) else x.encode("latin-1")


def rename(data, names):
    """Each path in `names` (as the case wrote it, with either separator, or
    its base name) becomes its new name, in one pass, in any case. Names
    without an extension (directories, devices) stay."""
    table = {}
    for old, new in names.items():
        if "." in os.path.basename(old):
            for form in (old, old.replace("/", "\\"), os.path.basename(old)):
                table.setdefault(form.upper().encode("latin-1"), new)
    if not table:
        return data
    pattern = b"|".join(re.escape(k) for k in sorted(table, key=len, reverse=True))
    return re.sub(pattern, lambda m: table[m.group(0).upper()], data, flags=re.I)


def case_input(case):
    files = {k: as_bytes(v) for k, v in case.get("files", {}).items()
             if isinstance(v, (str, bytes))}
    if not files or len(max(files.values(), key=len)) > 20000:
        return None
    args = case.get("args", [])
    main = args[0] if args and args[0] in files else next(
        (k for k in files if k.upper().endswith(".ASM")), None)
    if main is None:
        return None
    others = [k for k in files if k != main][:len(INCLUDE_NAMES)]
    data = SEPARATOR.join([files[main]] + [files[k] for k in others])
    data = rename(data, dict(zip(others, INCLUDE_NAMES)))
    words = [w for w in args[1:] if w and not re.search(r"\s", w)]
    if words:
        data = b"#opts " + " ".join(words).encode("latin-1") + b"\n" + data
    return data


def main(argv):
    out = argv[0]
    os.makedirs(out, exist_ok=True)
    count = 0
    for path in argv[1:]:
        spec = importlib.util.spec_from_file_location("case", path)
        mod = importlib.util.module_from_spec(spec)
        sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(path))))
        spec.loader.exec_module(mod)
        for case in mod.CASES:
            data = case_input(case)
            if data is not None:
                write_seed(out, data)
                count += 1
    for path in sorted(glob.glob(os.path.join(SEEDS, "*"))):
        with open(path, "rb") as f:
            write_seed(out, f.read())
        count += 1
    print(f"{count} seeds in {out}")


if __name__ == "__main__":
    main(sys.argv[1:])
