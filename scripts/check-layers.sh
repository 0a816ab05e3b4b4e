#!/usr/bin/env bash
# Checks that the folders of src/ include one another in one direction only:
# a folder may include itself and the folders below it, never one above it or
# beside it. The order, from the top:
#
#   main       the program entry and the main sequence
#   printfile  the print-file interpreter
#   hta        the document writer    } beside each other: neither
#   console    the console windows    } includes the other
#   config     INI reader, session context, run options
#   fsutil     file-system helpers
#   text       the shared text rules  } beside each other at the
#   platform   the OS-facing code     } bottom: they include no folder
set -eu
cd "$(dirname "$0")/.."

# Each folder with the folders it may include.
declare -A allowed=(
    [main]="printfile hta console config fsutil text platform"
    [printfile]="hta console config fsutil text platform"
    [hta]="config fsutil text platform"
    [console]="config fsutil text platform"
    [config]="fsutil text platform"
    [fsutil]="text platform"
    [text]=""
    [platform]=""
)

status=0
for dir in src/*/; do
    folder=$(basename "$dir")
    if [[ -z ${allowed[$folder]+set} ]]; then
        echo "src/$folder: a folder without a place in the order of scripts/check-layers.sh"
        status=1
        continue
    fi
    while IFS=: read -r file line target; do
        included=${target%%/*}
        [[ $included == "$folder" ]] && continue
        if [[ " ${allowed[$folder]} " != *" $included "* ]]; then
            echo "$file:$line: $folder includes $target, which $folder may not include"
            status=1
        fi
    done < <(grep -Ho -n '^#include "[^"]*/[^"]*"' "$dir"* | sed -E 's/:#include "/:/; s/"$//')
done
[[ $status == 0 ]] && echo "src/ folders include only the folders below them"
exit $status
