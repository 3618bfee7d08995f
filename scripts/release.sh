#!/bin/bash
# Builds vantrel.exe as it is shipped and packs it into dist/:
#   vantrel-<version>-win64.zip   vantrel.exe and README.txt
#   vantrel.exe                   the exe as packed
#   vantrel.debug                 its symbols (not in the zip; the exe names it in a debug link)
#   SHA256SUMS                    of the zip and the exe
#   BUILD-RECORD.txt              commit, SOURCE_DATE_EPOCH and the exact toolchain
# The same commit with the same toolchain gives the same bytes, from any folder at any time.
#   scripts/release.sh --web-address URL
# URL is the project's web address shown in the About dialog. Builds the committed tree only:
# uncommitted changes to tracked files are refused. Build folder: $VANTREL_BUILD_ROOT/release
# (default build/release).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_root="${VANTREL_BUILD_ROOT:-$root/build}"
web_address=""
while [ $# -gt 0 ]; do
    case "$1" in
    --web-address) web_address="${2:-}"; shift 2 || shift ;;
    *) echo "usage: $0 --web-address URL" >&2; exit 2 ;;
    esac
done
if [ -z "$web_address" ]; then
    echo "usage: $0 --web-address URL   (the address the About dialog shows)" >&2
    exit 2
fi

"$root/scripts/install-deps.sh"
if ! git -C "$root" diff --quiet HEAD --; then
    echo "uncommitted changes to tracked files: commit them first, a release is built from a commit" >&2
    exit 1
fi
commit="$(git -C "$root" rev-parse HEAD)"
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct HEAD)"
export SOURCE_DATE_EPOCH
# Zip stores local times; the sort and the tools' messages stay the same everywhere.
export TZ=UTC LC_ALL=C
umask 022

mkdir -p "$build_root"
build_root="$(cd "$build_root" && pwd)"
build="$build_root/release"
echo "== release: building vantrel.exe at $commit"
cmake -S "$root" --preset release -B "$build" -DVANTREL_WEB_ADDRESS="$web_address" >/dev/null
cmake --build "$build" --target vantrel -j 2
version="$(sed -n 's/^#define VANTREL_VERSION_TEXT "\(.*\)"$/\1/p' "$build/app/generated/version.h")"
[ -n "$version" ] || { echo "no version in $build/app/generated/version.h" >&2; exit 1; }

dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist"
objcopy=x86_64-w64-mingw32-objcopy
"$objcopy" --only-keep-debug "$build/app/vantrel.exe" "$dist/vantrel.debug"
# objcopy stamps the PE header with SOURCE_DATE_EPOCH when it is set; the linked image has none.
(cd "$dist" && SOURCE_DATE_EPOCH=0 "$objcopy" --strip-all --add-gnu-debuglink=vantrel.debug \
    "$build/app/vantrel.exe" vantrel.exe)

package="$build/package"
rm -rf "$package"
mkdir -p "$package"
cp "$dist/vantrel.exe" "$package/vantrel.exe"
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/docs/package-readme.txt" > "$package/README.txt"
chmod 644 "$package/vantrel.exe" "$package/README.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$package/vantrel.exe" "$package/README.txt"
zip_name="vantrel-$version-win64.zip"
# Entries in this order, with the commit time and no extra (owner, Unix time) fields.
(cd "$package" && zip -q -X -D "$dist/$zip_name" vantrel.exe README.txt)
touch -d "@$SOURCE_DATE_EPOCH" "$dist"/*
(cd "$dist" && sha256sum "$zip_name" vantrel.exe > SHA256SUMS)

package_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo "not installed"; }
{
    echo "Vantrel $version, 64-bit Windows"
    echo "commit: $commit"
    echo "SOURCE_DATE_EPOCH: $SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"
    echo "web address: $web_address"
    echo "built on: Debian $(cat /etc/debian_version 2>/dev/null || echo unknown), $(uname -m)"
    for p in g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix-runtime binutils-mingw-w64-x86-64 \
        mingw-w64-x86-64-dev lld lld-14 cmake ninja-build zip; do
        echo "package $p: $(package_version "$p")"
    done
    echo "rebuild: git checkout $commit && scripts/release.sh --web-address $web_address"
    echo
    cat "$dist/SHA256SUMS"
} > "$dist/BUILD-RECORD.txt"

echo "== release: $dist"
ls -l "$dist"
echo "vantrel.exe: $(stat -c %s "$dist/vantrel.exe") bytes"
