#!/usr/bin/env python3
"""Times programs for the zalprint benchmarks and prints medians and ratios.

  measure.py native --zalprint EXE --data DIR [--runs N]
      The native program (its in-memory console) against iconv and cat on the
      same print files (DIR/p1.tmp, DIR/p2000.tmp, DIR/p5000.tmp and the
      ledger-shaped DIR/ledger-p2000.tmp, made by gen_printfile.py),
      and the peak memory of the 1-page and 5,000-page runs.
  measure.py instructions --zalprint EXE [--zalprint EXE ...] --printfile FILE
      The instructions that the native program executes on a print file (each
      EXE in turn, in one suite folder) and that iconv -f CP858 -t UTF-8
      executes on the same file, counted by valgrind's callgrind, and their
      ratio. The counts do not depend on the machine's load.
  measure.py wine --wine WINE --zalprint EXE --writes EXE --printfile FILE
                  --lines N [--changes N] [--runs N]
      zalprint.exe under wine on a pty console against console_writes.exe
      making one bare console write per line, per handled line, with wine's
      start-up (zalprint on an empty print file, console_writes with N = 0)
      subtracted.

  measure.py wine-console --wine WINE --zalprint EXE --small FILE --large FILE
                          [--runs N]
      zalprint.exe under wine on two print files (a short and a long one),
      each on an 80 x 25 pty console and with no console at all: what the
      console adds to each run (console median - no-console median).

zalprint runs in suite folders of the test toolkit (tests/pylib/zaltest.py,
made by gen_printfile.report_suite beside the print files and removed
afterwards), each on its own copy of a print file, which iconv and cat read
too. The commands of one measurement are run in turns, round after round (the
order rotating each round), so that a change in the machine's load falls on
all of them alike. Each run is the toolkit's timed run (zaltest.run_timed: a
posix_spawn and a wait for it, under the toolkit's time and file-size
limits): the wall time includes process start-up and exit, the rusage gives
the CPU time. The peak memory is the "Maximum resident set size" of
/usr/bin/time, measured in runs of its own: a child spawned from this script
would report the script's own pages as its peak.
"""

import argparse
import glob
import os
import re
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "pylib"))
import gen_printfile  # noqa: E402  (beside this file)
import zaltest  # noqa: E402

# The longest any one run may take before it is killed and the measurement
# stopped: far above the slowest run measured (the 2,000-page ledger under
# wine on a busy machine).
RUN_TIMEOUT = 600


def cpu_times():
    """The machine's total and idle CPU time so far, in clock ticks."""
    with open("/proc/stat") as f:
        values = [int(v) for v in f.readline().split()[1:]]
    return sum(values), values[3] + values[4]


def quietness(seconds=2.0):
    """The 1-minute load average and the idle share of all cores over a short
    wait, as a text: how much the other work on the machine can disturb us."""
    with open("/proc/loadavg") as f:
        load = f.read().split()[0]
    total, idle = cpu_times()
    time.sleep(seconds)
    total2, idle2 = cpu_times()
    share = 100.0 * (idle2 - idle) / max(total2 - total, 1)
    return "load average %s, %.0f%% idle" % (load, share)


def run_once(name, argv, env, stdout_path):
    """Runs argv once (zaltest.run_timed); its Timing. Stops the measurement
    when it timed out or failed."""
    timing = zaltest.run_timed(argv, env, RUN_TIMEOUT, stdout=stdout_path)
    if timing.timed_out:
        sys.exit("measure: %s took more than %d s" % (name, RUN_TIMEOUT))
    if timing.code != 0:
        sys.exit("measure: %s exited with %d" % (name, timing.code))
    return timing


class Series:
    """The runs of one command."""

    def __init__(self, name, argv, env, stdout_path, after=None):
        self.name, self.argv, self.env, self.stdout_path = name, argv, env, stdout_path
        self.after = after
        self.wall, self.cpu = [], []

    def run(self, keep=True):
        timing = run_once(self.name, self.argv, self.env, self.stdout_path)
        if self.after:
            self.after()
        if keep:
            self.wall.append(timing.wall)
            self.cpu.append(timing.cpu)

    def median(self):
        return statistics.median(self.wall)


