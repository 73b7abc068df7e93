#!/usr/bin/env python3
"""Builds a seed corpus for fuzz_mxp from the end-to-end case files.

Usage: make_corpus.py OUTPUT_DIR CASEFILE...
Each case's main source becomes one input, its include files (if any) follow
after the separator the harness understands.
"""
import hashlib
import importlib.util
import os
import sys

SEPARATOR = b"\n#file\n"


def as_bytes(x):
    return x if isinstance(x, bytes) else x.encode("latin-1")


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
            files = {k: v for k, v in case.get("files", {}).items()
                     if isinstance(v, (str, bytes))}
            if not files or len(max(files.values(), key=len)) > 20000:
                continue
            sources = [as_bytes(v) for k, v in files.items() if k.upper().endswith(".ASM")]
            others = [as_bytes(v) for k, v in files.items() if not k.upper().endswith(".ASM")]
            if not sources:
                continue
            data = SEPARATOR.join(sources[:1] + others[:4])
            name = hashlib.sha1(data).hexdigest()
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
            count += 1
    print(f"{count} seeds in {out}")


if __name__ == "__main__":
    main(sys.argv[1:])
