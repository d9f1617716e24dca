#!/usr/bin/env bash
# first_frame.sh [BUILD_DIR] [RUNS]: whole-process time and peak memory of the first frame
# of the large demo study, orvanta-view --study (from its cache) against f3d --output on the
# same cached files, both at 1000 x 800 under the current X display (Xvfb + llvmpipe).
# Run viewer_bench once first: it seeds the demo data and fills the cache this script uses.
# f3d (Debian's, 1.3.1) shows one file per window, so it renders each file in turn.
# Not part of the test command.
set -euo pipefail
build="${1:-build/release}"
runs="${2:-7}"
data="${ORVANTA_BENCH_DATA:-${TMPDIR:-/tmp}/orvanta-viewer-bench}"
command -v f3d >/dev/null || { echo "first_frame.sh: needs f3d (apt-get install f3d)" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "first_frame.sh: needs an X display (xvfb-run)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/server/orvanta-server" --data "$data/server" --listen 127.0.0.1:0 >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do grep -q "listening on" "$work/server.log" && break; sleep 0.1; done
host="$(grep -o 'https://127.0.0.1:[0-9]*/' "$work/server.log")"
ca="$data/server/tls/ca.pem"
export ORVANTA_PASSWORD=demo1234
view=("$build/app/view/orvanta-view" --account 13800000001 --host "$host" --ca-file "$ca"
      --data "$data/app")
guid="$("${view[@]}" --list 2>/dev/null | awk -F'\t' '$2 == "全腹部高精度重建（性能测试）" {print $1}')"
[ -n "$guid" ] || { echo "first_frame.sh: the large study is not in $data" >&2; exit 1; }

# The cached files under their extensions, for f3d.
python3 - "$data/app/Orvanta.db" "$data/app/$guid" "$work/files" <<'PY'
import os, sqlite3, sys
db, src, dst = sys.argv[1:]
os.makedirs(dst)
for fid, ext, group in sqlite3.connect(db).execute(
        "select id, extension, groupType from TissueFileDescriptor where arStudyGUID in "
        "(select arStudyGUID from TissueFileInfo) and groupType != 4"):
    if os.path.exists(os.path.join(src, fid)):
        os.symlink(os.path.join(src, fid), os.path.join(dst, fid + ext.lower()))
PY

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() {  # prints "seconds peak_kib" of one run
  /usr/bin/time -f "%e %M" -o "$work/t" "$@" >/dev/null 2>&1
  cat "$work/t"
}
: >"$work/ours"; : >"$work/f3d"; : >"$work/f3d1"
largest="$(ls -SL "$work"/files/* | head -1)"
for _ in $(seq "$runs"); do
  measure "${view[@]}" --study "$guid" --size 1000x800 --screenshot "$work/ours.png" >>"$work/ours"
  total=0; peak=0
  for f in "$work"/files/*; do
    read -r s k < <(measure f3d --resolution 1000,800 --output "$work/f3d.png" "$f")
    total=$(awk -v a="$total" -v b="$s" 'BEGIN {print a + b}')
    [ "$k" -gt "$peak" ] && peak=$k
  done
  echo "$total $peak" >>"$work/f3d"
  measure f3d --resolution 1000,800 --output "$work/f3d.png" "$largest" >>"$work/f3d1"
done
ours_s=$(cut -d' ' -f1 "$work/ours" | median); ours_k=$(cut -d' ' -f2 "$work/ours" | median)
f3d_s=$(cut -d' ' -f1 "$work/f3d" | median); f3d_k=$(cut -d' ' -f2 "$work/f3d" | median)
one_s=$(cut -d' ' -f1 "$work/f3d1" | median); one_k=$(cut -d' ' -f2 "$work/f3d1" | median)
echo "large demo study, $(ls "$work/files" | wc -l) files, medians of $runs runs, $(nproc) CPUs (taskset narrows them)"
printf "  orvanta-view --study (cached): %.2f s, %d MiB\n" "$ours_s" $((ours_k / 1024))
printf "  f3d --output, file by file:   %.2f s, %d MiB (largest process)\n" "$f3d_s" $((f3d_k / 1024))
printf "  f3d --output, largest file:   %.2f s, %d MiB (%s)\n" "$one_s" $((one_k / 1024)) \
  "$(du -Lh "$largest" | cut -f1)"
awk -v a="$ours_s" -v b="$f3d_s" -v c="$ours_k" -v d="$f3d_k" -v e="$one_s" -v f="$one_k" \
  'BEGIN {printf "  ratio ours / f3d file by file: time %.2f, peak memory %.2f\n", a / b, c / d;
          printf "  ratio ours (whole study) / f3d (largest file): time %.2f, peak memory %.2f\n", a / e, c / f}'
