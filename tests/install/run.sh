#!/usr/bin/env bash
# Installs the project from its build folder into a scratch prefix, compiles each installed
# header on its own, builds a small outside project against the installed package with
# find_package, and runs it.
# Usage: run.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -x "$work/prefix/bin/pagewright"
test -x "$work/prefix/bin/keywarden"
test -f "$work/prefix/lib/pkgconfig/tarnwick.pc"
cmake -S "$here/headers" -B "$work/headers" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/headers" >/dev/null
cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
got=$("$work/consumer/consumer" 'Hello *world* <script>x</script>')
want="$version|<p>Hello <em>world</em> </p>
"
if [[ "$got" != "${want%$'\n'}" ]]; then
  echo "FAIL: got '$got'"
  exit 1
fi
echo "installed package: ok"
