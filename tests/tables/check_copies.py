#!/usr/bin/env python3
"""Checks one copy of the program's tables that is kept outside the program
against the tables themselves, as print_tables prints them: the directive and
operator words, the option rows and the messages. A word, option or message
added to the program, or taken out of it, fails here until the copy follows.

Usage: check_copies.py COPY SOURCE_DIR PROGRAM [ARG...]

COPY is one of:
  vim_syntax      editors/vim/syntax/mxp.vim
  vscode_grammar  editors/vscode/syntaxes/mxp.tmLanguage.json
  fuzz_dict       tests/fuzz/mxp.dict
  e2e_messages    MESSAGES of tests/e2e/mxpcase.py
  e2e_options     OPTIONS of tests/e2e/cases/cli.py
  man_page        doc/mxp.1: DIAGNOSTICS, FLAGS, OPTIONS and LANGUAGE
PROGRAM [ARG...] runs print_tables (through an emulator for a cross build).
Exits 1 when the copy lags, 77 (skipped) when a tool it needs is missing.
"""
import importlib
import json
import re
import shutil
import subprocess
import sys
from pathlib import Path

SKIPPED = 77

# NUL is no operator, but the evaluator reads it inside expressions, where
# the editors show it with the operators.
EXPRESSION_KEYWORDS = {"NUL"}

# nasm's directives that the editors show in the expansion files written for
# nasm and yasm (%line markers, %error and %warning diagnostics): no
# directives of mxp's.
ASSEMBLER_DIRECTIVES = {"LINE", "ERROR", "WARNING"}

# fuzz_mxp.cpp drops the option words that would send the expansion
# elsewhere, so the dictionary has no use for them.
NOT_FUZZED = {"MACFILE"}


class Tables:
    """The tables as print_tables prints them."""

    def __init__(self, command):
        text = subprocess.run(command, check=True, capture_output=True, text=True).stdout
        rows = {"directive": [], "word": [], "option": [], "message": [], "flag": [], "assembler": []}
        for line in text.splitlines():
            kind, *fields = line.split("\t")
            rows[kind].append(fields)
        self.directives = [word for word, _ in rows["directive"]]
        self.words = [word for word, _, _ in rows["word"]]
        self.expression_words = {word for word, _, kind in rows["word"] if kind == "operator"}
        self.expression_words |= EXPRESSION_KEYWORDS
        # (long, short, kind, default, choices)
        self.options = [(long, short, kind, default, [c for c in choices.split(",") if c])
                        for long, short, kind, default, choices in rows["option"]]
        # Messages as printed: "%%" is one percent sign.
        self.messages = {int(code): text.replace("%%", "%") for code, text in rows["message"]}
        # Each flag's spellings: ["-o", "--output"].
        self.flags = [[name for name in names if name] for names in rows["flag"]]
        for what, found in (("directive", self.directives), ("operator", self.words),
                            ("option", self.options), ("message", self.messages),
                            ("flag", self.flags)):
            if not found:
                sys.exit("no rows read from the %s table" % what)


class Report:
    def __init__(self):
        self.failures = []

    def same_set(self, what, copy, table):
        """Words of the table missing from the copy, and words of the copy
        that the table does not have."""
        copy, table = set(copy), set(table)
        for word in sorted(table - copy):
            self.failures.append("%s: %s is missing" % (what, word))
        for word in sorted(copy - table):
            self.failures.append("%s: %s is in no table" % (what, word))

    def require(self, found, what):
        if not found:
            self.failures.append(what)


def upper(words):
    return [w.upper() for w in words]


def assembler_words_out(words, tables):
    """The words less the assembler's directives that mxp has not."""
    return [w for w in words if w not in ASSEMBLER_DIRECTIVES or w in tables.directives]


# Vim patterns name words as "word\>" or "\%(one\|two\)\>"; a directive has a
# '%' in front. The lookbehind keeps out the tails of longer words ("Error\>")
# and the alternation of "%\%(...\)".
VIM_WORDS = re.compile(
    r"(?<![A-Za-z\\%])(%?)(?:\\%\(((?:[a-z]+\\\|)*[a-z]+)\\\)|([a-z]+))\\>")
VIM_EXPR_ARG = re.compile(r"%\\%\(\\%\(((?:[a-z]+\\\|)*[a-z]+)\\\)\\>\\\)\\@!")


