#!/usr/bin/env bash
# zenfold-with -t from end to end, on the Japanese manual pages repeated to
# about 60 MB: the conversion by all and the change of encoding in one run,
# beside iconv alone and nkf -w -Z4, CP932 and EUC-JP to UTF-8 under the
# default --invalid (stop), UTF-8 to CP932 beside iconv; its peak memory,
# and the conversion without -t for reference. Each figure's commands run
# side by side in one hyperfine call (the median of RUNS, 10); ratios are
# the other command's time over zenfold-with's.
#
#   bash bench/transcode_end.sh [RUNS]
#
# Uses the Release build in build-bench/ (or $ZENFOLD_BENCH_BUILD), making
# it when missing, and bench/data/man-60m.* as bench/transcode_speed.sh
# makes them (here too when absent); installs hyperfine, nkf, time and the
# Japanese manual pages when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
data=$root/bench/data
build=${ZENFOLD_BENCH_BUILD:-build-bench}
runs=${1:-10}
mkdir -p "$data"

packages=(hyperfine nkf time manpages-ja python3)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
base=$data/man-60m
if [ ! -s "$base.eucjp" ]; then
  find /usr/share/man/ja -name '*.gz' | sort | xargs zcat > "$data/man.txt"
  : > "$base.txt"
  while [ "$(stat -c %s "$base.txt")" -lt 60000000 ]; do cat "$data/man.txt" >> "$base.txt"; done
  iconv -c -f UTF-8 -t CP932 "$base.txt" > "$base.cp932" || true
  iconv -f CP932 -t UTF-8 "$base.cp932" > "$base.utf8"
  iconv -c -f UTF-8 -t EUC-JP "$base.utf8" > "$base.eucjp" || true
fi
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZENFOLD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target zenfold_with >/dev/null
with=$(cd "$build" && pwd)/zenfold-with
export ZENFOLD_TABLES=$root/tables

source bench/figures.sh
megabytes() { echo "$(($(stat -L -c %s "$1") / 1000000)) MB"; }
seconds() { python3 -c "import sys; print(f'{float(sys.argv[1]) * 1000:.0f} ms')" "$1"; }
peak() { # peak resident memory (KiB) of the command
  /usr/bin/time -f %M -o "$data/peak" "$@" > /dev/null
  cat "$data/peak"
}
# Whether zenfold-with -t writes what the conversion alone, then iconv, do.
same() { # same FROM TO FILE
  if cmp -s <("$with" -t "$2" -e "$1" all "$3") <("$with" -e "$1" all "$3" | iconv -f "$1" -t "$2"); then
    echo yes
  else
    echo NO
  fi
}

echo "commit $(git rev-parse --short HEAD), $runs runs each"
for enc in cp932 euc-jp; do
  file=$base.$([ $enc = cp932 ] && echo cp932 || echo eucjp)
  name=$([ $enc = cp932 ] && echo CP932 || echo EUC-JP)
  json=$data/transcode-end-$enc.json
  compare "$runs" "$json" \
    "$with -t utf-8 -e $enc all $file" \
    "iconv -f $name -t UTF-8 $file" \
    "nkf -w -Z4 $file" \
    "$with -e $enc all $file"
  echo
  echo "$name -> UTF-8, $(megabytes "$file")"
  report "  zenfold-with -t utf-8 -e $enc all" "$(seconds "$(median "$json" 0)")" "-"
  report "  iconv -f $name -t UTF-8" "$(seconds "$(median "$json" 1)")" "-"
  report "  nkf -w -Z4" "$(seconds "$(median "$json" 2)")" "-"
  report "  zenfold-with -e $enc all (no -t, for reference)" "$(seconds "$(median "$json" 3)")" "-"
  report "  iconv over zenfold-with -t" "$(ratio "$(median "$json" 1)" "$(median "$json" 0)")" ">= 5"
  report "  nkf over zenfold-with -t" "$(ratio "$(median "$json" 2)" "$(median "$json" 0)")" ">= 25"
  report "  zenfold-with -t over the conversion alone" "$(ratio "$(median "$json" 0)" "$(median "$json" 3)")" "-"
  report "  peak resident memory, zenfold-with -t (KiB)" "$(peak "$with" -t utf-8 -e $enc all "$file")" "~ 2560"
  report "  the same bytes as the conversion, then iconv" "$(same $enc utf-8 "$file")" "yes"
done

json=$data/transcode-end-utf8.json
compare "$runs" "$json" \
  "$with -t cp932 -e utf-8 all $base.utf8" \
  "iconv -f UTF-8 -t CP932 $base.utf8" \
  "$with -e utf-8 all $base.utf8"
echo
echo "UTF-8 -> CP932, $(megabytes "$base.utf8")"
report "  zenfold-with -t cp932 -e utf-8 all" "$(seconds "$(median "$json" 0)")" "-"
report "  iconv -f UTF-8 -t CP932" "$(seconds "$(median "$json" 1)")" "-"
report "  zenfold-with -e utf-8 all (no -t, for reference)" "$(seconds "$(median "$json" 2)")" "-"
report "  iconv over zenfold-with -t" "$(ratio "$(median "$json" 1)" "$(median "$json" 0)")" ">= 5"
report "  peak resident memory, zenfold-with -t (KiB)" "$(peak "$with" -t cp932 -e utf-8 all "$base.utf8")" "~ 2560"
report "  the same bytes as the conversion, then iconv" "$(same utf-8 cp932 "$base.utf8")" "yes"
rm -f "$data/peak"
