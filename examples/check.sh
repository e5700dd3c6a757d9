#!/usr/bin/env bash
# Runs each example in FOLDER (example_NAME) and compares what it prints with expected/NAME.txt.
# Usage: check.sh FOLDER [NAME...]
set -euo pipefail
folder=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then names=(render sanitise custom_policy tree_walk streaming); fi
for name in "${names[@]}"; do
  if ! diff -u "$here/expected/$name.txt" <("$folder/example_$name"); then
    echo "FAIL: example $name"
    exit 1
  fi
done
echo "examples: ok (${names[*]})"
