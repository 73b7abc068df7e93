#!/usr/bin/env python3
"""A real editor as the client: headless Neovim with its built-in LSP
client opens a project with an include file (neovim_client.lua does the
editing) and sees diagnostics appear and clear, go to definition land in
the include file, hover show an expansion and completion offer a macro.
Skipped without nvim 0.7 or later.
Usage: test_neovim.py MXP_LSP"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

FILES = {
    "main.asm": "\t%INCLUDE 'macros.inc'\n\tPRINT\t'hi'\n\t%IF 1 EQ\n\t%ENDIF\n\tEND\n",
    "macros.inc": "; messages\nPRINT\t%MACRO\tTEXT\n\t%LOCAL\tMSG\nMSG\tDB\tTEXT,13,10,'$'\n\t%ENDM\n",
}


def main():
    server = os.path.abspath(sys.argv[1])
    nvim = shutil.which("nvim")
    if nvim is None:
        print("nvim not found (Debian: neovim)")
        return 77
    version = subprocess.run([nvim, "--version"], capture_output=True, text=True).stdout.split("\n")[0]
    if not version.startswith("NVIM v0.") or int(version.split(".")[1]) < 7:
        print("nvim 0.7 or later wanted, found %s" % version)
        return 77
    with tempfile.TemporaryDirectory(prefix="mxp-nvim-") as root:
        for name, text in FILES.items():
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        report = os.path.join(root, "report")
        env = dict(os.environ, MXP_LSP=server, MXP_ROOT=root, MXP_REPORT=report,
                   XDG_CONFIG_HOME=root, XDG_DATA_HOME=root, XDG_STATE_HOME=root, XDG_CACHE_HOME=root)
        proc = subprocess.run([nvim, "--headless", "-u", "NONE", "-i", "NONE", "-n",
                               "-c", "luafile " + os.path.join(HERE, "neovim_client.lua")],
                              env=env, cwd=root, capture_output=True, stdin=subprocess.DEVNULL, timeout=90)
        lines = open(report).read().splitlines() if os.path.exists(report) else []
    for line in lines:
        print(line)
    failed = [l for l in lines if not l.startswith("ok ")]
    if len(lines) < 6:
        print("FAIL the session ended early: %s" % (proc.stdout + proc.stderr).decode(errors="replace"))
        failed.append("early end")
    print("%d passed, %d failed" % (len(lines) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
