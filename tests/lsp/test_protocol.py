#!/usr/bin/env python3
"""Scripted sessions over pipes: the life cycle, document sync in UTF-16
positions, diagnostics as the user types (in the main source and in its
include files, appearing and clearing), settings, and bad input, which
gets an error or an empty result while the server keeps serving.
Usage: test_protocol.py MXP_LSP [MXP_TABLES]"""

import json
import os
import re
import subprocess
import unittest

import session
from lsp_client import Client, position, uri_of
from session import Project, ServerTest, line_of

MAIN = "\t%INCLUDE 'defs.inc'\n\tmov ax, SIZE\n\tEND\n"
DEFS = "SIZE\tEQU\t10\n"


def summary(diagnostics):
    return [(d["range"]["start"]["line"], d["severity"], d.get("code"), d["message"]) for d in diagnostics]


# Each request the server answers, the capability that advertises it and
# params that name no document.
REQUESTS = {
    "definitionProvider": "textDocument/definition",
    "referencesProvider": "textDocument/references",
    "documentHighlightProvider": "textDocument/documentHighlight",
    "hoverProvider": "textDocument/hover",
    "completionProvider": "textDocument/completion",
    "signatureHelpProvider": "textDocument/signatureHelp",
    "documentSymbolProvider": "textDocument/documentSymbol",
    "workspaceSymbolProvider": "workspace/symbol",
    "foldingRangeProvider": "textDocument/foldingRange",
}
NO_DOCUMENT = {"textDocument": {"uri": "file:///nothing.asm"}, "position": {"line": 0, "character": 0},
               "query": ""}


class CommandLine(unittest.TestCase):
    def run_server(self, *args):
        return subprocess.run([session.SERVER, *args], input="", capture_output=True, text=True, timeout=20)

    def test_version_help_and_a_bad_argument(self):
        cases = [(["--version"], 0, r"mxp-lsp \d+\.\d+\S*\nLicense: MIT\n", ""),
                 (["--help"], 0, r"Usage: mxp-lsp \[--stdio\]\n(.*\n)+", ""),
                 (["--bogus"], 2, "", r"mxp-lsp: unknown argument '--bogus'\nUsage: mxp-lsp(.*\n)+")]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                proc = self.run_server(*args)
                self.assertEqual(proc.returncode, status)
                self.assertRegex(proc.stdout, "^" + out + "$")
                self.assertRegex(proc.stderr, "^" + err + "$")


class Lifecycle(ServerTest):
    def test_initialize_states_the_capabilities(self):
        caps = self.init["result"]["capabilities"]
        self.assertEqual(caps["positionEncoding"], "utf-16")
        self.assertEqual(caps["textDocumentSync"], {"openClose": True, "change": 2, "save": {"includeText": False}})
        self.assertEqual(caps["completionProvider"], {"triggerCharacters": ["%"]})
        self.assertEqual(self.init["result"]["serverInfo"]["name"], "mxp-lsp")

    def test_every_request_advertised_is_answered(self):
        caps = self.init["result"]["capabilities"]
        self.assertEqual(sorted(k for k in caps if k.endswith("Provider") and k != "inactiveRegionsProvider"),
                         sorted(REQUESTS))
        for capability, method in REQUESTS.items():
            with self.subTest(capability):
                self.assertTrue(caps[capability] is True or isinstance(caps[capability], dict), caps[capability])
                self.assertNotIn("error", self.client.request(method, NO_DOCUMENT))

    def test_no_watchers_unless_the_client_registers_them(self):
        self.request("shutdown", None)
        self.assertEqual([m for m in self.client.drain() if m.get("method") == "client/registerCapability"], [])

    def test_a_second_initialize_is_refused(self):
        reply = self.client.request("initialize", {"capabilities": {}})
        self.assertEqual(reply["error"]["code"], -32600)

    def test_requests_after_shutdown_are_refused(self):
        self.assertIsNone(self.request("shutdown", None))
        reply = self.client.request("textDocument/hover", {"textDocument": {"uri": "file:///x"},
                                                            "position": {"line": 0, "character": 0}})
        self.assertEqual(reply["error"]["code"], -32600)


class Unstarted(ServerTest):
    def setUp(self):
        self.project = Project({})
        self.client = Client(session.SERVER, cwd=self.project.root)

    def tearDown(self):
        self.project.remove()

    def test_a_request_before_initialize_is_refused(self):
        reply = self.client.request("textDocument/hover", {})
        self.assertEqual(reply["error"]["code"], -32002)
        self.client.notify("exit")
        self.assertEqual(self.client.finish(), 1)

    def test_exit_without_shutdown_exits_with_1(self):
        self.client.initialize(self.project.root)
        self.client.notify("exit")
        self.assertEqual(self.client.finish(), 1)

    def test_the_end_of_input_ends_the_server(self):
        self.client.initialize(self.project.root)
        self.assertEqual(self.client.finish(), 1)


