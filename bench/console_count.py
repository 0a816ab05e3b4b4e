#!/usr/bin/env python3
"""Counts the console writes of zalprint.exe under wine against what the
status box needs, and the share of handled lines that change its progress text.

  console_count.py progress PRINTFILE
      Prints, as JSON, the handled lines of a print file and how many of them
      change the progress text (pages and lines of the page), taken from the
      print file by the line rules, independently of the program: the writes
      the progress text needs.
  console_count.py wine --wine WINE --zalprint EXE --printfile FILE
      Runs zalprint.exe under WINEDEBUG=+relay on an 80 x 25 pty console, on
      the print file and on an empty one, each in a suite folder of the test
      toolkit (gen_printfile.report_suite, beside the print file, removed
      afterwards) and with the toolkit's run and limits (the trace, which
      grows with the report, stays under the file-size limit), and counts
      the calls of KERNEL32.WriteConsoleOutputW in each trace. The empty file's writes are
      the box's own (frame, caption, restore); the progress text adds at most
      one write for every 50 ms of the run (its first write included) and a
      last one before the box closes, and never more than the lines that
      change it. The run's wall time, start-up included, bounds its reading
      time from above.

The print files of gen_printfile.py have no SEND lines, one DEVICE line and
whole-number feed counts; the counting below follows the rules for those:
DEVICE sets the page count to 0, PAGE adds a page and starts its lines at 0,
a text line adds its feed count, every other handled line leaves both.
"""

import argparse
import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "pylib"))
import gen_printfile  # noqa: E402  (beside this file)
import zaltest  # noqa: E402

# The longest a traced run may take before it is killed (a 20-page report
# takes seconds).
RUN_TIMEOUT = 600

LINE_END = re.compile(rb"\r\n?")
NUMBER = re.compile(rb"^ *([+-]?[0-9]+)")


def print_file_lines(path):
    """The lines of a print file: ended by CR or CR LF, cut at a Ctrl-Z."""
    with open(path, "rb") as f:
        data = f.read().split(b"\x1a", 1)[0]
    lines = LINE_END.split(data)
    if lines and lines[-1] == b"":
        lines.pop()
    return lines


def number(field):
    match = NUMBER.match(field)
    return int(match.group(1)) if match else 0


def feed_count(line):
    """The number behind the last comma (behind the first comma's rest)."""
    first = line.find(b",")
    rest = line[first + 1:] if first >= 0 else line
    last = rest.rfind(b",")
    return number(rest[last + 1:] if last >= 0 else rest)


def progress(path):
    """(handled lines, lines after which the progress text differs from the last one shown)."""
    pages = lines_in_page = 0
    opened = False
    shown = None
    handled = changes = 0
    for line in print_file_lines(path):
        if line.lstrip(b" ")[:4].upper() == b"SEND":
            continue  # no progress update (and no SEND lines in these files)
        if line.startswith(b"DEVICE"):
            if not opened:
                pages, opened = 0, True
        elif line.startswith(b"PAGE"):
            pages, lines_in_page = pages + 1, 0
        elif line.startswith(b"*") or line.startswith(b"JUS") or line.strip(b" ") == b"":
            pass
        else:
            lines_in_page += feed_count(line)
        handled += 1
        if (pages, lines_in_page) != shown:
            changes += 1
            shown = (pages, lines_in_page)
    return handled, changes


def relay_writes(wine, exe, print_file, parent):
    """The WriteConsoleOutputW calls of one zalprint.exe run on print_file (a
    path, or the bytes) under a relay trace, the run's wall time in seconds
    and the trace's size in bytes."""
    suite = gen_printfile.report_suite(print_file, wine, parent)
    try:
        trace = os.path.join(suite.root, "relay.txt")
        env = suite.env(comspec=None)
        env["WINEDEBUG"] = "+relay"
        argv = zaltest.command(exe, wine=wine, console=True, stderr=trace)
        start = time.perf_counter()
        result = zaltest.run(argv, env, suite.local("cwd"), RUN_TIMEOUT, watch=suite.root)
        elapsed = time.perf_counter() - start
        if result.timed_out:
            sys.exit("console_count: the traced run took more than %d s" % RUN_TIMEOUT)
        with open(trace, "rb") as f:
            count = sum(1 for line in f if b"Call KERNEL32.WriteConsoleOutputW(" in line)
        return count, elapsed, os.path.getsize(trace)
    finally:
        suite.remove()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="mode", required=True)
    p = sub.add_parser("progress")
    p.add_argument("printfile")
    w = sub.add_parser("wine")
    for name in ("--wine", "--zalprint", "--printfile"):
        w.add_argument(name, required=True)
    args = parser.parse_args()

    if args.mode == "progress":
        handled, changes = progress(args.printfile)
        print(json.dumps({"handled": handled, "changes": changes}))
        return
    handled, changes = progress(args.printfile)
    parent = os.path.dirname(os.path.abspath(args.printfile))
    try:
        own, _, _ = relay_writes(args.wine, args.zalprint, b"", parent)
        total, elapsed, trace_size = relay_writes(args.wine, args.zalprint, args.printfile, parent)
    except zaltest.Failure as failure:  # a trace or document at the file-size limit
        sys.exit("console_count: %s" % failure)
    by_time = int(elapsed * 1000) // 50 + 2  # one per 50 ms, the first and the last
    allowed = own + min(by_time, changes)
    print("console writes (WriteConsoleOutputW in a relay trace), 80 x 25 console:")
    print("  empty print file (the box's own: frame, caption, restore): %6d" % own)
    print("  %6d handled lines, %6d of them change the progress text:   %6d" %
          (handled, changes, total))
    print("  run of %.0f ms: at most %d writes of the progress text by time, %d by changes"
          % (elapsed * 1000, by_time, changes))
    print("  allowed: %d + %d = %d; %s" % (own, allowed - own, allowed,
                                          "met" if total <= allowed else "NOT MET"))
    print("  relay trace of the report: %.1f MB (file-size limit %d MB)"
          % (trace_size / 1e6, zaltest.FILE_SIZE_LIMIT // (1024 * 1024)))
    return 0 if total <= allowed else 1

if __name__ == "__main__":
    sys.exit(main())