def check_vim_syntax(tables, source, report):
    lines = [line for line in (source / "editors/vim/syntax/mxp.vim").read_text().splitlines()
             if not line.lstrip().startswith('"')]
    expr_arg = [line for line in lines if line.startswith("syn region mxpExprArg ")]
    match = VIM_EXPR_ARG.search(expr_arg[0]) if expr_arg else None
    report.require(match, "mxpExprArg: no list of the directive words that stay text after %")
    if match:
        report.same_set("mxpExprArg", upper(match.group(1).split("\\|")), tables.directives)

    statements, words = [], []
    for line in lines:
        if line.startswith("syn keyword "):
            # syn keyword GROUP [contained] word...
            words += [w for w in line.split()[3:] if w != "contained"]
        if line.startswith("syn region mxpExprArg "):
            continue
        for found in VIM_WORDS.finditer(line):
            named = (found.group(2) or found.group(3)).split("\\|")
            (statements if found.group(1) else words).extend(named)
    report.same_set("statement patterns", assembler_words_out(upper(statements), tables),
                    tables.directives)
    report.same_set("keywords and keyword patterns", upper(words), tables.words)

    operators = [line.split()[3:] for line in lines if line.startswith("syn keyword mxpOperator ")]
    report.require(operators, "no syn keyword mxpOperator")
    if operators:
        report.same_set("mxpOperator", upper(w for w in operators[0] if w != "contained"),
                        tables.expression_words)


# TextMate patterns name words as "(?i:ONE|TWO)"; a directive has "%" or
# "(%)" in front.
TM_WORDS = re.compile(r"(%\)?)?\(\?i:([A-Z]+(?:\|[A-Z]+)*)\)")


def tm_rules(node):
    """Every rule of the grammar, nested ones included."""
    if isinstance(node, dict):
        if "match" in node or "begin" in node:
            yield node
        for value in node.values():
            yield from tm_rules(value)
    elif isinstance(node, list):
        for value in node:
            yield from tm_rules(value)


def tm_words(rule):
    """(directive words, other words) of a rule's own patterns."""
    statements, words = [], []
    for key in ("match", "begin"):
        for found in TM_WORDS.finditer(rule.get(key, "")):
            (statements if found.group(1) else words).extend(found.group(2).split("|"))
    return statements, words


def check_vscode_grammar(tables, source, report):
    grammar = json.loads((source / "editors/vscode/syntaxes/mxp.tmLanguage.json").read_text())
    repository = grammar.get("repository", {})
    listed, _ = tm_words(repository.get("directive-word", {}))
    report.same_set("directive-word", listed, tables.directives)

    statements, words, operators = [], [], None
    for rule in tm_rules(grammar):
        if rule is repository.get("directive-word"):
            continue
        found_statements, found_words = tm_words(rule)
        statements += found_statements
        words += found_words
        if rule.get("name") == "keyword.operator.word.mxp":
            operators = found_words
    report.same_set("statement rules", assembler_words_out(statements, tables),
                    tables.directives)
    report.same_set("keyword patterns", words, tables.words)
    report.require(operators is not None, "no rule keyword.operator.word.mxp")
    if operators is not None:
        report.same_set("keyword.operator.word.mxp", operators, tables.expression_words)


def dict_entries(path):
    """The strings of a libFuzzer dictionary, escapes decoded."""
    entries = []
    for line in path.read_text().splitlines():
        found = re.fullmatch(r'\s*(?:\w+=)?"(.*)"\s*', line)
        if found:
            entries.append(re.sub(r"\\x([0-9A-Fa-f]{2})|\\(.)",
                                  lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2),
                                  found.group(1)))
    return entries


def check_fuzz_dict(tables, source, report):
    entries = dict_entries(source / "tests/fuzz/mxp.dict")
    report.same_set("directive entries", [e[1:] for e in entries if re.fullmatch(r"%[A-Z]+", e)],
                    tables.directives)
    stripped = {e.strip() for e in entries}
    for word in tables.words:
        report.require(word in stripped, "word entries: %s is missing" % word)
    for long, short, kind, _, choices in tables.options:
        if long in NOT_FUZZED:
            continue
        names = "(?:%s|%s)" % (long, short)
        report.require(any(re.fullmatch(r"(?:NO)?%s(?:[=(].*)?" % names, e) for e in entries),
                       "option entries: %s is missing" % long)
        for choice in choices:
            report.require(any(re.fullmatch(r"%s[=(]%s\)?" % (names, choice), e) for e in entries),
                           "option entries: %s=%s is missing" % (long, choice))


