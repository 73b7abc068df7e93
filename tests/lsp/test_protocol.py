#!/usr/bin/env python3
"""Scripted sessions over pipes: the life cycle, document sync in UTF-16
positions, diagnostics as the user types (in the main source and in its
include files, appearing and clearing), settings, and bad input, which
gets an error or an empty result while the server keeps serving.
Usage: test_protocol.py MXP_LSP"""

import json
import os

import session
from lsp_client import Client, position, uri_of
from session import Project, ServerTest

MAIN = "\t%INCLUDE 'defs.inc'\n\tmov ax, SIZE\n\tEND\n"
DEFS = "SIZE\tEQU\t10\n"


def summary(diagnostics):
    return [(d["range"]["start"]["line"], d["severity"], d.get("code"), d["message"]) for d in diagnostics]


class Lifecycle(ServerTest):
    def test_initialize_states_the_capabilities(self):
        caps = self.init["result"]["capabilities"]
        self.assertEqual(caps["positionEncoding"], "utf-16")
        self.assertEqual(caps["textDocumentSync"]["change"], 2)
        self.assertEqual(self.init["result"]["serverInfo"]["name"], "mxp-lsp")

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


if __name__ == "__main__":
    session.main()
