"""Texts that many end-to-end cases expect, written once, and the builder
of the common case: one source run through mxp, its expansion file and its
diagnostics."""

BANNER = "Morvex Macro Preprocessor, V1.11\n"
PROGRESS_NOTICE = "Processing ... One dot ('.') signifies ten lines.\n"

# Every diagnostic message by code, as printed: "%s" stands for the text
# argument, and a percent sign stands for itself.
MESSAGES = {
    8000: "Internal malfunction '%s' -- Contact Morvex Systems",
    8001: "Disk read failed (Return code = %s)",
    8002: "Out of memory",
    8003: "Macro stack not marked",
    8004: "Out of memory for macro '%s'",
    8005: "Out of memory for macro stack",
    8006: "Stack frame pop failure",
    8007: "Macro too long or missing %ENDM",
    8008: "No input file specified",
    8009: "Can't open input file '%s'",
    8010: "Can't create macro expansion file '%s'",
    8011: "Can't write macro expansion file '%s'",
    8012: "Include files nested too deeply",
    8013: "Can't write dependency file '%s'",
    8014: "Unknown TARGET '%s' -- use NASM or YASM",
    8015: "Unknown option '%s' -- see mxp --help",
    8016: "Bad or missing value for option '%s' -- see mxp --help",
    2000: "Can't open include file '%s'",
    2001: "Overflow in numeric constant",
    2002: "Illegal digit in number",
    2003: "Syntax error in number",
    2004: "String has no closing quote",
    2005: "String too long",
    2006: "Badly placed %ENDFOR",
    2007: "Badly placed %ENDM",
    2008: "Badly placed %ENDREPT",
    2009: "Badly placed %EXITM",
    2010: "Invalid formal parameter name",
    2011: "Runaway argument -- probably missing '>'",
    2012: "END statement encountered unexpectedly",
    2013: "This statement requires a label",
    2014: "%SWITCH statement without matching %ENDSW",
    2015: "%ENDIF missing",
    2016: "Too many formal parameters",
    2017: "Division by zero",
    2018: "Forward reference not allowed here",
    2019: "Missing argument in expression",
    2020: "Missing operator in expression",
    2021: "Missing right parenthesis in expression",
    2022: "NO prefix not allowed for option %s",
    2023: "Option %s requires a value",
    2024: "Option %s not allowed in program body",
    2025: "Option %s may only be set in environment or cmd line",
    2026: "Internal malfunction '%s' -- Contact Morvex Systems",
    1000: "Environment variable 'INCLUDE' has not been set",
    1001: "Illegal character in string",
    1002: "Label not allowed here",
    1003: "Missing END statement -- one has been inserted",
    1004: "Unrecognized junk at end of operand field",
    1005: "Undefined symbol '%s'",
    1006: "Syntax error",
    1007: "Value out of range",
    1008: "Can't define '%s' for the assembler",
    1009: "Unknown directive -- did you mean %s?",
}


def message(code, text=None):
    """The message of `code` with its text argument filled in."""
    return MESSAGES[code] if text is None else MESSAGES[code].replace("%s", text)


def names(source, expansion):
    """The file-name lines printed before processing unless QUIET is on."""
    return "\nPreprocessing  : %s\nMacro expansion: %s\n\n" % (source, expansion)


def console(source, expansion):
    """Standard output of a plain run without QUIET or VERBOSE."""
    return names(source, expansion) + "\n"


def verbose_head(source, expansion):
    """Start of standard output with VERBOSE: the banner, whose second line
    may say anything, the file names and the progress notice."""
    return [BANNER, ..., "\n" + names(source, expansion) + PROGRESS_NOTICE]


def crlf(*lines):
    """Lines ended by CR LF, as the program writes generated lines."""
    return "".join(line + "\r\n" for line in lines)


def in_file(name, line, severity, code, message):
    """A diagnostic line as written into the expansion file."""
    return "-----> %s:%u %s P%u: %s\r\n" % (name, line, severity, code, message)


def on_console(name, line, severity, code, message):
    """The same diagnostic as echoed on standard error."""
    return "%s:%u %s P%u: %s\n" % (name, line, severity, code, message)


class Diag:
    """Diagnostic `code` for line `line` of `name`, with the text argument
    `text`: `file` is its line in the expansion file, which follows the line
    written before it, and `console` its echo on standard error. With
    `written` clear it reaches the console only, as one raised after the
    last line written, which the flush at the end of the run reports."""

    def __init__(self, line, code, text=None, name="A.asm", written=True):
        severity = "Error  " if code >= 2000 else "Warning"
        said = message(code, text)
        self.file = in_file(name, line, severity, code, said) if written else ""
        self.console = on_console(name, line, severity, code, said)


def missing_end(name, line):
    """The inserted END line with its warning, and the warning's echo."""
    warning = Diag(line, 1003, name=name)
    return "\tEND\r\n" + warning.file, warning.console


def text(*items):
    """Items joined into one text: a str is a line, ended by CR LF unless
    it ends in a line feed already; bytes are taken as they are (for lines
    with their own end); a Diag stands for its expansion-file line."""
    out = []
    for item in items:
        if isinstance(item, Diag):
            out.append(item.file)
        elif isinstance(item, bytes):
            out.append(item.decode("latin-1"))
        else:
            out.append(item if item.endswith("\n") else item + "\r\n")
    return "".join(out)


def commented(*lines):
    """Lines as the program writes the statements it carries out."""
    return [";" + line for line in lines]


def expansion(call, *lines, diag=None, off="\tlistoff", on="\tliston"):
    """A macro call line with its listing-control frame around the expanded
    lines; `diag` is reported with the call line."""
    head = [call] + ([diag] if diag else [])
    return head + [off] + list(lines) + [on]


def case(name, source, written, args=(), files=None, quiet=False, env=None,
         stdout=None, stderr=None, note=None):
    """A run of A.asm. `source` and `written` are texts, or lists of text()
    items; standard error holds the echoes of the Diag entries in a list
    `written` unless `stderr` is given. `files` are laid out beside the
    source. With `quiet` the run has the option QUIET and shows nothing on
    standard output; otherwise `stdout` defaults to the plain file-name
    lines."""
    if not isinstance(source, str):
        source = text(*source)
    if not isinstance(written, str):
        if stderr is None:
            stderr = "".join(item.console for item in written if isinstance(item, Diag))
        written = text(*written)
    if stdout is None:
        stdout = "" if quiet else console("A.asm", "A.mxp")
    if stderr is None:
        stderr = ""
    built = {"name": name, "files": {"A.asm": source} | (files or {}),
             "args": ["A.asm"] + (["QUIET"] if quiet else []) + list(args),
             "outputs": {"A.mxp": written}, "stdout": stdout, "stderr": stderr,
             "note": note}
    if env is not None:
        built["env"] = env
    return built
