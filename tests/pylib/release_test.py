#!/usr/bin/env python3
"""Runs released together (zaltest.run_together) leave at their common
instant: the waiter that holds each one becomes its program once the instant
has come, never before, also when the instant passes between two of its reads
of the clock, as it does on a loaded machine. The waiter runs on a scripted
clock for those cases, and for real on a few shell programs.

    release_test.py
"""

import os
import sys
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zaltest  # noqa: E402
from zaltest import Failure, check  # noqa: E402

INSTANT = 1000.0


class Exec(Exception):
    """The waiter became its program."""


def wait_on_clock(reads):
    """Runs the waiter for INSTANT on a clock that gives reads in turn (then
    the last one again); the clock read at its exec and the sleeps it took."""
    clock = {"reads": list(reads), "now": reads[0]}
    sleeps = []

    def now():
        if clock["reads"]:
            clock["now"] = clock["reads"].pop(0)
        return clock["now"]

    def sleep(seconds):
        if seconds < 0:
            raise ValueError("sleep length must be non-negative")
        sleeps.append(seconds)

    def execv(path, args):
        raise Exec(clock["now"])

    fakes = {"time": types.SimpleNamespace(time=now, sleep=sleep),
             "os": types.SimpleNamespace(execv=execv)}
    saved = {name: sys.modules[name] for name in fakes}
    saved_argv = sys.argv
    sys.modules.update(fakes)
    sys.argv = ["-c", repr(INSTANT), "/bin/true"]
    try:
        exec(zaltest.RELEASE_WAITER, {})
    except Exec as done:
        return done.args[0], sleeps
    finally:
        sys.modules.update(saved)
        sys.argv = saved_argv
    raise Failure("the waiter ended without becoming its program")


def checks():
    cases = [
        ("the instant passes between the test and the sleep",
         [INSTANT - 0.004, INSTANT - 0.0025, INSTANT + 0.001]),
        ("the instant has passed before the first read", [INSTANT + 2.0]),
        ("a long wait, then the last moment spun",
         [INSTANT - 0.2, INSTANT - 0.12, INSTANT - 0.05, INSTANT - 0.002, INSTANT - 0.001,
          INSTANT]),
    ]
    for name, reads in cases:
        left_at, sleeps = wait_on_clock(reads)
        check(left_at >= INSTANT, f"{name}: left at {left_at}, before the instant")
        check(all(0 <= s <= 0.05 for s in sleeps), f"{name}: slept {sleeps}")

    launches = [zaltest.Launch(["sh", "-c", f"exit {code}"], dict(os.environ), os.getcwd())
                for code in (0, 3, 7)]
    results = zaltest.run_together(launches, timeout=30, lead=0.2)
    check([r.code for r in results] == [0, 3, 7],
          f"the released programs' exit codes: {[r.code for r in results]}")


if __name__ == "__main__":
    sys.exit(zaltest.test_status(checks))
