#!/usr/bin/env python3
"""One end-to-end check of zalprint.exe on a real console: wine's console of
80 x 25 cells on a pseudo-terminal, driven by console_probe.exe.

    console_test.py --case CASE --probe PROBE_EXE --zalprint ZALPRINT_EXE --work WORK_DIR
                    [--wine WINE]

Cases:
  primitives  the platform's console primitives on this console (no program)
  screen    the screen and the cursor come back as they were
  frame     while a long print file is read, rows 23-25 show the status box
  stack     a record of another program in WinPush.tmp stays, and so does the file
  modes     the caller's console modes (input 0x1F7, output 0x1) come back
  held      WinPush.tmp holds another program's record and another process holds
            it open, shared with nobody, for the whole run: the screen, the
            cursor and every byte of the file come back as they were
  held-box  the same, with the file held only until the status box is shown
  writes    a long report writes the console (WriteConsoleOutputW in a relay trace)
            no more than an empty one does, plus once for every 50 ms of the run and
            once more before the box closes

The suite folder (WORK_DIR/suite, the temporary directory and the terminal's
folder) and the run on the console come from the test toolkit
(tests/pylib/zaltest.py).
"""

import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pylib"))
import zaltest  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = ("primitives", "screen", "frame", "stack", "modes", "held", "held-box", "writes")

# One record of another program: window (2,2)-(3,5), cursor at row 5, column 7.
OTHER_PROGRAM_STACK = zaltest.window_stack_file([zaltest.window_record(
    (5, 7), (2, 2, 3, 5), b"A\x1fB\x1fC\x1fD\x1fE\x2fF\x2fG\x2fH\x2f")])


def long_print_file() -> bytes:
    """A print file long enough for the status box to be seen while it is read:
    the box's text reaches the console a few times a second, so a run is quick
    and takes three quarters of a million lines to last long enough to be
    sampled, even while other work keeps the machine busy."""
    lines = [b"DEVICE P"]
    for page in range(1, 12001):
        lines.append(b"PAGE %d" % page)
        lines += [b"5,line %d of page %d,1" % (line, page) for line in range(1, 61)]
    return zaltest.ini(*lines)


def short_print_file() -> bytes:
    with open(os.path.join(HERE, "zalprint.tmp"), "rb") as f:
        return f.read()


def console_writes(suite, zalprint: str, print_file: bytes, trace: str) -> tuple:
    """Runs zalprint.exe on the console under a relay trace: its calls of
    WriteConsoleOutputW and the run's wall time in seconds."""
    suite.write("tmp/zalprint.tmp", print_file)
    env = suite.env(comspec="C:\\windows\\system32\\cmd.exe")
    env["ZALTMP"] = suite.path("tmp") + "\\"
    env["TERM"] = "xterm"
    env["WINEDEBUG"] = "+relay"
    argv = zaltest.command(zalprint, [], suite.wine, console=True, stderr=trace)
    start = time.monotonic()
    zaltest.run(argv, env, suite.local("cwd"), timeout=240)
    elapsed = time.monotonic() - start
    with open(trace, "rb") as f:
        count = sum(1 for line in f if b"Call KERNEL32.WriteConsoleOutputW(" in line)
    os.remove(trace)
    for document in suite.documents("tmp"):
        os.remove(os.path.join(suite.local("tmp"), document))
    return count, elapsed


def check_writes(suite, zalprint: str, work: str) -> str:
    """The console writes of a 20-page report, every line of which changes the
    progress text, against the box's own and the run's time."""
    trace = os.path.join(work, "relay.txt")
    own, _ = console_writes(suite, zalprint, b"", trace)
    report = b"".join(long_print_file().split(b"PAGE 21\r\n")[:1])
    count, elapsed = console_writes(suite, zalprint, report, trace)
    lines = report.count(b"\r\n")
    allowed = own + int(elapsed * 1000) // 50 + 2  # the first, one per 50 ms, the last
    print(f"console writes: empty print file {own}, {lines} lines {count}, "
          f"run of {elapsed * 1000:.0f} ms: at most {allowed}")
    if own < 3:
        return f"the relay trace shows {own} console writes for the box itself"
    if count > allowed:
        return f"{count} console writes, want at most {allowed}"
    return ""


