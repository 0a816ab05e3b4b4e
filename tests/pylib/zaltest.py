"""The Python test toolkit of zalprint, shared by the end-to-end, bad-input,
browser, script and install tests and the benchmarks.

- A suite folder: a scratch folder whose roles (the temporary directory "tmp",
  the terminal directory "term", the programs directory "exe" and the current
  directory "cwd") are sub-folders, with its INI files, print file and
  WinPush.tmp, the environment of a run, and recorder programs in place of
  COMSPEC and ZIRIDU (tests/tools/recorder.cpp) whose log it reads back.
- Running a program natively or under wine, with or without a console: wine
  has a console only on a pseudo-terminal, so a console run goes through
  script(1) with an 80 x 25 terminal. Every run has a time limit, after which
  the program and everything it started are killed, and a file-size limit
  (FILE_SIZE_LIMIT), past which a write stops the program and fails the test:
  a build that writes without end cannot fill the disk.
- A suite folder for a report of a given print file with the document display
  and mail off, and timed runs (wall and CPU time) for the benchmarks.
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
import resource
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from typing import Dict, List, Optional, Union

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

# The most bytes any file that a run writes may hold: 256 MiB, more than ten
# times the largest document of any test or benchmark (the 5,000-page report
# of the benchmarks makes some 20 MB). The same limit as file_size_limit in
# tests/support/limits.h.
FILE_SIZE_LIMIT = 256 * 1024 * 1024


# ---- checks --------------------------------------------------------------------


class Failure(AssertionError):
    """A check of a test that did not hold; its message says which."""


def check(condition, message: str) -> None:
    """Raises Failure with message unless condition holds."""
    if not condition:
        raise Failure(message)


def test_status(checks, work: Optional[List[str]] = None) -> int:
    """Runs a test driver's checks (a function of no arguments): prints "ok" and
    gives 0 when they all hold, prints the first Failure and gives 1 when one
    does not; then the time they took. The folders in work (which the checks
    may add to) are removed when the checks hold and kept, and named, when
    they do not."""
    start = time.monotonic()
    status = 0
    try:
        checks()
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        status = 1
    for folder in work or []:
        if status == 0:
            shutil.rmtree(folder, ignore_errors=True)
        else:
            print(f"files kept in {folder}", file=sys.stderr)
    print("ok" if status == 0 else "", f"({time.monotonic() - start:.1f} s)")
    return status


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


def limit_file_size() -> None:
    """Puts this process, and so every program it starts from now on, under
    FILE_SIZE_LIMIT (a lower limit stays). The runs below call it; the
    programs they start die of SIGXFSZ at the limit, which this process (like
    every Python process) ignores: its own write past the limit fails instead."""
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    if soft == resource.RLIM_INFINITY or soft > FILE_SIZE_LIMIT:
        resource.setrlimit(resource.RLIMIT_FSIZE, (FILE_SIZE_LIMIT, hard))


def stopped_at_size_limit(code: Optional[int]) -> bool:
    """True for the exit status of a program that the file-size limit stopped:
    killed by SIGXFSZ, or a shell or script(1) reporting that of its child."""
    return code in (-signal.SIGXFSZ, 128 + signal.SIGXFSZ)


class SizeLimitStop(Failure):
    """A run that the file-size limit stopped."""


def size_limit_failure(argv: List[str], removed: List[str] = ()) -> SizeLimitStop:
    """The failure of a run that the file-size limit stopped."""
    text = (f"a file grew past the file-size limit of {FILE_SIZE_LIMIT} bytes and the run was "
            f"stopped (a program that writes without end?): {shlex.join(argv)}")
    if removed:
        text += "; removed " + ", ".join(removed)
    return SizeLimitStop(text)


def process_tree(pid: int) -> List[int]:
    """The processes that pid started, and theirs, as /proc shows them now."""
    children: Dict[int, List[int]] = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read()
            parent = int(stat[stat.rindex(b")") + 2:].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        kids = children.get(todo.pop(), [])
        found += kids
        todo += kids
    return found


def kill_tree(pid: int) -> None:
    """Kills pid's session and every process it started, also those in
    sessions of their own (the program that script runs on its terminal)."""
    for victim in process_tree(pid) + [pid]:
        try:
            os.kill(victim, signal.SIGKILL)
        except OSError:
            pass
    try:
        os.killpg(pid, signal.SIGKILL)
    except OSError:
        pass


@dataclasses.dataclass
class Result:
    code: Optional[int]  # None when it timed out
    stdout: bytes
    stderr: bytes
    timed_out: bool


def remove_oversized(folder: str) -> List[str]:
    """Removes the files under folder that reached the file-size limit and
    returns their names, relative to folder (all of them: any it could not
    remove are marked so)."""
    removed = []
    for top, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(top, name)
            if os.path.isfile(path) and not os.path.islink(path) \
                    and os.path.getsize(path) >= FILE_SIZE_LIMIT:
                try:
                    os.remove(path)
                    removed.append(os.path.relpath(path, folder))
                except OSError:
                    removed.append(os.path.relpath(path, folder) + " (could not be removed)")
    return sorted(removed)


def run(argv: List[str], env: Dict[str, str], cwd: str, timeout: float,
        watch: Optional[str] = None) -> Result:
    """Runs argv in a session of its own with no input, under the file-size
    limit; on a timeout everything it started is killed. Raises SizeLimitStop
    (a Failure) when the file-size limit stopped it or, with watch, when a file
    under that folder reached the limit (a program that argv started was
    stopped); such files are removed first."""
    limit_file_size()
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True)
    try:
        out, err = proc.communicate(timeout=timeout)
        result = Result(proc.returncode, out, err, False)
    except subprocess.TimeoutExpired:
        kill_tree(proc.pid)
        try:
            out, err = proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:  # a stray process still holds the pipes
            out, err = b"", b""
        proc.wait()
        result = Result(None, out, err, True)
    removed = remove_oversized(watch) if watch else []
    if removed or stopped_at_size_limit(result.code):
        raise size_limit_failure(argv, removed)
    return result


@dataclasses.dataclass
class Timing:
    code: Optional[int]  # None when it timed out
    wall: float  # seconds from the start to the end of the process
    cpu: float  # user and system seconds of the process and the ones it waited for
    timed_out: bool


def run_timed(argv: List[str], env: Dict[str, str], timeout: float,
              stdout: str = "/dev/null") -> Timing:
    """Runs argv once for a benchmark, in this process's current folder with no
    input and standard output to the file stdout, under the same limits as run
    (and raising Failure as it does); no more than a posix_spawn and a wait4
    lie between the clock readings."""
    limit_file_size()
    program = argv[0] if os.path.isabs(argv[0]) else shutil.which(argv[0])
    if program is None:
        raise Failure(f"{argv[0]} not found")
    actions = [(os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)]
    start = time.perf_counter()
    pid = os.posix_spawn(program, argv, env, file_actions=actions, setsid=True,
                         setsigdef=(signal.SIGPIPE, signal.SIGXFSZ))
    ended = os.pidfd_open(pid)
    try:
        timed_out = not select.select([ended], [], [], timeout)[0]
        if timed_out:
            kill_tree(pid)
        _, status, usage = os.wait4(pid, 0)
    finally:
        os.close(ended)
    wall = time.perf_counter() - start
    code = None if timed_out else os.waitstatus_to_exitcode(status)
    if stopped_at_size_limit(code):
        raise size_limit_failure(argv)
    return Timing(code, wall, usage.ru_utime + usage.ru_stime, timed_out)


# Waits until the instant given as its first argument (seconds since the
# epoch), then becomes the program of the remaining arguments. It sleeps until
# just before the instant and spins for the last moment, so that runs started
# together leave within a fraction of a millisecond of each other. The time
# left is read once per turn: on a loaded machine the instant may pass between
# two reads, and a waiter that reached it late goes at once.
RELEASE_WAITER = """
import os, sys, time
instant = float(sys.argv[1])
while True:
    left = instant - time.time() - 0.003
    if left <= 0:
        break
    time.sleep(min(0.05, left))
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
    limit_file_size()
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
        code = None if timed_out else proc.returncode
        if stopped_at_size_limit(code):
            raise size_limit_failure(proc.args)
        results.append(Result(code, out.read(), err.read(), timed_out))
        out.close()
        err.close()
    return results


