"""Console streams that fail: output errors on standard output and standard
error are ignored, so the expansion file, the other stream and the exit
status stay what they are with working streams. A stream that is closed
stays out of the files the run opens."""

from mxpcase import case, console, missing_end, verbose_head

# Enough lines for progress dots, and a diagnostic: the inserted END.
SOURCE = "".join("\tDB %d\r\n" % i for i in range(25))
INSERTED, WARNING = missing_end("A.asm", 26)
WRITTEN = SOURCE + INSERTED
VERBOSE_OUT = verbose_head("A.asm", "A.mxp") + ["..\n\n"]
POSIX_ONLY = "streams sent to /dev/full or closed by a POSIX shell"


def failing(name, stream, target, args, stdout=None, stderr=None, note=None):
    """A run of SOURCE with `stream` sent to `target` instead of captured."""
    built = case(name, SOURCE, WRITTEN, args, stdout=stdout, stderr=stderr, note=note)
    built[stream] = None
    built[stream + "_to"] = target
    built["posix_only"] = POSIX_ONLY
    return built


CASES = [
    failing("standard output on a full device: file, diagnostics and status unchanged",
            "stdout", "/dev/full", ["VERBOSE"], stderr=WARNING,
            note="every write of the banner, names, notice and dots fails; none "
                 "is retried and none ends the run"),
    failing("standard error on a full device: the diagnostic still reaches the file",
            "stderr", "/dev/full", ["VERBOSE"], stdout=VERBOSE_OUT),
    failing("standard output closed: no console text lands in the expansion file",
            "stdout", "closed", ["VERBOSE"], stderr=WARNING,
            note="the source is read whole and closed before the expansion file is "
                 "created, which would get descriptor 1 and the notice, dots and line "
                 "ends meant for the console"),
    failing("standard error closed: the diagnostic is in the expansion file once",
            "stderr", "closed", [], note="the expansion file would get descriptor 2 "
                                         "and the diagnostic's console echo"),
    {"name": "a fatal error with standard error on a full device still ends with status 1",
     "files": {}, "args": ["A.asm"], "stderr_to": "/dev/full",
     "outputs": {"A.mxp": None}, "stdout": console("A.asm", "A.mxp")[:-1], "status": 1,
     "note": "the fatal message is lost; the status tells", "posix_only": POSIX_ONLY},
]
