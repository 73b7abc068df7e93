"""File names: completing the source name, finding files without regard to
case, and where the MACFILE value puts the expansion file."""

from mxpcase import console, missing_end, names


def source(tag):
    """A source whose first line tells which file was read."""
    return "; %s\r\n\tEND\r\n" % tag


def run(name, files, args, shown_source, shown_expansion, outputs, note=None):
    """A successful run; `outputs` maps host paths to expected contents."""
    return {"name": name, "files": files, "args": args, "outputs": outputs,
            "stdout": console(shown_source, shown_expansion), "stderr": "",
            "note": note}


A = {"A.asm": source("A.asm")}

CASES = [
    # Completing the source name with ".asm".
    run("PROG with a file named exactly PROG reads PROG",
        {"PROG": source("PROG"), "PROG.asm": source("PROG.asm")}, ["PROG"],
        "PROG", "PROG.mxp", {"PROG.mxp": source("PROG")}),
    run("PROG without a file named PROG reads PROG.asm",
        {"PROG.asm": source("PROG.asm")}, ["PROG"],
        "PROG.asm", "PROG.mxp", {"PROG.mxp": source("PROG.asm")}),
    run("a typed extension is kept", {"PROG.src": source("PROG.src")}, ["PROG.src"],
        "PROG.src", "PROG.mxp", {"PROG.mxp": source("PROG.src")}),
    run("a dot in a directory name is no extension",
        {"v1.0/prog.asm": source("v1.0")}, ["v1.0/prog"],
        "v1.0/prog.asm", "prog.mxp", {"prog.mxp": source("v1.0"), "v1.0/prog.mxp": None}),
    run("the extension starts at the last dot", {"a.b.asm": source("a.b")}, ["a.b.asm"],
        "a.b.asm", "a.b.mxp", {"a.b.mxp": source("a.b")}),
    run("long base names are kept whole",
        {"averylongname.asm": source("long")}, ["averylongname"],
        "averylongname.asm", "averylongname.mxp",
        {"averylongname.mxp": source("long")}),

    # Sources in other directories; the expansion file lands in the current one.
    run("source in a subdirectory", {"sub/A.asm": source("sub")}, ["sub/A.asm"],
        "sub/A.asm", "A.mxp", {"A.mxp": source("sub"), "sub/A.mxp": None}),
    run("backslash separates directories", {"sub/A.asm": source("sub")}, ["sub\\A"],
        "sub\\A.asm", "A.mxp", {"A.mxp": source("sub"), "sub/A.mxp": None},
        "names keep the text as typed"),
    run("source in a subdirectory named X.mxp",
        {"sub/X.mxp": source("X")}, ["sub/X.mxp"],
        "sub/X.mxp", "X.mxp", {"X.mxp": source("X"), "sub/X.mxp": source("X")}),

    # Opening a file looks names up without regard to case when no file of
    # exactly that name exists.
    run("source found without regard to case", {"PROG.ASM": source("upper")},
        ["prog.asm"], "prog.asm", "prog.mxp", {"prog.mxp": source("upper")}),
    run("each directory found without regard to case",
        {"Sub/Dir/Prog.Asm": source("mixed")}, ["SUB/dir/PROG.asm"],
        "SUB/dir/PROG.asm", "PROG.mxp", {"PROG.mxp": source("mixed")}),
    run("completed name found without regard to case", {"PROG.ASM": source("upper")},
        ["prog"], "prog.asm", "prog.mxp", {"prog.mxp": source("upper")}),
    dict(run("a file of exactly the name wins",
             {"prog.asm": source("exact"), "PROG.ASM": source("other")}, ["prog.asm"],
             "prog.asm", "prog.mxp", {"prog.mxp": source("exact")}),
         posix_only="names that differ only in case cannot both exist on Windows"),

    # MACFILE naming a directory, a path or a device.
    run("MACFILE naming a directory puts the file in it",
        A | {"sub": {"dir": True}}, ["A.asm", "MF=sub"],
        "A.asm", "sub\\A.mxp", {"sub/A.mxp": source("A.asm"), "A.mxp": None}),
    run("MACFILE naming a directory with a dot in its name",
        A | {"sub.d": {"dir": True}}, ["A.asm", "MF=sub.d"],
        "A.asm", "sub.d\\A.mxp", {"sub.d/A.mxp": source("A.asm")}),
    run("MACFILE ending in a slash", A | {"sub": {"dir": True}}, ["A.asm", "MF=sub/"],
        "A.asm", "sub/A.mxp", {"sub/A.mxp": source("A.asm")}),
    run("MACFILE ending in a backslash", A | {"sub": {"dir": True}},
        ["A.asm", "MF=sub\\"], "A.asm", "sub\\A.mxp", {"sub/A.mxp": source("A.asm")}),
    run("MACFILE with directory, name and extension", A | {"sub": {"dir": True}},
        ["A.asm", "MF=sub/OUT.LST"], "A.asm", "sub/OUT.LST",
        {"sub/OUT.LST": source("A.asm")}),
    run("MACFILE with directory and name", A | {"sub": {"dir": True}},
        ["A.asm", "MF=sub\\OUT"], "A.asm", "sub\\OUT.mxp",
        {"sub/OUT.mxp": source("A.asm")}),
    run("MACFILE naming no directory takes the name", A, ["A.asm", "MF=OUT"],
        "A.asm", "OUT.mxp", {"OUT.mxp": source("A.asm"), "A.mxp": None}),
    run("MACFILE directory for a source in another directory",
        {"src/A.asm": source("src"), "out": {"dir": True}}, ["src/A.asm", "MF=out"],
        "src/A.asm", "out\\A.mxp", {"out/A.mxp": source("src"), "src/A.mxp": None}),
    run("MACFILE extension alone for a source in another directory",
        {"src/A.asm": source("src")}, ["src/A.asm", "MF=.LST"],
        "src/A.asm", "A.LST", {"A.LST": source("src"), "src/A.LST": None}),
    run("MACFILE=NUL writes nothing", A, ["A.asm", "MF=nul"], "A.asm", "NUL",
        {"NUL": None, "nul": None, "A.mxp": None}),
    run("a device name in a MACFILE path is the device alone", A | {"sub": {"dir": True}},
        ["A.asm", "MF=sub\\Nul.txt"], "A.asm", "NUL",
        {"NUL": None, "sub/Nul.txt": None, "sub/NUL": None, "A.mxp": None}),
    {"name": "MACFILE=CON writes the expansion to standard output",
     "files": A, "args": ["A.asm", "MF=CON"],
     "outputs": {"CON": None, "A.mxp": None},
     "stdout": names("A.asm", "CON") + source("A.asm") + "\n", "stderr": ""},
    {"name": "MACFILE=con carries the diagnostic lines too",
     "files": {"A.asm": "\tNOP\r\n"}, "args": ["A.asm", "MF=con"],
     "outputs": {"con": None, "CON": None, "A.mxp": None},
     "stdout": names("A.asm", "CON") + "\tNOP\r\n" + missing_end("A.asm", 2)[0] + "\n",
     "stderr": missing_end("A.asm", 2)[1]},
]
