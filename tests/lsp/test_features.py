#!/usr/bin/env python3
"""Scripted sessions over a small project with an include file: go to
definition, hover, references, highlight, completion, signature help,
symbols, folding and inactive lines, each checked for its exact result.
Usage: test_features.py MXP_LSP [MXP_TABLES]"""

import session
from session import ServerTest, line_of

MAIN = """; main program
\t%INCLUDE 'macros.inc'
COUNT\tEQU\t3
LIMIT\tTEQ\tCOUNT+1
START:\tmov ax, COUNT
\tmov cx, LIMIT
\tPRINT\t'hi', 2
\t%IF\tCOUNT GT 5
\tnop
\t%ELSE
\tint 3
\t%ENDIF
LIMIT\tTEQ\t10
\tmov bx, LIMIT
\tEND\tSTART
trailing text
"""

MACROS = """; macros
PRINT\t%MACRO\tTEXT, TIMES
\t%LOCAL\tMSG
MSG\tDB\tTEXT, TIMES
\t%ENDM
"""


def span(r):
    return (r["start"]["line"], r["start"]["character"], r["end"]["line"], r["end"]["character"])


def where(location):
    return (location["uri"].rsplit("/", 1)[1], location["range"]["start"]["line"],
            location["range"]["start"]["character"], location["range"]["end"]["character"])


class Navigation(ServerTest):
    FILES = {"main.asm": MAIN, "macros.inc": MACROS}
    OPEN = ["main.asm"]

    def test_definition_lands_where_the_name_is_defined(self):
        p = self.project
        cases = [
            ("a macro call, in the include file", p.at("main.asm", "PRINT", 1), ("macros.inc", 1, 0, 5)),
            ("an %INCLUDE line, the file it opened", p.at("main.asm", "macros.inc", 2), ("macros.inc", 0, 0, 0)),
            ("a symbol", p.at("main.asm", "COUNT", 1, nth=1), ("main.asm", 2, 0, 5)),
            ("a TEQ symbol, the value then in force", p.at("main.asm", "LIMIT", 1, nth=1), ("main.asm", 3, 0, 5)),
            ("a TEQ symbol, defined again", p.at("main.asm", "LIMIT", 1, nth=3), ("main.asm", 12, 0, 5)),
        ]
        for what, params, expected in cases:
            with self.subTest(what):
                self.assertEqual(where(self.request("textDocument/definition", params)), expected)

    def test_definition_of_formal_and_local_names_in_a_body(self):
        p = self.project
        self.client.open(p.path("macros.inc"), MACROS)
        cases = [
            ("a formal", p.at("macros.inc", "TEXT", 0, nth=1), ("macros.inc", 1, 13, 17)),
            ("a local", p.at("macros.inc", "MSG", 0, nth=1), ("macros.inc", 2, 8, 11)),
        ]
        for what, params, expected in cases:
            with self.subTest(what):
                self.assertEqual(where(self.request("textDocument/definition", params)), expected)

    def test_definition_of_a_name_that_is_not_at_the_start_of_its_line(self):
        p = self.project
        # The second formal of COPY is COPY itself, and its local the
        # second of its %LOCAL list: each is found where it is declared,
        # not where the same name stands earlier on the line.
        text = "COPY\t%MACRO\tTO, COPY\n\t%LOCAL\tCOPY2, AGAIN\nAGAIN:\tmov TO, COPY\n\tjmp AGAIN\n\t%ENDM\n"
        p.write("copy.inc", text)
        self.client.open(p.path("copy.inc"), text)
        cases = [
            ("the second formal, named as the macro", p.at("copy.inc", "COPY\n", 0, nth=1), ((0, 16), (0, 20))),
            ("the second local", p.at("copy.inc", "AGAIN\n", 0, nth=1), ((1, 15), (1, 20))),
            ("the first formal", p.at("copy.inc", "TO,", 0, nth=1), ((0, 12), (0, 14))),
        ]
        for what, params, (start, end) in cases:
            with self.subTest(what):
                got = self.request("textDocument/definition", params)
                self.assertEqual(got["uri"], p.uri("copy.inc"))
                self.assertEqual(got["range"], {"start": {"line": start[0], "character": start[1]},
                                                "end": {"line": end[0], "character": end[1]}})

    def test_references_across_the_files_of_the_run(self):
        p = self.project
        refs = self.request("textDocument/references",
                            dict(p.at("main.asm", "PRINT", 1), context={"includeDeclaration": True}))
        self.assertEqual(sorted(where(r) for r in refs), [("macros.inc", 1, 0, 5), ("main.asm", 6, 1, 6)])
        refs = self.request("textDocument/references",
                            dict(p.at("main.asm", "COUNT", 1), context={"includeDeclaration": False}))
        # Names in mxp's own expressions, and in an instruction's operand.
        self.assertEqual([where(r)[1] for r in refs], [3, 4, 7])

    def test_highlight_tells_definitions_from_uses(self):
        got = self.request("textDocument/documentHighlight", self.project.at("main.asm", "LIMIT", 1))
        self.assertEqual([(line_of(h), h["kind"]) for h in got], [(3, 3), (5, 2), (12, 3), (13, 2)])
        got = self.request("textDocument/documentHighlight", self.project.at("main.asm", "COUNT", 1))
        self.assertEqual([(line_of(h), h["kind"]) for h in got], [(2, 3), (3, 2), (4, 2), (7, 2)])


