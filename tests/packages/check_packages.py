#!/usr/bin/env python3
"""Makes the packages of a build tree with CPack and checks them as a user
would meet them: installed or unpacked, the program runs the bundled
example and gives the expansion the end-to-end case expects.

Each package also holds the editor support of editors/ and the examples of
examples/, byte for byte: the Vim files load from where the package puts
them (in the .deb as the Vim package `mxp`, for `packadd mxp`) and take the
example for an mxp source, and the nasm example's Makefile runs the
package's program.

Usage:
  check_packages.py build CPACK CONFIG DIR    make the build's packages in DIR
  check_packages.py deb DIR                   install the .deb into a scratch
                                              root (dpkg -x) and run it
  check_packages.py lintian DIR               lintian finds no error in the .deb
  check_packages.py tgz DIR                   unpack the .tar.gz and run it
  check_packages.py zip DIR EMULATOR          unpack the .zip and run mxp.exe
                                              through EMULATOR (Wine)
With --with-lsp, each package also holds the language server mxp-lsp and
its manual, and the server answers an initialize.

Exits 77 (skipped) when a tool it needs is missing.
"""

import glob
import gzip
import json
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
LICENSE_LINE = b"License: MIT"
DEP5_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"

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
    wanted = VERSION_LINE + b"\n" + LICENSE_LINE + b"\n"
    checks.check("%s --version prints %s and its licence" % (label, VERSION_LINE.decode()),
                 [] if version == wanted else ["got %r" % proc.stdout])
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


def license_text():
    with open(os.path.join(SOURCE_DIR, "LICENSE"), "rb") as f:
        return f.read()


def dep5_problems(text):
    """What keeps the copyright file from being Debian's machine-readable
    format with the MIT licence (Expat, as Debian names it) of LICENSE: the
    Format line, a Files paragraph for every file, and the licence's own
    paragraph holding LICENSE's terms, its lines indented, its empty lines
    written " .". """
    problems = []
    paragraphs = text.decode("utf-8").rstrip("\n").split("\n\n")
    if not paragraphs[0].startswith("Format: %s\n" % DEP5_FORMAT):
        problems.append("the first paragraph has no Format: %s" % DEP5_FORMAT)
    if not any(p.startswith("Files: *\n") and "\nLicense: Expat" in p for p in paragraphs):
        problems.append("no paragraph 'Files: *' with 'License: Expat'")
    terms = license_text().decode("utf-8").rstrip("\n").split("\n\n")[2:]
    body = "\n .\n".join("\n".join(" " + line for line in p.split("\n")) for p in terms)
    if "License: Expat\n" + body not in paragraphs:
        problems.append("no paragraph 'License: Expat' with the terms of LICENSE")
    if not license_text().startswith(b"MIT License\n"):
        problems.append("LICENSE is not the MIT License")
    return problems


# The examples the packages hold, and what is packaged of editors/.
EXAMPLE_FILES = ["hello.asm", "nasm/Makefile", "nasm/dosbox-run.sh", "nasm/greet.asm",
                 "nasm/inc/dos.inc"]
EDITOR_SUFFIXES = (".vim", ".lua", ".json", ".js")
WITH_LSP = False  # set by --with-lsp
LSP_VERSION_LINE = b"mxp-lsp 1.11"


def source_files(folder):
    """The files of SOURCE_DIR/folder that are packaged, as paths relative
    to it."""
    if folder == "examples":
        return [os.path.normpath(name) for name in EXAMPLE_FILES]
    top = os.path.join(SOURCE_DIR, folder)
    found = []
    for directory, _, names in os.walk(top):
        for name in names:
            if name.endswith(EDITOR_SUFFIXES):
                found.append(os.path.relpath(os.path.join(directory, name), top))
    return sorted(found)


def check_same_files(checks, source, installed, label, executables=()):
    """installed holds the files of SOURCE_DIR/source, byte for byte and no
    others; those named in executables (relative paths) are executable,
    the others not."""
    problems = []
    wanted = source_files(source)
    if not os.path.isdir(installed):
        checks.check(label, ["%s is missing" % installed])
        return
    present = []
    for directory, _, names in os.walk(installed):
        for name in names:
            present.append(os.path.relpath(os.path.join(directory, name), installed))
    for extra in sorted(set(present) - set(wanted)):
        problems.append("%s is no file of %s" % (os.path.join(installed, extra), source))
    for name in wanted:
        path = os.path.join(installed, name)
        if not os.path.isfile(path):
            problems.append("%s is missing" % path)
            continue
        with open(path, "rb") as f, open(os.path.join(SOURCE_DIR, source, name), "rb") as g:
            if f.read() != g.read():
                problems.append("%s differs from %s" % (path, os.path.join(source, name)))
        if executables is not None and (name in executables) != os.access(path, os.X_OK):
            problems.append("%s is %sexecutable" % (path, "not " if name in executables else ""))
    checks.check(label, problems)