def check(case: str, probe: str, zalprint: str, work: str, wine: str) -> str:
    """Runs one case; returns the first check it failed, empty when all held."""
    shutil.rmtree(work, ignore_errors=True)
    # The suite's temporary directory is also the terminal's folder; the
    # programs run in the work folder, which holds the probe's report.
    suite = zaltest.SuiteFolder(work, wine, layout={"tmp": "suite", "term": "suite",
                                                    "exe": "suite", "cwd": "."})
    suite.write("tmp/Sessio.ini", zaltest.ini(b"[Terminal]", b"Dir=" + suite.oem("term") + b"\\"))
    suite.write("tmp/ZalPrint.ini", zaltest.ini(b"[Opcions]", b"Mostrar=N"))
    if case == "writes":
        return check_writes(suite, zalprint, work)

    mode = "screen" if case == "stack" else case  # the probe's mode
    if case != "primitives":
        long_file = case in ("frame", "held-box")
        suite.write("tmp/zalprint.tmp", long_print_file() if long_file else short_print_file())
    if case in ("stack", "held", "held-box"):
        suite.write("tmp/WinPush.tmp", OTHER_PROGRAM_STACK)

    report = os.path.join(work, "report.txt")
    args = [mode, zaltest.suite_path(report, wine)]
    if mode in ("held", "held-box"):
        args.append(suite.path("tmp/WinPush.tmp"))
    if mode != "primitives":
        args.append(zaltest.suite_path(zalprint, wine))
    env = suite.env(comspec="C:\\windows\\system32\\cmd.exe")
    env["ZALTMP"] = suite.path("tmp") + "\\"
    env["TERM"] = "xterm"  # for wine's console on the pseudo-terminal
    result = zaltest.run(zaltest.command(probe, args, wine, console=True), env,
                         suite.local("cwd"), timeout=240, watch=suite.root)

    # The report quotes the screen in the OEM code page.
    if os.path.exists(report):
        with open(report, "rb") as f:
            sys.stdout.write(f.read().decode("cp850", "replace"))
    else:
        status = "a timeout" if result.timed_out else f"exit status {result.code}"
        print(f"no report from the probe ({status})")
    if result.code != 0:
        return f"the probe failed ({'timeout' if result.timed_out else result.code})"
    if case in ("primitives", "modes"):
        return ""

    documents = suite.documents("tmp")
    if len(documents) != 1:
        return f"want one document in the suite folder, found {len(documents)}"
    stack = suite.local("tmp/WinPush.tmp")
    if case in ("held", "held-box"):
        # Nothing of this run ever reached the file: it is exactly as it was.
        if read(stack) != OTHER_PROGRAM_STACK:
            return "WinPush.tmp with another program's record changed"
    elif case == "stack":
        if not os.path.isfile(stack):
            return "WinPush.tmp with another program's record is gone"
        if not read(stack).startswith(OTHER_PROGRAM_STACK):
            return "the other program's record in WinPush.tmp changed"
    elif os.path.lexists(stack):
        return "WinPush.tmp left behind"
    return ""


def read(path: str) -> bytes:
    """The bytes of a file; empty when it cannot be read."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--case", required=True, choices=CASES)
    parser.add_argument("--probe", required=True, help="console_probe.exe")
    parser.add_argument("--zalprint", required=True, help="zalprint.exe")
    parser.add_argument("--work", required=True, help="the case's folder (made afresh)")
    parser.add_argument("--wine", default=os.environ.get("WINE", "wine"), help="the wine program")
    args = parser.parse_args()
    problem = check(args.case, args.probe, args.zalprint, os.path.abspath(args.work), args.wine)
    if problem:
        print(problem)
        return 1
    if args.case != "primitives":
        print(f"console {args.case}: PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