class Hover(ServerTest):
    FILES = {"main.asm": MAIN, "macros.inc": MACROS}
    OPEN = ["main.asm"]

    def hover(self, needle, offset=1, nth=0):
        result = self.request("textDocument/hover", self.project.at("main.asm", needle, offset, nth))
        self.assertEqual(result["contents"]["kind"], "markdown")
        return result["contents"]["value"]

    def test_a_call_shows_the_header_and_the_expansion_as_mxp_writes_it(self):
        self.assertEqual(self.hover("PRINT"),
                         "```mxp\nPRINT\t%MACRO\tTEXT, TIMES\n```\n\nMacro defined at macros.inc:2.\n\n"
                         "Expansion:\n```mxp\n\tlistoff\n??0000\tDB\t'hi', 2\n\tliston\n```\n")

    def test_a_symbol_shows_its_value_in_decimal_and_hex_and_its_definition(self):
        self.assertEqual(self.hover("LIMIT", nth=1),
                         "```mxp\nLIMIT = 4 (0004H)\n```\n\nTEQ at main.asm:4: `LIMIT\tTEQ\tCOUNT+1`\n")

    def test_a_directive_shows_its_syntax(self):
        self.assertEqual(self.hover("%IF"),
                         "```mxp\n%IF expression\n```\n\n"
                         "Processes the lines up to %ELSEIF, %ELSE or %ENDIF when the value is not 0.\n")

    def test_nothing_on_a_plain_word(self):
        self.assertIsNone(self.request("textDocument/hover", self.project.at("main.asm", "trailing")))


RUN = """\t%INCLUDE 'macros.inc'
\t%IF 0
\tPRINT\t'no', 1
\t%ENDIF
LATE\tEQU\tLATER+1
LATER\tEQU\t1
\tmov ax, LATE
R\t%MACRO
\tmov ax, 1
\tR
\t%ENDM
\tR
\tEND
"""


class HoverOnWhatTheRunDid(ServerTest):
    """A call the run skipped, a symbol whose value it did not know, and a
    call whose expansion a fatal error cut short (R calls itself until
    mxp stops it)."""
    FILES = {"run.asm": RUN, "macros.inc": MACROS}
    OPEN = ["run.asm"]

    def hover(self, needle, nth=0):
        return self.request("textDocument/hover", self.project.at("run.asm", needle, 0, nth))["contents"]["value"]

    def test_a_skipped_call_made_no_expansion(self):
        self.assertEqual(self.hover("PRINT"),
                         "```mxp\nPRINT\t%MACRO\tTEXT, TIMES\n```\n\nMacro defined at macros.inc:2.\n\n"
                         "This line made no expansion in the run (skipped, or not reached).\n")

    def test_a_symbol_of_unknown_value(self):
        self.assertEqual(self.hover("LATE\n"),
                         "```mxp\nLATE = ?\n```\n\n"
                         "Its value is not known to mxp (a forward reference, or an operand mxp does not read).\n\n"
                         "EQU at run.asm:5: `LATE\tEQU\tLATER+1`\n")

    def test_a_call_cut_short_by_a_fatal_error_shows_what_it_made(self):
        self.assertEqual(self.diagnostics("run.asm")[0]["code"], "P8007")
        value = self.hover("R\n\tEND")
        self.assertTrue(value.startswith("```mxp\nR\t%MACRO\n```\n\nMacro defined at run.asm:8.\n\nExpansion:\n"
                                         "```mxp\n\tlistoff\n\tmov ax, 1\n\t;R\n\tlistoff\n\tmov ax, 1\n"), value)
        self.assertTrue(value.endswith(" more lines\n```\n"), value)


