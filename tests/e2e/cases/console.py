"""What the console shows: banner, file names, progress notice and dots,
the closing line end, and diagnostics on standard error."""

from mxpcase import BANNER, PROGRESS_NOTICE, case, console, missing_end, verbose_head


def lines(count, end=True):
    """A source of `count` lines, the last of them END when `end` is set."""
    body = "".join("\tDB %d\r\n" % i for i in range(count - 1 if end else count))
    return body + ("\tEND\r\n" if end else "")


def run(name, count, args, stdout, end=True, note=None):
    source = lines(count, end)
    written, stderr = source, ""
    if not end:
        inserted, stderr = missing_end("A.asm", count + 1)
        written += inserted
    return case(name, source, written, args, stdout=stdout, stderr=stderr, note=note)


ROW = "." * 50 + "\n"

CASES = [
    run("plain run shows the file names and a closing line end", 3, [],
        "\nPreprocessing  : A.asm\nMacro expansion: A.mxp\n\n\n"),
    run("QUIET shows nothing", 3, ["QUIET"], ""),
    run("QUIET shows nothing even for 1000 lines", 1000, ["QUIET"], ""),
    run("VERBOSE shows banner, notice and no dot below ten lines", 9, ["VERBOSE"],
        verbose_head("A.asm", "A.mxp") + ["\n"]),
    run("one dot per ten lines", 10, ["VERBOSE"],
        verbose_head("A.asm", "A.mxp") + [".\n"]),
    run("19 lines make one dot", 19, ["VERBOSE"],
        verbose_head("A.asm", "A.mxp") + [".\n"]),
    run("1000 lines make two rows of 50 dots", 1000, ["VERBOSE"],
        verbose_head("A.asm", "A.mxp") + [ROW + ROW + "\n"]),
    run("1010 lines start a third row", 1010, ["VERBOSE"],
        verbose_head("A.asm", "A.mxp") + [ROW + ROW + ".\n"]),
    run("QUIET VERBOSE keeps banner, notice and dots only", 500, ["QUIET", "VERBOSE"],
        [BANNER, ..., "\n" + PROGRESS_NOTICE + ROW]),
    run("the inserted END line counts for the dots", 9, ["VERBOSE"],
        verbose_head("A.asm", "A.mxp") + [".\n\n"], end=False,
        note="the tenth line is the inserted END; its warning first puts a "
             "line end on standard output"),
    run("VERBOSE puts a line end before each diagnostic", 3, ["VERBOSE"],
        verbose_head("A.asm", "A.mxp") + ["\n\n"], end=False),
    run("without VERBOSE a diagnostic adds nothing to standard output", 3, [],
        console("A.asm", "A.mxp"), end=False),
    run("QUIET does not silence diagnostics", 3, ["QUIET"], "", end=False),
    {"name": "lines after END make no dots",
     "files": {"A.asm": lines(5) + lines(200)}, "args": ["A.asm", "VERBOSE", "QUIET"],
     "outputs": {"A.mxp": lines(5)},
     "stdout": [BANNER, ..., "\n" + PROGRESS_NOTICE], "stderr": ""},
]
