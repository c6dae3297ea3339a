#!/usr/bin/env bash
# Runs every command of the README's `sh` blocks, in order, as written, in a
# fresh clone of this repository's current commit (HOME is a scratch folder,
# so that an install under "$HOME" leaves nothing behind). Plain ``` blocks
# show syntax and are not run. Stops at the first command that fails.
# Usage: scripts/check-readme.sh [--quick]   (--quick leaves out ./test.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
quick=0
[ "${1:-}" = "--quick" ] && quick=1

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
branch="$(git -C "$root" rev-parse --abbrev-ref HEAD)"
git clone -q --no-hardlinks -b "$branch" "$root" "$work/clone"
mkdir "$work/home"

# One command per line; a line ending in a backslash goes on with the next.
mapfile -t commands < <(awk '
  /^```sh$/ { inside = 1; next }
  /^```/    { inside = 0; next }
  inside {
    line = line $0
    if (line ~ /\\$/) { sub(/\\$/, "", line); next }
    if (line != "") print line
    line = ""
  }' "$work/clone/README.md")

count=0
for command in "${commands[@]}"; do
  if [ "$quick" -eq 1 ] && [ "$command" = "./test.sh" ]; then
    echo "-- skipped: $command"
    continue
  fi
  echo "-- $command"
  if ! (cd "$work/clone" && HOME="$work/home" bash -euo pipefail -c "$command") \
       >"$work/last.log" 2>&1; then
    tail -n 30 "$work/last.log"
    echo "README command failed: $command" >&2
    exit 1
  fi
  count=$((count + 1))
done
echo "README commands: $count ran, all succeeded"
