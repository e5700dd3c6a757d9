#!/usr/bin/env bash
# Installs the project into scratch prefixes, once as it was built (static libraries) and once
# built with shared libraries, and uses each installed package as an outside project would:
# every installed header compiled on its own; the examples built with find_package and with
# pkg-config (no --static) and run; the engine alone with none of the sanitiser's dependencies;
# and the two programs built from their own sources against the installed package alone.
# Usage: run.sh SOURCE_DIR BUILD_DIR VERSION CXX
set -euo pipefail
src=$1
build=$2
version=$3
export CXX=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(($(nproc) < 8 ? $(nproc) : 8))
examples=(render sanitise custom_policy tree_walk streaming)
sample='Hello *world* <script>x</script>'

quiet() {
  local log=$work/last.log
  if ! "$@" >"$log" 2>&1; then
    cat "$log"
    echo "FAIL: $*"
    exit 1
  fi
}

# The examples through find_package, from the prefix given.
cmakeExamples() {
  local prefix=$1 out=$2
  quiet cmake -S "$src/examples" -B "$out" -DCMAKE_PREFIX_PATH="$prefix"
  quiet cmake --build "$out" -j "$jobs"
  "$src/examples/check.sh" "$out"
}

# The examples through pkg-config alone: its flags, and a run path for shared libraries.
pkgconfigExamples() {
  local prefix=$1 out=$2
  mkdir -p "$out"
  export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
  local flags
  flags="$(pkg-config --cflags --libs pagewright) -Wl,-rpath,$(pkg-config --variable=libdir pagewright)"
  printf '%s\n' "${examples[@]}" |
    xargs -P "$jobs" -I{} sh -c "$CXX -std=c++20 -o '$out/example_{}' '$src/examples/{}.cpp' $flags"
  "$src/examples/check.sh" "$out"
  unset PKG_CONFIG_PATH
}

# The Markdown engine alone, through CMake and through pkg-config: nothing of the sanitiser.
engineAlone() {
  local prefix=$1 out=$2
  quiet cmake -S "$here/engine" -B "$out" -DCMAKE_PREFIX_PATH="$prefix"
  quiet cmake --build "$out"
  local want="$version|9|<p>Hello <em>world</em> <script>x</script></p>
"
  local got
  got=$("$out/engine_alone" "$sample")
  [[ "$got" == "${want%$'\n'}" ]] || { echo "FAIL: engine alone gave '$got'"; exit 1; }
  local libs
  libs=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --libs tarnwick)
  if [[ "$libs" == *re2* || "$libs" == *scourwell* ]]; then
    echo "FAIL: pkg-config --libs tarnwick names the sanitiser: $libs"
    exit 1
  fi
  if command -v ldd >/dev/null && ldd "$out/engine_alone" | grep -q 're2\|scourwell'; then
    echo "FAIL: the engine alone loads the sanitiser"
    exit 1
  fi
}

# pagewright and keywarden from their own files only, against the installed package.
programs() {
  local prefix=$1 out=$2
  mkdir -p "$out/src/pagewright" "$out/src/keywarden"
  find "$src/pagewright" -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) ! -name 'page.*' \
    -exec cp {} "$out/src/pagewright/" \;
  cp "$src"/keywarden/*.cpp "$src"/keywarden/*.h "$out/src/keywarden/"
  # The programs' shared edges (signals, command line, log zone) are program code, not a library.
  mkdir -p "$out/src/hostproc"
  cp "$src"/hostproc/*.h "$out/src/hostproc/"
  quiet cmake -S "$here/programs" -B "$out/build" -DCMAKE_PREFIX_PATH="$prefix" \
    -DPROGRAMS="$out/src"
  quiet cmake --build "$out/build" -j "$jobs"
  local got want
  got=$(printf '%s\n' "$sample" | "$out/build/pagewright"; echo "status $?")
  want=$(printf '%s\n' "$sample" | "$prefix/bin/pagewright"; echo "status $?")
  [[ "$got" == "$want" ]] || { echo "FAIL: pagewright built outside gave '$got'"; exit 1; }
  got=$(echo '{"header":{"X-Api-Key":["k"]}}' | "$out/build/keywarden" 2>/dev/null; echo "status $?")
  want=$(echo '{"header":{"X-Api-Key":["k"]}}' | "$prefix/bin/keywarden" 2>/dev/null; echo "status $?")
  [[ "$got" == "$want" ]] || { echo "FAIL: keywarden built outside gave '$got'"; exit 1; }
}

usePackage() {
  local name=$1 prefix=$2
  for f in bin/pagewright bin/keywarden bin/md-tree bin/html-tokens; do
    test -x "$prefix/$f" || { echo "FAIL: $name: $f not installed"; exit 1; }
  done
  test -f "$prefix/share/doc/pagewright_keywarden/LICENSE" || { echo "FAIL: no licence"; exit 1; }
  for f in share/man/man1/pagewright.1 share/man/man1/keywarden.1; do
    test -f "$prefix/$f" || { echo "FAIL: $name: $f not installed"; exit 1; }
  done
  cmakeExamples "$prefix" "$work/$name/examples"
  pkgconfigExamples "$prefix" "$work/$name/pkgconfig"
  engineAlone "$prefix" "$work/$name/engine"
  programs "$prefix" "$work/$name/programs"
  echo "$name package: ok"
}

# Static: the build under test, as it is.
quiet cmake --install "$build" --prefix "$work/static/prefix"
quiet cmake -S "$here/headers" -B "$work/headers" -DCMAKE_PREFIX_PATH="$work/static/prefix"
quiet cmake --build "$work/headers" -j "$jobs"
usePackage static "$work/static/prefix"

# Shared: the libraries again, unoptimised for a quick build, with the tests off.
quiet cmake -S "$src" -B "$work/shared/build" -DBUILD_SHARED_LIBS=ON -DPW_BUILD_TESTING=OFF \
  -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER="$CXX"
quiet cmake --build "$work/shared/build" -j "$jobs"
quiet cmake --install "$work/shared/build" --prefix "$work/shared/prefix"
test -f "$work/shared/prefix/lib/libtarnwick.so" || { echo "FAIL: no shared library"; exit 1; }
usePackage shared "$work/shared/prefix"
