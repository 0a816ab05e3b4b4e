#!/usr/bin/env python3
"""The Windows package as an administrator installs it, under wine.

CPack makes the zip from the build; it must hold zalprint.exe, RERADA.cmd,
INSTALL.txt (plain ASCII with CR LF line ends, naming every environment
variable, INI file, section and key the program reads) and the sample print
request, a copy of examples/suite. The zip is unpacked into a fresh folder of
a fresh wine prefix and installed as INSTALL.txt says: zalprint.exe into the
programs folder it names, on the program search path, with the suite's own
RERADA in place of RERADA.cmd (a logging RERADA.exe: the recorder, which also
stands in for ZIRIDU). Then INSTALL.txt's check runs as written: the sample is
copied where it says, and its command lines run in wine's cmd.exe on an
80 x 25 console. The sample folder must then hold one complete document of the
three-page sample, and nothing else new, and RERADA must have been run
exactly once, with that document's path. Last, the version resource of the
unpacked zalprint.exe is read back from its PE resources and must show the
project's version.

    install_test.py --wine WINE --cpack CPACK --config CPackConfig.cmake
                    --recorder RECORDER.exe --version X.Y --work DIR

WINEPREFIX names the prefix, which is made afresh.
"""

import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
EXAMPLE = os.path.join(SOURCE, "examples", "suite")
WINE_PREFIX_SCRIPT = os.path.join(SOURCE, "tests", "wine-prefix.sh")

sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
import zaltest  # noqa: E402
from zaltest import Failure, check  # noqa: E402

PROGRAMS = {"zalprint.exe", "RERADA.cmd", "INSTALL.txt"}

# What the program reads, by file: section and keys. INSTALL.txt must name
# each one ("Col0" stands for the Col keys of VeskTerm.ini).
VARIABLES = ["ZALTMP", "ZALEXE", "TERM", "COMSPEC"]
INI_KEYS = {
    "Sessio.ini": {"Menu": ["Titol", "Operador"], "Terminal": ["Dir"]},
    "VeskTerm.ini": {"Pantalla": ["Seleccio", "Col0"]},
    "ZalPrint.ini": {"Opcions": ["Mostrar", "Directori", "Keywords"]},
    "ZALPRINT.INI": {"Entrada": ["PerCorreu", "PrtTambe"]},
}


def step(name, start):
    print(f"ok    {name} ({time.monotonic() - start:.1f} s)", flush=True)


# ---- the zip ---------------------------------------------------------------------


def make_package(cpack, config, work):
    """Runs CPack with the build's configuration; the path of the zip it made."""
    out = os.path.join(work, "package")
    result = zaltest.run([cpack, "--config", config, "-B", out], dict(os.environ), work, 300)
    check(result.code == 0, "cpack: " + (result.stdout + result.stderr).decode(errors="replace"))
    zips = [n for n in os.listdir(out) if n.endswith(".zip")]
    check(len(zips) == 1, f"cpack made {zips}, want one zip")
    return os.path.join(out, zips[0])


def tree(folder):
    """Every file under folder, by its path with "/", to its bytes."""
    files = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder).replace(os.sep, "/")] = f.read()
    return files


def check_zip(package):
    """The zip's files: the programs, the notes and the sample, nothing else."""
    with zipfile.ZipFile(package) as z:
        files = {n: z.read(n) for n in z.namelist() if not n.endswith("/")}
    sample = {"sample/" + name: data for name, data in tree(EXAMPLE).items()}
    check(set(files) == PROGRAMS | set(sample),
          f"the zip holds {sorted(files)}, want {sorted(PROGRAMS | set(sample))}")
    changed = [name for name, data in sample.items() if files[name] != data]
    check(not changed, f"the zip's sample differs from examples/suite in {changed}")


def check_notes(notes):
    """INSTALL.txt: plain ASCII, CR LF line ends only, naming what the program reads."""
    check(all(b < 0x80 for b in notes), "INSTALL.txt holds non-ASCII bytes")
    check(notes.endswith(b"\r\n") and notes.count(b"\n") == notes.count(b"\r\n")
          and notes.count(b"\r") == notes.count(b"\r\n"),
          "INSTALL.txt has line ends other than CR LF")
    text = notes.decode("ascii")
    missing = [v for v in VARIABLES if not re.search(r"\b%s\b" % v, text)]
    for name, sections in INI_KEYS.items():
        missing += [name] if name not in text else []
        for section, keys in sections.items():
            missing += [f"[{section}]"] if f"[{section}]" not in text else []
            missing += [f"{name} {key}" for key in keys if key not in text]
    check(not missing, f"INSTALL.txt does not name {missing}")


