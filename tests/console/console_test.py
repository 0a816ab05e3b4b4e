#!/usr/bin/env python3
"""One end-to-end check of zalprint.exe on a real console: wine's console of
80 x 25 cells on a pseudo-terminal, driven by console_probe.exe.

    console_test.py --case CASE --probe PROBE_EXE --zalprint ZALPRINT_EXE
                    --recorder RECORDER_EXE --work WORK_DIR [--wine WINE]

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
  ctrl-c    Ctrl+C reaches every process on the console while the status box is up:
            the run goes on to its end, its document is whole and handed off once,
            and the screen, the cursor and the modes come back
  small-1x80, small-24x80, small-25x47
            a console too small for the box, down to a buffer of one row: no box,
            nothing of it written, the screen and cursor as they were, the
            document made as always
  notice-folder  the output folder cannot be made (it would lie under a file): the
            box shows the notice NO IMPRÈS for at least 1.5 s, the bell sounds, then
            the screen and cursor come back; exit 0 and no document anywhere
  notice-disk    the same with the output folder on a real full disk (a tmpfs that
            the test mounts; skipped where mount is refused)
  printed   a report printed as always: no notice and no wait
  nothing   a print file that asks for no page, with the output folder unusable: no
            notice and no wait

The suite folder (WORK_DIR/suite, the temporary directory and the terminal's
folder) and the run on the console come from the test toolkit
(tests/pylib/zaltest.py).
"""

import argparse
import os
import re
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pylib"))
import zaltest  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = ("primitives", "screen", "frame", "stack", "modes", "held", "held-box", "writes",
         "ctrl-c", "small-1x80", "small-24x80", "small-25x47", "notice-folder", "notice-disk",
         "printed", "nothing")
SKIPPED = 77  # the status that CTest counts as a skipped test

# The box's notice stands for 3 s: a sampler sees it for most of that.
NOTICE_SEEN_MS = 1500
# A run that waits for no notice ends well within the notice's 3 s.
NO_HOLD_MS = 3000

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


def probe_args(case: str) -> list:
    """The probe's mode and its words before the report, for a case."""
    if case.startswith("small-"):
        rows, columns = case[len("small-"):].split("x")
        return ["small", rows, columns]
    if case.startswith("notice-") or case in ("printed", "nothing"):
        return ["notice"]
    return ["screen" if case == "stack" else case]


def check(case: str, args) -> str:
    """Runs one case; returns the first check it failed, empty when all held."""
    work, wine = args.work, args.wine
    shutil.rmtree(work, ignore_errors=True)
    # The suite's temporary directory is also the terminal's folder; the
    # programs run in the work folder, which holds the probe's report.
    suite = zaltest.SuiteFolder(work, wine, layout={"tmp": "suite", "term": "suite",
                                                    "exe": "suite", "cwd": "."})
    suite.write("tmp/Sessio.ini", zaltest.ini(b"[Terminal]", b"Dir=" + suite.oem("term") + b"\\"))
    options = [b"[Opcions]", b"Mostrar=N"]
    comspec = "C:\\windows\\system32\\cmd.exe"
    if case == "ctrl-c":  # shown, to a recorder that logs the hand-off
        options = [b"[Opcions]", b"Mostrar=S"]
        comspec = zaltest.suite_path(args.recorder, wine)
    if case in ("notice-folder", "nothing"):  # the output folder would lie under a file
        suite.write("tmp/blocked", b"a file, not a folder")
        options.append(b"Directori=" + suite.oem("tmp/blocked") + b"\\out")
    disk = os.path.join(work, "disk")
    if case == "notice-disk":
        problem = zaltest.mount_tmpfs(disk, "300k")
        if problem:
            print(f"skip: cannot mount a tmpfs as the full disk ({problem})")
            raise SystemExit(SKIPPED)
        zaltest.fill_disk(disk)
        options.append(b"Directori=" + zaltest.suite_path(disk, wine).encode("cp858"))
    suite.write("tmp/ZalPrint.ini", zaltest.ini(*options))
    if case == "writes":
        return check_writes(suite, args.zalprint, work)
    try:
        return check_on_console(case, suite, comspec, args)
    finally:
        if case == "notice-disk":
            zaltest.unmount(disk)