# ---- a real full disk ----------------------------------------------------------------


def mount_tmpfs(folder: str, size: str) -> str:
    """Mounts a tmpfs of size (as mount's size= option) on folder, a real
    disk that fills up; the error text, empty when it is mounted (mounting
    needs root)."""
    os.makedirs(folder, exist_ok=True)
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder],
                          capture_output=True, text=True)
    return "" if done.returncode == 0 else (done.stderr.strip() or f"status {done.returncode}")


def unmount(folder: str) -> None:
    """Unmounts what mount_tmpfs mounted; harmless when nothing is mounted."""
    subprocess.run(["umount", folder], capture_output=True)


def fill_disk(folder: str) -> None:
    """Fills the disk under folder to its last byte with one file."""
    with open(os.path.join(folder, "filler"), "wb", buffering=0) as f:
        chunk = b"\0" * 4096
        try:
            while True:
                f.write(chunk)
        except OSError:
            pass
        try:
            while True:
                f.write(b"\0")
        except OSError:
            pass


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
        """Runs the program in the "cwd" role with env, with the limits of run
        and the whole folder watched; user (native only) is the id to run as,
        through setpriv."""
        argv = command(program, wine=self.wine, console=console)
        if user is not None and not self.wine:
            argv = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] + argv
        return run(argv, env, self.local("cwd"), timeout, watch=self.root)

    def documents(self, rel: str = "tmp") -> List[str]:
        """The names of the .hta files in a role's folder."""
        folder = self.local(rel)
        return sorted(n for n in os.listdir(folder) if n.lower().endswith(".hta"))

    def remove(self) -> None:
        shutil.rmtree(self.root, ignore_errors=True)