class ConfiguredSources(ServerTest):
    """An include file opened alone, of a main source named in the
    settings: read as that source reads it, with its symbols and no
    missing END."""
    FILES = {"main.asm": "COUNT\tEQU\t3\n\t%INCLUDE 'body.inc'\n\tEND\n",
             "body.inc": "\t%IF COUNT GT 2\n\tnop\n\t%ENDIF\n"}
    OPTIONS = {"sources": ["main.asm"]}
    OPEN = ["body.inc"]

    def test_an_include_file_opened_alone_is_read_as_its_source_reads_it(self):
        self.assertEqual(self.diagnostics("body.inc"), [])
        hover = self.request("textDocument/hover", self.project.at("body.inc", "COUNT"))
        self.assertTrue(hover["contents"]["value"].startswith("```mxp\nCOUNT = 3 (0003H)\n```"), hover)


class Completion(ServerTest):
    FILES = {"main.asm": MAIN, "macros.inc": MACROS}
    OPEN = ["main.asm", "macros.inc"]

    def labels(self, name, needle, offset):
        return [i["label"] for i in self.items(name, needle, offset)]

    def items(self, name, needle, offset):
        return self.request("textDocument/completion", self.project.at(name, needle, offset))["items"]

    def test_directives_after_percent(self):
        labels = self.labels("main.asm", "%IF", 1)
        self.assertIn("%MACRO", labels)
        self.assertIn("%INCLUDE", labels)
        directives = session.table("directive")
        if directives is not None:
            self.assertEqual(labels, ["%" + word for word, _ in directives])

    def test_macros_defined_so_far_in_the_operation_field(self):
        self.assertEqual(self.labels("main.asm", "mov ax", 0), ["PRINT"])
        self.assertEqual(self.labels("macros.inc", "PRINT", 0), [])

    def test_symbols_in_force_in_an_operand(self):
        items = self.items("main.asm", "COUNT GT", 0)
        self.assertEqual([(i["label"], i["detail"]) for i in items],
                         [("COUNT", "EQU 3"), ("LIMIT", "TEQ 4"), ("START", "label")])

    def test_formals_and_locals_inside_a_body(self):
        self.assertEqual(self.labels("macros.inc", "TEXT, TIMES\n\t%ENDM", 0), ["TEXT", "TIMES", "MSG", "START"])

    def test_signature_help_follows_the_argument_typed(self):
        p = self.project
        for offset, active in ((1, 0), (6, 1)):
            with self.subTest(offset=offset):
                help = self.request("textDocument/signatureHelp", p.at("main.asm", "'hi', 2", offset))
                self.assertEqual(help["signatures"][0]["label"], "PRINT TEXT, TIMES")
                self.assertEqual(help["signatures"][0]["parameters"], [{"label": [6, 10]}, {"label": [12, 17]}])
                self.assertEqual(help["activeParameter"], active)


class Outline(ServerTest):
    FILES = {"main.asm": MAIN, "macros.inc": MACROS}
    OPEN = ["main.asm", "macros.inc"]

    def test_document_symbols(self):
        got = self.request("textDocument/documentSymbol", {"textDocument": {"uri": self.project.uri("main.asm")}})
        self.assertEqual([(s["name"], s["kind"], line_of(s)) for s in got],
                         [("COUNT", 14, 2), ("LIMIT", 13, 3), ("START", 20, 4), ("LIMIT", 13, 12), ("trailing", 20, 15)])
        # The whole line, and the name from column 0.
        self.assertEqual([(span(s["range"]), span(s["selectionRange"])) for s in got],
                         [((2, 0, 2, 11), (2, 0, 2, 5)), ((3, 0, 3, 17), (3, 0, 3, 5)), ((4, 0, 4, 20), (4, 0, 4, 5)),
                          ((12, 0, 12, 12), (12, 0, 12, 5)), ((15, 0, 15, 13), (15, 0, 15, 8))])
        got = self.request("textDocument/documentSymbol", {"textDocument": {"uri": self.project.uri("macros.inc")}})
        self.assertEqual([(s["name"], s["kind"], span(s["range"]), span(s["selectionRange"])) for s in got],
                         [("PRINT", 12, (1, 0, 4, 6), (1, 0, 1, 5))])
        self.assertEqual([(c["name"], c["detail"], span(c["selectionRange"])) for c in got[0]["children"]],
                         [("TEXT", "formal", (1, 13, 1, 17)), ("TIMES", "formal", (1, 19, 1, 24)),
                          ("MSG", "local", (2, 8, 2, 11))])

    def test_workspace_symbols(self):
        got = self.request("workspace/symbol", {"query": "pri"})
        self.assertEqual([(s["name"], s["kind"], where(s["location"])) for s in got],
                         [("PRINT", 12, ("macros.inc", 1, 0, 5))])

    def test_folding_ranges_of_blocks(self):
        got = self.request("textDocument/foldingRange", {"textDocument": {"uri": self.project.uri("main.asm")}})
        self.assertEqual(got, [{"startLine": 7, "endLine": 10}])
        got = self.request("textDocument/foldingRange", {"textDocument": {"uri": self.project.uri("macros.inc")}})
        self.assertEqual(got, [{"startLine": 1, "endLine": 3}])


