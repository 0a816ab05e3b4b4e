#!/usr/bin/env bash
# Native benchmark: builds the native and bench presets, generates the 1-,
# 2,000- and 5,000-page print files and the 2,000-page ledger-shaped one once
# (build/bench-data), times the native program (its in-memory console, in a
# suite folder of the test toolkit) against iconv and cat on the same files,
# prints medians, ratios and peak memory, then runs the in-process kernels.
#   RUNS=N          runs per command (default 11)
#   NATIVE_DIR=dir  build folder of the native preset (default build/native)
#   BENCH_DIR=dir   build folder of the bench preset (default build/bench)
#   KERNELS=0       skips the kernels
set -eu
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

native_dir=${NATIVE_DIR:-build/native}
bench_dir=${BENCH_DIR:-build/bench}
echo "=== build: native preset in $native_dir, bench preset in $bench_dir"
cmake --preset native -B "$native_dir" >/dev/null
cmake --build "$native_dir" --target zalprint
cmake --preset bench -B "$bench_dir" >/dev/null
cmake --build "$bench_dir" --target zalprint_kernels

data=build/bench-data
for report in p1 p2000 p5000 ledger-p2000; do
    pages=${report##*p}
    shape=invoices
    case $report in ledger-*) shape=ledger ;; esac
    if [ ! -f "$data/$report.tmp" ] || [ bench/gen_printfile.py -nt "$data/$report.tmp" ]; then
        python3 bench/gen_printfile.py --pages "$pages" --shape "$shape" --out "$data/$report.tmp"
    fi
done

echo "=== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
python3 bench/measure.py native --zalprint "$native_dir/zalprint" --data "$data" --runs "${RUNS:-11}"

if [ "${KERNELS:-1}" != 0 ]; then
    echo "=== kernels"
    ZALPRINT_BENCH_FILE=$data/p2000.tmp "$bench_dir/bench/zalprint_kernels"
fi
