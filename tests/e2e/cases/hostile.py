"""Hostile input: control and non-ASCII bytes wherever they can stand, lines
of a megabyte, nesting ten thousand deep, runaway recursion and inclusion,
sources and include files that are no files, expansion files that cannot be
made or written, binary sources and very many names. Every case ends in a
stated way: a complete run with exit status 0, or a fatal error with status
1, never a crash or a hang."""

import random

from mxpcase import in_file, on_console, names

FATAL_8007 = "Macro too long or missing %ENDM"


class Diag:
    """A diagnostic for line `line` of `name`: its line in the expansion
    file and its echo on standard error."""

    def __init__(self, line, code, message, name="A.asm"):
        severity = "Error  " if code >= 2000 else "Warning"
        self.file = in_file(name, line, severity, code, message)
        self.console = on_console(name, line, severity, code, message)


def text(*items):
    """Lines ended by CR LF; a Diag stands for its expansion-file line."""
    return "".join(item.file if isinstance(item, Diag) else item + "\r\n"
                   for item in items)


def commented(*lines):
    return [";" + line for line in lines]


def call(line, *expanded, diag=None):
    """A macro call written at top level with its listing-control frame."""
    return [line] + ([diag] if diag else []) + ["\tlistoff"] + list(expanded) + ["\tliston"]


def run(name, source, written, diags=(), files=None, args=(), note=None):
    """A QUIET run of A.asm that reaches its end; `written` is the whole
    expansion file and standard error holds the echoes of `diags`."""
    return {"name": name, "files": dict(files or {}, **{"A.asm": source}),
            "args": ["A.asm", "QUIET"] + list(args), "outputs": {"A.mxp": written},
            "stdout": "", "stderr": "".join(d.console for d in diags), "note": note}


def fatal(name, source, stderr, written=None, files=None, note=None):
    """A QUIET run of A.asm ended by a fatal error; `written`, when given, is
    what the expansion file holds at that moment."""
    case = {"name": name, "files": dict(files or {}, **{"A.asm": source}),
            "args": ["A.asm", "QUIET"], "status": 1, "stdout": "", "stderr": stderr,
            "note": note}
    if written is not None:
        case["outputs"] = {"A.mxp": written}
    return case


# --- control bytes in lines, strings, bodies and arguments --------------------

ILLEGAL_CHAR = (1001, "Illegal character in string")
JUNK = (1004, "Unrecognized junk at end of operand field")

PLAIN_BYTES = ["\tDB\t1\x00,2", "\x00\tNOP", "\x01\x02\xff", "\xff\x00\x01",
               "L\x00\tEQU\t5"]

JUNK_LINES = ["X\tEQU\t1\x002", "\t%IF\tX EQ 1\xff", "\tDB\tX", "\t%ENDIF",
              "Y\tEQU\t2\x01", "\t%IF\tY EQ 2\x02", "\tDB\tY", "\t%ENDIF", "\tEND"]

SHOW = ["SHOW\t%MACRO\tV", "\tDW\tV", "\t%ENDM"]
STRINGS = SHOW + ["S1\tEQU\t'\x01\x02'", "\tSHOW\t%S1", "\tSHOW\t%'\xff\x7f'",
                  "\tSHOW\t%'\x00'", "\tSHOW\t'\x01\x02\xff'", "\tEND"]

BODY_BYTES = ["B\t%MACRO\tA", "\tDB\t\xff\x00A\x01\x02&A", "\t%ENDM"]

# --- megabyte lines ------------------------------------------------------------