def report_suite(print_file: Union[bytes, str], wine: Optional[str] = None,
                 root: Optional[str] = None, parent: Optional[str] = None,
                 title: bytes = b"Informe", operator: bytes = b"zaltest",
                 keywords: Optional[bytes] = None) -> SuiteFolder:
    """A suite folder for a run on a given print file (its bytes, or the path
    of a file to copy) with the document display and mail off, so that a run
    starts no other program: the session, colour and option files in "tmp",
    the terminal's in "term", and the documents going to the role "out" (the
    folder's "out"). Without root it is a new folder under parent (the system's
    temporary folder by default); title, operator and keywords (OEM bytes) are
    the session's menu title and operator and the documents' keywords. Run it
    with env() and no COMSPEC."""
    if root is None:
        root = tempfile.mkdtemp(prefix="zalprint-report-", dir=parent)
    suite = SuiteFolder(root, wine, {"out": "out"})
    os.makedirs(suite.local("out"), exist_ok=True)
    suite.write("tmp/Sessio.ini", ini(b"[Menu]", b"Titol=" + title, b"Operador=" + operator,
                                      b"[Terminal]", b"Dir=" + suite.oem("term")))
    suite.write("tmp/VeskTerm.ini", ini(b"[Pantalla]", b"Seleccio=1",
                                        b"Col1=15000700000700070007"))
    options = [b"[Opcions]", b"Mostrar=N", b"Directori=" + suite.oem("out")]
    if keywords is not None:
        options.append(b"Keywords=" + keywords)
    suite.write("tmp/ZalPrint.ini", ini(*options))
    suite.write("term/ZALPRINT.INI", ini(b"[Entrada]", b"PerCorreu=0", b"PrtTambe=0"))
    if isinstance(print_file, bytes):
        suite.write("tmp/zalprint.tmp", print_file)
    else:
        shutil.copyfile(print_file, suite.local("tmp/zalprint.tmp"))
    return suite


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
