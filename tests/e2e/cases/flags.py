"""Flags as compilers take them: -o, -I, -D, -q, -v, --strict, --target,
-MF/--depfile, -MD, anywhere on the line, with the value joined or as the
next word; '--' ends them. A word that begins with '-' and is no flag, or a
flag without its value or with a bad one (quoted as typed), is fatal before
any file is created, and so is an unknown option word once STRICT is on.
-o names a file exactly, NUL and CON included; -o - is standard output,
with a dependency file named after the source, as compilers name it."""

from mxpcase import BANNER, PROGRESS_NOTICE, Diag, console, crlf, message

SOURCE = crlf("\t%IF X EQ 5", "\tDB 5", "\t%ELSE", "\tDB 0", "\t%ENDIF", "\tEND")
WRITTEN = crlf(";\t%IF X EQ 5", "\tDB 5", ";\t%ELSE", ";\tDB 0", ";\t%ENDIF", "\tEND")
# X unknown: the forward reference is reported, the %IF false.
WRITTEN_NO_X = (crlf(";\t%IF X EQ 5") + Diag(1, 2018).file
                + crlf(";\tDB 5", ";\t%ELSE", "\tDB 0", ";\t%ENDIF", "\tEND"))
WRITTEN_X_ZERO = crlf(";\t%IF X EQ 5", ";\tDB 5", ";\t%ELSE", "\tDB 0", ";\t%ENDIF", "\tEND")
PLAIN = "\tDB 1\r\n\tEND\r\n"


def fatal(code, text):
    return "Fatal Error P%u: %s" % (code, message(code, text))


def run(name, args, outputs, stdout="", stderr="", status=0, files=None, env=None, note=None):
    built = {"name": name, "files": {"A.asm": SOURCE} | (files or {}), "args": args,
             "outputs": outputs, "stdout": stdout, "stderr": stderr, "status": status,
             "note": note}
    if env is not None:
        built["env"] = env
    return built


def refused(name, args, code, text, files=None, note=None):
    """A fatal error before anything is read or created."""
    return run(name, args, {"A.mxp": None, "A.d": None, "OUT": None}, stderr=fatal(code, text),
               status=1, files=files, note=note)


def search(name, args, env, found):
    """%INCLUDE <b.inc> with B.INC in directories one/ and two/."""
    return run(name, args, {"A.mxp": crlf("$SETLNSRCH(B.INC);\t%INCLUDE <b.inc>", found, "$RESETLN", "\tEND")},
               files={"A.asm": "\t%INCLUDE <b.inc>\r\n\tEND\r\n", "one/B.INC": "\tDB 1\r\n",
                      "two/B.INC": "\tDB 2\r\n"}, env=env)


