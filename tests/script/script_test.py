#!/usr/bin/env python3
"""The document's way to the printer, under wine, in a wine prefix of its own.

handoff: zalprint.exe hands its document to RERADA through wine's real
cmd.exe (COMSPEC, given as the toolkit gives it under wine) and a RERADA.cmd found on the program search
path (WINEPATH) that logs the first argument it gets. For an output folder
holding each character that the command interpreter acts on outside double
quotes, and a blank, RERADA must get the document's full path, and the run
must leave nothing else behind (an unquoted ">" would make a file); where the
folder's name cannot stand on Windows ("<", ">", "|") no document is made and
nothing is handed off.

page-setup: the script of a document that zalprint.exe made runs in wine's
JScript under cscript, as a browser runs it: each SCRIPT block of the head
evaluated on its own at global scope, then window.onload called, with a
stand-in window whose print() records the six page-setup values it finds in
the registry and whose close() records the call. For each starting state of
the page setup (all six values, no key, header and footer only, no
WScript.Shell, a print() that raises) print() runs once (with the values
cleared where the shell exists), close() runs once and last, no error leaves
the script, and the registry afterwards holds exactly the values it held
before, an absent value absent.

    script_test.py --wine WINE --prefix-setup
    script_test.py --wine WINE --zalprint EXE --work DIR handoff
    script_test.py --wine WINE --zalprint EXE --work DIR page-setup [--document HTA]

With --document the script of that document runs instead of a fresh one.
WINEPREFIX names the prefix; --prefix-setup makes it afresh.
"""

import argparse
import json
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "suite")
WINE_PREFIX_SCRIPT = os.path.join(HERE, "..", "wine-prefix.sh")

sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
import zaltest  # noqa: E402
from zaltest import Failure, check  # noqa: E402

# ---- plumbing: wine, suite folders, the registry ------------------------------


def wine(args, wine_program, work, env=None, timeout=120):
    """Runs a wine program headless in work, with wine's cmd.exe as COMSPEC
    unless env says otherwise; its result."""
    env = env or zaltest.with_comspec(dict(os.environ), zaltest.WINE_CMD, wine_program)
    result = zaltest.run([wine_program] + args, env, work, timeout)
    check(not result.timed_out, f"{args[0]}: no end within {timeout} s")
    return result


def make_suite(root, wine_program, suite, output, show):
    """A copy of the example suite in the folder suite (below root) whose
    document goes to the folder output, role "out" (output == suite: Directori
    stays empty, so the document goes to the suite's own folder)."""
    folder = zaltest.SuiteFolder(root, wine_program,
                                 layout={"tmp": suite, "term": suite + "/T01", "exe": suite,
                                         "cwd": suite, "out": output})
    folder.copy_from(EXAMPLE)
    options = folder.local("tmp/ZalPrint.ini")
    zaltest.set_ini_value(options, b"Mostrar", b"S" if show else b"N")
    if output != suite:
        zaltest.set_ini_value(options, b"Directori", folder.oem("out") + b"\\")
    return folder


def run_zalprint(zalprint, suite, extra_env=None):
    """Runs zalprint.exe on a suite folder, with wine's cmd.exe as COMSPEC; the
    path of the one document in its output folder, None when there is none."""
    env = dict(suite.env(comspec=zaltest.WINE_CMD), **(extra_env or {}))
    result = suite.run(zalprint, env, timeout=240)
    check(not result.timed_out, "zalprint: no end within 240 s")
    check(result.code == 0, f"zalprint exit code {result.code}")
    output = suite.local("out")
    names = suite.documents("out") if os.path.isdir(output) else []
    documents = [n for n in names if re.fullmatch(r"[0-9A-Z]{8}\.hta", n)]
    return os.path.join(output, documents[0]) if len(documents) == 1 else None


PAGE_SETUP = "HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\PageSetup"
NAMES = ["footer", "header", "margin_bottom", "margin_left", "margin_right", "margin_top"]


