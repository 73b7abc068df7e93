#!/usr/bin/env python3
"""Makes the packages of a build tree with CPack and checks them as a user
would meet them: installed or unpacked, the program runs the bundled
example and gives the expansion the end-to-end case expects.

Usage:
  check_packages.py build CPACK CONFIG DIR    make the build's packages in DIR
  check_packages.py deb DIR                   install the .deb into a scratch
                                              root (dpkg -x) and run it
  check_packages.py lintian DIR               lintian finds no error in the .deb
  check_packages.py tgz DIR                   unpack the .tar.gz and run it
  check_packages.py zip DIR EMULATOR          unpack the .zip and run mxp.exe
                                              through EMULATOR (Wine)

Exits 77 (skipped) when a tool it needs is missing.
"""

import glob
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.normpath(os.path.join(HERE, "..", ".."))
E2E = os.path.join(SOURCE_DIR, "tests", "e2e")
SKIPPED = 77
VERSION_LINE = b"mxp 1.11"

sys.path.insert(0, E2E)
import run_e2e  # noqa: E402  (beside the cases it runs)

EXAMPLE_CASES = run_e2e.load_cases(os.path.join(E2E, "cases", "examples.py"))


class Checks:
    """Collects failures and prints one line for each check."""

    def __init__(self):
        self.failed = 0
        self.passed = 0

    def check(self, what, problems):
        if problems:
            self.failed += 1
            print("FAIL " + what)
            for problem in problems:
                print("  " + problem)
        else:
            self.passed += 1
            print("ok   " + what)

    def finish(self):
        print("%d passed, %d failed" % (self.passed, self.failed))
        return 1 if self.failed else 0


def skip(why):
    print("skipped: " + why)
    return SKIPPED


def one_package(directory, pattern):
    found = glob.glob(os.path.join(directory, pattern))
    if len(found) != 1:
        sys.exit("expected one %s in %s, found %s" % (pattern, directory, found or "none"))
    return found[0]


def check_program(checks, command, label, console_crlf=False):
    """--version and the bundled example through `command`."""
    proc = subprocess.run(command + ["--version"], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=run_e2e.TIMEOUT_SECONDS)
    version = proc.stdout.replace(b"\r\n", b"\n") if console_crlf else proc.stdout
    checks.check("%s --version prints %s" % (label, VERSION_LINE.decode()),
                 [] if version == VERSION_LINE + b"\n" else ["got %r" % proc.stdout])
    for case in EXAMPLE_CASES:
        checks.check("%s expands %s" % (label, case["name"]),
                     run_e2e.run_case(command, case, console_crlf))


def check_file(checks, path, expected, label):
    if not os.path.isfile(path):
        checks.check(label, ["%s is missing" % path])
        return
    with open(path, "rb") as f:
        actual = f.read()
    if path.endswith(".gz"):
        actual = gzip.decompress(actual)
    checks.check(label, [] if actual == expected else ["%s differs" % path])


def manual_page():
    with open(os.path.join(SOURCE_DIR, "doc", "mxp.1"), "rb") as f:
        return f.read()


def copyright_text():
    with open(os.path.join(SOURCE_DIR, "packaging", "copyright"), "rb") as f:
        return f.read()


def check_unix_tree(checks, root, label):
    """A tree with bin/mxp and share/... as the packages lay it out."""
    check_program(checks, [os.path.join(root, "bin", "mxp")], label)
    check_file(checks, os.path.join(root, "share", "man", "man1", "mxp.1.gz"),
               manual_page(), "%s has the manual page" % label)
    check_file(checks, os.path.join(root, "share", "doc", "mxp", "copyright"),
               copyright_text(), "%s has the copyright" % label)
    changelog = os.path.join(root, "share", "doc", "mxp", "changelog.gz")
    problems = []
    if not os.path.isfile(changelog):
        problems.append("%s is missing" % changelog)
    elif not gzip.decompress(open(changelog, "rb").read()).startswith(b"mxp (1.11) "):
        problems.append("%s does not start with the entry of this version" % changelog)
    checks.check("%s has the changelog" % label, problems)


