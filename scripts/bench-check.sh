#!/usr/bin/env bash
# What `tarn check` costs next to `tarn dump` on one large storyboard-heavy file, clean and with
# one rejected line near its end, what merely reading the file costs (cat), and what listing
# every storyboard line costs (check --unhandled, from the file and from standard input). Not a
# test.
#
#   scripts/bench-check.sh [SIZE_MB]      (default 1024; the file is written to a temporary
#                                          directory and removed afterwards)
#
# Prints the best wall time of RUNS runs (default 3) per command and, when /usr/bin/time exists,
# the processor time and peak resident memory of that run (the mapped file counts in it). On a
# busy shared machine the processor times are the steadier figures. PYTHON picks the interpreter that writes the file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size_mb=${1:-1024}
runs=${RUNS:-3}
python=${PYTHON:-/usr/bin/python3}
tool="$root/build/tools/tarn"
if [[ ! -x "$tool" ]]; then "$root/scripts/build.sh"; fi
cmake --build "$root/build" --target tarn >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" - "$work" "$size_mb" <<'PY'
import sys
work, size = sys.argv[1], int(sys.argv[2]) << 20
head = (b"osu file format v14\r\n[General]\r\nAudioFilename: audio.mp3\r\n[Events]\r\n"
        b"0,0,\"bg.jpg\",0,0\r\n2,1000,2000\r\n")
block = (b"Sprite,Foreground,Centre,\"sb/star.png\",320,240\r\n"
         b" M,0,1000,2000,320,240,330,250\r\n F,0,1000,2000,0,1\r\n S,0,1000,2000,0.5,1\r\n")
tail = (b"[TimingPoints]\r\n0,500,4,2,1,60,1,0\r\n[HitObjects]\r\n"
        b"256,192,1000,1,0,0:0:0:0:\r\n256,192,1500,1,0,0:0:0:0:\r\n"
        b"128,96,2000,2,0,B|200:100|300:100,1,140\r\n")
body = block * max(1, (size - len(head) - len(tail)) // len(block))
for name, bad in (("clean.osu", b""), ("one_bad.osu", b"2,x,3000\r\n")):
    with open(f"{work}/{name}", "wb") as f:
        f.write(head + body + bad + tail)
PY
lines=$(wc -l <"$work/clean.osu")
echo "file: $(du -m "$work/clean.osu" | cut -f1) MB, $lines lines (storyboard lines are unhandled events)"

measure() {  # label, command...
  local label=$1 best="" rss="" cpu="" start took
  shift
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/rss"
    start=${EPOCHREALTIME/./}
    if [[ -x /usr/bin/time ]]; then
      /usr/bin/time -f "%M %U %S" -o "$work/rss" "$@" >/dev/null 2>"$work/err" || true
    else
      "$@" >/dev/null 2>"$work/err" || true
    fi
    took=$((${EPOCHREALTIME/./} - start))
    if [[ -z $best ]] || ((took < best)); then
      best=$took
      rss="" cpu=""
      if [[ -s $work/rss ]]; then
        read -r kb user system < <(tail -n 1 "$work/rss")
        rss=$((kb / 1024)) cpu="$user user + $system system"
      fi
    fi
  done
  printf "%-46s %4d.%02d s%s%s\n" "$label" $((best / 1000000)) $((best % 1000000 / 10000)) \
    "${cpu:+ ($cpu)}" "${rss:+, peak $rss MB}"
}

measure "cat (reading only)" cat "$work/clean.osu"
measure "tarn dump --compact (clean)" "$tool" dump --compact "$work/clean.osu"
measure "tarn check (clean)" "$tool" check "$work/clean.osu"
measure "tarn dump --compact (one rejected line)" "$tool" dump --compact "$work/one_bad.osu"
measure "tarn check (one rejected line near the end)" "$tool" check "$work/one_bad.osu"
measure "tarn check --unhandled (every storyboard line)" "$tool" check --unhandled "$work/clean.osu"
measure "tarn check --unhandled - (standard input)" sh -c '"$1" check --unhandled - <"$2"' sh \
  "$tool" "$work/clean.osu"
