#!/usr/bin/env bash
# Wine benchmark: builds zalprint.exe and console_writes.exe (the windows
# preset with the benchmarks on) and generates the print files. First it times
# the whole run of zalprint.exe on the ledger-shaped report of 1 and of
# LEDGER_PAGES pages, each on an 80 x 25 pty console and with no console: what
# the console adds to a long run against a short one. Then it times
# zalprint.exe on a print file of PAGES pages and an empty one on the console
# against one bare console write of 11 cells per line, wine's start-up
# subtracted from both; prints the cost per line and the ratio, next to the
# share of lines that change the progress text. Last it counts the console
# writes of a COUNT_PAGES ledger report in a relay trace against what the box
# may make in the run's time.
#   LEDGER_PAGES=N   pages of the long ledger-shaped report (default 2000)
#   PAGES=N          pages of the print file (default 100, about 6,200 lines)
#   RUNS=N           runs per command (default 5)
#   COUNT_PAGES=N    pages of the ledger report whose writes are counted (default 20;
#                    its relay trace takes about 60 KB a page, 1.6 MB for 20, and a
#                    run stops at the 256 MiB file-size limit: at most about 4,000)
#   WINDOWS_DIR=dir  build folder (default build/bench-windows)
set -eu
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

windows_dir=${WINDOWS_DIR:-build/bench-windows}
pages=${PAGES:-100}
echo "=== build: windows preset with the benchmarks in $windows_dir"
cmake --preset windows -B "$windows_dir" -DZALPRINT_BENCH=ON -DZALPRINT_TESTS=OFF >/dev/null
cmake --build "$windows_dir" --target zalprint console_writes

export WINEPREFIX=$PWD/$windows_dir/wineprefix
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ca_ES.UTF-8
bash tests/wine-prefix.sh wine

# The print files; the measuring scripts run each in a suite folder of the
# test toolkit beside it (tests/pylib/zaltest.py).
data=build/bench-data
mkdir -p "$data"
printfile=$data/wine-p$pages.tmp
lines=$(python3 bench/gen_printfile.py --pages "$pages" --out "$printfile" |
        python3 -c 'import json, sys; print(json.load(sys.stdin)["lines"])')
changes=$(python3 bench/console_count.py progress "$printfile" |
          python3 -c 'import json, sys; print(json.load(sys.stdin)["changes"])')
count_pages=${COUNT_PAGES:-20}
counted=$data/wine-ledger-p$count_pages.tmp
python3 bench/gen_printfile.py --pages "$count_pages" --shape ledger --out "$counted" >/dev/null
ledger_pages=${LEDGER_PAGES:-2000}
ledger_short=$data/wine-ledger-p1.tmp
ledger_long=$data/wine-ledger-p$ledger_pages.tmp
python3 bench/gen_printfile.py --pages 1 --shape ledger --out "$ledger_short" >/dev/null
python3 bench/gen_printfile.py --pages "$ledger_pages" --shape ledger --out "$ledger_long" >/dev/null

# One wineserver for all runs, so that no run pays for starting it (the
# prefix script may have started it already).
wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'bash tests/wine-prefix.sh wine stop >/dev/null' EXIT

echo "=== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "=== what the console adds: ledger-shaped report, 1 and $ledger_pages pages"
python3 bench/measure.py wine-console --wine wine --runs "${RUNS:-5}" \
    --zalprint "$windows_dir/zalprint.exe" --small "$ledger_short" --large "$ledger_long"

echo "=== per handled line, $pages pages, against a bare console write"
python3 bench/measure.py wine --wine wine --runs "${RUNS:-5}" --lines "$lines" --changes "$changes" \
    --zalprint "$windows_dir/zalprint.exe" --writes "$windows_dir/bench/console_writes.exe" \
    --printfile "$printfile"

echo "=== console writes, $count_pages pages"
python3 bench/console_count.py wine --wine wine --zalprint "$windows_dir/zalprint.exe" \
    --printfile "$counted"
