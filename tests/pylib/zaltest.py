"""The Python test toolkit of zalprint, shared by the end-to-end, bad-input,
browser, script and install tests and the benchmarks.

- A suite folder: a scratch folder whose roles (the temporary directory "tmp",
  the terminal directory "term", the programs directory "exe" and the current
  directory "cwd") are sub-folders, with its INI files, print file and
  WinPush.tmp, the environment of a run, and recorder programs in place of
  COMSPEC and ZIRIDU (tests/tools/recorder.cpp) whose log it reads back.
- Running a program natively or under wine, with or without a console: wine
  has a console only on a pseudo-terminal, so a console run goes through
  script(1) with an 80 x 25 terminal.
- COMSPEC: natively it is set in the run's environment. wine takes COMSPEC
  from the prefix's registry and not from the Unix environment, so
  tests/wine-prefix.sh names it there once as %ZALPRINT_COMSPEC%, which wine
  expands from each run's environment: the toolkit sets ZALPRINT_COMSPEC (an
  empty value leaves the program's COMSPEC empty, as unset). A run that hands
  on through wine's own command interpreter gives WINE_CMD.
- Runs released together: several programs started at one common instant,
  so that they meet in one tick of the clock.
- A document read back and split into head (up to its <BODY><PRE> line) and
  body (up to the footer).
"""

import dataclasses
import hashlib
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from typing import Dict, List, Optional

RECORDER_LOG = "ZALPRINT_RECORDER_LOG"  # the file the recorder appends its line to
WINE_COMSPEC = "ZALPRINT_COMSPEC"  # what the wine prefix's COMSPEC expands to
WINE_CMD = "C:\\windows\\system32\\cmd.exe"  # wine's own command interpreter

HEADER_START = b"<HTML XMLNS:IE>\r\n\r\n<HEAD>\r\n"
BODY_START = b"<BODY><PRE>\r\n"
FOOTER = b"</PRE></BODY>\r\n\r\n</HTML>\r\n"
SEPARATOR = b"<DIV CLASS='salt'>&nbsp;</DIV>\r\n"

DIR = "<directory>"  # a suite entry that is a directory, not a file
FIFO = "<named pipe>"  # native only: a suite entry that is a named pipe
ZERO = "<link to /dev/zero>"  # native only: a suite entry that reads without end

ROLES = ("tmp", "term", "exe", "cwd")


# ---- checks --------------------------------------------------------------------


class Failure(AssertionError):
    """A check of a test that did not hold; its message says which."""


def check(condition, message: str) -> None:
    """Raises Failure with message unless condition holds."""
    if not condition:
        raise Failure(message)


# ---- paths and files ---------------------------------------------------------


def suite_path(path: str, wine: Optional[str] = None) -> str:
    """A folder or file as the program sees it: backslashes, a Z: drive under wine."""
    path = os.path.abspath(path).replace("/", "\\")
    return "Z:" + path if wine else path


def ini(*lines: bytes) -> bytes:
    """The bytes of a suite text file: each line ends in CR LF."""
    return b"".join(line + b"\r\n" for line in lines)