def set_page_setup(values, wine_program, work):
    """Makes the page-setup key hold exactly values (name to text); None: no key."""
    text = "REGEDIT4\r\n\r\n[-" + PAGE_SETUP + "]\r\n"
    if values is not None:
        text += "\r\n[" + PAGE_SETUP + "]\r\n"
        text += "".join('"%s"="%s"\r\n' % (name, value) for name, value in values.items())
    reg = os.path.join(work, "page-setup.reg")
    with open(reg, "w", encoding="ascii", newline="") as f:
        f.write(text)
    result = wine(["reg", "import", zaltest.suite_path(reg, wine_program)], wine_program, work)
    check(result.code == 0, f"reg import: exit code {result.code}")


def page_setup(wine_program, work):
    """The six values as the registry holds them: name to (type, text); absent ones left out."""
    result = wine(["reg", "query", PAGE_SETUP], wine_program, work)
    values = {}
    for line in result.stdout.decode("cp850").splitlines():
        m = re.fullmatch(r"    (\S+)    (REG_\w+)    (.*)", line)
        if m and m.group(1) in NAMES:
            values[m.group(1)] = (m.group(2), m.group(3))
    return values


# ---- the hand-off --------------------------------------------------------------

# One output folder per character. "<", ">" and "|" cannot stand in a Windows
# file name, so no document is made there, and nothing is handed off: RERADA
# would be handed a path that names no file of this run.
HANDOFF_FOLDERS = {
    " ": "Els meus informes", "&": "R&D", "|": "Vendes|Compres", "<": "Menys<Mes",
    ">": "Mes>Menys", "^": "A^B", ",": "Vendes,Compres", ";": "Vendes;Compres",
    "=": "Preus=2024", "(": "Informes(2024", ")": "Informes2024)",
}
RERADA_CMD = (b"@echo off\r\n"
              b"setlocal EnableDelayedExpansion\r\n"
              b"set \"arg=%~1\"\r\n"
              b">>\"%~dp0rerada.log\" echo [!arg!]\r\n")


def test_handoff(zalprint, wine_program, work):
    failures = []
    for number, (char, folder) in enumerate(HANDOFF_FOLDERS.items()):
        case = os.path.join(work, "case%02d" % number)
        output = "out/" + folder
        # ";" starts a comment in an INI file: the suite's own folder holds it.
        suite = make_suite(case, wine_program, output if char == ";" else "suite", output,
                           show=True)
        suite.write("bin/RERADA.cmd", RERADA_CMD)
        before = set(zaltest.snapshot(case))
        errors = []
        try:
            document = run_zalprint(zalprint, suite, extra_env={"WINEPATH": suite.path("bin")})
        except Failure as failure:
            document = None
            errors.append(str(failure))
        log = suite.local("bin/rerada.log")
        got = open(log, "rb").read().decode("cp850") if os.path.exists(log) else ""
        if char in "<>|":  # no such folder on Windows: no document, no hand-off
            if got:
                errors.append(f"RERADA got {got!r}, want no hand-off: no document was made")
        elif document is None:
            errors.append("no document")
        else:
            want = "[" + zaltest.suite_path(document, wine_program) + "]"
            if got != want + "\r\n":
                errors.append(f"RERADA got {got!r}, want {want!r}")
        made = {"out", os.path.join("out", folder), os.path.join("bin", "rerada.log")}
        if document:
            made.add(os.path.relpath(document, case))
        stray = set(zaltest.snapshot(case)) - before - made
        if stray:
            errors.append(f"stray entries {sorted(stray)}")
        print(("ok    " if not errors else "FAIL  ") + f"{char!r} in {folder!r}: RERADA got "
              + (got.strip() or "nothing"), flush=True)
        failures += [f"{folder}: {e}" for e in errors]
    check(not failures, "\n".join(failures))


# ---- the page-setup script -------------------------------------------------------

