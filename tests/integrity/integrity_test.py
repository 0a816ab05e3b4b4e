#!/usr/bin/env python3
"""A report is printed whole or not at all, and no two runs share a document:
the real program (natively, or zalprint.exe under wine) against a real full
disk and against many runs started at one instant.

    integrity_test.py --case full-disk  --zalprint EXE --recorder EXE --work DIR [--wine WINE]
    integrity_test.py --case concurrent --zalprint EXE --recorder EXE --work DIR [--wine WINE]
                      [--runs 12] [--rounds 10]

full-disk   The output folder is a small tmpfs that the test mounts (as root;
            where mount is refused the test says so and ends with status 77,
            skipped). A disk with no room left and one with room for part of
            the report: no document is handed off or left there. A disk with
            room: exactly one document, the same as on an ordinary disk (time
            stamp aside), handed off once.
concurrent  Rounds of runs, each with a suite folder and a report of its own
            (a marker of its own in the report), all writing into one output
            folder, released at one common instant so that they draw their
            names in one clock tick. Every report lands in a document of its
            own, which its run handed off: none lost, none overwritten, no
            document holding another run's report.

COMSPEC is the recorder (tests/tools/recorder.cpp), which logs the hand-off.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import uuid
from typing import List

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pylib"))
import zaltest  # noqa: E402
from zaltest import Failure, check, ini  # noqa: E402

SKIPPED = 77  # the status that CTest counts as a skipped test
RUN_TIMEOUT = 120


def long_report(lines: int) -> bytes:
    """A print file of one page of long lines: about 100 bytes of document per line."""
    body = [b"1,Linia %06d " % n + b"0123456789" * 8 + b",1" for n in range(lines)]
    return ini(b"DEVICE P", b"PAGE 1", *body)


def make_suite(root: str, wine, output: str, print_file: bytes) -> zaltest.SuiteFolder:
    """A suite folder whose documents go to output, shown, without mail delivery."""
    suite = zaltest.SuiteFolder(root, wine, layout={"out": output})
    suite.write("tmp/Sessio.ini", ini(b"[Menu]", b"Titol=Informe", b"Operador=Proves",
                                      b"[Terminal]", b"Dir=" + suite.oem("term") + b"\\"))
    suite.write("tmp/ZalPrint.ini", ini(b"[Opcions]", b"Mostrar=S",
                                        b"Directori=" + suite.oem("out") + b"\\"))
    suite.write("term/ZALPRINT.INI", ini(b"[Entrada]", b"PerCorreu=0"))
    suite.write("tmp/zalprint.tmp", print_file)
    return suite


def handed_off(suite: zaltest.SuiteFolder) -> List[str]:
    """The names of the documents the run handed to RERADA, one per hand-off."""
    return [ntpath_name(call[-1]) for call in suite.calls() if call[1:3] == ["/C", "RERADA"]]


def ntpath_name(path: str) -> str:
    return re.split(r"[\\/]", path)[-1]


# ---- full disk ----------------------------------------------------------------------


def full_disk(args) -> str:
    """Runs the full-disk cases; the first fault, empty when all held."""
    report = long_report(8000)
    # The document as an ordinary disk takes it.
    ref = make_suite(os.path.join(args.work, "reference"), args.wine,
                     os.path.join(args.work, "reference-out"), report)
    env = ref.env(comspec=zaltest.suite_path(args.recorder, args.wine))
    result = ref.run(args.zalprint, env, timeout=RUN_TIMEOUT)
    check(result.code == 0, f"the reference run: exit code {result.code}")
    docs = ref.documents("out")
    check(len(docs) == 1, f"the reference run left {docs}")
    with open(os.path.join(ref.local("out"), docs[0]), "rb") as f:
        whole = zaltest.without_time_stamp(f.read())
    check(len(whole) > 300 * 1024, f"the report is only {len(whole)} bytes")
    print(f"the report's document: {len(whole)} bytes")

    cases = [("no room left", "300k", True, False), ("room for part of it", "300k", False, False),
             ("room for all of it", "4m", False, True)]
    disk = os.path.join(args.work, "disk")
    for name, size, filled, room in cases:
        problem = zaltest.mount_tmpfs(disk, size)
        if problem:
            print(f"skip: cannot mount a tmpfs as the full disk ({problem})")
            raise SystemExit(SKIPPED)
        try:
            if filled:
                zaltest.fill_disk(disk)
            suite = make_suite(os.path.join(args.work, name.replace(" ", "-")), args.wine, disk,
                               report)
            env = suite.env(comspec=zaltest.suite_path(args.recorder, args.wine))
            result = suite.run(args.zalprint, env, timeout=RUN_TIMEOUT)
            check(not result.timed_out, f"{name}: no end within {RUN_TIMEOUT} s")
            check(result.code == 0, f"{name}: exit code {result.code}")
            docs = suite.documents("out")
            handed = handed_off(suite)
            if not room:
                check(docs == [], f"{name}: a document is left on the disk: {docs}")
                check(handed == [], f"{name}: a document was handed off: {handed}")
                print(f"{name} ({size}): no document handed off or left")
                continue
            check(len(docs) == 1, f"{name}: want one document, found {docs}")
            with open(os.path.join(disk, docs[0]), "rb") as f:
                got = zaltest.without_time_stamp(f.read())
            check(got == whole, f"{name}: the document has {len(got)} bytes, "
                                f"want the {len(whole)} of the ordinary disk's")
            check(handed == docs, f"{name}: handed off {handed}, want {docs} once")
            print(f"{name} ({size}): one complete document handed off")
        finally:
            zaltest.unmount(disk)
    return ""


# ---- concurrent runs ----------------------------------------------------------------


MARKER = re.compile(rb"REPORT-[0-9a-f]{32}")


def concurrent(args) -> str:
    """Runs the rounds of concurrent runs; the first fault, empty when all held."""
    if args.wine:
        # One warm server for all the rounds: a cold start of each run would
        # spread the runs over far more than one clock tick.
        server = os.path.join(os.path.dirname(shutil.which(args.wine) or args.wine), "wineserver")
        subprocess.run([server if os.path.exists(server) else "wineserver", "-p60"],
                       stdin=subprocess.DEVNULL, capture_output=True)
    runs = lost = 0
    for round_number in range(args.rounds):
        base = os.path.join(args.work, f"round{round_number:02d}")
        output = os.path.join(base, "out")
        os.makedirs(output)
        suites, markers = [], []
        for i in range(args.runs):
            marker = b"REPORT-" + uuid.uuid4().hex.encode()
            print_file = ini(b"DEVICE P", b"PAGE 1", b"1,Informe del terminal %02d,1" % i,
                             b"1," + marker + b",1", b"1,Fi de l'informe,1")
            suites.append(make_suite(os.path.join(base, f"run{i:02d}"), args.wine, output,
                                     print_file))
            markers.append(marker)
        launches = [s.launch(args.zalprint, s.env(comspec=zaltest.suite_path(args.recorder,
                                                                             args.wine)))
                    for s in suites]
        results = zaltest.run_together(launches, timeout=RUN_TIMEOUT)
        for i, result in enumerate(results):
            check(not result.timed_out, f"round {round_number}, run {i}: no end")
            check(result.code == 0, f"round {round_number}, run {i}: exit code {result.code}; "
                                    f"its last output: {result.stderr[-600:]!r}")

        # Which report each document holds.
        holders = {}
        documents = sorted(n for n in os.listdir(output) if n.lower().endswith(".hta"))
        for name in documents:
            doc = zaltest.read_document(os.path.join(output, name))
            found = MARKER.findall(doc.raw)
            if not doc.complete or len(found) != 1:
                print(f"round {round_number}: {name} holds {len(found)} reports, "
                      f"{'complete' if doc.complete else 'not complete'}")
                continue
            holders.setdefault(found[0], []).append(name)
        round_lost = 0
        for i, (suite, marker) in enumerate(zip(suites, markers)):
            own = holders.get(marker, [])
            handed = handed_off(suite)
            if len(own) != 1 or handed != own:
                round_lost += 1
                print(f"round {round_number}, run {i}: report in {own}, handed off {handed}")
        runs += len(suites)
        lost += round_lost
        print(f"round {round_number}: {len(suites)} runs, {len(documents)} documents, "
              f"{round_lost} reports lost")
    print(f"concurrent runs: {runs}, reports lost: {lost}")
    return f"{lost} of {runs} reports lost" if lost else ""


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--case", required=True, choices=("full-disk", "concurrent"))
    parser.add_argument("--zalprint", required=True)
    parser.add_argument("--recorder", required=True)
    parser.add_argument("--work", required=True, help="the case's folder (made afresh)")
    parser.add_argument("--wine", help="the wine program, for zalprint.exe")
    parser.add_argument("--runs", type=int, default=12, help="runs released together")
    parser.add_argument("--rounds", type=int, default=10, help="rounds of runs")
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    if os.path.ismount(os.path.join(args.work, "disk")):  # left by a run that was killed
        zaltest.unmount(os.path.join(args.work, "disk"))
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)

    def checks():
        problem = full_disk(args) if args.case == "full-disk" else concurrent(args)
        check(not problem, problem)

    return zaltest.test_status(checks, [args.work])


if __name__ == "__main__":
    sys.exit(main())