def is_static_elf(path):
    """True when the ELF program at path asks for no interpreter, that is
    for no dynamic loader (64-bit little-endian)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        return False
    phoff, = struct.unpack_from("<Q", data, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
    interp = 3
    return all(struct.unpack_from("<I", data, phoff + i * phentsize)[0] != interp
               for i in range(phnum))


def build(cpack, config, directory):
    shutil.rmtree(directory, ignore_errors=True)
    proc = subprocess.run([cpack, "--config", config, "-B", directory],
                          capture_output=True, text=True)
    print(proc.stdout + proc.stderr)
    return proc.returncode


def deb(directory):
    if not shutil.which("dpkg"):
        return skip("dpkg not installed")
    package = one_package(directory, "*.deb")
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="mxp-deb-") as root:
        subprocess.run(["dpkg", "-x", package, root], check=True)
        check_unix_tree(checks, os.path.join(root, "usr"), "the installed package")
    return checks.finish()


def lintian(directory):
    if not shutil.which("lintian"):
        return skip("lintian not installed")
    package = one_package(directory, "*.deb")
    proc = subprocess.run(["lintian", "--fail-on", "error", package],
                          capture_output=True, text=True)
    print(proc.stdout + proc.stderr)
    checks = Checks()
    checks.check("lintian finds no error in %s" % os.path.basename(package),
                 [] if proc.returncode == 0 else ["lintian exited with %d" % proc.returncode])
    return checks.finish()


def tgz(directory):
    package = one_package(directory, "*.tar.gz")
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="mxp-tgz-") as root:
        with tarfile.open(package) as archive:
            # The safe filter where this Python has it.
            extra = {"filter": "data"} if hasattr(tarfile, "data_filter") else {}
            archive.extractall(root, **extra)
        tops = os.listdir(root)
        checks.check("the .tar.gz holds one folder", [] if len(tops) == 1 else ["got %s" % tops])
        check_unix_tree(checks, os.path.join(root, tops[0]), "the unpacked .tar.gz")
        program = os.path.join(root, tops[0], "bin", "mxp")
        checks.check("the program is linked statically",
                     [] if is_static_elf(program) else ["%s needs a dynamic loader" % program])
    return checks.finish()


def zip_(directory, emulator):
    package = one_package(directory, "*.zip")
    if os.sep in emulator:
        emulator = os.path.abspath(emulator)  # the example runs elsewhere
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="mxp-zip-") as root:
        with zipfile.ZipFile(package) as archive:
            archive.extractall(root)
        tops = os.listdir(root)
        checks.check("the .zip holds one folder", [] if len(tops) == 1 else ["got %s" % tops])
        folder = os.path.join(root, tops[0])
        check_program(checks, [emulator, os.path.join(folder, "mxp.exe")],
                      "mxp.exe from the .zip", console_crlf=True)
        manual = os.path.join(folder, "mxp.txt")
        problems = []
        if not os.path.isfile(manual):
            problems.append("mxp.txt is missing")
        else:
            text = open(manual, "rb").read()
            if b"\r\nNAME\r\n" not in text or b"MACFILE" not in text:
                problems.append("mxp.txt is not the manual")
            if text.count(b"\n") != text.count(b"\r\n"):
                problems.append("mxp.txt has lines not ended by CR LF")
            if b"\x08" in text or b"\x1b" in text:
                problems.append("mxp.txt holds overstriking or escapes")
        checks.check("the .zip has the manual as text", problems)
    return checks.finish()


def main(argv):
    commands = {"build": build, "deb": deb, "lintian": lintian, "tgz": tgz, "zip": zip_}
    if len(argv) < 2 or argv[0] not in commands:
        sys.exit(__doc__)
    return commands[argv[0]](*argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
