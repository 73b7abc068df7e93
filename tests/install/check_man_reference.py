#!/usr/bin/env python3
"""Checks that the man page documents what the program knows: every entry of
the error table with its exact message (under DIAGNOSTICS), every option with
its long and short name (under OPTIONS), and every % statement and operator
word (under LANGUAGE). A code, option or keyword added to the program without
its documentation fails here.

Usage: check_man_reference.py MAN_PAGE SOURCE_DIR
Exits 77 (skipped) without groff.
"""
import re
import shutil
import subprocess
import sys
from pathlib import Path

SKIPPED = 77


def render(page):
    """The page as plain text, one line per paragraph, blanks collapsed."""
    # A line length no paragraph reaches and no hyphenation, so that no
    # message is broken across lines.
    out = subprocess.run(
        ["groff", "-man", "-Tascii", "-P-cbou", "-rLL=30000n", "-rHY=0", str(page)],
        check=True, capture_output=True, text=True).stdout
    return [re.sub(r"\s+", " ", line).rstrip() for line in out.splitlines()]


def sections(lines):
    """Section name -> its text, from the headings in column 1."""
    found, name, body = {}, None, []
    for line in lines:
        if re.fullmatch(r"[A-Z][A-Z ]*", line):
            if name:
                found[name] = " ".join(body)
            name, body = line, []
        elif name:
            body.append(line.strip())
    if name:
        found[name] = " ".join(body)
    return found


def error_table(source):
    """(code, message) of every entry, the message as printed."""
    text = (source / "src/diagnostics/error.cpp").read_text()
    table = text[text.index("error_table"):text.index("}};")]
    return [(code, message.replace("%%", "%"))
            for code, message in re.findall(r'\{(\d+), "((?:[^"\\]|\\.)*)"\}', table)]


def options(source):
    text = (source / "src/driver/options.cpp").read_text()
    table = text[text.index("opt_table"):text.index("}};")]
    return re.findall(r'_option\("([A-Z]+)", "([A-Z]+)",', table)


def keyword_rows(source, table_name):
    text = (source / "src/input/keywords.h").read_text()
    start = text.index(table_name + " = ")
    table = text[start:text.index("});", start)]
    return re.findall(r'\{"([A-Z]+)", TOK_', table)


def message_pattern(code, message):
    # The page writes the text argument as a word in italics: 'path', 'name'.
    parts = [re.escape(part) for part in message.split("%s")]
    return re.compile(r"\bP%s %s" % (code, r"\S+".join(parts)))


def main():
    page, source = Path(sys.argv[1]), Path(sys.argv[2])
    if not shutil.which("groff"):
        print("skipped: groff not installed")
        return SKIPPED
    text = sections(render(page))
    failures = []

    def require(section, pattern, what):
        if not re.search(pattern, text.get(section, "")):
            failures.append("%s is not documented under %s" % (what, section))

    entries = error_table(source)
    for code, message in entries:
        require("DIAGNOSTICS", message_pattern(code, message), "P%s \"%s\"" % (code, message))
    rows = options(source)
    for long_name, short_name in rows:
        require("OPTIONS", r"\b%s, %s\b" % (long_name, short_name),
                "option %s (%s)" % (long_name, short_name))
    directives = keyword_rows(source, "directive_table")
    for word in directives:
        require("LANGUAGE", r"%%%s\b" % word, "statement %" + word)
    words = keyword_rows(source, "operator_table")
    for word in words:
        require("LANGUAGE", r"\b%s\b" % word, "word " + word)

    # An empty table means the parsing above went wrong, not that all is well.
    for what, found in (("error table", entries), ("option table", rows),
                        ("directive table", directives), ("operator table", words)):
        if not found:
            failures.append("no entries read from the %s" % what)
    for failure in failures:
        print("FAIL " + failure)
    if failures:
        return 1
    print("ok   %s documents %d diagnostics, %d options, %d statements and %d words"
          % (page, len(entries), len(rows), len(directives), len(words)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
