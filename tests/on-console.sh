#!/usr/bin/env bash
# Runs a command on a console of 80 x 25 cells: wine gives a program a console
# only on a pseudo-terminal, which script(1) makes. The command's output goes
# to a file, shown once it ends, so that it does not scroll the console the
# command works on; the exit status is the command's.
#   on-console.sh COMMAND...
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
script -qec "stty cols 80 rows 25; $(printf '%q ' "$@") >$(printf '%q' "$out") 2>&1" /dev/null \
    </dev/null >/dev/null
status=$?
cat "$out"
exit "$status"
