"""What the scripted sessions share: a project written into a scratch
directory, a server started on it and initialized, and a result check
that names the case."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from lsp_client import Client, position, uri_of

SERVER = None  # set by main() from the command line
TABLES = None  # mxp_tables, which prints the program's tables, when given


class Project:
    """Files written into a scratch directory (they are the fixtures: the
    tests work from these strings)."""

    def __init__(self, files):
        self.root = tempfile.mkdtemp(prefix="mxp-lsp-")
        self.files = dict(files)
        for name, text in files.items():
            self.write(name, text)

    def write(self, name, text):
        path = self.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        self.files[name] = text

    def path(self, name):
        return os.path.join(self.root, name)

    def uri(self, name):
        return uri_of(self.path(name))

    def at(self, name, needle, offset=0, nth=0):
        return {"textDocument": {"uri": self.uri(name)},
                "position": position(self.files[name], needle, offset, nth)}

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class ServerTest(unittest.TestCase):
    """A server per test, on a project of the class's FILES, with the
    documents of OPEN opened."""

    FILES = {}
    OPEN = []
    OPTIONS = None
    CAPABILITIES = None

    def setUp(self):
        self.project = Project(self.FILES)
        self.client = Client(SERVER, cwd=self.project.root)
        self.init = self.client.initialize(self.project.root, self.OPTIONS, self.CAPABILITIES)
        for name in self.OPEN:
            self.client.open(self.project.path(name), self.project.files[name])

    def tearDown(self):
        try:
            status = self.client.close()
            self.assertEqual(status, 0, "exit status after shutdown and exit; stderr: %s" % self.client.stderr)
        finally:
            self.project.remove()

    def request(self, method, params):
        reply = self.client.request(method, params)
        self.assertNotIn("error", reply, "%s: %s" % (method, reply))
        return reply["result"]

    def diagnostics(self, name):
        return self.client.diagnostics(self.project.uri(name))


def line_of(result):
    return result["range"]["start"]["line"]


def table(kind):
    """The rows of a table of the program as mxp_tables prints them (each a
    list of fields), in the table's order; None when the program was not
    given."""
    if TABLES is None:
        return None
    out = subprocess.run([TABLES], capture_output=True, check=True, text=True).stdout
    return [line.split("\t")[1:] for line in out.splitlines() if line.split("\t")[0] == kind]


def main():
    """Usage: test_X.py MXP_LSP [MXP_TABLES] [unittest arguments]"""
    global SERVER, TABLES
    SERVER = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and os.path.isfile(sys.argv[1]):
        TABLES = os.path.abspath(sys.argv.pop(1))
    if not os.path.exists(SERVER):
        print("no server at %s" % SERVER)
        sys.exit(77)
    unittest.main(verbosity=2)