HARNESS = r"""
var zt_key = 'HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\PageSetup\\';
var zt_names = ['footer', 'header', 'margin_bottom', 'margin_left', 'margin_right', 'margin_top'];
var zt_shell = null;
try { zt_shell = new ActiveXObject('WScript.Shell'); } catch (e) {}
// wine 8's WScript.Shell answers RegDelete with E_NOTIMPL: the script's shell
// is wine's own, with RegDelete done by reg.exe where wine lacks it (throwing,
// as Windows does, when there is nothing to delete).
var zt_ActiveXObject = ActiveXObject;
ActiveXObject = function (name) {
  var shell = new zt_ActiveXObject(name);
  return {
    RegRead: function (path) { return shell.RegRead(path); },
    RegWrite: function (path, value) { return shell.RegWrite(path, value); },
    RegDelete: function (path) {
      try { return shell.RegDelete(path); } catch (e) { if (e.number != -2147467263) throw e; }
      var at = path.lastIndexOf('\\');
      var command = 'reg delete "' + path.substring(0, at) + '" /v "' + path.substring(at + 1)
                    + '" /f';
      if (shell.Run(command, 0, true) != 0) throw new Error('RegDelete: nothing to delete');
    }
  };
};
function zt_error(e) { return '0x' + (e.number >>> 0).toString(16) + ' ' + e.message; }
function zt_values() {
  if (!zt_shell) return '\tno shell';
  var out = '';
  for (var i = 0; i < zt_names.length; i++) {
    try { out += '\t' + zt_names[i] + '=' + zt_shell.RegRead(zt_key + zt_names[i]); }
    catch (e) { out += '\t' + zt_names[i] + ' absent'; }
  }
  return out;
}
var window = {
  onload: null,
  print: function () {
    WScript.Echo('print' + zt_values());
    if (zt_print_raises) throw new Error('no printer');
  },
  close: function () { WScript.Echo('close'); }
};
for (var zt_i = 0; zt_i < zt_blocks.length; zt_i++) {
  try { eval(zt_blocks[zt_i]); }
  catch (e) { WScript.Echo('raised by block ' + zt_i + ': ' + zt_error(e)); }
}
if (typeof window.onload == 'function') {
  try { window.onload(); } catch (e) { WScript.Echo('raised by onload: ' + zt_error(e)); }
} else {
  WScript.Echo('no onload');
}
"""

BROWSER = {"footer": "&u&b&d", "header": "&w&bPage &p of &P", "margin_bottom": "0.750000",
           "margin_left": "0.500000", "margin_right": "0.600000", "margin_top": "0.700000"}
CLEARED = {"footer": "", "header": "", "margin_bottom": "0", "margin_left": "0",
           "margin_right": "0", "margin_top": "0"}

# name: (page setup before, the window's print() raises, WScript.Shell can be made)
PAGE_SETUP_CASES = {
    "all six values": (BROWSER, False, True),
    "no key": (None, False, True),
    "header and footer only": ({"footer": "", "header": BROWSER["header"]}, False, True),
    "no WScript.Shell": (BROWSER, False, False),
    "print() raises": (BROWSER, True, True),
}


def script_blocks(document):
    """The SCRIPT blocks of the document's head, as text."""
    head = zaltest.read_document(document).head
    check(head.endswith(zaltest.BODY_START), "the document has no <BODY><PRE> line")
    blocks = re.findall(rb"(?s)<SCRIPT>(.*?)</SCRIPT>", head)
    check(blocks, "the head holds no SCRIPT block")
    return [b.decode("ascii") for b in blocks]


def harness(blocks, print_raises):
    """The harness script: plain ASCII, as cscript needs it."""
    return ("var zt_print_raises = %s;\r\nvar zt_blocks = %s;\r\n"
            % ("true" if print_raises else "false", json.dumps(blocks, ensure_ascii=True))
            + HARNESS.replace("\n", "\r\n"))


