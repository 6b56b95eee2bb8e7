#!/usr/bin/env bash
# Compares areas with the bare reference loop: median wall time, CPU time and
# maximum RSS over interleaved runs, on all processors and on one, and the
# start-up cost of areas (under LC_ALL=C it fails before computing) against
# /bin/true; then the unit's memory as n grows, and its cost per chunk.
#
#   bench/run.sh [runs]      (default 5; the build goes to build-bench/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
startup_runs=$((runs * 10))

scripts/install-packages run
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" >/dev/null
measure=build-bench/bench/areas-measure
areas=build-bench/areas
reference=build-bench/bench/areas-reference
memory=build-bench/bench/areas-memory

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
column_median() { awk -v c="$2" '{print $c}' "$1" | median; }
calc() { awk "BEGIN {print $1}"; }

# Runs each command of a pair, interleaved, and prints one table row per
# command plus the ratio row.
compare() {
  local title=$1 prefix=$2 tmp
  tmp=$(mktemp -d)
  for ((i = 0; i < runs; i++)); do
    # shellcheck disable=SC2086
    $prefix "$measure" "$reference" >>"$tmp/reference"
    # shellcheck disable=SC2086
    LC_ALL=C.UTF-8 $prefix "$measure" "$areas" >>"$tmp/areas"
  done
  local rw rc rm aw ac am
  rw=$(column_median "$tmp/reference" 1) rc=$(column_median "$tmp/reference" 2) rm=$(column_median "$tmp/reference" 3)
  aw=$(column_median "$tmp/areas" 1) ac=$(column_median "$tmp/areas" 2) am=$(column_median "$tmp/areas" 3)
  printf '| %-22s | %-9s | %8.3f s | %8.3f s | %7.2f MiB |\n' "$title" reference "$rw" "$rc" "$(calc "$rm / 1024")"
  printf '| %-22s | %-9s | %8.3f s | %8.3f s | %7.2f MiB |\n' "$title" areas "$aw" "$ac" "$(calc "$am / 1024")"
  printf '| %-22s | %-9s | %9.3fx | %9.3fx | %10.3fx |\n' "$title" ratio "$(calc "$aw / $rw")" "$(calc "$ac / $rc")" "$(calc "$am / $rm")"
  rm -r "$tmp"
}

echo "median of $runs interleaved runs each, output to /dev/null"
echo
echo "| schedule               | program   |   wall     |   CPU      |  max RSS    |"
echo "|------------------------|-----------|------------|------------|-------------|"
compare "all $(nproc) processors" ""
compare "one processor" "taskset -c 0"

tmp=$(mktemp -d)
for ((i = 0; i < startup_runs; i++)); do
  "$measure" /bin/true >>"$tmp/true"
  LC_ALL=C "$measure" "$areas" >>"$tmp/areas"
done
true_wall=$(column_median "$tmp/true" 1)
areas_wall=$(column_median "$tmp/areas" 1)
rm -r "$tmp"
echo
printf 'start-up, median of %d runs: areas under LC_ALL=C %.2f ms, /bin/true %.2f ms, difference %.2f ms\n' \
  "$startup_runs" "$(calc "$areas_wall * 1000")" "$(calc "$true_wall * 1000")" \
  "$(calc "($areas_wall - $true_wall) * 1000")"

echo
echo "memory of the unit's computations as n grows (max RSS):"
for n in 1000000 10000000 100000000; do
  LC_ALL=C.UTF-8 "$memory" "$n"
done

echo
echo "a million chunks against one pass over the same grid:"
build-bench/bench/areas-chunks
