"""What the scripted sessions share: a project written into a scratch
directory, a server started on it and initialized, and a result check
that names the case."""

import os
import shutil
import sys
import tempfile
import unittest

from lsp_client import Client, position, uri_of

SERVER = None  # set by main() from the command line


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


def main():
    global SERVER
    SERVER = os.path.abspath(sys.argv.pop(1))
    if not os.path.exists(SERVER):
        print("no server at %s" % SERVER)
        sys.exit(77)
    unittest.main(verbosity=2)
