#!/usr/bin/env bash
# first_frame.sh BUILD_DIR [BASE_BUILD_DIR]: whole-process time and peak memory of the first
# frame, orvanta-view --screenshot against f3d --output on the same files at 1000 x 800,
# under the current X display (run it inside xvfb-run; llvmpipe draws both). Rows:
#   small model   ORVANTA_BENCH_SMALL (default: a 67k-triangle STL of the occt-misc package)
#   liver study   the demo liver study: orvanta-view --study from its cache, and
#                 orvanta-view on the same files as f3d
#   skin          the largest file of the large demo study, alone
#   large study   the large demo study, the same two ways
# f3d (Debian's 1.3.1) shows one file per process, so a study row gives f3d both ways: each
# file in turn (times added, the largest peak) and its largest file alone.
# With BASE_BUILD_DIR, that build's orvanta-view is measured in the same run ("before").
# Every row runs RUNS times (default 7; medians) for each core list of CORES (default
# "3-8 3,4": six cores, then two), pinned with taskset. The demo data are seeded into
# ORVANTA_BENCH_DATA (default $TMPDIR/orvanta-viewer-bench) on the first run.
# Not part of the test command.
set -euo pipefail
build="${1:?usage: first_frame.sh BUILD_DIR [BASE_BUILD_DIR]}"
base="${2:-}"
runs="${RUNS:-7}"
cores_list="${CORES:-3-8 3,4}"
data="${ORVANTA_BENCH_DATA:-${TMPDIR:-/tmp}/orvanta-viewer-bench}"
small="${ORVANTA_BENCH_SMALL:-/usr/share/opencascade/data/stl/TR12J_OCC64K.stl}"
command -v f3d >/dev/null || { echo "first_frame.sh: needs f3d (apt-get install f3d)" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "first_frame.sh: needs an X display (xvfb-run)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "first_frame.sh: needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
work="$(mktemp -d)"
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

# The service, seeded with the demo studies on its first start; the first --study run of
# each study fills the app's cache, which the measured runs then read.
mkdir -p "$data"
"$build/server/orvanta-server" --demo --data "$data/server" --listen 127.0.0.1:0 \
  >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1200); do grep -q "listening on" "$work/server.log" && break; sleep 0.25; done
host="$(grep -o 'https://127.0.0.1:[0-9]*/' "$work/server.log")" ||
  { echo "first_frame.sh: the service did not start" >&2; cat "$work/server.log" >&2; exit 1; }
export ORVANTA_PASSWORD=demo1234
session=(--account 13800000001 --host "$host" --ca-file "$data/server/tls/ca.pem" --data "$data/app")
"$build/app/view/orvanta-view" "${session[@]}" --list >"$work/list" 2>/dev/null
guid_of() { awk -F'\t' -v name="$1" '$2 == name {print $1}' "$work/list"; }
large="$(guid_of "全腹部高精度重建（性能测试）")"
liver="$(awk -F'\t' '$2 ~ /肝/ && $4 == 10 {print $1; exit}' "$work/list")"
[ -n "$large" ] && [ -n "$liver" ] || { echo "first_frame.sh: demo studies missing" >&2; cat "$work/list" >&2; exit 1; }

