"""Texts that many end-to-end cases expect, written once."""

BANNER = "Morvex Macro Preprocessor, V1.11\n"
PROGRESS_NOTICE = "Processing ... One dot ('.') signifies ten lines.\n"
MISSING_END = "Missing END statement -- one has been inserted"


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


def missing_end(name, line):
    """The inserted END line with its warning, and the warning's echo."""
    return ("\tEND\r\n" + in_file(name, line, "Warning", 1003, MISSING_END),
            on_console(name, line, "Warning", 1003, MISSING_END))