def set_ini_value(path: str, key: bytes, value: bytes) -> None:
    """Replaces the value of the one line of key (CR LF lines); fails when there is none."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    hits = [i for i, line in enumerate(lines) if line.startswith(key + b"=")]
    if len(hits) != 1:
        raise Failure(f"{path}: no single {key!r} line")
    lines[hits[0]] = key + b"=" + value
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines))


def snapshot(root: str) -> Dict[str, str]:
    """Every entry under root with the digest of its content ("dir" for folders,
    "special" for a pipe or a device, which is never read)."""
    seen = {}
    for top, dirs, files in os.walk(root):
        for d in dirs:
            seen[os.path.relpath(os.path.join(top, d), root)] = "dir"
        for f in files:
            p = os.path.join(top, f)
            if os.path.islink(p) or not os.path.isfile(p):
                seen[os.path.relpath(p, root)] = "special"
                continue
            with open(p, "rb") as fh:
                seen[os.path.relpath(p, root)] = hashlib.sha256(fh.read()).hexdigest()
    return seen


def read_calls(log: str) -> List[List[str]]:
    """The programs a recorder log holds, in the order they started: each one's
    words, its own name first."""
    if not os.path.exists(log):
        return []
    with open(log, "rb") as f:
        return [line.split("\t") for line in f.read().decode("latin-1").splitlines()]


# ---- documents -----------------------------------------------------------------


@dataclasses.dataclass
class Document:
    """A document read back: head (through its <BODY><PRE> line), body (up to
    the footer), and complete when it begins with the header, has that line
    and ends with the footer (the body is empty otherwise)."""

    raw: bytes
    head: bytes
    body: bytes
    complete: bool

    def header_line(self, prefix: bytes) -> Optional[bytes]:
        """The first head line that begins with prefix, None when there is none."""
        for line in self.head.split(b"\r\n"):
            if line.startswith(prefix):
                return line
        return None


def split_document(raw: bytes) -> Document:
    """Splits the bytes of a document into head and body."""
    at = raw.find(BODY_START)
    if at < 0:
        return Document(raw, raw, b"", False)
    head = raw[: at + len(BODY_START)]
    footed = raw.endswith(FOOTER) and len(raw) >= len(head) + len(FOOTER)
    body = raw[len(head): len(raw) - len(FOOTER)] if footed else b""
    return Document(raw, head, body, footed and raw.startswith(HEADER_START))


DESCRIPTION = re.compile(rb"(  <META NAME='description' CONTENT=')[^'\r\n]*(')")


def without_time_stamp(raw: bytes) -> bytes:
    """A document with the time stamp of its description line blanked out: two
    runs of one report compare equal byte for byte in this form."""
    return DESCRIPTION.sub(rb"\1<time stamp>\2", raw, count=1)


def read_document(path: str) -> Document:
    with open(path, "rb") as f:
        return split_document(f.read())


# ---- running a program -----------------------------------------------------------


def command(program: str, args: List[str] = (), wine: Optional[str] = None,
            console: bool = False, stderr: Optional[str] = None) -> List[str]:
    """The argv that runs program: natively as it is, under wine by wine, and on
    an 80 x 25 console (a pseudo-terminal through script) when console is set;
    there, stderr names a file for the program's error output (a relay trace),
    which the console would take otherwise."""
    argv = [os.path.abspath(program)] + list(args)
    if wine:
        argv = [wine] + argv
    return on_console(argv, stderr) if console else argv


def on_console(argv: List[str], stderr: Optional[str] = None) -> List[str]:
    """The argv that runs argv on an 80 x 25 console: a pseudo-terminal through
    script; its error output goes to the file stderr when given."""
    inner = "stty cols 80 rows 25; exec " + shlex.join(argv)
    if stderr:
        inner += " 2>" + shlex.quote(stderr)
    return [shutil.which("script") or "script", "-qec", inner, "/dev/null"]


def with_comspec(env: Dict[str, str], comspec: Optional[str], wine: Optional[str]) -> Dict[str, str]:
    """env with the command interpreter a run sees (None: none at all)."""
    env = {k: v for k, v in env.items() if k not in ("COMSPEC", WINE_COMSPEC)}
    if wine:
        env[WINE_COMSPEC] = comspec or ""
    elif comspec is not None:
        env["COMSPEC"] = comspec
    return env


@dataclasses.dataclass
class Result:
    code: Optional[int]  # None when it timed out
    stdout: bytes
    stderr: bytes
    timed_out: bool


def run(argv: List[str], env: Dict[str, str], cwd: str, timeout: float) -> Result:
    """Runs argv in a session of its own with no input; on a timeout the whole
    session is killed."""
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True)
    try:
        out, err = proc.communicate(timeout=timeout)
        return Result(proc.returncode, out, err, False)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, err = proc.communicate()
        return Result(None, out, err, True)


# Waits until the instant given as its first argument (seconds since the
# epoch), then becomes the program of the remaining arguments. It sleeps until
# just before the instant and spins for the last moment, so that runs started
# together leave within a fraction of a millisecond of each other.
RELEASE_WAITER = """
import os, sys, time
instant = float(sys.argv[1])
while instant - time.time() > 0.003:
    time.sleep(min(0.05, instant - time.time() - 0.003))
while time.time() < instant:
    pass
