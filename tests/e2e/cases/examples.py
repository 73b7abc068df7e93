"""The bundled examples expand as the README shows."""

import os

from mxpcase import console, crlf

EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        "..", "..", "..", "examples")

with open(os.path.join(EXAMPLES, "hello.asm"), "rb") as f:
    HELLO = f.read()


def greeting(msg, skip):
    """One expansion of PRINT inside the %REPT block: the call line keeps its
    indent, the body's comment lines and its %ENDM are not written."""
    return crlf("\t;PRINT\t'Hello, world!'",
                "\tlistoff",
                "\tJMP\tSHORT %s" % skip,
                "%s\tDB\t'Hello, world!',13,10,'$'" % msg,
                "%s:\tMOV\tDX,OFFSET %s" % (skip, msg),
                "\tMOV\tAH,09H\t\t; DOS: write string",
                "\tINT\t21H",
                "\tliston")


HELLO_MXP = (
    crlf("; hello.asm -- greets the world a few times under MS-DOS.",
         "; Run it through mxp, then assemble hello.mxp into a .COM program.",
         "",
         "TIMES\tEQU\t3\t\t; how many greetings",
         "",
         "; PRINT text: writes the text and a line end on the console.",
         ";PRINT\t%MACRO\tTEXT",
         ";\t%LOCAL\tMSG, SKIP",
         ";\tJMP\tSHORT SKIP",
         ";MSG\tDB\tTEXT,13,10,'$'",
         ";SKIP:\tMOV\tDX,OFFSET MSG",
         ";\tMOV\tAH,09H\t\t; DOS: write string",
         ";\tINT\t21H",
         ";\t%ENDM",
         "",
         "CODE\tSEGMENT",
         "\tASSUME\tCS:CODE,DS:CODE",
         "\tORG\t100H",
         "START:",
         ";\t%REPT\tTIMES",
         ";\tPRINT\t'Hello, world!'",
         ";\t%ENDREPT",
         "\tlistoff")
    + greeting("??0000", "??0001")
    + greeting("??0002", "??0003")
    + greeting("??0004", "??0005")
    + crlf("\tliston",
           "\tMOV\tAX,4C00H\t; DOS: exit with status 0",
           "\tINT\t21H",
           "CODE\tENDS",
           "\tEND\tSTART"))

CASES = [
    {"name": "hello.asm", "files": {"hello.asm": HELLO}, "args": ["hello.asm"],
     "outputs": {"hello.mxp": HELLO_MXP}, "stdout": console("hello.asm", "hello.mxp"),
     "stderr": ""},
    {"name": "hello.asm without listing directives",
     "files": {"hello.asm": HELLO}, "args": ["hello.asm", "NOADS", "QUIET"],
     "outputs": {"hello.mxp": HELLO_MXP.replace("\tlistoff", "").replace("\tliston", "")},
     "stdout": "", "stderr": ""},
]
