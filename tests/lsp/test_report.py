#!/usr/bin/env python3
"""Sessions on what the server answers from the run's account: calls in
blocks and bodies, labels, %FOR variables, symbols given by options, the
places a diagnostic concerns, an include file opened first, completion by
context, signature help by the language's arguments, fuzzy workspace
symbols, and lines past 65,535.
Usage: test_report.py MXP_LSP [MXP_TABLES]"""

import json

import session
from session import ServerTest, line_of

MACROS = """PRINT\t%MACRO\tMSG
\tDOSCALL\t9
\tDB\tMSG
\t%ENDM
DOSCALL\t%MACRO\tFN
\tmov ah, FN
\t%ENDM
FILL\t%MACRO\tDST, VAL, COUNT
\tDB\tDST
\t%ENDM
"""

MAIN = """\t%INCLUDE <macros.inc>
start:\tmov ax, 1
\t%REPT\t2
\tPRINT\thello
\t%ENDREPT
\t%FOR\tR IN ax, bx
\tpush\tR
\tPRINT\tR
\t%ENDFOR
\t%IF\tDEBUG
\tjmp\tstart
\t%ENDIF
\t%IF\t0
\tPRINT\tnever
\t%ENDIF
hello\tDB\t'hi'
\tEND\tstart
"""

PROJECT = """{
  "include": ["inc"],
  "options": [
    "DEFINE=DEBUG"
  ]
}
"""


def where(location):
    return (location["uri"].rsplit("/", 1)[1], location["range"]["start"]["line"],
            location["range"]["start"]["character"], location["range"]["end"]["character"])


