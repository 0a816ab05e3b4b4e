#!/usr/bin/env bash
# Instruction counts: builds the native program of the bench preset (the
# optimised, statically linked build) and counts, with valgrind's callgrind,
# the instructions it executes on the 2,000-page ledger-shaped report against
# those of iconv -f CP858 -t UTF-8 on the same file, and their ratio.
# Performance is judged by these counts and by CPU time (run.sh).
#   BENCH_DIR=dir   build folder of the bench preset (default build/bench)
#   ALSO="exe ..."  more native programs counted on the same file (say, a
#                   build of the tree before a change), each beside the first
#   SHAPE=invoices  the invoices report instead of the ledger
set -eu
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

bench_dir=${BENCH_DIR:-build/bench}
cmake --preset bench -B "$bench_dir" >/dev/null
cmake --build "$bench_dir" --target zalprint

shape=${SHAPE:-ledger}
data=build/bench-data
report=$data/ledger-p2000.tmp
[ "$shape" = ledger ] || report=$data/p2000.tmp
if [ ! -f "$report" ] || [ bench/gen_printfile.py -nt "$report" ]; then
    python3 bench/gen_printfile.py --pages 2000 --shape "$shape" --out "$report"
fi

programs=(--zalprint "$bench_dir/zalprint")
for exe in ${ALSO:-}; do programs+=(--zalprint "$exe"); done
python3 bench/measure.py instructions "${programs[@]}" --printfile "$report"