class Diagnostics(ServerTest):
    FILES = {"main.asm": MAIN, "defs.inc": DEFS}

    def test_an_error_appears_and_clears_as_the_user_types(self):
        p = self.project
        text = "\t%IF 1 EQ\n\tnop\n\t%ENDIF\n\tEND\n"
        p.write("main.asm", text)
        self.client.open(p.path("main.asm"), text)
        self.assertEqual(summary(self.diagnostics("main.asm")),
                         [(0, 1, "P2019", "Missing argument in expression")])
        # An incremental change: " 2" typed after "EQ".
        at = position(text, "EQ", 2)
        self.client.change(p.path("main.asm"), 2, [{"range": {"start": at, "end": at}, "text": " 2"}])
        self.assertEqual(self.diagnostics("main.asm"), [])

    def test_an_include_file_gets_its_own_diagnostics_and_loses_them_when_fixed(self):
        p = self.project
        self.client.open(p.path("main.asm"), MAIN)
        self.assertEqual(self.diagnostics("main.asm"), [])
        bad = "SIZE\tEQU\t10/0\n"
        self.client.open(p.path("defs.inc"), bad)
        self.assertEqual(summary(self.diagnostics("defs.inc")), [(0, 1, "P2017", "Division by zero")])
        self.client.change(p.path("defs.inc"), 2, [{"text": DEFS}])
        self.assertEqual(self.diagnostics("defs.inc"), [])

    def test_severity_follows_the_code(self):
        p = self.project
        # A warning (a label on %IF), an error, and the fatal error of a run
        # that never ends, stopped by the server's bound on lines.
        text = ("X\t%IF 1\n\t%ENDIF\n\t%IF 1 EQ\n\t%ENDIF\n"
                "\t%REPT 30000\n\t%REPT 30000\n\tnop\n\t%ENDREPT\n\t%ENDREPT\n\tEND\n")
        self.client.open(p.path("main.asm"), text)
        got = self.diagnostics("main.asm")
        self.assertEqual([(line, severity, (code or "")[:2]) for line, severity, code, _ in summary(got)],
                         [(0, 2, "P1"), (2, 1, "P2"), (8, 1, "")])
        self.assertTrue(got[-1]["message"].endswith("(fatal: the run stops here)"), got[-1])
        # A fatal error of mxp's own: a source that includes itself.
        self.client.change(p.path("main.asm"), 2, [{"text": "\t%INCLUDE 'main.asm'\n\tEND\n"}])
        fatal = [d for d in self.diagnostics("main.asm") if d["code"].startswith("P8")]
        self.assertEqual([(d["severity"], d["message"].endswith("(fatal: the run stops here)")) for d in fatal],
                         [(1, True)])
        self.assertEqual(fatal[0]["code"], "P8012")
        # The server still answers.
        self.assertIsNone(self.request("textDocument/hover", {"textDocument": {"uri": p.uri("main.asm")},
                                                              "position": position(text, "nop")}))

    def test_a_run_stopped_in_an_include_file_read_from_disk(self):
        p = self.project
        p.write("loop.inc", "\t%REPT 30000\n\t%REPT 30000\n\tnop\n\t%ENDREPT\n\t%ENDREPT\n")
        text = "\t%INCLUDE 'loop.inc'\n\tEND\n"
        self.client.open(p.path("main.asm"), text)
        got = self.client.diagnostics(p.uri("loop.inc"))
        self.assertEqual([(line_of(d), d["severity"]) for d in got], [(4, 1)])
        self.assertTrue(got[0]["message"].startswith("The run stopped at the server's bound"), got[0])

    def test_positions_count_utf16_units(self):
        p = self.project
        # é is one unit, the emoji two; the change lands after them.
        text = "A\tEQU\t1 ; é😀 x\n\tEND\n"
        self.client.open(p.path("main.asm"), text)
        self.assertEqual(self.diagnostics("main.asm"), [])
        at = position(text, " x", 2)
        self.assertEqual(at, {"line": 0, "character": 15})
        self.client.change(p.path("main.asm"), 2, [{"range": {"start": at, "end": at}, "text": "\n %IF 1 EQ ; ü\n %ENDIF"}])
        got = self.diagnostics("main.asm")
        self.assertEqual([d["range"] for d in got], [{"start": {"line": 1, "character": 1},
                                                      "end": {"line": 1, "character": 13}}])


