"""Device names where the two hosts part: on a POSIX host NUL, AUX or COM3
are file names like any other; on Windows NUL and CON are the system's own
devices, and no file can bear the name of another device, so such a name
is found nowhere and never opened. Each case here has its counterpart for
the other host. (The device names of MACFILE, which the run itself turns
into devices, behave alike on both: names.py and fatal.py.)"""

from mxpcase import Diag, case, names

SOURCE = "\tNOP\r\n\tEND\r\n"
POSIX_NAMES = "a POSIX host has no devices among its file names"
WINDOWS_DEVICES = "Windows takes the name for a device wherever it stands"


def include(title, name, files, written, **host):
    """`%INCLUDE 'name'` in A.asm with `files` beside it; `host` is the
    posix_only or windows_only key."""
    source = "\t%%INCLUDE '%s'\r\n\tEND\r\n" % name
    return case("an include named %s %s" % (name, title), source, written, files=files,
                quiet=True) | host


def read(title, name, files, *lines, **host):
    """The include read: its lines between the control lines."""
    return include(title, name, files,
                   ["$SETLN(%s);\t%%INCLUDE '%s'" % (name, name), *lines, "$RESETLN", "\tEND"],
                   **host)


def not_found(name, files):
    """Error 2000 for the include on Windows, reported with the END line."""
    problem = Diag(2, 2000, name)
    return include("is not found", name, files,
                   ["$SETLN(%s);\t%%INCLUDE '%s'" % (name, name), "\tEND", problem],
                   windows_only=WINDOWS_DEVICES)


NUL_FILE = {"NUL": "; the file NUL\r\n"}
AUX_FILE = {"sub/aux.inc": "; the file aux.inc\r\n"}

CASES = [
    # NUL read as an include file: the empty device on Windows.
    read("is the file", "NUL", NUL_FILE, "; the file NUL", posix_only=POSIX_NAMES),
    read("is the empty device", "NUL", NUL_FILE, windows_only=WINDOWS_DEVICES),
    read("is the empty device", "sub\\nul.inc", {},
         windows_only="with a directory and an extension the name is still the device"),

    # The name of another device: no file can have it on Windows.
    read("is the file", "sub\\aux.inc", AUX_FILE, "; the file aux.inc",
         posix_only=POSIX_NAMES),
    not_found("sub\\aux.inc", AUX_FILE),
    not_found("COM3", {"COM3": SOURCE}),

    # An expansion file named like a device that MACFILE does not know.
    {"name": "MACFILE=COM3 names a file", "files": {"A.asm": SOURCE},
     "args": ["A.asm", "MF=COM3"], "outputs": {"COM3.mxp": SOURCE},
     "stdout": names("A.asm", "COM3.mxp") + "\n", "stderr": "", "posix_only": POSIX_NAMES},
    {"name": "MACFILE=COM3 cannot be created", "files": {"A.asm": SOURCE},
     "args": ["A.asm", "MF=COM3"], "status": 1, "outputs": {"COM3.mxp": None},
     "stdout": names("A.asm", "COM3.mxp"),
     "stderr": "Fatal Error P8010 (A.asm:0): Can't create macro expansion file 'COM3.mxp'",
     "windows_only": WINDOWS_DEVICES + ", and a serial port is no expansion file"},
]