def notes_section(text, title):
    """The text of one numbered section of INSTALL.txt, by its title."""
    heading = r"^\d+\. %s\r\n-+\r\n"
    m = re.search(r"(?ms)%s(.*?)(?=%s|\Z)" % (heading % re.escape(title), heading % "[^\r\n]*"),
                  text)
    check(m, f"INSTALL.txt has no section {title!r}")
    return m.group(1)


def windows_path(pattern, text, what):
    """A C: path that INSTALL.txt gives, found by pattern (group 1)."""
    m = re.search(pattern, text)
    check(m and m.group(1).upper().startswith("C:\\"), f"INSTALL.txt names no {what}")
    return m.group(1).rstrip("\\")


def check_commands(section):
    """The command lines of the check: the first block indented by eight blanks."""
    m = re.search(r"(?m)((?:^ {8}\S.*\r\n)+)", section)
    check(m, "INSTALL.txt's check shows no command lines")
    return [line.strip() for line in m.group(1).splitlines()]


# ---- the prefix ------------------------------------------------------------------


def wine_prefix(wine, stop=False):
    """Makes the test prefix afresh (or, with stop, ends its server)."""
    prefix = os.environ["WINEPREFIX"]
    check(prefix.strip("/") and "wineprefix" in os.path.basename(prefix),
          f"not a test prefix: {prefix}")
    zaltest.run(["bash", WINE_PREFIX_SCRIPT, wine, "stop"], dict(os.environ), HERE, 60)
    if stop:
        return
    shutil.rmtree(prefix, ignore_errors=True)
    result = zaltest.run(["bash", WINE_PREFIX_SCRIPT, wine], dict(os.environ), HERE, 300)
    check(result.code == 0, "wine-prefix.sh: " + result.stderr.decode(errors="replace"))


def local(path):
    """The file on this machine behind a C: path of the prefix."""
    rest = path[3:].replace("\\", "/")
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", rest)


# ---- the version resource --------------------------------------------------------


