"""Reading the source: line ends, Ctrl-Z, block boundaries, long lines, the
0xFF byte, the END statement and the END inserted when it is missing."""

from mxpcase import case, console, missing_end

BLOCK = 16384


def passes_through(name, source, note=None):
    """A source that ends with its own END comes out byte for byte."""
    return case(name, source, source, note=note)


def end_inserted(name, source, written, end_line, note=None):
    """A source without END: `written` is what comes out before the inserted
    END line, which is line `end_line` and carries warning 1003."""
    inserted, echo = missing_end("A.asm", end_line)
    return case(name, source, written + inserted, stderr=echo, note=note)


def filler(size):
    """Complete CR LF lines adding up to exactly `size` bytes (at least 10):
    size // 10 lines, all of 10 bytes but the first."""
    count, rest = divmod(size, 10)
    first = "; " + "-" * (6 + rest) + "\r\n"
    return first + "".join("\tDW %04d\r\n" % i for i in range(1, count))


def numbered(count):
    """`count` lines of different lengths, so block ends fall anywhere."""
    return "".join("\tDB %s\r\n" % ("7," * (i % 37) + "0") for i in range(count))


LONG = "; " + "A" * 99996 + "\r\n"          # 100000 bytes with its CR LF
STRADDLER = "\tDB 'this line straddles the block boundary'\r\n"