class InactiveLines(ServerTest):
    FILES = {"main.asm": MAIN, "macros.inc": MACROS,
             "cut.asm": "\tnop\nsubttl end nlsfunc resident code\nRESIDENT:\n\tret\n"}
    OPEN = ["main.asm"]
    CAPABILITIES = {"textDocument": {"inactiveRegionsCapabilities": {"inactiveRegions": True}}}

    def regions(self, name):
        m = self.client.wait_for(lambda m: m.get("method") == "textDocument/inactiveRegions"
                                 and m["params"]["textDocument"]["uri"] == self.project.uri(name))
        return [(r["start"]["line"], r["end"]["line"], r["end"]["character"]) for r in m["params"]["regions"]]

    def test_skipped_lines_and_lines_after_end(self):
        self.assertEqual(self.regions("main.asm"), [(8, 8, 4), (15, 15, 13)])

    def test_a_hint_at_the_end_that_cuts_the_source(self):
        self.client.open(self.project.path("cut.asm"), self.project.files["cut.asm"])
        self.assertEqual(self.regions("cut.asm"), [(2, 3, 4)])
        hints = [d for d in self.diagnostics("cut.asm") if d["severity"] == 4]
        self.assertEqual(len(hints), 1)
        self.assertEqual(hints[0]["message"],
                         "The run ends at this END: the 2 lines after it are not read ('subttl' in column 1 "
                         "is a label to mxp, which makes END this line's operation)")
        self.assertEqual(hints[0]["range"], {"start": {"line": 1, "character": 7},
                                             "end": {"line": 1, "character": 10}})


class FadedLinesForClientsWithoutInactiveRegions(ServerTest):
    FILES = {"main.asm": MAIN, "macros.inc": MACROS}
    OPEN = ["main.asm"]
    CAPABILITIES = {"textDocument": {"publishDiagnostics": {"tagSupport": {"valueSet": [1, 2]}}}}

    def test_skipped_lines_are_unnecessary_hints(self):
        got = sorted((d["range"]["start"]["line"], d["range"]["end"]["line"], d.get("tags"), d["message"])
                     for d in self.diagnostics("main.asm") if d["severity"] == 4)
        self.assertEqual(got, [(8, 8, [1], "Skipped: a false condition or an unselected case"),
                               (14, 14, None, "The run ends at this END: the 1 line after it is not read"),
                               (15, 15, [1], "Not read: after the END that ends the run")])


class SkippedHintsOff(ServerTest):
    """skippedHints false: no hint for skipped lines, for clients that
    show every hint as a message; the END's own hint stays."""
    FILES = {"main.asm": MAIN, "macros.inc": MACROS}
    OPEN = ["main.asm"]
    OPTIONS = {"skippedHints": False}
    CAPABILITIES = {"textDocument": {"publishDiagnostics": {"tagSupport": {"valueSet": [1, 2]}}}}

    def hints(self):
        return [(line_of(d), d.get("tags")) for d in self.diagnostics("main.asm") if d["severity"] == 4]

    def test_no_hints_for_skipped_lines_until_the_setting_turns_them_on(self):
        self.assertEqual(self.hints(), [(14, None)])
        self.client.notify("workspace/didChangeConfiguration", {"settings": {"mxp": {"skippedHints": True}}})
        self.assertEqual(sorted(self.hints()), [(8, [1]), (14, None), (15, [1])])


if __name__ == "__main__":
    session.main()