class WhatTheRunDid(ServerTest):
    FILES = {"main.asm": MAIN, "inc/macros.inc": MACROS, "mxp-lsp.json": PROJECT}
    OPEN = ["main.asm"]

    def hover(self, name, needle, offset=1, nth=0):
        got = self.request("textDocument/hover", self.project.at(name, needle, offset, nth))
        return got and got["contents"]["value"]

    def test_hover_on_calls_that_ran_in_blocks_and_bodies(self):
        self.client.open(self.project.path("inc/macros.inc"), MACROS)
        cases = [
            ("a call in %REPT", "main.asm", "PRINT\thello", "1 of 2 expansions", "DB\thello"),
            ("a call in %FOR", "main.asm", "PRINT\tR", "1 of 2 expansions", "DB\tax"),
            ("a call in a body", "inc/macros.inc", "DOSCALL\t9", "1 of 4 expansions", "mov ah, 9"),
            ("a %REPT line: the block unrolled", "main.asm", "%REPT", "Unrolled", "DB\thello"),
            ("a %FOR line: the block unrolled", "main.asm", "%FOR", "Unrolled", "push\tax"),
            ("a skipped call", "main.asm", "PRINT\tnever", "made no expansion", None),
        ]
        for what, name, needle, note, text in cases:
            with self.subTest(what):
                got = self.hover(name, needle, 2 if needle.startswith("%") else 1)
                self.assertIn(note, got)
                if text:
                    self.assertIn(text, got)
                else:
                    self.assertNotIn("Expansion", got)
        self.assertNotIn("made no expansion", self.hover("main.asm", "PRINT\thello"))

    def test_labels(self):
        p = self.project
        jump = p.at("main.asm", "start", 1, nth=1)
        self.assertEqual(where(self.request("textDocument/definition", jump)), ("main.asm", 1, 0, 5))
        refs = self.request("textDocument/references", dict(jump, context={"includeDeclaration": True}))
        self.assertEqual(sorted(where(r) for r in refs),
                         [("main.asm", 1, 0, 5), ("main.asm", 10, 5, 10), ("main.asm", 16, 5, 10)])
        marks = self.request("textDocument/documentHighlight", p.at("main.asm", "start", 1, nth=2))
        self.assertEqual([(line_of(h), h["kind"]) for h in marks], [(1, 3), (10, 2), (16, 2)])
        self.assertIn("Label defined at main.asm:2", self.hover("main.asm", "start", nth=2))
        symbols = self.request("workspace/symbol", {"query": "strt"})
        self.assertEqual([(s["name"], where(s["location"])) for s in symbols], [("START", ("main.asm", 1, 0, 5))])

    def test_for_variables_inside_their_block(self):
        p = self.project
        use = p.at("main.asm", "R\n", 0)
        self.assertEqual(where(self.request("textDocument/definition", use)), ("main.asm", 5, 6, 7))
        marks = self.request("textDocument/documentHighlight", use)
        self.assertEqual([(line_of(h), h["kind"]) for h in marks], [(5, 3), (6, 2), (7, 2)])
        self.assertIn("%FOR block at main.asm:6", self.hover("main.asm", "R\n", 0))
        self.client.change(p.path("main.asm"), 2, [{"range": {"start": {"line": 6, "character": 7},
                                                               "end": {"line": 6, "character": 8}},
                                                     "text": ""}])
        items = self.request("textDocument/completion", {"textDocument": {"uri": p.uri("main.asm")},
                                                         "position": {"line": 6, "character": 7}})
        self.assertIn("R", [i["label"] for i in items["items"]])

    def test_a_symbol_given_by_the_project_file(self):
        p = self.project
        at = p.at("main.asm", "DEBUG", 1)
        got = self.hover("main.asm", "DEBUG")
        self.assertIn("Defined by the option `DEFINE=DEBUG` in mxp-lsp.json (line 4)", got)
        self.assertEqual(where(self.request("textDocument/definition", at)), ("mxp-lsp.json", 3, 5, 17))

    def test_completion_by_context(self):
        p = self.project
        lines = [
            ("in a comment", "\tmov ax, 1 ; st", []),
            ("in a string", "\tDB 'st", []),
            ("a quoted include name", "\t%INCLUDE 'inc/ma", ["macros.inc"]),
            ("an include name from the list", "\t%INCLUDE <ma", ["macros.inc"]),
            ("a label in an operand", "\tjmp st", ["START"]),
            ("a name an option gave", "\t%IFDEF DE", ["DEBUG"]),
        ]
        for n, (what, text, expected) in enumerate(lines):
            with self.subTest(what):
                self.client.change(p.path("main.asm"), n + 2, [{"range": {"start": {"line": 1, "character": 0},
                                                                          "end": {"line": 1, "character": 0}},
                                                                "text": text + "\n"}])
                got = self.request("textDocument/completion", {"textDocument": {"uri": p.uri("main.asm")},
                                                               "position": {"line": 1, "character": len(text)}})
                self.assertEqual([i["label"] for i in got["items"]], expected)
                self.client.change(p.path("main.asm"), n + 2, [{"range": {"start": {"line": 1, "character": 0},
                                                                          "end": {"line": 2, "character": 0}},
                                                                "text": ""}])

    def test_signature_help_counts_arguments_as_the_language_does(self):
        p = self.project
        cases = [
            ("blank-separated", "\tFILL\tbuffer 20h ", 2, False),
            ("comma-separated", "\tFILL\tbuffer, 20h, ", 2, False),
            ("a string holds its blanks", "\tFILL\t'a b' ", 1, False),
            ("a <...> group is one", "\tFILL\t<a, b> ", 1, False),
            ("more than the formals", "\tFILL\tbuffer, 20h, 3, 4", 3, True),
        ]
        for n, (what, text, active, too_many) in enumerate(cases):
            with self.subTest(what):
                self.client.change(p.path("main.asm"), n + 2, [{"range": {"start": {"line": 1, "character": 0},
                                                                          "end": {"line": 1, "character": 0}},
                                                                "text": text + "\n"}])
                got = self.request("textDocument/signatureHelp", {"textDocument": {"uri": p.uri("main.asm")},
                                                                  "position": {"line": 1, "character": len(text)}})
                self.assertEqual(got["activeParameter"], active)
                self.assertEqual("documentation" in got["signatures"][0], too_many)
                self.client.change(p.path("main.asm"), n + 2, [{"range": {"start": {"line": 1, "character": 0},
                                                                          "end": {"line": 2, "character": 0}},
                                                                "text": ""}])


class OptionsOfTheClient(ServerTest):
    FILES = {"main.asm": "\t%IF\tLEVEL\n\t%ENDIF\n\tEND\n"}
    OPEN = ["main.asm"]
    OPTIONS = {"options": ["-D", "LEVEL=3"]}

    def test_hover_names_the_settings_and_definition_is_null(self):
        at = self.project.at("main.asm", "LEVEL", 1)
        got = self.request("textDocument/hover", at)["contents"]["value"]
        self.assertIn("LEVEL = 3", got)
        self.assertIn("Defined by the option `-D LEVEL=3` in the client's settings", got)
        self.assertIsNone(self.request("textDocument/definition", at))