def run_page_setup_case(name, blocks, wine_program, work):
    before_values, print_raises, shell = PAGE_SETUP_CASES[name]
    set_page_setup(before_values, wine_program, work)
    before = page_setup(wine_program, work)
    set_up = {name: ("REG_SZ", value) for name, value in (before_values or {}).items()}
    check(before == set_up, f"{name}: the page setup reads {before}, want {set_up}")
    js = os.path.join(work, "harness.js")
    with open(js, "w", encoding="ascii", newline="") as f:
        f.write(harness(blocks, print_raises))
    env = zaltest.with_comspec(dict(os.environ), zaltest.WINE_CMD, wine_program)
    if not shell:
        overrides = [o for o in env.get("WINEDLLOVERRIDES", "").split(";") if o]
        env["WINEDLLOVERRIDES"] = ";".join(overrides + ["wshom.ocx=d"])
    result = wine(["cscript", "//nologo", zaltest.suite_path(js, wine_program)], wine_program,
                  work, env=env)
    events = result.stdout.decode("cp850").replace("\r\n", "\n").splitlines()
    after = page_setup(wine_program, work)

    errors = []
    prints = [e for e in events if e.startswith("print")]
    if len(prints) != 1:
        errors.append(f"print() ran {len(prints)} times")
    elif shell:
        seen = dict(field.split("=", 1) if "=" in field else (field.split(" ")[0], None)
                    for field in prints[0].split("\t")[1:])
        if seen != CLEARED:
            errors.append(f"print() saw {seen}, want {CLEARED}")
    if events.count("close") != 1:
        errors.append(f"close() ran {events.count('close')} times")
    elif events[-1] != "close":
        errors.append("close() was not the last step")
    errors += [f"an error left the script: {e}" for e in events if e.startswith("raised")]
    if "no onload" in events:
        errors.append("the script set no window.onload")
    if after != before:
        errors.append(f"the page setup was {before}, afterwards {after}")
    print(("ok    " if not errors else "FAIL  ") + name, flush=True)
    for e in events:
        print("        " + e)
    return [f"{name}: {e}" for e in errors]


def test_page_setup(zalprint, wine_program, work, document):
    if not document:
        suite = make_suite(work, wine_program, "suite", "out", show=False)
        document = run_zalprint(zalprint, suite)
        check(document, "zalprint made no document")
    blocks = script_blocks(document)
    failures = []
    for name in PAGE_SETUP_CASES:
        failures += run_page_setup_case(name, blocks, wine_program, work)
    check(not failures, "\n".join(failures))


# ---- the prefix ------------------------------------------------------------------


def prefix_setup(wine_program):
    """A fresh prefix, made as every test prefix is (tests/wine-prefix.sh): its
    COMSPEC is what each run gives as ZALPRINT_COMSPEC, here wine's cmd.exe."""
    prefix = os.environ["WINEPREFIX"]
    check(prefix.strip("/") and "wineprefix" in os.path.basename(prefix),
          f"not a test prefix: {prefix}")
    zaltest.run(["bash", WINE_PREFIX_SCRIPT, wine_program, "stop"], dict(os.environ), HERE, 60)
    shutil.rmtree(prefix, ignore_errors=True)
    result = zaltest.run(["bash", WINE_PREFIX_SCRIPT, wine_program], dict(os.environ), HERE, 300)
    check(result.code == 0, "wine-prefix.sh: " + result.stderr.decode(errors="replace"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("test", nargs="?", choices=["handoff", "page-setup"])
    parser.add_argument("--wine", required=True)
    parser.add_argument("--zalprint")
    parser.add_argument("--work", help="folder for the test's files (kept on failure)")
    parser.add_argument("--document", help="page-setup: run the script of this document")
    parser.add_argument("--prefix-setup", action="store_true")
    args = parser.parse_args()
    work = []  # the test's folder, once it has one

    def checks():
        if args.prefix_setup:
            prefix_setup(args.wine)
            return
        check(args.test and args.zalprint, "a test and --zalprint are needed")
        zalprint = os.path.abspath(args.zalprint)
        base = os.path.abspath(args.work or tempfile.gettempdir())
        os.makedirs(base, exist_ok=True)
        work.append(tempfile.mkdtemp(prefix=args.test + "-", dir=base))
        if args.test == "handoff":
            test_handoff(zalprint, args.wine, work[0])
        else:
            test_page_setup(zalprint, args.wine, work[0], args.document)

    return zaltest.test_status(checks, work)


if __name__ == "__main__":
    sys.exit(main())
