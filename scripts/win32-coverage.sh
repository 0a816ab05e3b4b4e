#!/usr/bin/env bash
# Branch coverage of the Win32 backend under its own tests: a --coverage
# build of the windows preset at -O0 (build/windows-coverage), its whole
# ctest under wine, then gcov on win32.cpp. Prints gcov's summary, the share
# of branches taken without the exception edges, and each branch not taken.
set -eu
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
dir=build/windows-coverage
cmake --preset windows -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="--coverage -O0" \
    -DCMAKE_EXE_LINKER_FLAGS=--coverage >/dev/null
cmake --build "$dir" -j "$(nproc)"
find "$dir" -name '*.gcda' -delete
(cd "$dir" && ctest -j "$(nproc)" >ctest.log 2>&1) || echo "some tests failed: $dir/ctest.log"
cd "$dir/CMakeFiles/zalcore_objects.dir/src/platform"
x86_64-w64-mingw32-gcov-posix -b win32.cpp.gcda | grep -A4 "win32.cpp'"
python3 - <<'PY'
import re
taken = total = 0
line = ""
for text in open("win32.cpp.gcov"):
    source = re.match(r"\s*[-#=0-9*]+:\s*(\d+):(.*)", text)
    if source:
        line = f"{source.group(1)}: {source.group(2).strip()}"
        continue
    branch = re.match(r"branch\s+\d+\s+(?:taken (\d+)%|never executed)(.*)", text)
    if not branch or "(throw)" in branch.group(2):
        continue
    total += 1
    if branch.group(1) and int(branch.group(1)) > 0:
        taken += 1
    else:
        print("not taken:", line[:110])
print(f"branches without the exception edges: {taken} of {total} taken "
      f"({100 * taken / max(total, 1):.1f}%)")
PY
