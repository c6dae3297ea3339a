#!/usr/bin/env bash
# Prints the libraries' link graph as CMake sees it (cmake --graphviz), one
# "library -> what it links" line per edge, for docs/ARCHITECTURE.md.
# Configures a scratch build of its own; builds nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/CMakeGraphVizOptions.cmake" <<'OPTIONS'
set(GRAPHVIZ_EXECUTABLES FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
OPTIONS
cmake -S "$root" -B "$work" -DBRENNIC_BENCH=OFF --graphviz="$work/links.dot" >/dev/null
# Edges are written as: "nodeA" -> "nodeB"  // a -> b
sed -n 's|^ *"node[0-9]*" -> "node[0-9]*".*// \(brennic_[a-z_]*\) -> \(.*\)$|\1 -> \2|p' \
  "$work/links.dot" | grep -v -e 'GTest' | sort -u
