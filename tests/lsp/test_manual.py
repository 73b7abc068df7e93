#!/usr/bin/env python3
"""Hover shows the manual's syntax lines: each line the server shows for a
directive (every one that completion offers after '%') or for EQU, TEQ and
END stands in the manual page as groff renders it. Skipped without groff.
Usage: test_manual.py MXP_LSP [MXP_TABLES]"""

import os
import re
import shutil
import subprocess
import sys

import session
from session import ServerTest

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "doc", "mxp.1")


def rendered_page():
    proc = subprocess.run(["groff", "-man", "-Tascii", "-P-bcou", PAGE], capture_output=True, check=True)
    return " ".join(proc.stdout.decode("ascii", "replace").split())


class SyntaxLines(ServerTest):
    FILES = {"main.asm": "\t%\n"}
    OPEN = ["main.asm"]

    def test_every_syntax_line_is_the_manuals(self):
        page = rendered_page()
        items = self.request("textDocument/completion", self.project.at("main.asm", "%", 1))
        words = [i["label"] for i in items["items"]] + ["EQU", "TEQ", "END"]
        directives = session.table("directive")
        if directives is not None:
            self.assertEqual(words[:-3], ["%" + word for word, _ in directives])
        text = "".join(("X\t%s\n" if w[0] != "%" else "\t%s\n") % w for w in words)
        self.client.change(self.project.path("main.asm"), 2, [{"text": text}])
        for n, word in enumerate(words):
            with self.subTest(word):
                column = 2 if word[0] == "%" else 3
                hover = self.request("textDocument/hover", {"textDocument": {"uri": self.project.uri("main.asm")},
                                                            "position": {"line": n, "character": column}})
                if word == "%SET":  # passed through to the assembler: no statement of mxp
                    self.assertIsNone(hover)
                    continue
                block = re.match(r"```mxp\n(.*?)```\n", hover["contents"]["value"], re.S)
                self.assertTrue(block, hover)
                for line in block.group(1).splitlines():
                    self.assertIn(" ".join(line.split()), page)


if __name__ == "__main__":
    if shutil.which("groff") is None:
        print("groff not found")
        sys.exit(77)
    session.main()