def e2e_module(source, name):
    sys.path[:0] = [str(source / "tests/e2e"), str(source / "tests/e2e/cases")]
    return importlib.import_module(name)


def check_e2e_messages(tables, source, report):
    messages = e2e_module(source, "mxpcase").MESSAGES
    report.same_set("MESSAGES codes", messages, tables.messages)
    for code, text in tables.messages.items():
        if code in messages:
            report.require(messages[code] == text, "MESSAGES[%d]: %r, not %r" % (code, messages[code], text))


def check_e2e_options(tables, source, report):
    options = e2e_module(source, "cli").OPTIONS
    rows = [(long, short) for long, short, _, _, _ in tables.options]
    report.same_set("OPTIONS", options, rows)
    report.require(set(options) != set(rows) or list(options) == rows, "OPTIONS: not in the table's order")


def man_sections(page):
    """Section name -> its text: the page rendered as plain text, one line a
    paragraph, blanks collapsed."""
    # A line length no paragraph reaches and no hyphenation, so that no
    # message is broken across lines.
    out = subprocess.run(
        ["groff", "-man", "-Tascii", "-P-cbou", "-rLL=30000n", "-rHY=0", str(page)],
        check=True, capture_output=True, text=True).stdout
    found, name, body = {}, None, []
    for line in out.splitlines():
        line = re.sub(r"\s+", " ", line).rstrip()
        if re.fullmatch(r"[A-Z][A-Z ]*", line):
            if name:
                found[name] = " ".join(body)
            name, body = line, []
        elif name:
            body.append(line.strip())
    if name:
        found[name] = " ".join(body)
    return found


def message_pattern(code, message):
    # The page writes the text argument as a word in italics: 'path', 'name'.
    parts = [re.escape(part) for part in message.split("%s")]
    return re.compile(r"\bP%s %s" % (code, r"\S+".join(parts)))


def check_man_page(tables, source, report):
    if not shutil.which("groff"):
        print("skipped: groff not installed")
        sys.exit(SKIPPED)
    text = man_sections(source / "doc/mxp.1")

    def require(section, pattern, what):
        report.require(re.search(pattern, text.get(section, "")), "%s is not documented under %s" % (what, section))

    for code, message in tables.messages.items():
        require("DIAGNOSTICS", message_pattern(code, message), "P%s \"%s\"" % (code, message))
    for long, short, kind, default, choices in tables.options:
        # A choice is a text whose values the paragraph names.
        shown = "switch" if kind == "switch" else "text"
        head = r"\b%s, %s \(%s, default %s\)" % (long, short, shown, default)
        require("OPTIONS", head, "option %s (%s, %s, default %s)" % (long, short, shown, default))
        for choice in choices:
            require("OPTIONS", head + r"(?:(?!\b[A-Z]+, [A-Z]+ \().)*\b%s\b" % choice,
                    "the value %s of option %s" % (choice, long))
    for names in tables.flags:
        # A flag's paragraph names all its spellings: "-o file, --output=file".
        require("FLAGS", r"(?:^| )%s(?=[ =]|$)" % r"(?: \S+)?, ".join(re.escape(n) for n in names),
                "flag %s" % ", ".join(names))
    for word in tables.directives:
        require("LANGUAGE", r"%%%s\b" % word, "statement %" + word)
    for word in tables.words:
        require("LANGUAGE", r"\b%s\b" % word, "word " + word)


CHECKS = {
    "vim_syntax": check_vim_syntax,
    "vscode_grammar": check_vscode_grammar,
    "fuzz_dict": check_fuzz_dict,
    "e2e_messages": check_e2e_messages,
    "e2e_options": check_e2e_options,
    "man_page": check_man_page,
}


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in CHECKS:
        sys.exit(__doc__)
    copy, source, command = sys.argv[1], Path(sys.argv[2]), sys.argv[3:]
    tables = Tables(command)
    report = Report()
    CHECKS[copy](tables, source, report)
    for failure in report.failures:
        print("FAIL %s: %s" % (copy, failure))
    if report.failures:
        return 1
    print("ok   %s agrees with %d directives, %d words, %d options and %d messages"
          % (copy, len(tables.directives), len(tables.words), len(tables.options), len(tables.messages)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