def check_editors_and_examples(checks, editors, examples, label, modes=True):
    """editors holds vim/ and vscode/ as editors/ does, examples the files
    of examples/ (dosbox-run.sh executable, when modes are checked)."""
    for editor in ("vim", "vscode"):
        check_same_files(checks, os.path.join("editors", editor), os.path.join(editors, editor),
                         "%s has the %s files" % (label, editor), () if modes else None)
    check_same_files(checks, "examples", examples, "%s has the examples" % label,
                     {os.path.join("nasm", "dosbox-run.sh")} if modes else None)


def vim_string(text):
    return "'" + text.replace("'", "''") + "'"


def check_vim_loads(checks, setup, example, label):
    """A Vim set up by the lines `setup`, on no other runtime files than its
    own, gives the example the file type mxp and mxp's syntax. Skipped
    without Vim."""
    vim = shutil.which("vim")
    if vim is None:
        print("skip %s: vim not found" % label)
        return
    with tempfile.TemporaryDirectory(prefix="mxp-vim-") as scratch:
        report = os.path.join(scratch, "report")
        script = os.path.join(scratch, "check.vim")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(
                ["set nocompatible", "set runtimepath=$VIMRUNTIME packpath="] + setup +
                ["filetype plugin on", "syntax on",
                 "execute 'edit ' . fnameescape(%s)" % vim_string(example),
                 "call writefile([&filetype, get(b:, 'current_syntax', '')], %s)" % vim_string(report),
                 "qall!"]) + "\n")
        subprocess.run([vim, "-N", "-u", "NONE", "-i", "NONE", "-n", "-es", "-S", script],
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        got = open(report).read().split() if os.path.exists(report) else []
    checks.check(label, [] if got == ["mxp", "mxp"] else
                 ["file type and syntax %s, expected mxp mxp" % (got or "not reported")])


def check_nasm_example(checks, examples, program_dir, label):
    """The nasm example, copied out of the package, makes its expansion with
    its Makefile and the package's program found on PATH. Skipped without
    make."""
    make = shutil.which("make")
    if make is None:
        print("skip %s: make not found" % label)
        return
    with tempfile.TemporaryDirectory(prefix="mxp-example-") as scratch:
        folder = os.path.join(scratch, "nasm")
        shutil.copytree(os.path.join(examples, "nasm"), folder)
        env = dict(os.environ, PATH=program_dir + os.pathsep + os.environ.get("PATH", ""))
        env.pop("MXP", None)
        proc = subprocess.run([make, "-C", folder, "greet.mxp"], env=env, capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=60)
        problems = []
        expansion = os.path.join(folder, "greet.mxp")
        if proc.returncode != 0:
            problems.append("make exited with %d: %s" % (proc.returncode,
                                                         (proc.stdout + proc.stderr).decode()))
        elif not os.path.isfile(expansion):
            problems.append("make wrote no greet.mxp")
        else:
            text = open(expansion, "rb").read()
            if not text.startswith(b"%line 0+1 greet.asm\r\n"):
                problems.append("greet.mxp does not start with its marker: %r" % text[:40])
            if b"\n%line 0+1 inc/dos.inc\r\n" not in text:
                problems.append("greet.mxp does not mark inc/dos.inc")
        checks.check(label, problems)


def lsp_session(command):
    """initialize, shutdown and exit through the server: problems."""
    bodies = [{"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}},
              {"jsonrpc": "2.0", "id": 2, "method": "shutdown"},
              {"jsonrpc": "2.0", "method": "exit"}]
    data = b"".join(b"Content-Length: %d\r\n\r\n%s" % (len(b), b)
                    for b in (json.dumps(m).encode() for m in bodies))
    proc = subprocess.run(command, input=data, capture_output=True, timeout=run_e2e.TIMEOUT_SECONDS)
    problems = []
    if proc.returncode != 0:
        problems.append("exit status %d" % proc.returncode)
    if b'"serverInfo":{"name":"mxp-lsp"' not in proc.stdout:
        problems.append("no initialize result: %r" % proc.stdout[:200])
    return problems


def check_server(checks, command, label, console_crlf=False):
    """The language server: --version, and a session."""
    proc = subprocess.run(command + ["--version"], capture_output=True,
                          stdin=subprocess.DEVNULL, timeout=run_e2e.TIMEOUT_SECONDS)
    version = proc.stdout.replace(b"\r\n", b"\n") if console_crlf else proc.stdout
    wanted = LSP_VERSION_LINE + b"\n" + LICENSE_LINE + b"\n"
    checks.check("%s --version prints %s and its licence" % (label, LSP_VERSION_LINE.decode()),
                 [] if version == wanted else ["got %r" % proc.stdout])
    checks.check("%s answers initialize, shutdown and exit" % label, lsp_session(command))


def check_unix_tree(checks, root, label):
    """A tree with bin/mxp and share/... as the packages lay it out."""
    check_program(checks, [os.path.join(root, "bin", "mxp")], label)
    if WITH_LSP:
        check_server(checks, [os.path.join(root, "bin", "mxp-lsp")], label + ": mxp-lsp")
        with open(os.path.join(SOURCE_DIR, "doc", "mxp-lsp.1"), "rb") as f:
            check_file(checks, os.path.join(root, "share", "man", "man1", "mxp-lsp.1.gz"), f.read(),
                       "%s has the manual page of mxp-lsp" % label)
    check_file(checks, os.path.join(root, "share", "man", "man1", "mxp.1.gz"),
               manual_page(), "%s has the manual page" % label)
    check_file(checks, os.path.join(root, "share", "doc", "mxp", "copyright"),
               copyright_text(), "%s has the copyright" % label)
    checks.check("%s: the copyright is machine-readable and names the MIT licence" % label,
                 dep5_problems(copyright_text()))
    changelog = os.path.join(root, "share", "doc", "mxp", "changelog.gz")
    problems = []
    if not os.path.isfile(changelog):
        problems.append("%s is missing" % changelog)
    elif not gzip.decompress(open(changelog, "rb").read()).startswith(b"mxp (1.11) "):
        problems.append("%s does not start with the entry of this version" % changelog)
    checks.check("%s has the changelog" % label, problems)
    examples = os.path.join(root, "share", "doc", "mxp", "examples")
    check_editors_and_examples(checks, os.path.join(root, "share", "mxp"), examples, label)
    check_nasm_example(checks, examples, os.path.join(root, "bin"),
                       "%s builds the expansion of its nasm example" % label)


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
        usr = os.path.join(root, "usr")
        check_unix_tree(checks, usr, "the installed package")
        # Debian's place for an optional Vim addon: a relative link.
        vimfiles = os.path.join(usr, "share", "vim", "vimfiles")
        link = os.path.join(vimfiles, "pack", "dist-bundle", "opt", "mxp")
        problems = []
        if not os.path.islink(link):
            problems.append("%s is no link" % link)
        elif os.path.isabs(os.readlink(link)):
            problems.append("%s links to an absolute path" % link)
        elif os.path.realpath(link) != os.path.realpath(os.path.join(usr, "share", "mxp", "vim")):
            problems.append("%s leads to %s" % (link, os.path.realpath(link)))
        checks.check("the installed package has the Vim package mxp", problems)
        check_vim_loads(checks, ["let &packpath = " + vim_string(vimfiles), "packadd mxp"],
                        os.path.join(usr, "share", "doc", "mxp", "examples", "nasm", "greet.asm"),
                        "Vim takes the example for mxp after packadd mxp")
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
        top = os.path.join(root, tops[0])
        check_unix_tree(checks, top, "the unpacked .tar.gz")
        check_vim_loads(checks, ["let &runtimepath .= ',' . " + vim_string(os.path.join(top, "share", "mxp", "vim"))],
                        os.path.join(top, "share", "doc", "mxp", "examples", "nasm", "greet.asm"),
                        "Vim takes the example for mxp with share/mxp/vim on its runtime path")
        programs = ["mxp", "mxp-lsp"] if WITH_LSP else ["mxp"]
        for name in programs:
            program = os.path.join(root, tops[0], "bin", name)
            checks.check("%s is linked statically" % name,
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
        check_file(checks, os.path.join(folder, "LICENSE.txt"), license_text(),
                   "the .zip has the licence, LICENSE.txt")
        if WITH_LSP:
            check_server(checks, [emulator, os.path.join(folder, "mxp-lsp.exe")], "mxp-lsp.exe from the .zip",
                         console_crlf=True)
            checks.check("the .zip has the manual of mxp-lsp as text",
                         [] if os.path.isfile(os.path.join(folder, "mxp-lsp.txt")) else ["mxp-lsp.txt is missing"])
        # File modes are Windows' own affair.
        check_editors_and_examples(checks, os.path.join(folder, "editors"),
                                   os.path.join(folder, "examples"), "the .zip", modes=False)
        check_vim_loads(checks, ["let &runtimepath .= ',' . " + vim_string(os.path.join(folder, "editors", "vim"))],
                        os.path.join(folder, "examples", "nasm", "greet.asm"),
                        "Vim takes the example for mxp with editors/vim on its runtime path")
    return checks.finish()


def main(argv):
    global WITH_LSP
    if "--with-lsp" in argv:
        argv.remove("--with-lsp")
        WITH_LSP = True
    commands = {"build": build, "deb": deb, "lintian": lintian, "tgz": tgz, "zip": zip_}
    if len(argv) < 2 or argv[0] not in commands:
        sys.exit(__doc__)
    return commands[argv[0]](*argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