# A study's cached files under their extensions, for f3d.
study_files() {  # GUID DIR
  "$build/app/view/orvanta-view" "${session[@]}" --study "$1" --size 1000x800 \
    --screenshot "$work/warm.png" >/dev/null 2>&1
  python3 - "$data/app/Orvanta.db" "$data/app/$1" "$2" "$1" <<'PY'
import os, sqlite3, sys
db, src, dst, guid = sys.argv[1:]
os.makedirs(dst)
for fid, ext in sqlite3.connect(db).execute(
        "select id, extension from TissueFileDescriptor where arStudyGUID = ? and groupType != 4",
        (guid,)):
    if os.path.exists(os.path.join(src, fid)):
        os.symlink(os.path.join(src, fid), os.path.join(dst, fid + ext.lower()))
PY
}
study_files "$large" "$work/large"
study_files "$liver" "$work/liver"
skin="$(ls -SL "$work"/large/* | head -1)"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() {  # CORES CMD...: appends "seconds peak_kib" of one run to $out
  local cores="$1"; shift
  taskset -c "$cores" /usr/bin/time -f "%e %M" -o "$work/t" "$@" >/dev/null 2>&1 ||
    { echo "first_frame.sh: failed: $*" >&2; exit 1; }
  cat "$work/t" >>"$out"
}
f3d_each() {  # CORES DIR: one line, the sum of the per-file times and the largest peak
  local total=0 peak=0 s k f
  for f in "$2"/*; do
    taskset -c "$1" /usr/bin/time -f "%e %M" -o "$work/t" \
      f3d --resolution 1000,800 --output "$work/f3d.png" "$f" >/dev/null 2>&1
    read -r s k <"$work/t"
    total=$(awk -v a="$total" -v b="$s" 'BEGIN {print a + b}')
    [ "$k" -gt "$peak" ] && peak=$k
  done
  echo "$total $peak" >>"$out"
}
report() {  # LABEL FILE: median seconds and MiB
  local s k
  s=$(cut -d' ' -f1 "$2" | median); k=$(cut -d' ' -f2 "$2" | median)
  printf "    %-40s %6.2f s %6d MiB\n" "$1" "$s" $((k / 1024))
  echo "$s $k" >"$2.median"
}
ratio() {  # LABEL OURS THEIRS
  read -r a c <"$2.median"; read -r b d <"$3.median"
  awk -v l="$1" -v a="$a" -v b="$b" -v c="$c" -v d="$d" \
    'BEGIN {printf "    %-40s time %.2f, peak memory %.2f\n", l, a / b, c / d}'
}

views=("after:$build")
[ -n "$base" ] && views=("before:$base" "${views[@]}")
echo "first frame at 1000 x 800, medians of $runs runs; $(nproc --all) CPUs: $(lscpu | sed -n 's/^Model name: *//p')"
for cores in $cores_list; do
  echo "cores $cores ($(taskset -c "$cores" nproc) CPUs for each process)"
  for row in small liver skin large; do
    # Each variant of orvanta-view: a name and its arguments. Study rows run it twice: as a
    # user opens the study (signed in, from the cache) and on the very files f3d gets.
    case $row in
      small) title="small model, $(basename "$small")"; single="$small"
             variants=("file") ;;
      skin) title="demo skin, $(du -Lh "$skin" | cut -f1)"; single="$skin"; variants=("file") ;;
      liver) title="demo liver study, $(ls "$work/liver" | wc -l) files"; guid="$liver"
             variants=("study" "files") ;;
      large) title="large demo study, $(ls "$work/large" | wc -l) files"; guid="$large"
             variants=("study" "files") ;;
    esac
    [ "$row" = small ] && [ ! -f "$small" ] && { echo "  $title: missing, skipped"; continue; }
    echo "  $title"
    for v in "${views[@]}"; do for m in "${variants[@]}"; do : >"$work/$row.${v%%:*}.$m"; done; done
    : >"$work/$row.f3d"; : >"$work/$row.f3d1"
    for _ in $(seq "$runs"); do
      for v in "${views[@]}"; do
        for m in "${variants[@]}"; do
          case $m in
            file) args=("$single") ;;
            study) args=("${session[@]}" --study "$guid") ;;
            files) args=("$work/$row"/*) ;;
          esac
          out="$work/$row.${v%%:*}.$m"
          measure "$cores" "${v#*:}/app/view/orvanta-view" "${args[@]}" --size 1000x800 \
            --screenshot "$work/ours.png"
        done
      done
      case $row in
        small | skin)
          out="$work/$row.f3d"
          measure "$cores" f3d --resolution 1000,800 --output "$work/f3d.png" "$single" ;;
        *)
          out="$work/$row.f3d"; f3d_each "$cores" "$work/$row"
          out="$work/$row.f3d1"
          measure "$cores" f3d --resolution 1000,800 --output "$work/f3d.png" \
            "$(ls -SL "$work/$row"/* | head -1)" ;;
      esac
    done
    for v in "${views[@]}"; do
      for m in "${variants[@]}"; do
        case $m in
          file) label="orvanta-view (${v%%:*})" ;;
          study) label="orvanta-view --study (${v%%:*})" ;;
          files) label="orvanta-view the files (${v%%:*})" ;;
        esac
        report "$label" "$work/$row.${v%%:*}.$m"
      done
    done
    if [ "$row" = small ] || [ "$row" = skin ]; then
      report "f3d" "$work/$row.f3d"
      for v in "${views[@]}"; do
        ratio "ratio (${v%%:*}) / f3d" "$work/$row.${v%%:*}.file" "$work/$row.f3d"
      done
    else
      report "f3d, file by file" "$work/$row.f3d"
      report "f3d, largest file" "$work/$row.f3d1"
      for v in "${views[@]}"; do
        ratio "--study (${v%%:*}) / f3d largest file" "$work/$row.${v%%:*}.study" "$work/$row.f3d1"
        ratio "files (${v%%:*}) / f3d largest file" "$work/$row.${v%%:*}.files" "$work/$row.f3d1"
        ratio "files (${v%%:*}) / f3d file by file" "$work/$row.${v%%:*}.files" "$work/$row.f3d"
      done
    fi
  done
done