def run_rounds(series, runs, warmup=1):
    """Runs every series once per round, rotating the order; warm-up rounds are not kept."""
    for r in range(warmup + runs):
        shift = r % len(series)
        for s in series[shift:] + series[:shift]:
            s.run(keep=r >= warmup)


def ms(seconds):
    return "%9.2f ms" % (seconds * 1000)


def report(series, reference):
    """Prints a table of medians, spreads and the ratio to the reference series."""
    print("  %-22s %12s %12s %12s %12s %8s" % ("", "median", "min", "max", "CPU median",
                                               "ratio"))
    for s in series:
        print("  %-22s %s %s %s %s %8.2f" % (s.name, ms(s.median()), ms(min(s.wall)),
                                             ms(max(s.wall)), ms(statistics.median(s.cpu)),
                                             s.median() / reference.median()))


def peak_memory(series, runs=3):
    """The median peak resident set size of a series' command, in KiB."""
    fd, report_path = tempfile.mkstemp(prefix="zalprint-rss-")
    os.close(fd)
    values = []
    for _ in range(runs):
        argv = ["/usr/bin/time", "-f", "%M", "-o", report_path] + series.argv
        run_once(series.name + " under /usr/bin/time", argv, series.env, series.stdout_path)
        if series.after:
            series.after()
        with open(report_path) as f:
            values.append(int(f.read().split()[-1]))
    os.remove(report_path)
    return statistics.median(values)


def empty_folder(path, documents=None):
    """Removes the files a run left in a folder, after checking that the run
    left the expected number of documents there (zalprint's exit code is 0
    whatever happens)."""
    def clean():
        names = glob.glob(os.path.join(path, "*"))
        if documents is not None:
            made = [n for n in names if n.lower().endswith(".hta") and os.path.getsize(n) > 0]
            if len(made) != documents:
                sys.exit("measure: expected %d document(s) in %s, found %d"
                         % (documents, path, len(made)))
        for name in names:
            os.remove(name)
    return clean


class Suites:
    """The suite folders of one measurement, made beside a print file (so on
    its disk) with gen_printfile.report_suite and removed at the end."""

    def __init__(self, beside):
        self.parent, self.made = os.path.dirname(os.path.abspath(beside)), []

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for suite in self.made:
            suite.remove()

    def add(self, print_file, wine=None):
        """A suite folder for a run on print_file (a path, or the bytes)."""
        suite = gen_printfile.report_suite(print_file, wine, self.parent)
        self.made.append(suite)
        return suite


def native(args):
    sizes = [("p1", "1 page"), ("p2000", "2,000 pages"), ("p5000", "5,000 pages"),
             ("ledger-p2000", "ledger, 2,000 pages")]
    print("native: %s, %d runs each; machine before: %s" % (args.zalprint, args.runs,
                                                             quietness()))
    rss, ratios = {}, {}
    for name, label in sizes:
        printfile = os.path.abspath(os.path.join(args.data, name + ".tmp"))
        with Suites(printfile) as suites:
            suite = suites.add(printfile)
            copy = suite.local("tmp/zalprint.tmp")  # zalprint's print file, read by all three
            out = suite.local("out")
            stdout = os.path.join(out, "stdout")
            zal = Series("zalprint", zaltest.command(args.zalprint), suite.env(os.environ),
                         "/dev/null", empty_folder(out, 1))
            iconv = Series("iconv -f CP858 -t UTF-8", ["iconv", "-f", "CP858", "-t", "UTF-8", copy],
                           dict(os.environ), stdout, empty_folder(out))
            cat = Series("cat", ["cat", copy], dict(os.environ), stdout, empty_folder(out))
            run_rounds([zal, iconv, cat], args.runs)
            size = os.path.getsize(printfile)
            print("\n%s: %s, %.2f MB" % (label, printfile, size / 1e6))
            report([zal, iconv, cat], iconv)
            ratios[name] = (zal.median() / iconv.median(),
                            statistics.median(zal.cpu) / max(statistics.median(iconv.cpu), 1e-9))
            rss[name] = peak_memory(zal)
    print("\npeak memory of zalprint (median of 3 runs' maximum resident set size):")
    for name, label in sizes:
        print("  %-20s %8d KiB" % (label, rss[name]))
    grow = rss["p5000"] - rss["p1"]
    print("  5,000 pages - 1 page: %d KiB (target: within 2048 KiB)" % grow)
    print("\nzalprint / iconv, medians of wall (CPU) time, paired in this call:")
    for name, label in sizes[1:]:
        print("  %-20s %6.2f (%.2f)" % (label, ratios[name][0], ratios[name][1]))
    print("machine after: %s" % quietness())


