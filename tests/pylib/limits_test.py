#!/usr/bin/env python3
"""The run limits of the Python toolkit are in force on every way it runs a
program (a suite folder's run, a run on a console through script, a timed
run of the benchmarks): a program that writes past FILE_SIZE_LIMIT is stopped
and its test fails with a clear message, the file it grew is removed from a
suite folder, and at the time limit the program and what it started, also on
its own terminal, are killed. The writes land beyond a hole, so no disk is
used; the programs are small shell scripts, natively.

    limits_test.py
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zaltest  # noqa: E402
from zaltest import Failure, check  # noqa: E402

# Writes one byte just past the limit into the current folder.
ENDLESS_WRITER = (f"#!/bin/sh\nexec dd if=/dev/zero of=endless.bin bs=1 count=2 "
                  f"seek={zaltest.FILE_SIZE_LIMIT - 1} status=none\n").encode()
# Starts a sleeper that would outlive it and its terminal (it ignores the
# hang-up), notes the sleeper's id, and waits.
SLEEPER = b"#!/bin/sh\ntrap '' HUP\nsleep 600 &\necho $! > \"$1\"\nwait\n"


def expect_size_stop(what, action):
    try:
        action()
    except zaltest.SizeLimitStop as stop:
        check("file-size limit" in str(stop), f"{what}: unclear message: {stop}")
        return str(stop)
    raise Failure(f"{what}: a write past the file-size limit went unnoticed")


def gone(pid, seconds=10.0):
    """True once pid has ended (an ended child of init is reaped at once)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat", "rb") as f:
                if f.read().split(b") ")[1][:1] == b"Z":
                    return True
        except OSError:
            return True
        time.sleep(0.05)
    return False


def checks():
    suite = zaltest.SuiteFolder(prefix="zalprint-limits-")
    try:
        suite.write("exe/writer", ENDLESS_WRITER)
        suite.write("exe/sleeper", SLEEPER)
        for name in ("writer", "sleeper"):
            os.chmod(suite.local("exe/" + name), 0o755)
        writer, env = suite.local("exe/writer"), suite.env()

        for console in (False, True):
            what = "a console run" if console else "a run"
            message = expect_size_stop(what, lambda: suite.run(writer, env, console=console,
                                                               timeout=60))
            check(not os.path.exists(suite.local("cwd/endless.bin")),
                  f"{what}: the file at the limit is still there")
            check("endless.bin" in message, f"{what}: the message names no file: {message}")

        os.chdir(suite.local("cwd"))
        expect_size_stop("a timed run", lambda: zaltest.run_timed([writer], env, timeout=60))
        os.remove(suite.local("cwd/endless.bin"))

        for console in (False, True):
            what = "a console run" if console else "a run"
            note = suite.local(f"cwd/sleeper-{console}")
            argv = zaltest.command(suite.local("exe/sleeper"), [note], console=console)
            result = zaltest.run(argv, env, suite.local("cwd"), timeout=2)
            check(result.timed_out, f"{what}: no timeout")
            with open(note) as f:
                check(gone(int(f.read())), f"{what}: the program's sleeper outlived the timeout")
        timing = zaltest.run_timed([suite.local("exe/sleeper"), suite.local("cwd/timed")], env,
                                   timeout=2)
        with open(suite.local("cwd/timed")) as f:
            check(timing.timed_out and gone(int(f.read())),
                  "a timed run: no timeout, or the sleeper outlived it")
    finally:
        suite.remove()


if __name__ == "__main__":
    sys.exit(zaltest.test_status(checks))