BODY_ERROR = """CHK\t%MACRO\tV
\t%IF\tV GT LIMIT
\t%ENDIF
\t%ENDM
\tCHK\t1
LIMIT\tEQU\t5
OPEN\t%MACRO
\tEND
"""


class RelatedPlaces(ServerTest):
    FILES = {"main.asm": BODY_ERROR}
    CAPABILITIES = {"textDocument": {"publishDiagnostics": {"relatedInformation": True}}}

    def test_the_body_line_and_the_opening_line(self):
        self.client.open(self.project.path("main.asm"), BODY_ERROR)
        got = self.diagnostics("main.asm")
        by_line = {line_of(d): d for d in got}
        body = by_line[4]
        self.assertEqual([where(r["location"]) for r in body["relatedInformation"]], [("main.asm", 1, 1, 15)])
        unclosed = [d for d in got if any(where(r["location"])[1] == 6 for r in d.get("relatedInformation", []))]
        self.assertTrue(unclosed, json.dumps(got))
        self.assertIn(6, by_line, "the opening line has a diagnostic of its own")
        self.assertEqual(where(by_line[6]["relatedInformation"][0]["location"])[1], line_of(unclosed[0]))


class RelatedPlacesInTheMessage(ServerTest):
    FILES = {"main.asm": BODY_ERROR}

    def test_a_client_without_related_information_reads_them_in_the_message(self):
        self.client.open(self.project.path("main.asm"), BODY_ERROR)
        got = {line_of(d): d for d in self.diagnostics("main.asm")}
        self.assertNotIn("relatedInformation", got[4])
        self.assertIn("raised by this line of the body: main.asm:2", got[4]["message"])


class IncludeFileOpenedFirst(ServerTest):
    FILES = {"prog.asm": "\t%INCLUDE 'defs.inc'\n\tmov ax, SIZE\n\tEND\n", "defs.inc": "SIZE\tEQU\t10\n"}

    def test_it_is_run_as_part_of_the_source_that_includes_it(self):
        self.client.open(self.project.path("defs.inc"), self.project.files["defs.inc"])
        self.assertEqual(self.diagnostics("defs.inc"), [], "no missing END")
        got = self.request("textDocument/hover", self.project.at("defs.inc", "SIZE", 1))
        self.assertIn("SIZE = 10", got["contents"]["value"])


class LongSources(ServerTest):
    LINES = 70000
    FILES = {"long.asm": "\tNOP\n" * LINES + "\t%IF\tNOPE GT 1\n\t%ENDIF\nX\tEQU\t1\n\t%IF\tX\n\t%ENDIF\n\tEND\n"}

    def test_places_past_line_65535_are_their_own(self):
        p = self.project
        self.client.open(p.path("long.asm"), p.files["long.asm"])
        got = self.diagnostics("long.asm")
        self.assertEqual([(line_of(d), d["code"]) for d in got], [(self.LINES, "P2018")])
        at = p.at("long.asm", "X\n", 0)
        self.assertEqual(where(self.request("textDocument/definition", at)), ("long.asm", self.LINES + 2, 0, 1))


class CompletionIsCut(ServerTest):
    FILES = {"many.asm": "".join("S%d\tEQU\t%d\n" % (n, n) for n in range(1000)) + "\tmov ax, S\n\tEND\n"}
    OPEN = ["many.asm"]

    def test_at_most_a_few_hundred_items_and_incomplete(self):
        got = self.request("textDocument/completion", {"textDocument": {"uri": self.project.uri("many.asm")},
                                                       "position": {"line": 1000, "character": 10}})
        self.assertTrue(got["isIncomplete"])
        self.assertEqual(len(got["items"]), 200)
        got = self.request("textDocument/completion", {"textDocument": {"uri": self.project.uri("many.asm")},
                                                       "position": {"line": 1000, "character": 10}})
        self.assertTrue(all(i["label"].startswith("S") for i in got["items"]))


if __name__ == "__main__":
    session.main()