class BadProjectFile(unittest.TestCase):
    """A project file that is no JSON, or of the wrong kinds, is told as a
    warning: the server starts and runs with what it could read."""

    def test_a_bad_project_file_is_a_warning(self):
        cases = [("{not json", ["mxp-lsp.json: not JSON"]),
                 ('{"options": 5, "include": ["inc"], "skippedHints": "no"}',
                  ['mxp-lsp.json: "options" is not a list of strings', 'mxp-lsp.json: "skippedHints" is not true or false']),
                 ("[1]", ["mxp-lsp.json: the settings are not a JSON object"])]
        for text, warnings in cases:
            with self.subTest(text=text):
                project = Project({"mxp-lsp.json": text, "main.asm": MAIN, "defs.inc": DEFS})
                client = Client(session.SERVER, cwd=project.root)
                try:
                    init = client.initialize(project.root)
                    self.assertIn("capabilities", init["result"])
                    logs = [m["params"] for m in client.drain() if m.get("method") == "window/logMessage"]
                    self.assertEqual(logs, [{"type": 2, "message": w} for w in warnings])
                    client.open(project.path("main.asm"), MAIN)
                    self.assertEqual(client.diagnostics(project.uri("main.asm")), [])
                    self.assertEqual(client.close(), 0)
                finally:
                    project.remove()


class Settings(ServerTest):
    # An error in each %IFDEF block: the errors tell which symbols the run had.
    FILES = {"main.asm": "\t%IFDEF DEBUG\n\t%IF 1 EQ\n\t%ENDIF\n\t%ENDIF\n"
                         "\t%IFDEF TRACE\n\t%IF 2 EQ\n\t%ENDIF\n\t%ENDIF\n\tEND\n",
             "mxp-lsp.json": json.dumps({"options": ["DEFINE=DEBUG"]})}

    def lines(self):
        return [d["range"]["start"]["line"] for d in self.diagnostics("main.asm")]

    def test_the_project_file_and_the_client_settings_reach_the_run(self):
        p = self.project
        self.client.open(p.path("main.asm"), p.files["main.asm"])
        self.assertEqual(self.lines(), [1])
        self.client.notify("workspace/didChangeConfiguration", {"settings": {"mxp": {"options": ["DEFINE=TRACE"]}}})
        self.assertEqual(self.lines(), [1, 5])
        p.write("mxp-lsp.json", "{}")
        self.client.notify("workspace/didChangeWatchedFiles",
                           {"changes": [{"uri": p.uri("mxp-lsp.json"), "type": 2}]})
        self.assertEqual(self.lines(), [5])

    def test_include_directories_from_the_settings(self):
        p = self.project
        p.write("lib/defs.inc", "\t%IF 1 EQ\n\t%ENDIF\n")
        text = "\t%INCLUDE <defs.inc>\n\tEND\n"
        self.client.open(p.path("main.asm"), text)
        self.assertEqual(summary(self.diagnostics("main.asm"))[0][2], "P1000")  # INCLUDE not set
        self.client.notify("workspace/didChangeConfiguration", {"settings": {"include": ["lib"]}})
        self.assertEqual(summary(self.diagnostics("main.asm")), [])
        self.assertEqual(summary(self.client.diagnostics(p.uri("lib/defs.inc"))),
                         [(0, 1, "P2019", "Missing argument in expression")])