os.execv(sys.argv[2], sys.argv[2:])
"""


@dataclasses.dataclass
class Launch:
    """One program of a group released together: its argv, environment and folder."""

    argv: List[str]
    env: Dict[str, str]
    cwd: str


def run_together(launches: List[Launch], timeout: float, lead: float = 1.5) -> List[Result]:
    """Starts every launch at once, each held until one common instant lead
    seconds from now, and waits for all of them; a run still going at the
    timeout is killed with its session. The results in the order given."""
    instant = time.time() + lead
    procs = []
    for launch in launches:
        out, err = tempfile.TemporaryFile(), tempfile.TemporaryFile()
        argv = [launch.argv[0] if os.path.isabs(launch.argv[0])
                else shutil.which(launch.argv[0]) or launch.argv[0]] + launch.argv[1:]
        proc = subprocess.Popen([sys.executable, "-c", RELEASE_WAITER, repr(instant)] + argv,
                                env=launch.env, cwd=launch.cwd, stdin=subprocess.DEVNULL,
                                stdout=out, stderr=err, start_new_session=True)
        procs.append((proc, out, err))
    deadline = instant + timeout
    results = []
    for proc, out, err in procs:
        timed_out = False
        try:
            proc.wait(timeout=max(0.1, deadline - time.time()))
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            timed_out = True
        out.seek(0)
        err.seek(0)
        results.append(Result(None if timed_out else proc.returncode, out.read(), err.read(),
                              timed_out))
        out.close()
        err.close()
    return results


# ---- the suite folder -------------------------------------------------------------


class SuiteFolder:
    """A scratch folder laid out as the suite: each role ("tmp", "term", "exe",
    "cwd") is a sub-folder, by default of its own name; layout moves a role
    ("." is the folder itself). Names such as "tmp/Sessio.ini" are relative to
    a role."""

    def __init__(self, root: Optional[str] = None, wine: Optional[str] = None,
                 layout: Optional[Dict[str, str]] = None, prefix: str = "zalprint-suite-"):
        self.root = root or tempfile.mkdtemp(prefix=prefix)
        self.wine = wine
        self.layout = {role: role for role in ROLES}
        self.layout.update(layout or {})
        for role in ROLES:
            os.makedirs(self.local(role), exist_ok=True)

    def local(self, rel: str) -> str:
        """The path on this machine of a role-relative name such as "tmp/Sessio.ini"."""
        role, _, rest = rel.partition("/")
        base = os.path.normpath(os.path.join(self.root, self.layout.get(role, role)))
        return os.path.join(base, rest) if rest else base

    def path(self, rel: str) -> str:
        """A role-relative name as the program sees it."""
        return suite_path(self.local(rel), self.wine)

    def oem(self, rel: str) -> bytes:
        """A path as the suite's INI files hold it: OEM bytes."""
        return self.path(rel).encode("cp858")

    def write(self, rel: str, content) -> None:
        """Makes an entry: bytes, DIR, FIFO, ZERO, or a function of this folder
        that gives the bytes; None leaves nothing there."""
        if content is None:
            return
        path = self.local(rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if content is DIR:
            os.makedirs(path, exist_ok=True)
        elif content is FIFO:
            os.mkfifo(path)
        elif content is ZERO:
            os.symlink("/dev/zero", path)
        else:
            with open(path, "wb") as f:
                f.write(content(self) if callable(content) else content)

    def copy_from(self, folder: str, role: str = "tmp") -> None:
        """Copies a suite folder (such as examples/suite) into a role."""
        shutil.copytree(folder, self.local(role), dirs_exist_ok=True)

    def log(self) -> str:
        """The recorders' log."""
        return os.path.join(self.root, "calls.log")

    def install_recorder(self, recorder: str, name: str = "ZIRIDU") -> str:
        """Puts a copy of the recorder into the programs folder under name
        (with ".exe" under wine) and returns its path."""
        target = self.local("exe/" + name + (".exe" if self.wine else ""))
        shutil.copy(recorder, target)
        return target

    def calls(self) -> List[List[str]]:
        """What the recorders saw, in order."""
        return read_calls(self.log())

    def env(self, base: Optional[Dict[str, str]] = None,
            comspec: Optional[str] = None) -> Dict[str, str]:
        """The environment of a run: ZALTMP, TERM and ZALEXE (with a trailing
        separator) pointing at the roles, COMSPEC (None: none) and the
        recorders' log."""
        env = {k: v for k, v in (os.environ if base is None else base).items()
               if k not in ("ZALTMP", "TERM", "ZALEXE")}
        env["ZALTMP"] = self.path("tmp")
        env["TERM"] = self.path("term")
        env["ZALEXE"] = self.path("exe") + "\\"
        env[RECORDER_LOG] = suite_path(self.log(), self.wine) if self.wine else self.log()
        return with_comspec(env, comspec, self.wine)

    def launch(self, program: str, env: Dict[str, str]) -> Launch:
        """A run of the program without a console in the "cwd" role, for run_together."""
        return Launch(command(program, wine=self.wine), env, self.local("cwd"))

    def run(self, program: str, env: Dict[str, str], console: bool = False,
            timeout: float = 300, user: Optional[int] = None) -> Result:
        """Runs the program in the "cwd" role with env; user (native only) is the
        id to run as, through setpriv."""
        argv = command(program, wine=self.wine, console=console)
        if user is not None and not self.wine:
            argv = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] + argv
        return run(argv, env, self.local("cwd"), timeout)

    def documents(self, rel: str = "tmp") -> List[str]:
        """The names of the .hta files in a role's folder."""
        folder = self.local(rel)
        return sorted(n for n in os.listdir(folder) if n.lower().endswith(".hta"))

    def remove(self) -> None:
        shutil.rmtree(self.root, ignore_errors=True)


# ---- the window-stack file (WinPush.tmp) ---------------------------------------------


def window_record(cursor, window, cells: bytes, previous=(0, 0, 0, 0)) -> bytes:
    """One record of WinPush.tmp as a program leaves it: the saved cursor (row,
    column), the previous window and the saved window (top, left, bottom, right;
    1-based), the window's cells as character and attribute bytes, row by row,
    and the record's length."""
    fields = b"".join(b"%02d" % (n % 100) for n in (*cursor, *previous, *window))
    return fields + cells + b"%05d" % (len(fields) + len(cells) + 5)


def window_stack_file(records: List[bytes]) -> bytes:
    """A WinPush.tmp holding records, oldest first, behind a header that points
    behind the last of them."""
    body = b"".join(records)
    return (5 + len(body)).to_bytes(4, "little") + body
