#!/usr/bin/env bash
# Time to the first crosstab (`make bench-peer`): a fresh process opens the benchmark cube of
# FACTS facts and answers the crosstab, for the data server opening the cube for the first time
# ever (no column image), the data server again (mapping the image the first open wrote), and the
# peer opening its own database file of the same facts. Each process is timed from outside (wall,
# processor time, peak resident memory); its cells are compared with the peer's. Both files are
# read once before each run, so that both sides read them from the page cache.
#
#   first_crosstab.sh FACTS WORK_DIR BENCH_DIR PEER_DIR THREADS RUNS
set -euo pipefail

facts=$1 work=$2 bench=$3 peer_dir=$4 threads=$5 runs=$6
here=$(cd "$(dirname "$0")" && pwd)
answerer=$bench/bench/zvds/zvds_first_crosstab
peer=(env NODE_PATH="$peer_dir/node_modules" node "$here/first_crosstab_peer.js")
mkdir -p "$work"
cube=$work/cube.mdc maps=$work/maps.json database=$work/facts.duckdb
[[ -f $cube && -f $maps ]] || "$answerer" make "$facts" "$cube" "$maps"
[[ -f $database ]] || "${peer[@]}" make "$maps" "$database"
export ZVXL_HOME=$work/home

# Runs the command, prints its figures under the label and keeps them in figures_<key>.
measure() {
  local key=$1 label=$2
  shift 2
  local load
  load=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null
  read -r wall user system kib <"$work/time"
  local cpu
  cpu=$(echo "$user + $system" | bc)
  printf '  %-38s wall %6.2f s  processor %6.2f s  peak %5d MB  (load %s)\n' \
    "$label" "$wall" "$cpu" $((kib / 1024)) "$load"
  eval "figures_$key=\"$wall $cpu $kib\""
}

ratio() { echo "scale=2; $1 / $2" | bc; }

for run in $(seq "$runs"); do
  echo "run $run of $runs, $facts facts, $threads threads:"
  rm -rf "$ZVXL_HOME/cache"
  cat "$cube" "$database" >/dev/null
  measure first "data server, first open ever" \
    env ZVDS_THREADS="$threads" "$answerer" answer "$cube" "$work/first.json"
  measure image "data server, column image" \
    env ZVDS_THREADS="$threads" "$answerer" answer "$cube" "$work/image.json"
  measure peer "peer, its own database file" "${peer[@]}" answer "$database" "$threads" "$work/peer.json"
  "${peer[@]}" compare "$work/peer.json" "$work/first.json" | sed 's/^/  first open: /'
  "${peer[@]}" compare "$work/peer.json" "$work/image.json" | sed 's/^/  image: /'
  read -r first_wall first_cpu first_kib <<<"$figures_first"
  read -r image_wall image_cpu image_kib <<<"$figures_image"
  read -r peer_wall peer_cpu peer_kib <<<"$figures_peer"
  echo "  data server / peer: first open wall $(ratio "$first_wall" "$peer_wall")," \
    "processor $(ratio "$first_cpu" "$peer_cpu"), peak $(ratio "$first_kib" "$peer_kib");" \
    "image wall $(ratio "$image_wall" "$peer_wall"), processor $(ratio "$image_cpu" "$peer_cpu")," \
    "peak $(ratio "$image_kib" "$peer_kib")"
done
