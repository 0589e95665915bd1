#!/usr/bin/env bash
# Writes resources/reports/earlier.sha256: the SHA-256 of every version of a
# shipped report definition that the project ever shipped, but the current
# one, under the name the data folder keeps it by. The start replaces a data
# folder's copy that is byte for byte one of these with the current file; a
# file the dealer changed matches none and stays. Run it (and commit the
# list) whenever a definition of resources/reports changes.
# Usage: bash scripts/shipped-report-hashes.sh
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/reports/earlier.sha256

installed() { # the data folder's name of a shipped file
    case "${1,,}" in
    prosp.rep | prospect.rep) echo Prospect.rep ;;
    *) echo "$1" ;;
    esac
}

current=$(for f in resources/reports/*.rep resources/reports/*.smp; do sha256sum "$f" | cut -d' ' -f1; done | sort -u)

{
    echo "# Earlier shipped versions of the report definitions (scripts/shipped-report-hashes.sh)."
    for commit in $(git log --format=%H -- resources/reports); do
        git ls-tree "$commit" resources/reports/ | while read -r _ type blob path; do
            [ "$type" = blob ] || continue
            name=${path#resources/reports/}
            case "$name" in *.rep | *.smp) ;; *) continue ;; esac
            hash=$(git cat-file blob "$blob" | sha256sum | cut -d' ' -f1)
            grep -qx "$hash" <<<"$current" && continue
            echo "$hash  $(installed "$name")"
        done
    done | sort -u -k2,2 -k1,1
} >"$out"
echo "$(grep -vc '^#' "$out") earlier versions in $out"