MB = 1 << 20
BIG_DB = "\tDB\t" + "7," * (MB // 2) + "7"
BIG_LABEL = "A" * MB
BIG_SUM = "\t%IF\t" + "1+" * 500000 + "0"       # 500000 is 41248 modulo 65536

# --- ten thousand levels ---------------------------------------------------------

DEEP = 10000
IF0_NEST = (["\t%IF\t0"] * DEEP + ["\tDB\t1"] + ["\t%ENDIF"] * (DEEP - 1)
            + ["\t%ELSE", "\tDB\t2", "\t%ENDIF"])
IF1_NEST = (["\t%IF\t1"] * DEEP + ["\tDB\t1", "\t%ELSE", "\tDB\t2"]
            + ["\t%ENDIF"] * DEEP)
SWITCH_NEST = (["\t%SWITCH\t0"] * DEEP + ["\t%DEFAULT", "\tDB\t1"] + ["\t%ENDSW"] * (DEEP - 1)
               + ["\t%DEFAULT", "\tDB\t2", "\t%ENDSW"])
ELSEIF_CHAIN = ["\t%IF\t0"] + ["\t%ELSEIF\t0"] * DEEP + ["\t%ELSEIF\t1", "\tDB\t1",
                                                          "\t%ELSE", "\tDB\t2", "\t%ENDIF"]
REPT_NEST = ["\t%REPT\t1"] * DEEP + ["\tNOP"] + ["\t%ENDREPT"] * DEEP + ["\tEND"]

ANGLES = "<" * DEEP + "x" + ">" * DEEP
DB_MACRO = ["M\t%MACRO\tA", "\tDB\tA", "\t%ENDM"]


def parens(depth):
    return "(" * depth + "1" + ")" * depth


def condition(expr, holds, diag=None):
    """`%IF expr` around one line: run when `holds`, skipped otherwise."""
    source = text("\t%IF\t" + expr, "\tDB\t1", "\t%ENDIF", "\tEND")
    if holds:
        body = ["\tDB\t1", ";\t%ENDIF"]
    else:
        body = [";\tDB\t1", ";\t%ENDIF"]
    head = [";\t%IF\t" + expr] + ([diag] if diag else [])
    return source, text(*head, *body, "\tEND"), [diag] if diag else []


SYNTAX_1 = Diag(1, 1006, "Syntax error")

# --- runaway recursion and inclusion ------------------------------------------------

PING_PONG = ["PING\t%MACRO", "\tPONG", "\t%ENDM", "PONG\t%MACRO", "\tPING", "\t%ENDM",
             "\tPING", "\tEND"]
REPT_RECURSION = ["R\t%MACRO\tA", "\t%REPT\t2", "\tR\tA&A", "\t%ENDREPT", "\t%ENDM",
                  "\tR\tx", "\tEND"]
INCLUDE_IN_CALL = ["M\t%MACRO", "\t%INCLUDE\tX.INC", "\t%ENDM", "\tM", "\tEND"]
INCLUDE_SELF = "$SETLN(SELF.INC);\t%INCLUDE\tSELF.INC\r\n"

# --- sources that are not text -------------------------------------------------------

# Bytes that start no token beyond a one-character one (no name, number,
# string, directive or '$'), so that every line of such a source passes
# through as it stands; Ctrl-Z is left out since it is dropped at the end.
INERT = bytes(b for b in range(256)
              if not (chr(b).isalnum() and b < 128) and b not in b".?_%$@&'\"\x1a")


def inert_binary(size, seed):
    rng = random.Random(seed)
    return bytes(rng.choice(INERT) for _ in range(size)).decode("latin-1")


def as_read(data):
    """The lines of `data` as delivered: a last line without a line end gets
    CR LF; returns them and the number of the line after them."""
    written = data if data.endswith("\n") else data + "\r\n"
    return written, written.count("\n") + 1


INERT_SOURCE = inert_binary(200000, 6)
INERT_WRITTEN, INERT_END_LINE = as_read(INERT_SOURCE)
INERT_END = Diag(INERT_END_LINE, 1003, "Missing END statement -- one has been inserted")
NOISE = bytes(random.Random(66).getrandbits(8) for _ in range(300000)).decode("latin-1")

# --- very many names ------------------------------------------------------------------

MANY = 100000
MANY_SOURCE = text(*("S%d\tEQU\t%d" % (i, i) for i in range(MANY)),
                   *("M%d\t%%MACRO\tA\r\n\tDW\tA,%d\r\n\t%%ENDM" % (i, i) for i in range(MANY)),
                   *("\tM%d\t%%S%d" % (i, i) for i in range(MANY)), "\tEND")
MANY_WRITTEN = text(*("S%d\tEQU\t%d" % (i, i) for i in range(MANY)),
                    *(";M%d\t%%MACRO\tA\r\n;\tDW\tA,%d\r\n;\t%%ENDM" % (i, i)
                      for i in range(MANY)),
                    *("\t;M%d\t%%S%d\r\n\tlistoff\r\n\tDW\t%d,%d\r\n\tliston"
                      % (i, i, i % 65536, i) for i in range(MANY)),
                    "\tEND")


CASES = [
    # Bytes 0x00, 0x01, 0x02 and 0xFF are data in plain lines: nothing ends
    # a line but its line feed, and a label followed by a control byte is a
    # plain line, so L is not defined.
    run("control bytes in plain lines pass through",
        text(*PLAIN_BYTES, "\t%IFDEF\tL", "\tDB\t2", "\t%ENDIF", "\tEND"),
        text(*PLAIN_BYTES, ";\t%IFDEF\tL", ";\tDB\t2", ";\t%ENDIF", "\tEND")),
    run("a control byte ends an operand as junk",
        text(*JUNK_LINES),
        text(JUNK_LINES[0], Diag(1, *JUNK), ";" + JUNK_LINES[1], Diag(2, *JUNK),
             "\tDB\tX", ";\t%ENDIF", JUNK_LINES[4], Diag(5, *JUNK),
             ";" + JUNK_LINES[5], Diag(6, *JUNK), "\tDB\tY", ";\t%ENDIF", "\tEND"),
        [Diag(1, *JUNK), Diag(2, *JUNK), Diag(5, *JUNK), Diag(6, *JUNK)],
        note="X is 1 and Y is 2: the bytes after the numbers are not digits "
             "and do not end the line"),
    run("control bytes in strings give warning 1001 and count in the value",
        text(*STRINGS),
        text(*commented(*SHOW), STRINGS[3], Diag(4, *ILLEGAL_CHAR),
             *call("\t;SHOW\t%S1", "\tDW\t258"),
             *call("\t;SHOW\t%'\xff\x7f'", "\tDW\t65407", diag=Diag(6, *ILLEGAL_CHAR)),
             *call("\t;SHOW\t%'\x00'", "\tDW\t0", diag=Diag(7, *ILLEGAL_CHAR)),
             *call("\t;SHOW\t'\x01\x02\xff'", "\tDW\t'\x01\x02\xff'",
                   diag=Diag(8, *ILLEGAL_CHAR)),
             "\tEND"),
        [Diag(4, *ILLEGAL_CHAR), Diag(6, *ILLEGAL_CHAR), Diag(7, *ILLEGAL_CHAR),
         Diag(8, *ILLEGAL_CHAR)],
        note="'\\x01\\x02' is 0102H and '\\xff\\x7f' is 0FF7FH"),
    run("control bytes in a macro body and its argument replay as themselves",
        text(*BODY_BYTES, "\tB\tx\x01\x02\xff", "\tEND"),
        text(*commented(*BODY_BYTES),
             *call("\t;B\tx\x01\x02\xff",
                   "\tDB\t\xff\x00x\x01\x02\xff\x01\x02x\x01\x02\xff"),
             "\tEND"),
        note="source bytes 0x01 and 0x02 are no parameter references; the '&' "
             "before the second reference joins"),
    run("a NUL in a macro argument ends the argument's text",
        text(*DB_MACRO, "\tM\tx\x00y", "\tEND"),
        text(*commented(*DB_MACRO), *call("\t;M\tx\x00y", "\tDB\tx"), "\tEND"),
        note="the NUL is read into the argument as a token of its own, and "
             "argument texts end at their zero byte"),
    run("control bytes in a block body replay as themselves",
        text("\t%REPT\t2", "\tDB\t\x01\x02\x00\xff", "\t%ENDREPT", "\tEND"),
        text(";\t%REPT\t2", ";\tDB\t\x01\x02\x00\xff", ";\t%ENDREPT", "\tlistoff",
             "\tDB\t\x01\x02\x00\xff", "\tDB\t\x01\x02\x00\xff", "\tliston", "\tEND")),
    run("FOR CHARS walks control bytes and stops at a NUL",
        text("\t%FOR\tC CHARS \x01\x02\xff", "\tDB\tC", "\t%ENDFOR",
             "\t%FOR\tC CHARS A\x00B", "\tDB\tC", "\t%ENDFOR", "\tEND"),
        text(";\t%FOR\tC CHARS \x01\x02\xff", ";\tDB\tC", ";\t%ENDFOR", "\tlistoff",
             "\tDB\t\x01", "\tDB\t\x02", "\tDB\t\xff", "\tliston",
             ";\t%FOR\tC CHARS A\x00B", ";\tDB\tC", ";\t%ENDFOR", "\tlistoff",
             "\tDB\tA", "\tliston", "\tEND"),
        note="a character block goes on while the next character is not zero"),

    # Megabyte lines.
    run("a line of a megabyte passes through whole",
        text(BIG_DB, BIG_LABEL + "\tEQU\t7",
             "\t%IFDEF\t" + "A" * 31, "\tDB\t1", "\t%ENDIF",
             "\t%IFDEF\t" + "A" * 32, "\tDB\t2", "\t%ENDIF",
             BIG_SUM, "\tDB\t3", "\t%ENDIF", "\tEND"),
        text(BIG_DB, BIG_LABEL + "\tEQU\t7",
             ";\t%IFDEF\t" + "A" * 31, "\tDB\t1", ";\t%ENDIF",
             ";\t%IFDEF\t" + "A" * 32, ";\tDB\t2", ";\t%ENDIF",
             ";" + BIG_SUM, "\tDB\t3", ";\t%ENDIF", "\tEND"),
        note="a label of a megabyte defines its first 31 characters; a sum of "
             "500000 ones is 41248, true"),
    fatal("a megabyte line in a macro body ends with 8007",
          text("B\t%MACRO", BIG_DB, "\t%ENDM", "\tEND"),
          "Fatal Error P8007 (A.asm:2): " + FATAL_8007,
          text(";B\t%MACRO", ";" + BIG_DB),
          note="the line is written commented, then cannot be kept: a body is "
               "collected in the 64 KB expansion stack"),
    fatal("a megabyte macro argument ends with 8007",
          text(*DB_MACRO, "\tM\t<" + "x" * MB + ">", "\tEND"),
          "Fatal Error P8007 (A.asm:4): " + FATAL_8007,
          text(*commented(*DB_MACRO)),
          note="arguments are read before the call line is written"),
    fatal("a definition without its %ENDM that outgrows the stack ends with 8007",
          text("B\t%MACRO", *["\tDB\t%d" % i for i in range(20000)], "\tEND"),
          ["Fatal Error P8007 (A.asm:", ..., "): " + FATAL_8007]),

    # Ten thousand levels.
    run("10000 nested false conditionals are skipped with an exact count",
        text(*IF0_NEST, "\tEND"),
        text(*commented(*IF0_NEST[:-2]), "\tDB\t2", ";\t%ENDIF", "\tEND"),
        note="the 9999 inner %ENDIF lines leave the outermost block open, so "
             "its %ELSE is taken"),
    run("10000 nested true conditionals",
        text(*IF1_NEST, "\tEND"),
        text(*commented(*IF1_NEST[:DEEP]), "\tDB\t1",
             *commented(*IF1_NEST[DEEP + 1:]), "\tEND"),
        note="the %ELSE skips to the first %ENDIF; the other 9999 are stray"),
    run("10000 nested switches are skipped with an exact count",
        text(*SWITCH_NEST, "\tEND"),
        text(*commented(*SWITCH_NEST[:-2]), "\tDB\t2", ";\t%ENDSW", "\tEND"),
        note="only the %DEFAULT at the outermost level is taken"),
    run("a chain of 10000 false ELSEIF conditions",
        text(*ELSEIF_CHAIN, "\tEND"),
        text(*commented(*ELSEIF_CHAIN[:-4]), "\tDB\t1", *commented(*ELSEIF_CHAIN[-3:]),
             "\tEND")),
    fatal("10000 nested REPT blocks end with 8007",
          text(*REPT_NEST), ["Fatal Error P8007 (A.asm:", ..., "): " + FATAL_8007]),
    run("10000 nested angle brackets in an argument",
        text(*DB_MACRO, "\tM\t" + ANGLES, "\tEND"),
        text(*commented(*DB_MACRO), *call("\t;M\t" + ANGLES, "\tDB\t" + ANGLES[1:-1]),
             "\tEND"),
        note="only the outermost pair is not part of the argument"),
    run("10000 unclosed angle brackets give error 2011",
        text(*DB_MACRO, "\tM\t" + ANGLES[:DEEP + 1], "\tEND"),
        text(*commented(*DB_MACRO),
             *call("\t;M\t" + ANGLES[:DEEP + 1], "\tDB\t" + ANGLES[1:DEEP + 1],
                   diag=Diag(4, 2011, "Runaway argument -- probably missing '>'")),
             "\tEND"),
        [Diag(4, 2011, "Runaway argument -- probably missing '>'")]),
    run("97 nested parentheses evaluate", *condition(parens(97), True)),
    run("98 nested parentheses fill the expression stack",
        *condition(parens(98), False, SYNTAX_1),
        note="warning 1006, value 0; the error 2018 for the forward reference "
             "that the skipped expression leaves is a second diagnostic of the "
             "line and is not reported"),
    run("10000 nested parentheses", *condition(parens(DEEP), False, SYNTAX_1)),
    run("10000 signs", *condition("-" * DEEP + "1", False, SYNTAX_1)),

    # Runaway recursion and inclusion.
    fatal("two macros calling each other without end stop with 8007",
          text(*PING_PONG), "Fatal Error P8007 (A.asm:7): " + FATAL_8007),
    fatal("a macro recurring through a REPT block with a growing argument stops "
          "with 8007", text(*REPT_RECURSION),
          "Fatal Error P8007 (A.asm:6): " + FATAL_8007),
    fatal("an include file that includes itself stops at the sixth level",
          text("\t%INCLUDE\tSELF.INC", "\tEND"),
          "Fatal Error P8012 (SELF.INC:2): Include files nested too deeply",
          INCLUDE_SELF + ("\tDB\t1\r\n" + INCLUDE_SELF) * 5,
          files={"SELF.INC": text("\tDB\t1", "\t%INCLUDE\tSELF.INC")},
          note="five files are suspended when the sixth is to be opened"),

    fatal("a macro whose expansion includes a file that calls it",
          text(*INCLUDE_IN_CALL),
          "Fatal Error P8012 (X.INC:1): Include files nested too deeply",
          text(*commented(*INCLUDE_IN_CALL[:3]),
               *call("\t;M", "$SETLN(X.INC)") * 5,
               "\t;M", "\tlistoff", "$SETLN(X.INC)"),
          files={"X.INC": text("\tM")},
          note="the body's %ENDM is read before the include file, so each call "
               "ends and leaves one more include file open"),
    run("a block opened at the end of an include file closes in the includer",
        text("\t%INCLUDE\tX.INC", "\tNOP", "\t%ENDREPT", "\tEND"),
        text("$SETLN(X.INC);\t%INCLUDE\tX.INC", ";\t%REPT\t2", "$RESETLN", ";\tNOP",
             ";\t%ENDREPT", "\tlistoff", "\tNOP", "\tNOP", "\tliston", "\tEND"),
        files={"X.INC": text("\t%REPT\t2")}),

    # Sources and include files that are no files.
    {"name": "a source completed to a name that is a directory",
     "files": {"PROG.asm": {"dir": True}}, "args": ["PROG"], "status": 1,
     "outputs": {"PROG.mxp": None}, "stdout": names("PROG.asm", "PROG.mxp"),
     "stderr": "Fatal Error P8009 (PROG.asm:0): Can't open input file 'PROG.asm'"},
    run("an include file that is a directory",
        text("\t%INCLUDE\t'sub'", "\tNOP", "\tEND"),
        text("$SETLN(sub);\t%INCLUDE\t'sub'", "\tNOP",
             Diag(2, 2000, "Can't open include file 'sub'"), "\tEND"),
        [Diag(2, 2000, "Can't open include file 'sub'")], files={"sub": {"dir": True}},
        note="the open fails; nothing is read from the directory"),
    run("an include file through a dangling link",
        text("\t%INCLUDE\tLINK.INC", "\tNOP", "\tEND"),
        text("$SETLN(LINK.INC);\t%INCLUDE\tLINK.INC", "\tNOP",
             Diag(2, 2000, "Can't open include file 'LINK.INC'"), "\tEND"),
        [Diag(2, 2000, "Can't open include file 'LINK.INC'")],
        files={"LINK.INC": {"symlink": "nowhere/GONE.INC"}}),
    run("an include name too long for any file",
        text("\t%INCLUDE\t'" + "x" * 300 + "'", "\tNOP", "\tEND"),
        text("$SETLN(" + "x" * 256 + ");\t%INCLUDE\t'" + "x" * 300 + "'",
             Diag(1, 2005, "String too long"), "\tNOP",
             Diag(2, 2000, "Can't open include file '" + "x" * 31 + "'"), "\tEND"),
        [Diag(1, 2005, "String too long"),
         Diag(2, 2000, "Can't open include file '" + "x" * 31 + "'")],
        note="a string keeps 256 characters; the report cuts the name to 31"),
    run("an unquoted include name of 1000 characters",
        text("\t%INCLUDE\t" + "a" * 1000, "\tNOP", "\tEND"),
        text("$SETLN(" + "A" * 32 + ");\t%INCLUDE\t" + "a" * 1000, "\tNOP",
             Diag(2, 2000, "Can't open include file '" + "A" * 31 + "'"), "\tEND"),
        [Diag(2, 2000, "Can't open include file '" + "A" * 31 + "'")],
        note="a name token keeps 32 characters"),
    {"name": "a binary source of inert bytes passes through",
     "files": {"A.asm": INERT_SOURCE}, "args": ["A.asm", "QUIET"],
     "outputs": {"A.mxp": INERT_WRITTEN + text("\tEND", INERT_END)},
     "stdout": "", "stderr": INERT_END.console,
     "note": "no byte of it starts a name, number, string or directive"},
    {"name": "a source of random bytes ends normally",
     "files": {"A.asm": NOISE}, "args": ["A.asm", "QUIET"], "stdout": "",
     "note": "only the exit status is checked: the run must end without a crash"},

    # Expansion files that cannot be made or written.
    {"name": "MACFILE in a directory that does not exist, two levels down",
     "files": {"A.asm": text("\tNOP", "\tEND")}, "args": ["A.asm", "MF=no/dir/"],
     "status": 1, "outputs": {"no": None, "A.mxp": None},
     "stdout": names("A.asm", "no/dir/A.mxp"),
     "stderr": "Fatal Error P8010 (A.asm:0): Can't create macro expansion file "
               "'no/dir/A.mxp'"},
    {"name": "MACFILE under a plain file",
     "files": {"A.asm": text("\tNOP", "\tEND")}, "args": ["A.asm", "MF=A.asm/OUT"],
     "status": 1, "outputs": {"A.asm": text("\tNOP", "\tEND")},
     "stdout": names("A.asm", "A.asm/OUT.mxp"),
     "stderr": "Fatal Error P8010 (A.asm:0): Can't create macro expansion file "
               "'A.asm/OUT.mxp'"},
    {"name": "MACFILE that links to a full device, failing inside an expansion",
     "files": {"A.asm": text("\t%REPT\t5000", "\tDB\t1,2,3,4,5,6,7,8,9", "\t%ENDREPT",
                             "\tEND"),
               "OUT.LST": {"symlink": "/dev/full"}},
     "args": ["A.asm", "QUIET", "MF=OUT.LST"], "status": 1, "stdout": "",
     "stderr": ["Fatal Error P8011 (A.asm:", ..., "): Can't write macro expansion "
                "file 'OUT.LST'"]},

    # Very many names.
    run("100000 symbols and 100000 macros, each used once", MANY_SOURCE, MANY_WRITTEN,
        note="S99999 EQU 99999 holds 34463: numbers wrap modulo 65536"),
]
