#!/bin/bash
# Makes the pictures of the Results window in docs/ (one for each plot view) from the real
# program under Wine: three passes of paced motion, then the window with each tab chosen.
#   scripts/docs-pictures.sh
# Uses the Windows build of the test command ($VANTREL_BUILD_ROOT/win, default build/win) and its
# Wine session.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_root="${VANTREL_BUILD_ROOT:-$root/build}"
"$root/scripts/install-deps.sh"
win="$build_root/win"
cmake -S "$root" --preset win -B "$win" >/dev/null
cmake --build "$win" --target app_e2e_plot_test >/dev/null
session="$win/wine"
"$root/tests/wine/setup.sh" "$session" >/dev/null
trap '"$root/tests/wine/cleanup.sh" "$session" >/dev/null 2>&1 || true' EXIT
VANTREL_ARTIFACTS="$session/artifacts" VANTREL_DOCS_PICTURES="$root/docs" \
    "$win/wine-emulator.sh" "$win/tests/app/app_e2e_plot_test.exe" \
    --gtest_also_run_disabled_tests --gtest_filter='*pictures_for_the_docs'
ls -l "$root"/docs/results-*.png