def instruction_count(argv, env, cwd, out_file):
    """The instructions callgrind counts for argv (the program's whole run, its
    start-up included); stops the measurement when the run fails."""
    result = zaltest.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out_file]
                         + argv, env, cwd, RUN_TIMEOUT)
    os.remove(out_file)
    found = re.search(rb"Collected : (\d+)", result.stderr)
    if result.timed_out or result.code != 0 or not found:
        sys.exit("measure: %s under callgrind failed:\n%s" % (argv[0], result.stderr.decode(
            errors="replace")))
    return int(found.group(1))


def instructions(args):
    printfile = os.path.abspath(args.printfile)
    with Suites(printfile) as suites:
        suite = suites.add(printfile)
        out = suite.local("out")
        counts = []
        for program in args.zalprint:
            count = instruction_count(zaltest.command(program), suite.env(os.environ),
                                      suite.local("cwd"), os.path.join(out, "callgrind.out"))
            empty_folder(out, 1)()  # the run left its document
            counts.append((program, count))
        iconv = instruction_count(["iconv", "-f", "CP858", "-t", "UTF-8",
                                   suite.local("tmp/zalprint.tmp"), "-o",
                                   os.path.join(out, "iconv.txt")],
                                  dict(os.environ), suite.local("cwd"),
                                  os.path.join(out, "callgrind.out"))
    print("instructions (callgrind) on %s, %.2f MB:"
          % (printfile, os.path.getsize(printfile) / 1e6))
    for program, count in counts:
        print("  %-40s %14s  %.3f of iconv" % (program, "{:,}".format(count), count / iconv))
    print("  %-40s %14s" % ("iconv -f CP858 -t UTF-8", "{:,}".format(iconv)))


def wine_base():
    """The environment the wine runs start from: wine's debug output off unless asked for."""
    base = dict(os.environ)
    base.setdefault("WINEDEBUG", "-all")
    return base


