#!/bin/bash
# Checks that the source folders include each other only downwards:
#   handoff/  nothing of the project
#   core/     handoff/
#   platform/ core/
#   input/    handoff/, core/
#   config/   core/, platform/
#   render/   core/, platform/
#   app/      handoff/, core/, platform/, input/, config/, render/, resources/
# Reads every #include "..." line under those folders; a folder may always include its own
# files. Prints file:line for each include the table forbids and exits 1 if there is one.
# Usage: check-includes.sh [source root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

declare -A allowed=(
    [handoff]=""
    [core]="handoff"
    [platform]="core"
    [input]="handoff core"
    [config]="core platform"
    [render]="core platform"
    [app]="handoff core platform input config render resources"
)

violations=0
checked=0
for folder in handoff core platform input config render app; do
    [ -d "$root/$folder" ] || continue
    while IFS=: read -r file line text; do
        checked=$((checked + 1))
        target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")"
        case "$target" in
        */*) target_folder="${target%%/*}" ;;
        *) continue ;;  # a file beside the includer
        esac
        [ "$target_folder" = "$folder" ] && continue
        ok=0
        for permitted in ${allowed[$folder]}; do
            [ "$target_folder" = "$permitted" ] && ok=1
        done
        if [ "$ok" -eq 0 ]; then
            echo "${file#"$root"/}:$line: forbidden include \"$target\" ($folder/ may include: ${allowed[$folder]:-nothing of the project})"
            violations=$((violations + 1))
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' "$root/$folder" || true)
done

if [ "$violations" -ne 0 ]; then
    echo "include check: $violations forbidden include(s)"
    exit 1
fi
echo "include check: $checked includes, all allowed"