class BadInput(ServerTest):
    FILES = {"main.asm": MAIN, "defs.inc": DEFS}
    OPEN = ["main.asm"]

    def alive(self):
        """The server still answers a request, with the right result."""
        got = self.request("textDocument/definition", self.project.at("main.asm", "SIZE"))
        self.assertEqual(got["uri"], self.project.uri("defs.inc"))

    def raw(self, body):
        self.client.write_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def test_malformed_json_is_a_parse_error(self):
        for body in (b"{", b"{\"jsonrpc\": \"2.0\", \"id\": 1, \"method\": ", b"\xff\xfe", b""):
            with self.subTest(body=body):
                self.raw(body)
                reply = self.client.wait_for(lambda m: "error" in m)
                self.assertEqual((reply["id"], reply["error"]["code"]), (None, -32700))
                self.alive()

    def test_messages_that_are_no_requests(self):
        cases = [(b"[]", -32600), (b"42", -32600), (b'{"jsonrpc": "2.0", "id": 7}', -32600),
                 (b'{"jsonrpc": "2.0", "id": 8, "method": 5}', -32600),
                 (b'{"jsonrpc": "2.0", "id": {"x": 1}, "method": "shutdown"}', -32600)]
        for body, code in cases:
            with self.subTest(body=body):
                self.raw(body)
                reply = self.client.wait_for(lambda m: "error" in m)
                self.assertEqual(reply["error"]["code"], code)
                self.alive()

    def test_a_frame_without_content_length(self):
        self.client.write_raw(b"Content-Type: application/json\r\n\r\n")
        reply = self.client.wait_for(lambda m: "error" in m)
        self.assertEqual(reply["error"]["code"], -32600)
        self.alive()

    def test_unknown_methods(self):
        self.assertEqual(self.client.request("textDocument/noSuchThing", {})["error"]["code"], -32601)
        self.client.notify("textDocument/noSuchNotification", {})
        self.client.notify("$/setTrace", {"value": "off"})
        self.alive()

    def test_bad_params(self):
        cases = [("textDocument/hover", {"textDocument": {"uri": self.project.uri("main.asm")}, "position": "top"}),
                 ("textDocument/definition", []),
                 ("textDocument/completion", {"textDocument": 3})]
        for method, params in cases:
            with self.subTest(method=method):
                self.assertEqual(self.client.request(method, params)["error"]["code"], -32602)
        self.client.notify("textDocument/didChange", {"textDocument": 1})
        self.client.notify("textDocument/didOpen", {})
        self.alive()

    def test_unknown_documents_and_positions_out_of_range_get_empty_results(self):
        p = self.project
        unknown = {"textDocument": {"uri": p.uri("nothing.asm")}, "position": {"line": 0, "character": 0}}
        far = {"textDocument": {"uri": p.uri("main.asm")}, "position": {"line": 9999, "character": 0}}
        wide = {"textDocument": {"uri": p.uri("main.asm")}, "position": {"line": 1, "character": 9999}}
        other_scheme = {"textDocument": {"uri": "untitled:Untitled-1"}, "position": {"line": 0, "character": 0}}
        for params in (unknown, far, other_scheme):
            for method in ("textDocument/hover", "textDocument/definition", "textDocument/signatureHelp"):
                with self.subTest(method=method, params=params):
                    self.assertIsNone(self.request(method, params))
        self.assertEqual(self.request("textDocument/completion", unknown), [])
        # A column past the line's end stands for its end.
        self.assertEqual(self.request("textDocument/hover", wide),
                         self.request("textDocument/hover", p.at("main.asm", "SIZE")))
        self.client.change(p.path("nothing.asm"), 2, [{"text": "x"}])
        # A range past the document's end is dropped, with a message.
        self.client.change(p.path("main.asm"), 2, [{"range": {"start": {"line": 40, "character": 0},
                                                               "end": {"line": 41, "character": 0}}, "text": "x"}])
        self.alive()

    def test_positions_past_32_bits_answer_nothing(self):
        p = self.project
        size = p.at("main.asm", "SIZE")["position"]  # line 1
        positions = [{"line": 2**32 + size["line"], "character": size["character"]},
                     {"line": size["line"], "character": 2**32 + size["character"]},
                     {"line": 2**64 + size["line"], "character": size["character"]},
                     {"line": -1, "character": 0}, {"line": 1.5, "character": 0}]
        self.assertIsNotNone(self.request("textDocument/hover", p.at("main.asm", "SIZE")))
        for position in positions:
            params = {"textDocument": {"uri": p.uri("main.asm")}, "position": position,
                      "context": {"includeDeclaration": True}}
            for method in ("textDocument/hover", "textDocument/definition", "textDocument/references",
                           "textDocument/documentHighlight", "textDocument/signatureHelp"):
                with self.subTest(method=method, position=position):
                    self.assertIsNone(self.request(method, params))
            with self.subTest(method="completion", position=position):
                self.assertEqual(self.request("textDocument/completion", params), [])
        # A change at a line past 32 bits is dropped, not made on line 1.
        self.assertEqual(self.diagnostics("main.asm"), [])  # of the didOpen
        far = {"line": 2**32 + 1, "character": 0}
        self.client.change(p.path("main.asm"), 2, [{"range": {"start": far, "end": far}, "text": "X\tEQU\t1/0\n"}])
        self.assertEqual(self.diagnostics("main.asm"), [])
        log = self.client.wait_for(lambda m: m.get("method") == "window/logMessage")
        self.assertEqual(log["params"]["message"], "a change outside the document was dropped: " + p.uri("main.asm"))
        self.alive()

    def test_a_wrong_content_length_loses_at_most_its_own_message(self):
        params = self.project.at("main.asm", "SIZE")
        body = lambda rid: json.dumps({"jsonrpc": "2.0", "id": rid, "method": "textDocument/definition",
                                       "params": params}).encode()
        frame = lambda data, length: b"Content-Length: %d\r\n\r\n%s" % (length, data)
        # Too short: that message is a parse error, the next is answered.
        first, second = body(901), body(902)
        self.client.write_raw(frame(first, len(first) - 5) + frame(second, len(second)))
        self.assertEqual(self.client.wait_for(lambda m: "error" in m)["error"]["code"], -32700)
        self.assertEqual(self.client.reply(902)["result"]["uri"], self.project.uri("defs.inc"))
        # Too long, sent alone: answered once the next message comes, and
        # that one too.
        first, second = body(903), body(904)
        self.client.write_raw(frame(first, len(first) + 30))
        self.client.write_raw(frame(second, len(second)))
        for rid in (903, 904):
            self.assertEqual(self.client.reply(rid)["result"]["uri"], self.project.uri("defs.inc"))
        self.alive()

    def test_a_change_whose_version_is_no_integer_is_applied_and_run(self):
        p = self.project
        self.assertEqual(self.diagnostics("main.asm"), [])  # of the didOpen
        for version in ("7", None, 2.5):
            with self.subTest(version=version):
                self.client.change(p.path("main.asm"), version, [{"text": "\t%IF 1 EQ\n\t%ENDIF\n\tEND\n"}])
                self.assertEqual(summary(self.diagnostics("main.asm")),
                                 [(0, 1, "P2019", "Missing argument in expression")])
                self.client.change(p.path("main.asm"), version, [{"text": MAIN}])
                self.assertEqual(self.diagnostics("main.asm"), [])
        self.alive()

    def test_a_huge_document(self):
        p = self.project
        text = "\tnop\n" * 1_000_000 + "\tEND\n"
        self.client.open(p.path("big.asm"), text)
        self.assertEqual(self.client.diagnostics(p.uri("big.asm"), timeout=60), [])
        self.alive()

    def test_a_cancelled_request(self):
        params = self.project.at("main.asm", "SIZE")
        body = lambda m: json.dumps(m).encode()
        first = body({"jsonrpc": "2.0", "id": 900, "method": "textDocument/hover", "params": params})
        cancel = body({"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": 900}})
        self.client.write_raw(b"Content-Length: %d\r\n\r\n%s" % (len(first), first) +
                              b"Content-Length: %d\r\n\r\n%s" % (len(cancel), cancel))
        self.assertEqual(self.client.reply(900)["error"]["code"], -32800)
        self.client.notify("$/cancelRequest", {"id": 12345})
        self.alive()


