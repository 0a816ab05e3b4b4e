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
#   COUNT_PAGES=N    pages of the ledger report whose writes are counted (default 20)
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

# The suite folders, with their paths as the program sees them under wine.
data=build/bench-data
windows_path() { echo "Z:$(realpath "$1" | tr / '\\')"; }
suite=$data/wine-p$pages
empty=$data/wine-empty
mkdir -p "$suite" "$empty"
lines=$(python3 bench/gen_printfile.py --pages "$pages" --out "$suite" \
            --suite-path "$(windows_path "$suite")" |
        python3 -c 'import json, sys; print(json.load(sys.stdin)["lines"])')
python3 bench/gen_printfile.py --pages 0 --out "$empty" --suite-path "$(windows_path "$empty")" \
    >/dev/null
changes=$(python3 bench/console_count.py progress "$suite/zalprint.tmp" |
          python3 -c 'import json, sys; print(json.load(sys.stdin)["changes"])')
count_pages=${COUNT_PAGES:-20}
counted=$data/wine-ledger-p$count_pages
mkdir -p "$counted"
python3 bench/gen_printfile.py --pages "$count_pages" --shape ledger --out "$counted" \
    --suite-path "$(windows_path "$counted")" >/dev/null
ledger_pages=${LEDGER_PAGES:-2000}
ledger_short=$data/wine-ledger-p1
ledger_long=$data/wine-ledger-p$ledger_pages
for folder in "$ledger_short" "$ledger_long"; do
    mkdir -p "$folder"
    python3 bench/gen_printfile.py --pages "${folder##*-p}" --shape ledger --out "$folder" \
        --suite-path "$(windows_path "$folder")" >/dev/null
done

# One wineserver for all runs, so that no run pays for starting it (the
# prefix script may have started it already).
wineserver -p </dev/null >/dev/null 2>&1 || true
trap 'bash tests/wine-prefix.sh wine stop >/dev/null' EXIT

echo "=== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "=== what the console adds: ledger-shaped report, 1 and $ledger_pages pages"
python3 bench/measure.py wine-console --wine wine --runs "${RUNS:-5}" \
    --zalprint "$windows_dir/zalprint.exe" \
    --small "$ledger_short" --small-path "$(windows_path "$ledger_short")" \
    --large "$ledger_long" --large-path "$(windows_path "$ledger_long")"

echo "=== per handled line, $pages pages, against a bare console write"
python3 bench/measure.py wine --wine wine --runs "${RUNS:-5}" --lines "$lines" --changes "$changes" \
    --zalprint "$windows_dir/zalprint.exe" --writes "$windows_dir/bench/console_writes.exe" \
    --suite "$suite" --suite-path "$(windows_path "$suite")" \
    --empty "$empty" --empty-path "$(windows_path "$empty")"

echo "=== console writes, $count_pages pages"
python3 bench/console_count.py wine --wine wine --zalprint "$windows_dir/zalprint.exe" \
    --suite "$counted" --suite-path "$(windows_path "$counted")" \
    --empty "$empty" --empty-path "$(windows_path "$empty")"