def wine(args):
    runs = args.runs
    base = wine_base()

    # On a pty console of 80 x 25 cells, as the suite's terminals have.
    def zal(name, suite, documents):
        return Series(name, zaltest.command(args.zalprint, wine=args.wine, console=True),
                      suite.env(base), "/dev/null", empty_folder(suite.local("out"), documents))

    def writes(name, n):
        return Series(name, zaltest.command(args.writes, [str(n)], wine=args.wine, console=True),
                      base, "/dev/null")

    n = args.lines
    with Suites(args.printfile) as suites:
        series = [zal("zalprint, empty file", suites.add(b"", args.wine), 0),
                  zal("zalprint, %d lines" % n, suites.add(args.printfile, args.wine), 1),
                  writes("console_writes 0", 0), writes("console_writes %d" % n, n)]
        print("wine: %s, %d lines, %d runs each; machine before: %s"
              % (args.zalprint, n, runs, quietness()))
        run_rounds(series, runs)
    print("  %-26s %12s %12s %12s" % ("", "median", "min", "max"))
    for s in series:
        print("  %-26s %s %s %s" % (s.name, ms(s.median()), ms(min(s.wall)), ms(max(s.wall))))
    per_line = (series[1].median() - series[0].median()) / n
    per_write = (series[3].median() - series[2].median()) / n
    print("\n  zalprint per handled line:        %8.1f us" % (per_line * 1e6))
    print("  one bare console write (11 cells): %8.1f us" % (per_write * 1e6))
    if args.changes is not None:
        share = args.changes / n
        print("  lines that change the progress text: %d of %d (%.1f%%): their writes alone"
              " take %.1f us a line" % (args.changes, n, 100 * share, share * per_write * 1e6))
    if per_line <= 0 or per_write <= 0:
        print("  no ratio: the start-up spread swamps the lines; raise PAGES or RUNS")
    else:
        print("  ratio: %.2f" % (per_line / per_write))
    # The fastest runs are the least disturbed: the same ratio from the minima.
    fast_line = (min(series[1].wall) - min(series[0].wall)) / n
    fast_write = (min(series[3].wall) - min(series[2].wall)) / n
    if fast_line > 0 and fast_write > 0:
        print("  from the fastest runs: %.1f us / %.1f us, ratio %.2f"
              % (fast_line * 1e6, fast_write * 1e6, fast_line / fast_write))
    print("machine after: %s" % quietness())


def wine_console(args):
    base = wine_base()

    def zal(name, suite, console):
        return Series(name, zaltest.command(args.zalprint, wine=args.wine, console=console),
                      suite.env(base), "/dev/null", empty_folder(suite.local("out"), 1))

    reports = [("short", args.small), ("long", args.large)]
    with Suites(args.large) as suites:
        series = []
        for label, printfile in reports:
            suite = suites.add(printfile, args.wine)
            series.append(zal("%s, console" % label, suite, True))
            series.append(zal("%s, no console" % label, suite, False))
        print("wine: %s, %d runs each; machine before: %s"
              % (args.zalprint, args.runs, quietness()))
        for label, printfile in reports:
            print("  %s: %s" % (label, printfile))
        run_rounds(series, args.runs)
    print("  %-26s %12s %12s %12s" % ("", "median", "min", "max"))
    for s in series:
        print("  %-26s %s %s %s" % (s.name, ms(s.median()), ms(min(s.wall)), ms(max(s.wall))))
    short_added = series[0].median() - series[1].median()
    long_added = series[2].median() - series[3].median()
    allowed = 2 * max(short_added, 0) + 0.1
    print("\n  the console adds (medians): short %s, long %s" % (ms(short_added), ms(long_added)))
    print("  long at most 2 x short + 100 ms = %s: %s"
          % (ms(allowed), "met" if long_added <= allowed else "NOT MET"))
    print("machine after: %s" % quietness())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="mode", required=True)
    p = sub.add_parser("native")
    p.add_argument("--zalprint", required=True)
    p.add_argument("--data", required=True)
    p.add_argument("--runs", type=int, default=11)
    i = sub.add_parser("instructions")
    i.add_argument("--zalprint", required=True, action="append")
    i.add_argument("--printfile", required=True)
    w = sub.add_parser("wine")
    for name in ("--wine", "--zalprint", "--writes", "--printfile"):
        w.add_argument(name, required=True)
    w.add_argument("--lines", type=int, required=True)
    w.add_argument("--runs", type=int, default=5)
    w.add_argument("--changes", type=int, default=None,
                   help="handled lines that change the progress text (console_count.py)")
    c = sub.add_parser("wine-console")
    for name in ("--wine", "--zalprint", "--small", "--large"):
        c.add_argument(name, required=True)
    c.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    try:
        {"native": native, "instructions": instructions, "wine": wine, "wine-console": wine_console}[args.mode](args)
    except zaltest.Failure as failure:  # a run stopped at the file-size limit
        sys.exit("measure: %s" % failure)


if __name__ == "__main__":
    main()
