"""A source that includes its own expansion file. The expansion file is
written through a 16384-byte, fully buffered stream:
when the include opens it, the disk holds every whole buffer of what has
been written so far, 16384 * floor(written / 16384) bytes, and the include
reads just that, its last line given CR LF when the cut falls
inside it. The expected files below are built by that rule: `Expansion`
keeps what has been written and plays the include."""

from mxpcase import case, console

BUFFER = 16384


def filler(size):
    """Plain CR LF lines adding up to exactly `size` bytes (at least 10): one
    comment line, then lines of 10 bytes."""
    count, rest = divmod(size, 10)
    return "; " + "-" * (6 + rest) + "\r\n" + "".join("\tDW %04d\r\n" % i for i in range(1, count))


def read_back(text):
    """The lines of a file that holds `text`, as they pass through: a last
    line without a line end gets CR LF. Every line of an
    expansion file read back here is plain: source lines, '$' control lines."""
    return text if text == "" or text.endswith("\n") else text + "\r\n"


class Expansion:
    """The expansion file as it is written, line by line."""

    def __init__(self):
        self.text = ""

    def write(self, text):
        self.text += text
        return self

    def include_own(self, control):
        """An include of the expansion file itself: its control line (with
        the commented statement) is written, then the file is opened and
        reads what is on disk, then the include ends."""
        self.write(control)
        on_disk = self.text[:len(self.text) // BUFFER * BUFFER]
        return self.write(read_back(on_disk) + "$RESETLN\r\n")


def own(name, before, statement, control, after="", note=None, files=None):
    """A.asm: `before`, the include line `statement`, `after`, END."""
    written = Expansion().write(before).include_own(control).write(after + "\tEND\r\n")
    return case(name, before + statement + after + "\tEND\r\n", written.text, files=files, note=note)


INCLUDE = "\t%INCLUDE\t'A.mxp'\r\n"
CONTROL = "$SETLN(A.mxp);" + INCLUDE


def twice():
    """Two includes: the second reads the file as it has grown since the
    first, not a copy kept from then."""
    before = filler(20000)
    middle = "\tDB\t'between'\r\n"
    written = (Expansion().write(before).include_own(CONTROL).write(middle)
               .include_own(CONTROL).write("\tEND\r\n"))
    source = before + INCLUDE + middle + INCLUDE + "\tEND\r\n"
    return case("included twice, the second include reads the grown file", source, written.text,
                note="at the second open the disk holds two whole buffers")


def from_include_file():
    """An include file B.INC includes the expansion file of A.asm."""
    before = filler(40000)
    inner = "\tDB\t1\r\n"
    written = (Expansion().write(before).write("$SETLN(B.INC);\t%INCLUDE\tB.INC\r\n" + inner)
               .include_own(CONTROL).write("\tDB\t2\r\n$RESETLN\r\n\tEND\r\n"))
    return case("an include file includes the expansion file", before + "\t%INCLUDE\tB.INC\r\n\tEND\r\n",
                written.text, files={"B.INC": inner + INCLUDE + "\tDB\t2\r\n"})


def under_macfile():
    """The expansion file named by MACFILE, included by that name, as the
    scanner upper-cases it (found whatever the case of the file)."""
    before = filler(3 * BUFFER + 500)
    statement = "\t%INCLUDE\tout.inc\r\n"
    written = Expansion().write(before).include_own("$SETLN(OUT.INC);" + statement).write("\tEND\r\n")
    return {"name": "an expansion file named by MACFILE and included by that name",
            "files": {"A.asm": before + statement + "\tEND\r\n"},
            "args": ["A.asm", "MF=out.inc"], "outputs": {"out.inc": written.text, "A.mxp": None},
            "stdout": console("A.asm", "out.inc"), "stderr": ""}


CASES = [
    own("before a whole buffer is written the file is read empty",
        "\tDB\t1\r\n\tDB\t2\r\n", INCLUDE, CONTROL, "\tDB\t3\r\n"),
    own("after more than one buffer the first 16384 bytes are read, the cut line ended",
        filler(20000), INCLUDE, CONTROL, "\tDB\t3\r\n",
        note="the disk holds one whole buffer; the cut falls inside a line"),
    own("a buffer filled by the include line itself is on disk",
        filler(BUFFER - len(CONTROL)), INCLUDE, CONTROL,
        note="16384 bytes written up to the open: the read includes the control line"),
    own("one byte short of a whole buffer, nothing is on disk",
        filler(BUFFER - 1 - len(CONTROL)), INCLUDE, CONTROL),
    own("a buffer filled but for the include line",
        filler(BUFFER - 10), INCLUDE, CONTROL,
        note="the disk holds the filler and the start of the control line"),
    twice(),
    from_include_file(),
    under_macfile(),
]