CASES = [
    # Where flags stand, and their value forms.
    *(run("-D defines a symbol: " + " ".join(args), args, {"A.mxp": WRITTEN})
      for args in (["-q", "-D", "X=5", "A.asm"], ["A.asm", "-q", "-DX=5"],
                   ["A.asm", "--define=x=5", "--quiet"], ["A.asm", "--define", "X=101B", "QUIET"],
                   ["--quiet", "A.asm", "DF=X,4", "-DX=5"], ["A.asm", "-q", "-D_X=1", "-DX=5Q"],
                   ["A.asm", "-q", "-D", "X=005H"])),
    run("-D without a value defines 1", ["A.asm", "-q", "-DX", "DF=X,0", "-DX"],
        {"A.mxp": WRITTEN.replace("EQ 5", "EQ 1")},
        files={"A.asm": SOURCE.replace("EQ 5", "EQ 1")}),
    run("option words and flags apply in order: the last DEFINE wins", ["A.asm", "-q", "-DX=5", "DF=X,0"],
        {"A.mxp": WRITTEN_X_ZERO}),
    run("-D reads its value as DEFINE does: a bad digit is reported with the first line",
        ["A.asm", "-q", "-DX=5A"], {"A.mxp": crlf(";\t%IF X EQ 5") + Diag(1, 2002).file
                                    + crlf(";\tDB 5", ";\t%ELSE", "\tDB 0", ";\t%ENDIF", "\tEND")},
        stderr=Diag(1, 2002).console),
    run("-q and --quiet are QUIET, -v and --verbose VERBOSE", ["-v", "A.asm", "--verbose", "-q"],
        {"A.mxp": WRITTEN_NO_X}, stdout=[BANNER, ..., "\n" + PROGRESS_NOTICE + "\n"], stderr=Diag(1, 2018).console,
        note="VERBOSE puts a line end before the diagnostics"),
    run("after '--' no word is a flag: a source named -B.asm", ["-q", "--", "-B.asm", "-o"],
        {"-B.mxp": PLAIN}, files={"-B.asm": PLAIN}),

    # -o and MACFILE.
    run("-o names the expansion file exactly: no extension is added", ["A.asm", "-q", "-o", "OUT"],
        {"OUT": WRITTEN_NO_X, "A.mxp": None}, stderr=Diag(1, 2018).console),
    run("-o joined to its value, in a directory", ["A.asm", "-q", "-oout/a.lst"],
        {"out/a.lst": PLAIN, "A.mxp": None}, files={"A.asm": PLAIN, "out": {"dir": True}}),
    run("--output=FILE, then MACFILE: the later wins", ["A.asm", "-q", "--output=OUT", "MF=B"],
        {"B.mxp": PLAIN, "OUT": None}, files={"A.asm": PLAIN}),
    run("MACFILE, then --output FILE: the later wins", ["A.asm", "-q", "MF=B", "--output", "OUT"],
        {"OUT": PLAIN, "B.mxp": None}, files={"A.asm": PLAIN}),
    run("-o - writes to standard output", ["A.asm", "-q", "-o", "-"], {"A.mxp": None, "-": None},
        stdout=PLAIN, files={"A.asm": PLAIN}),
    *(run("-o %s names a file, as any name" % name, ["A.asm", "-q", "-o", name], {name: PLAIN, "A.mxp": None},
          files={"A.asm": PLAIN}) | {"posix_only": "Windows takes NUL and CON for its devices"}
      for name in ("NUL", "con", "CON.mxp")),
    run("-o NUL is the system's empty device on Windows", ["A.asm", "-q", "-o", "NUL"],
        {"NUL": None, "A.mxp": None}, files={"A.asm": PLAIN})
    | {"windows_only": "Windows takes NUL for its device wherever it stands"},

    # -I: the search list, after INCLUDE's directories.
    search("-I makes the search list: no warning for an unset INCLUDE", ["A.asm", "-q", "-I", "two"], None,
           "\tDB 2"),
    search("-I DIR is searched after INCLUDE's directories", ["A.asm", "-q", "-Itwo"], {"INCLUDE": "one"},
           "\tDB 1"),
    search("several -I are searched in order", ["A.asm", "-q", "--include-dir=nowhere", "-I", "two/", "-Ione"],
           None, "\tDB 2"),

    # --strict, --target, the dependency file.
    run("--strict is STRICT", ["A.asm", "-q", "--strict"], {"A.mxp": WRITTEN_NO_X},
        stderr=Diag(1, 2018).console, status=2),
    run("--target=nasm is TARGET=NASM", ["A.asm", "-q", "--target=nasm", "-DX=5"],
        {"A.mxp": "%line 0+1 A.asm\r\n" + WRITTEN.replace("\tEND", ";\tEND")}),
    refused("--target with no assembler's name is fatal 8014", ["A.asm", "--target", "tasm"], 8014, "tasm"),
    run("-MD writes the dependency file beside the expansion file", ["A.asm", "-q", "-MD", "-o", "OUT.LST"],
        {"OUT.d": "OUT.LST: A.asm\n", "OUT.LST": PLAIN}, files={"A.asm": PLAIN}),
    run("-MD without -o: the expansion file's name with .d", ["-MD", "A.asm", "-q"],
        {"A.d": "A.mxp: A.asm\n", "A.mxp": PLAIN}, files={"A.asm": PLAIN}),
    *(run("-MD with the expansion on standard output: the source's name with .d, the default expansion "
          "in its rule: " + " ".join(args), args, {"prog.d": "prog.mxp: src/prog.asm\n", "CON.d": None,
                                                   "-.d": None, "src/prog.d": None},
          stdout=PLAIN, files={"src/prog.asm": PLAIN})
      for args in (["-q", "-MD", "-o", "-", "src/prog.asm"], ["src/prog.asm", "-q", "MF=CON", "-MD"])),
    run("-MD with -o CON: beside the file CON", ["A.asm", "-q", "-MD", "-o", "CON"],
        {"CON": PLAIN, "CON.d": "CON: A.asm\n"}, files={"A.asm": PLAIN})
    | {"posix_only": "Windows takes CON for its console"},
    run("-MF names the dependency file, also with -MD", ["A.asm", "-q", "-MD", "-MF", "deps"],
        {"deps": "A.mxp: A.asm\n", "A.d": None}, files={"A.asm": PLAIN}),
    run("--depfile=FILE is DEPFILE", ["A.asm", "-q", "--depfile=deps"],
        {"deps": "A.mxp: A.asm\n"}, files={"A.asm": PLAIN}),

    # Refused before anything is created.
    *(refused("an unknown flag is fatal 8015: " + " ".join(args), args, 8015, word)
      for args, word in ((["A.asm", "-x"], "-x"), (["-o", "OUT", "A.asm", "--quiet=1"], "--quiet=1"),
                         (["A.asm", "QUIET", "-"], "-"), (["A.asm", "--outputs=OUT"], "--outputs=OUT"),
                         (["-MDX", "A.asm"], "-MDX"), (["A.asm", "VERBOSE", "-O", "OUT"], "-O"))),
    refused("an unknown flag comes before a missing source", ["-x"], 8015, "-x"),
    *(refused("a flag without its value is fatal 8016: " + " ".join(args), args, 8016, flag)
      for args, flag in ((["A.asm", "-o"], "-o"), (["A.asm", "--output="], "--output="),
                         (["A.asm", "-I", ""], "-I"), (["A.asm", "--target="], "--target="),
                         (["A.asm", "-MF"], "-MF"))),
    # A bad value of -D: no name, or a value that is no number; the flag
    # quoted as typed.
    *(refused("-D with a bad value is fatal 8016: " + " ".join(args), ["A.asm"] + args, 8016, typed)
      for args, typed in ((["-D", "=5"], "-D =5"), (["-D", "A-B"], "-D A-B"), (["-D", "+X"], "-D +X"),
                          (["-D", "3X"], "-D 3X"), (["-D3X"], "-D3X"), (["--define=3X"], "--define=3X"),
                          (["-D", "X=zz"], "-D X=zz"), (["-DX="], "-DX="), (["--define", "X=FFH"], "--define X=FFH"),
                          (["--define=X,5"], "--define=X,5"), (["-D", "X=5 6"], "-D X=5 6"))),
    *(refused("with STRICT an unknown option word is fatal 8015: " + " ".join(args), args, 8015, "STRCT")
      for args in (["A.asm", "STRCT", "--strict"], ["A.asm", "STRICT", "STRCT", "QUIT"], ["--strict", "A.asm", "STRCT"])),
    run("without STRICT an unknown option word is ignored", ["A.asm", "STRCT", "-q"], {"A.mxp": WRITTEN_NO_X},
        stderr=Diag(1, 2018).console),
    run("with STRICT turned off again, too", ["A.asm", "--strict", "STRCT", "NOSTRICT"],
        {"A.mxp": WRITTEN_NO_X}, stdout=console("A.asm", "A.mxp"), stderr=Diag(1, 2018).console),
]
