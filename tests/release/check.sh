#!/bin/bash
# The release check of the test command: two clones of the current commit at different paths
# build the shipped files with scripts/release.sh, and these must be byte-identical; then the
# shipped exe passes the Windows build's file checks and starts and closes under Wine.
#   tests/release/check.sh <build root>
# Works in <build root>/release-check; builds the two test programs in <build root>/win.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$1"
build_root="$(cd "$1" && pwd)"
work="$build_root/release-check"
# Any fixed address serves; a shipped build refuses the placeholder.
web_address="https://release-check.invalid"

commit="$(git -C "$root" rev-parse HEAD)"
if ! git -C "$root" diff --quiet HEAD --; then
    echo "note: checks the commit $commit; uncommitted changes are not part of it"
fi
rm -rf "$work"
mkdir -p "$work"
clones=("$work/one/vantrel" "$work/two/a/longer/path/vantrel-copy")
for clone in "${clones[@]}"; do
    git clone -q --no-checkout "$root" "$clone"
    git -C "$clone" checkout -q --detach "$commit"
    echo "== release check: building in $clone"
    if ! VANTREL_BUILD_ROOT="$clone/build" "$clone/scripts/release.sh" --web-address "$web_address" \
        > "$clone.log" 2>&1; then
        cat "$clone.log" >&2
        echo "release check: scripts/release.sh failed in $clone" >&2
        exit 1
    fi
done

status=0
first="${clones[0]}/dist"
second="${clones[1]}/dist"
shipped=(vantrel.exe "$(cd "$first" && ls vantrel-*-win64.zip)" vantrel.debug SHA256SUMS)
for name in "${shipped[@]}"; do
    if cmp -s "$first/$name" "$second/$name"; then
        echo "identical: $name"
    else
        echo "DIFFERENT: $name ($first, $second)" >&2
        status=1
    fi
done
exe="$first/vantrel.exe"
echo "shipped vantrel.exe: $(stat -c %s "$exe") bytes"

# The file checks and the start under Wine are the Windows build's own tests, pointed at the
# shipped exe.
win="$build_root/win"
cmake -S "$root" --preset win -B "$win" >/dev/null
cmake --build "$win" --target app_imports_test app_start_close_test -j 2 >/dev/null
session="$work/wine"
cleanup() { "$root/tests/wine/cleanup.sh" "$session" >/dev/null 2>&1 || true; }
trap cleanup EXIT
"$root/tests/wine/setup.sh" "$session" >/dev/null
# shellcheck source=../wine/wine_env.sh
source "$root/tests/wine/wine_env.sh" "$session"
for test in app_imports_test app_start_close_test; do
    echo "== release check: $test on the shipped exe"
    if ! VANTREL_EXE_UNDER_TEST="$exe" wine "$win/tests/app/$test.exe" --gtest_color=no; then
        status=1
    fi
done
exit $status