class WatchedFiles(ServerTest):
    """A client that registers watchers dynamically is asked for the
    sources and the project file; a change on disk reruns the runs that
    read the file."""
    FILES = {"main.asm": MAIN, "defs.inc": DEFS}
    CAPABILITIES = {"workspace": {"didChangeWatchedFiles": {"dynamicRegistration": True}}}

    def test_watchers_are_registered_and_a_change_on_disk_is_seen(self):
        p = self.project
        ask = self.client.wait_for(lambda m: m.get("method") == "client/registerCapability")
        self.client.send({"jsonrpc": "2.0", "id": ask["id"], "result": None})
        [registration] = ask["params"]["registrations"]
        self.assertEqual(registration["method"], "workspace/didChangeWatchedFiles")
        self.assertEqual([w["globPattern"] for w in registration["registerOptions"]["watchers"]],
                         ["**/*.{asm,inc,mac,mxp,ASM,INC,MAC,MXP}", "**/mxp-lsp.json"])
        self.client.open(p.path("main.asm"), MAIN)
        self.assertEqual(self.diagnostics("main.asm"), [])
        # defs.inc, not open, changes on disk.
        p.write("defs.inc", "SIZE\tEQU\t10/0\n")
        self.client.notify("workspace/didChangeWatchedFiles", {"changes": [{"uri": p.uri("defs.inc"), "type": 2}]})
        self.assertEqual(summary(self.client.diagnostics(p.uri("defs.inc"))), [(0, 1, "P2017", "Division by zero")])
        hover = self.request("textDocument/hover", p.at("main.asm", "SIZE"))
        self.assertIn("'SIZE\tEQU\t10/0'", hover["contents"]["value"])


if __name__ == "__main__":
    session.main()
