#!/usr/bin/env python3
"""End-to-end test of the real program on a copy of the example print request.

One case per run: the suite folder of examples/suite is copied into a fresh
temporary folder, adjusted for the case, and zalprint runs there with ZALTMP,
TERM and ZALEXE pointing into it. COMSPEC and the mail program ZIRIDU are the
recorder (tests/tools/recorder.cpp), which logs the words it was started
with. The test checks the exit code, the document's unique name in the output
directory, its bytes against a golden file (the date line and the generator
and rights-holder lines masked), the recorded hand-off and mail command lines,
and that nothing else in the folder changed.

The suite folder, the run (natively, or under wine with --wine, where suite
paths are Z: paths) and the recorders come from the test toolkit
(tests/pylib/zaltest.py).

    run_e2e.py --case NAME --zalprint EXE --recorder EXE [--wine WINE]
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pylib"))
import zaltest  # noqa: E402
from zaltest import check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.join(HERE, "..", "..", "examples", "suite")
GOLDEN = os.path.join(HERE, "golden")

# Lines of the document that differ from run to run (1-based), with the form
# they must still have.
MASKED = {
    13: re.compile(rb"  <META NAME='generator' CONTENT='[^']*ZalWin[^']*'>"),
    14: re.compile(rb"  <META NAME='copyright' CONTENT='[^']*'>"),
    16: re.compile(rb"  <META NAME='description' CONTENT=' \d{4}/\d\d/\d\d \d\d:\d\d:\d\d GMT'>"),
}

CASES = {
    # The example as it is: shown (handed to RERADA), no mail.
    "example": dict(golden="example.hta", handoff=True),
    # Mostrar=N: the document stays on disk, nothing is started.
    "show-off": dict(golden="example.hta", options={b"Mostrar": b"N"}, handoff=False),
    # Mail delivery: the copy for the archive (the SEND section) is left out
    # and ZIRIDU runs after the hand-off.
    "mail": dict(golden="example-mail.hta", terminal={b"PerCorreu": b"1"}, handoff=True, mail=True),
    # An output directory with blanks, two levels deep, made by the run; the
    # hand-off quotes the document's path.
    "blank-output-dir": dict(golden="example.hta", output_dir="Sortida de factures/2024",
                             handoff=True),
    # A programs directory with a blank: the mail command line is quoted.
    "blank-exe-dir": dict(golden="example-mail.hta", terminal={b"PerCorreu": b"1"},
                          exe_dir="Programes ZAL", handoff=True, mail=True),
}


def program_word(path, wine):
    """How a started program sees its own name: the first word of its command
    line under wine; natively the POSIX backend hands over the native path."""
    return zaltest.suite_path(path, wine) if wine else os.path.abspath(path)


def compare_document(actual, golden_name):
    with open(os.path.join(GOLDEN, golden_name), "rb") as f:
        expected = f.read()
    check(actual.endswith(b"</HTML>\r\n"), "the document does not end with </HTML> and CR LF")
    got, want = actual.split(b"\r\n"), expected.split(b"\r\n")
    for number, (g, w) in enumerate(zip(got, want), 1):
        if number in MASKED:
            check(MASKED[number].fullmatch(g), f"line {number} has the wrong form: {g!r}")
        else:
            check(g == w, f"line {number} differs from {golden_name}:\n  got  {g!r}\n  want {w!r}")
    check(len(got) == len(want), f"{len(got) - 1} lines, {golden_name} has {len(want) - 1}")


def run_case(name, zalprint, recorder, wine):
    case = CASES[name]
    # The example's folder is the temporary directory, its T01 the terminal's;
    # the programs directory and the current directory lie beside it.
    suite = zaltest.SuiteFolder(wine=wine, prefix=f"zalprint-e2e-{name}-",
                                layout={"tmp": "suite", "term": "suite/T01",
                                        "exe": case.get("exe_dir", "bin"), "cwd": "."})
    try:
        suite.copy_from(EXAMPLE)
        ziridu = suite.install_recorder(recorder, "ZIRIDU")
        for key, value in case.get("options", {}).items():
            zaltest.set_ini_value(suite.local("tmp/ZalPrint.ini"), key, value)
        for key, value in case.get("terminal", {}).items():
            zaltest.set_ini_value(suite.local("term/ZALPRINT.INI"), key, value)
        output = "tmp"
        if "output_dir" in case:
            suite.layout["out"] = case["output_dir"]
            output = "out"
            zaltest.set_ini_value(suite.local("tmp/ZalPrint.ini"), b"Directori",
                                  suite.path("out").encode())
        before = zaltest.snapshot(suite.root)

        env = suite.env(comspec=zaltest.suite_path(recorder, wine))
        result = suite.run(zalprint, env, timeout=240)
        check(not result.timed_out, "no end within 240 s")
        check(result.code == 0, f"exit code {result.code}")

        # The document: one new file with a unique eight-character name.
        documents = suite.documents(output) if os.path.isdir(suite.local(output)) else []
        check(len(documents) == 1, f"documents in the output directory: {documents}")
        document = documents[0]
        check(re.fullmatch(r"[0-9A-Z]{8}\.hta", document), f"document name {document!r}")
        with open(suite.local(output + "/" + document), "rb") as f:
            compare_document(f.read(), case["golden"])

        # Nothing else was written: WinPush.tmp is gone again, the inputs are unchanged.
        after = zaltest.snapshot(suite.root)
        after.pop(os.path.relpath(suite.local(output + "/" + document), suite.root))
        after.pop(os.path.relpath(suite.log(), suite.root), None)
        if "output_dir" in case:  # the output directory, made by the run, and its parents
            made = os.path.relpath(suite.local("out"), suite.root)
            while made:
                after.pop(made, None)
                made = os.path.dirname(made)
        check(after == before, f"files changed besides the document: "
                               f"{sorted(set(after) ^ set(before)) or 'contents'}")

        # The programs started, in order: RERADA through COMSPEC, then ZIRIDU.
        expected = []
        if case.get("handoff"):
            expected.append([program_word(recorder, wine), "/C", "RERADA",
                             suite.path(output + "/" + document)])
        if case.get("mail"):
            expected.append([program_word(ziridu[: -len(".exe")] if wine else ziridu, wine)])
        calls = suite.calls()
        check(calls == expected, f"programs started:\n  got  {calls}\n  want {expected}")
    finally:
        suite.remove()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", choices=sorted(CASES))
    parser.add_argument("--zalprint")
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--wine")
    args = parser.parse_args()

    def checks():
        check(args.case and args.zalprint, "--case and --zalprint are needed")
        run_case(args.case, args.zalprint, args.recorder, args.wine)

    return zaltest.test_status(checks)


if __name__ == "__main__":
    sys.exit(main())