CASES = [
    # Plain lines and the END statement.
    passes_through("plain lines, comments and empty lines",
                   "; hello\r\n\r\nSTART:\tMOV AX,1\r\n  ; indented comment\r\n"
                   "\tNOP\t\t; trailing\r\n\tEND\r\n"),
    passes_through("END with a label and an operand ends the run",
                   "\tNOP\r\nSTART\tEND\tSTART ; go\r\n"),
    passes_through("lower-case end is the END statement", "\tnop\r\n\tend\r\n"),
    passes_through("END in column 1 is a label and passes through",
                   "END\r\nEND:\r\n\tENDS\r\n\tEND\r\n",
                   "a name in column 1 is a label, and ENDS is no keyword"),
    {"name": "text after END is never read",
     "files": {"A.asm": "\tNOP\r\n\tEND\r\nAFTER\r\n\xff\x1a\r\ntrailing"},
     "args": ["A.asm"], "outputs": {"A.mxp": "\tNOP\r\n\tEND\r\n"},
     "stdout": console("A.asm", "A.mxp"), "stderr": ""},

    # Line ends.
    passes_through("LF-only lines keep their LF", "\tNOP\n; c\n\n\tEND\n"),
    passes_through("CR LF and LF lines mixed", "\tNOP\r\n\tNOP\n\tNOP\r\n\tEND\n"),
    passes_through("a CR alone inside a line is data", "\tDB 1\r2\r\n\tEND\r\n"),
    end_inserted("generated lines end in CR LF after LF-only lines",
                 "\tNOP\n\tNOP\n", "\tNOP\n\tNOP\n", 3),
    {"name": "last line without line end gets CR LF",
     "files": {"A.asm": "\tNOP\r\n\tEND"}, "args": ["A.asm"],
     "outputs": {"A.mxp": "\tNOP\r\n\tEND\r\n"},
     "stdout": console("A.asm", "A.mxp"), "stderr": ""},
    end_inserted("last line without line end and no END", "\tNOP\r\n\tNOP",
                 "\tNOP\r\n\tNOP\r\n", 3),
    end_inserted("last line ending in a lone CR gets CR LF after it",
                 "\tNOP\r", "\tNOP\r\r\n", 2),

    # Missing END.
    end_inserted("missing END is inserted after the last line",
                 "\tNOP\r\n; last\r\n", "\tNOP\r\n; last\r\n", 3),
    end_inserted("empty file", "", "", 1),
    end_inserted("file of empty lines only", "\r\n\r\n", "\r\n\r\n", 3),

    # Ctrl-Z.
    end_inserted("Ctrl-Z at the end is dropped", "\tNOP\r\n\x1a", "\tNOP\r\n", 2),
    end_inserted("several Ctrl-Z at the end are dropped", "\tNOP\r\n\x1a\x1a\x1a",
                 "\tNOP\r\n", 2),
    end_inserted("Ctrl-Z right after the last line's text", "\tNOP\x1a",
                 "\tNOP\r\n", 2),
    end_inserted("file of Ctrl-Z only delivers no lines", "\x1a\x1a", "", 1),
    passes_through("Ctrl-Z inside the file is data",
                   "\tDB 1\x1a2\r\n\x1a\r\n\tEND\r\n"),

    # The 0xFF byte is data wherever it stands.
    passes_through("line beginning with 0xFF passes through",
                   "\tNOP\r\n\xffDB 1\r\n\xff\r\n\tNOP\r\n\tEND\r\n",
                   "0xFF marks no end of buffer: no line may be skipped"),
    passes_through("first line of the file begins with 0xFF",
                   "\xff\xfe\r\n\tEND\r\n"),
    end_inserted("0xFF lines are counted like other lines",
                 "\xff\r\n\xff\r\n\xff\r\n", "\xff\r\n\xff\r\n\xff\r\n", 4),
    end_inserted("line beginning with 0xFF at the start of the second block",
                 filler(BLOCK) + "\xffDB 2\r\n\tNOP\r\n",
                 filler(BLOCK) + "\xffDB 2\r\n\tNOP\r\n", BLOCK // 10 + 3),
    end_inserted("0xFF line carried over a block boundary",
                 filler(BLOCK - 10) + "\xff" + "x" * 20 + "\r\n\tNOP\r\n",
                 filler(BLOCK - 10) + "\xff" + "x" * 20 + "\r\n\tNOP\r\n",
                 (BLOCK - 10) // 10 + 3),

    # Block boundaries: every line is delivered once, whole, in order; the
    # line number of the inserted END shows that none was lost or repeated.
    end_inserted("line straddling the 16384-byte boundary",
                 filler(BLOCK - 4) + STRADDLER, filler(BLOCK - 4) + STRADDLER,
                 (BLOCK - 4) // 10 + 2),
    end_inserted("block ends exactly at a line end",
                 filler(BLOCK) + STRADDLER, filler(BLOCK) + STRADDLER,
                 BLOCK // 10 + 2),
    end_inserted("block ends between CR and LF",
                 filler(BLOCK - 10) + "\tDW 12345\r\n",
                 filler(BLOCK - 10) + "\tDW 12345\r\n", (BLOCK - 10) // 10 + 2),
    end_inserted("file of exactly one block", filler(BLOCK), filler(BLOCK),
                 BLOCK // 10 + 1),
    end_inserted("file of exactly one block without final line end",
                 filler(BLOCK - 10) + "\tDW 999999",
                 filler(BLOCK - 10) + "\tDW 999999\r\n",
                 BLOCK // 10 + 1),
    end_inserted("Ctrl-Z alone in the last block",
                 filler(BLOCK) + "\x1a", filler(BLOCK), BLOCK // 10 + 1),
    end_inserted("many blocks of lines of varied length",
                 numbered(4000), numbered(4000), 4001),
    {"name": "many blocks, then END and more blocks never read",
     "files": {"A.asm": numbered(4000) + "\tEND\r\n" + numbered(4000)[:-2]},
     "args": ["A.asm"], "outputs": {"A.mxp": numbered(4000) + "\tEND\r\n"},
     "stdout": console("A.asm", "A.mxp"), "stderr": ""},

    # Lines longer than the buffer are delivered whole.
    passes_through("line of 100000 bytes", LONG + "\tEND\r\n"),
    end_inserted("line of 100000 bytes between short lines",
                 "\tNOP\r\n" + LONG + "\tNOP\r\n", "\tNOP\r\n" + LONG + "\tNOP\r\n", 4),
    end_inserted("line of 100000 bytes after a partial block",
                 filler(BLOCK - 100) + LONG, filler(BLOCK - 100) + LONG,
                 (BLOCK - 100) // 10 + 2),
    end_inserted("line of 100000 bytes without line end", LONG[:-2],
                 LONG, 2),
    end_inserted("LF-only line of exactly one block", "x" * (BLOCK - 1) + "\n",
                 "x" * (BLOCK - 1) + "\n", 2),
    end_inserted("line one byte longer than a block", "x" * BLOCK + "\n",
                 "x" * BLOCK + "\n", 2),
]