def check_on_console(case: str, suite, comspec: str, args) -> str:
    """Runs the probe for a case on the console and checks what it reports
    and what the run left."""
    work, wine = args.work, args.wine
    mode = probe_args(case)
    if case != "primitives":
        long_file = case in ("frame", "held-box", "ctrl-c")
        print_file = long_print_file() if long_file else short_print_file()
        if case == "nothing":
            print_file = zaltest.ini(b"DEVICE P", b"1,Res a imprimir,1")
        suite.write("tmp/zalprint.tmp", print_file)
    if case in ("stack", "held", "held-box"):
        suite.write("tmp/WinPush.tmp", OTHER_PROGRAM_STACK)

    report = os.path.join(work, "report.txt")
    words = mode + [zaltest.suite_path(report, wine)]
    if mode[0] in ("held", "held-box"):
        words.append(suite.path("tmp/WinPush.tmp"))
    if mode[0] != "primitives":
        words.append(zaltest.suite_path(args.zalprint, wine))
    env = suite.env(comspec=comspec)
    env["ZALTMP"] = suite.path("tmp") + "\\"
    env["TERM"] = "xterm"  # for wine's console on the pseudo-terminal
    result = zaltest.run(zaltest.command(args.probe, words, wine, console=True), env,
                         suite.local("cwd"), timeout=240, watch=suite.root)

    # The report quotes the screen in the OEM code page.
    text = read(report).decode("cp850", "replace")
    if text:
        sys.stdout.write(text)
    else:
        status = "a timeout" if result.timed_out else f"exit status {result.code}"
        print(f"no report from the probe ({status})")
    if result.code != 0:
        return f"the probe failed ({'timeout' if result.timed_out else result.code})"
    if case in ("primitives", "modes"):
        return ""

    if mode[0] == "notice":
        seen = re.search(r"notice seen for (\d+) ms", text)
        ran = re.search(r"the program ran for (\d+) ms", text)
        ran_ms = int(ran.group(1)) if ran else 0
        if case.startswith("notice-"):
            if not seen or int(seen.group(1)) < NOTICE_SEEN_MS:
                return f"want the notice for at least {NOTICE_SEEN_MS} ms"
        else:
            if seen:
                return "a notice for a report that was printed or not asked for"
            if ran_ms >= NO_HOLD_MS:
                return f"the run took {ran_ms} ms: it waited"

    documents = suite.documents("tmp")
    if case.startswith("notice-") or case == "nothing":
        left = [n for _, _, names in os.walk(work) for n in names if n.lower().endswith(".hta")]
        if left:
            return f"a document was left: {left}"
        return ""
    if len(documents) != 1:
        return f"want one document in the suite folder, found {len(documents)}"
    if case == "ctrl-c":
        doc = zaltest.read_document(os.path.join(suite.local("tmp"), documents[0]))
        if not doc.complete:
            return "the document is not whole"
        handed = [c for c in suite.calls() if c[1:3] == ["/C", "RERADA"]]
        if len(handed) != 1 or not handed[0][-1].endswith(documents[0]):
            return f"want the document handed off once, the hand-offs were {handed}"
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
    parser.add_argument("--recorder", required=True, help="recorder.exe, the logging COMSPEC")
    parser.add_argument("--work", required=True, help="the case's folder (made afresh)")
    parser.add_argument("--wine", default=os.environ.get("WINE", "wine"), help="the wine program")
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    zaltest.unmount(os.path.join(args.work, "disk"))  # left by a run that was killed

    def checks():
        problem = check(args.case, args)
        zaltest.check(not problem, problem)

    return zaltest.test_status(checks)


if __name__ == "__main__":
    sys.exit(main())