def version_resource(exe):
    """The bytes of the first RT_VERSION resource of a PE file."""
    with open(exe, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[pe:pe + 4] == b"PE\0\0", f"{exe}: not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rsrc_rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
    check(rsrc_rva, f"{exe}: no resources")

    def offset(rva):
        for i in range(sections):
            vsize, vaddr, rawsize, rawptr = struct.unpack_from(
                "<IIII", data, optional + optional_size + 40 * i + 8)
            if vaddr <= rva < vaddr + max(vsize, rawsize):
                return rawptr + rva - vaddr
        raise Failure(f"{exe}: RVA {rva:#x} lies in no section")

    base = offset(rsrc_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", data, base + directory + 12)
        return [struct.unpack_from("<II", data, base + directory + 16 + 8 * i)
                for i in range(named + ids)]

    versions = [o for name, o in entries(0) if name == 16]  # RT_VERSION
    check(versions, f"{exe}: no version resource")
    node = versions[0]
    while node & 0x80000000:  # name, then language: take the first of each
        node = entries(node & 0x7FFFFFFF)[0][1]
    rva, size = struct.unpack_from("<II", data, base + node)
    return data[offset(rva):offset(rva) + size]


def version_info(res):
    """The fixed file info's four-part file and product versions and the strings
    of a VS_VERSIONINFO block."""

    def align(at):
        return (at + 3) & ~3

    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", res, at)
        end = at + length
        key_end = at + 6
        while res[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = res[at + 6:key_end].decode("utf-16-le")
        value_at = align(key_end + 2)
        value = res[value_at:value_at + (value_length * 2 if kind == 1 else value_length)]
        children, child = [], align(value_at + len(value))
        while child < end:
            children.append(node(child))
            child = align(children[-1][3])
        return key, kind, value, end, children

    key, _, fixed, _, children = node(0)
    check(key == "VS_VERSION_INFO", f"the version resource is {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    check(signature == 0xFEEF04BD, "the version resource has no fixed file info")

    def parts(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    strings = {}
    for name, _, _, _, tables in children:
        if name == "StringFileInfo":
            for _, _, _, _, entries in tables:
                for entry, _, value, _, _ in entries:
                    strings[entry] = value.decode("utf-16-le").split("\0")[0]
    return parts(file_ms, file_ls), parts(product_ms, product_ls), strings


def check_version(exe, version):
    """The version resource shows the project's version, product and copyright."""
    file_version, product_version, strings = version_info(version_resource(exe))
    numbers = tuple(int(n) for n in version.split("."))
    numbers += (0,) * (4 - len(numbers))
    check(file_version == numbers and product_version == numbers,
          f"fixed versions {file_version} and {product_version}, want {numbers}")
    want = {"FileVersion": version, "ProductVersion": version, "ProductName": "zalprint",
            "OriginalFilename": "zalprint.exe"}
    wrong = {k: strings.get(k) for k, v in want.items() if strings.get(k) != v}
    check(not wrong, f"version strings {wrong}, want {want}")
    check(strings.get("FileDescription"), "no FileDescription")
    check("zalprint" in strings.get("LegalCopyright", ""),
          f"LegalCopyright {strings.get('LegalCopyright')!r} does not name the project")
    print("      " + ", ".join(f"{k}={v}" for k, v in sorted(strings.items())))


# ---- the test --------------------------------------------------------------------


def test_install(args, work):
    start = time.monotonic()
    package = make_package(args.cpack, args.config, work)
    check_zip(package)
    with zipfile.ZipFile(package) as z:
        notes = z.read("INSTALL.txt")
    check_notes(notes)
    text = notes.decode("ascii")
    step(f"{os.path.basename(package)}: {len(PROGRAMS)} files and the sample", start)

    start = time.monotonic()
    wine_prefix(args.wine)
    unpacked = local("C:\\zalprint-zip")
    with zipfile.ZipFile(package) as z:
        z.extractall(unpacked)
    step("unpacked into C:\\zalprint-zip of a fresh prefix", start)

    # Section 2: the programs folder, on the program search path. Section 4:
    # the suite's own RERADA in place of RERADA.cmd.
    programs = windows_path(r"\(for example (C:\\\S+)\)", notes_section(text, "WHERE THE FILES GO"),
                            "programs folder")
    os.makedirs(local(programs))
    for name in ("zalprint.exe", "RERADA.cmd"):
        shutil.copy(os.path.join(unpacked, name), local(programs + "\\" + name))
    os.remove(local(programs + "\\RERADA.cmd"))
    for name in ("RERADA.exe", "ZIRIDU.exe"):
        shutil.copy(args.recorder, local(programs + "\\" + name))

    # Section 5: the sample where the notes put it, then their command lines.
    section = notes_section(text, "CHECKING A WORKSTATION")
    sample = windows_path(r"Copy the folder sample to (C:\\\S+?)[ .]", section, "sample folder")
    commands = check_commands(section)
    check(any(c.upper() == "SET ZALTMP=" + sample.upper() for c in commands),
          f"the check's commands {commands} do not point ZALTMP at {sample}")
    shutil.copytree(os.path.join(unpacked, "sample"), local(sample))
    before = zaltest.snapshot(local(sample))
    script = os.path.join(work, "check.cmd")
    with open(script, "w", encoding="ascii", newline="\r\n") as f:
        f.write("".join(c + "\n" for c in commands))
    log = os.path.join(work, "calls.log")
    env = {k: v for k, v in os.environ.items() if k not in ("ZALTMP", "TERM", "ZALEXE")}
    env.update({"WINEPATH": programs, "ZALEXE": programs + "\\",
                zaltest.RECORDER_LOG: zaltest.suite_path(log, args.wine)})
    env = zaltest.with_comspec(env, zaltest.WINE_CMD, args.wine)
    start = time.monotonic()
    argv = [args.wine, "cmd", "/c", zaltest.suite_path(script, args.wine)]
    result = zaltest.run(zaltest.on_console(argv), env, work, 240)
    check(not result.timed_out, "the check: no end within 240 s")
    check(result.code == 0, f"the check: exit code {result.code}")

    after = zaltest.snapshot(local(sample))
    changed = sorted(n for n in before if after.get(n) != before[n])
    made = sorted(set(after) - set(before))
    check(not changed, f"the check changed {changed} in the sample folder")
    check(len(made) == 1 and re.fullmatch(r"[0-9A-Z]{8}\.hta", made[0]),
          f"the check made {made} in the sample folder, want one document")
    document = zaltest.read_document(os.path.join(local(sample), made[0]))
    check(document.complete, "the document is not complete (header, body, footer)")
    separators = document.body.count(zaltest.SEPARATOR)
    check(separators == 2, f"the document has {separators + 1} pages, want the sample's 3")
    calls = zaltest.read_calls(log)
    want = [["RERADA", sample + "\\" + made[0]]]
    check(calls == want, f"the programs started: {calls}, want {want}")
    step(f"the check made {made[0]} (3 pages) and handed it to RERADA once", start)

    start = time.monotonic()
    check_version(os.path.join(unpacked, "zalprint.exe"), args.version)
    step(f"the version resource shows {args.version}", start)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--wine", "--cpack", "--config", "--recorder", "--version", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    args.recorder = os.path.abspath(args.recorder)
    os.makedirs(args.work, exist_ok=True)
    work = tempfile.mkdtemp(prefix="install-", dir=os.path.abspath(args.work))

    def checks():
        try:
            test_install(args, work)
        except (OSError, subprocess.SubprocessError, struct.error) as error:
            raise Failure(f"{error}") from error
        finally:
            wine_prefix(args.wine, stop=True)

    return zaltest.test_status(checks, [work])


if __name__ == "__main__":
    sys.exit(main())
