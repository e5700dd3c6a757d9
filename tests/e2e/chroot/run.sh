#!/usr/bin/env bash
# Runs the static release programs in a root that holds nothing but the program (and, for
# keywarden, the mounted secret), as a minimal container image would.
# Usage: run.sh PAGEWRIGHT KEYWARDEN
set -euo pipefail
pagewright=$1
keywarden=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

if ! unshare --user --map-root-user true 2>/dev/null; then
  echo "SKIP: user namespaces are not available here"
  exit 77
fi
cp "$pagewright" "$root/pagewright"
cp "$keywarden" "$root/keywarden"
mkdir -p "$root/run/secrets"
printf 'open sesame\n' > "$root/run/secrets/secret_api_key"

in_root() { unshare --user --map-root-user chroot "$root" "$@"; }
fail=0
expect() {  # expect NAME WANT_FILE GOT_FILE
  if ! cmp -s "$2" "$3"; then
    echo "FAIL $1: want $(od -c "$2" | head -3) got $(od -c "$3" | head -3)"
    fail=1
  fi
}

printf 'Hello *world*\n' | in_root /pagewright > "$root/got"
printf '<p>Hello <em>world</em></p>\n\n' > "$root/want"
expect pagewright "$root/want" "$root/got"

printf '{"header":{"X-Api-Key":["open sesame"]}}' | in_root /keywarden > "$root/got" 2>/dev/null
printf 'Unlocked the function!\n' > "$root/want"
expect keywarden-match "$root/want" "$root/got"

printf '{"header":{"X-Api-Key":["nope"]}}' | in_root /keywarden > "$root/got" 2>"$root/log"
printf 'Access denied!\n' > "$root/want"
expect keywarden-mismatch "$root/want" "$root/got"
if ! grep -Eq '^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ' "$root/log"; then
  echo "FAIL keywarden log line: $(cat "$root/log")"
  fail=1
fi
[[ $fail -eq 0 ]] && echo "chroot runs: ok"
exit $fail
