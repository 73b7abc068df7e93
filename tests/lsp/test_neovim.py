#!/usr/bin/env python3
"""A real editor as the client: headless Neovim set up by the README's own
init.lua lines (editors/vim/lua/mxp/lsp.lua), started as `nvim ../main.asm`
from the project's folder inc/. neovim_client.lua checks that the root is
the project file's folder, that diagnostics appear and clear, hover shows an
expansion, completion offers a macro and go to definition lands in the
include file; a label jump (`jmp start`) lands on `start:`, and hover on a
call inside a %REPT shows its expansion; that a file of EQU lines is mxp and shares the root's client,
that vim.lsp.start is given the same configuration, and that a file with no
project file above it gets a client of its own. Run again with mxp-lsp
missing from PATH: a message, once, and no error. Skipped without nvim 0.7
or later.
Usage: test_neovim.py MXP_LSP"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
# The README's placeholder for the clone.
CLONE = "/path/to/mxp"

PROJECT = {
    "mxp-lsp.json": '{"include": ["inc"]}\n',
    "main.asm": "\t%INCLUDE <defs.inc>\n\t%INCLUDE <macros.inc>\n\tPRINT\t'hi'\n"
                "\t%IF NEXT EQ\n\t%ENDIF\nstart:\tnop\n\t%REPT\t2\n\tPRINT\t'r'\n\t%ENDREPT\n"
                "\tjmp\tstart\n\tEND\n",
    "util.asm": "\t%INCLUDE <macros.inc>\n\tEND\n",
    "inc/macros.inc": "; messages\nPRINT\t%MACRO\tTEXT\n\t%LOCAL\tMSG\nMSG\tDB\tTEXT,13,10,'$'\n\t%ENDM\n",
    "inc/defs.inc": "; constants\nLIMIT\tEQU\t3\nNEXT\tEQU\tLIMIT+1\n",
}
ELSEWHERE = {"solo.asm": "\t%IF 1\n\t%ENDIF\n\tEND\n"}


def readme_setup():
    """The Lua block of the README that sets Neovim up, for this clone."""
    with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as f:
        blocks = re.findall(r"```lua\n(.*?)```", f.read(), re.S)
    setup = [b for b in blocks if "require('mxp.lsp')" in b]
    if len(setup) != 1 or CLONE not in setup[0]:
        sys.exit("README.md: no single ```lua block with require('mxp.lsp') and %s" % CLONE)
    return setup[0].replace(CLONE, SOURCE_DIR)


def write_files(folder, files):
    for name, text in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


def run_nvim(nvim, scratch, mode, path):
    """Neovim from the project's inc/ on ../main.asm; the report's lines."""
    root = os.path.join(scratch, "project")
    report = os.path.join(scratch, "report-" + mode)
    env = dict(os.environ, PATH=path, MXP_ROOT=root, MXP_ELSEWHERE=os.path.join(scratch, "elsewhere"),
               MXP_MODE=mode, MXP_REPORT=report,
               XDG_CONFIG_HOME=scratch, XDG_DATA_HOME=scratch, XDG_STATE_HOME=scratch,
               XDG_CACHE_HOME=scratch)
    proc = subprocess.run([nvim, "--headless", "-u", os.path.join(scratch, "init.lua"), "-i", "NONE", "-n",
                           "../main.asm", "-c", "luafile " + os.path.join(HERE, "neovim_client.lua")],
                          env=env, cwd=os.path.join(root, "inc"), capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=90)
    lines = open(report).read().splitlines() if os.path.exists(report) else []
    if "ok the session ran to its end" not in lines:
        lines.append("FAIL %s: the session ended early: %s"
                     % (mode, (proc.stdout + proc.stderr).decode(errors="replace")))
    return ["%s: %s" % (mode, line) if line.startswith("FAIL") else line for line in lines]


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
    setup = readme_setup()
    with tempfile.TemporaryDirectory(prefix="mxp-nvim-") as scratch:
        scratch = os.path.realpath(scratch)
        write_files(os.path.join(scratch, "project"), PROJECT)
        write_files(os.path.join(scratch, "elsewhere"), ELSEWHERE)
        with open(os.path.join(scratch, "init.lua"), "w") as f:
            f.write(setup)
        # mxp-lsp on PATH as the README asks, and then nowhere on it.
        on_path = os.path.join(scratch, "bin")
        os.mkdir(on_path)
        os.symlink(server, os.path.join(on_path, "mxp-lsp"))
        nowhere = os.path.join(scratch, "empty")
        os.mkdir(nowhere)
        lines = run_nvim(nvim, scratch, "session", on_path + os.pathsep + os.environ.get("PATH", ""))
        lines += run_nvim(nvim, scratch, "missing", nowhere)
    for line in lines:
        print(line)
    failed = [l for l in lines if not l.startswith("ok ")]
    print("%d passed, %d failed" % (len(lines) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
