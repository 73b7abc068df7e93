"""A small Language Server Protocol client for the tests: starts the
server, frames messages onto its standard input and reads what it writes
back on a thread, so that a test can wait for a reply or a notification
with a time-out."""

import json
import os
import queue
import subprocess
import threading
import time

TIMEOUT = 20


class Client:
    def __init__(self, program, cwd=None, env=None):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, cwd=cwd, env=env)
        self.messages = queue.Queue()
        self.next_id = 1
        self.pending = []  # messages read while waiting for another
        self.arrived = {}  # a reply's id: when its last byte was read, before it was parsed
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        out = self.proc.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value)
            body = out.read(length)
            arrived = time.perf_counter()
            message = json.loads(body)
            if isinstance(message, dict) and "id" in message and "method" not in message:
                self.arrived[message["id"]] = arrived
            self.messages.put(message)

    def write_raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.write_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def request(self, method, params=None, wait=True):
        rid = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": rid, "method": method, "params": params})
        return self.reply(rid) if wait else rid

    def notify(self, method, params=None):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def _next(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("no message from the server in time")
        try:
            m = self.messages.get(timeout=left)
        except queue.Empty:
            raise TimeoutError("no message from the server in time")
        if m is None:
            raise EOFError("the server closed its output")
        return m

    def wait_for(self, match, timeout=TIMEOUT):
        """The first message for which match(m) is true; others are kept."""
        for i, m in enumerate(self.pending):
            if match(m):
                return self.pending.pop(i)
        deadline = time.monotonic() + timeout
        while True:
            m = self._next(deadline)
            if match(m):
                return m
            self.pending.append(m)

    def reply(self, rid, timeout=TIMEOUT):
        return self.wait_for(lambda m: m.get("id") == rid and "method" not in m, timeout)

    def diagnostics(self, uri, timeout=TIMEOUT):
        """The next diagnostics published for uri."""
        m = self.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics"
                          and m["params"]["uri"] == uri, timeout)
        return m["params"]["diagnostics"]

    def drain(self, seconds=0.3):
        """Every message that arrives within the time, with those kept."""
        got, self.pending = self.pending, []
        deadline = time.monotonic() + seconds
        while True:
            try:
                got.append(self._next(deadline))
            except TimeoutError:
                return got

    def initialize(self, root, options=None, capabilities=None):
        caps = capabilities if capabilities is not None else {
            "textDocument": {"hover": {"contentFormat": ["markdown", "plaintext"]}}}
        result = self.request("initialize", {"processId": os.getpid(), "rootUri": uri_of(root),
                                             "capabilities": caps, "initializationOptions": options})
        self.notify("initialized", {})
        return result

    def open(self, path, text, version=1):
        self.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri_of(path), "languageId": "mxp", "version": version, "text": text}})

    def change(self, path, version, changes):
        self.notify("textDocument/didChange", {"textDocument": {"uri": uri_of(path), "version": version},
                                               "contentChanges": changes})

    def close(self):
        """shutdown and exit; returns the exit status."""
        self.request("shutdown")
        self.notify("exit")
        return self.finish()

    def finish(self, timeout=TIMEOUT):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            status = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise
        self.stderr = self.proc.stderr.read().decode(errors="replace")
        self.proc.stdout.close()
        self.proc.stderr.close()
        return status


def uri_of(path):
    from urllib.parse import quote
    return "file://" + quote(os.path.abspath(path))


def position(text, needle, offset=0, nth=0):
    """The LSP position (UTF-16) of the nth occurrence of needle in text,
    plus offset characters."""
    at = -1
    for _ in range(nth + 1):
        at = text.index(needle, at + 1)
    at += offset
    line = text.count("\n", 0, at)
    start = text.rfind("\n", 0, at) + 1
    column = len(text[start:at].encode("utf-16-le")) // 2
    return {"line": line, "character": column}
