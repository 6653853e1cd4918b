#!/usr/bin/env bash
# zenfold-with -t from end to end, on the Japanese manual pages repeated to
# about 60 MB: the conversion by all and the change of encoding in one run,
# beside iconv alone and nkf -w -Z4, CP932 and EUC-JP to UTF-8 under the
# default --invalid (stop), UTF-8 to CP932 beside iconv; its peak memory,
# and the conversion without -t for reference. Each figure's commands run
# side by side in one hyperfine call (RUNS runs each, 5), ROUNDS times (3):
# a time is the median of the rounds' medians, a ratio the median of the
# rounds' ratios, with their range, as the load of a shared machine moves
# between rounds.
#
#   bash bench/transcode_end.sh [RUNS] [ROUNDS]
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
runs=${1:-5}
rounds=${2:-3}
mkdir -p "$data"

packages=(hyperfine nkf time manpages-ja python3)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
. bench/man_data.sh
base=$root/$base
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZENFOLD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target zenfold_with >/dev/null
with=$(cd "$build" && pwd)/zenfold-with
export ZENFOLD_TABLES=$root/tables

source bench/figures.sh
megabytes() { echo "$(($(stat -L -c %s "$1") / 1000000)) MB"; }
# The rounds of one comparison, each a hyperfine call into $json.N.
run_rounds() { # run_rounds JSON COMMAND...
  local json=$1; shift
  for r in $(seq "$rounds"); do compare "$runs" "$json.$r" "$@"; done
}
# The median over the rounds of command I's median, in ms.
time_of() { # time_of JSON I
  python3 - "$1" "$2" "$rounds" <<'PY'
import json, statistics, sys
base, i, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
medians = [json.load(open(f"{base}.{r}"))["results"][i]["median"] for r in range(1, n + 1)]
print(f"{statistics.median(medians) * 1000:.0f} ms")
PY
}
# The median over the rounds of command A's time over command B's, and
# their range.
ratio_of() { # ratio_of JSON A B
  python3 - "$1" "$2" "$3" "$rounds" <<'PY'
import json, statistics, sys
base, a, b, n = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
ratios = []
for r in range(1, n + 1):
    results = json.load(open(f"{base}.{r}"))["results"]
    ratios.append(results[a]["median"] / results[b]["median"])
print(f"{statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f})")
PY
}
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

echo "commit $(git rev-parse --short HEAD), $rounds rounds of $runs runs each"
for enc in cp932 euc-jp; do
  file=$base.$([ $enc = cp932 ] && echo cp932 || echo eucjp)
  name=$([ $enc = cp932 ] && echo CP932 || echo EUC-JP)
  json=$data/transcode-end-$enc.json
  run_rounds "$json" \
    "$with -t utf-8 -e $enc all $file" \
    "iconv -f $name -t UTF-8 $file" \
    "nkf -w -Z4 $file" \
    "$with -e $enc all $file"
  echo
  echo "$name -> UTF-8, $(megabytes "$file")"
  report "  zenfold-with -t utf-8 -e $enc all" "$(time_of "$json" 0)" "-"
  report "  iconv -f $name -t UTF-8" "$(time_of "$json" 1)" "-"
  report "  nkf -w -Z4" "$(time_of "$json" 2)" "-"
  report "  zenfold-with -e $enc all (no -t, for reference)" "$(time_of "$json" 3)" "-"
  report "  iconv over zenfold-with -t" "$(ratio_of "$json" 1 0)" ">= 5"
  report "  nkf over zenfold-with -t" "$(ratio_of "$json" 2 0)" ">= 25"
  report "  zenfold-with -t over the conversion alone" "$(ratio_of "$json" 0 3)" "-"
  report "  peak resident memory, zenfold-with -t (KiB)" "$(peak "$with" -t utf-8 -e $enc all "$file")" "~ 2560"
  report "  the same bytes as the conversion, then iconv" "$(same $enc utf-8 "$file")" "yes"
done

json=$data/transcode-end-utf8.json
run_rounds "$json" \
  "$with -t cp932 -e utf-8 all $base.utf8" \
  "iconv -f UTF-8 -t CP932 $base.utf8" \
  "$with -e utf-8 all $base.utf8"
echo
echo "UTF-8 -> CP932, $(megabytes "$base.utf8")"
report "  zenfold-with -t cp932 -e utf-8 all" "$(time_of "$json" 0)" "-"
report "  iconv -f UTF-8 -t CP932" "$(time_of "$json" 1)" "-"
report "  zenfold-with -e utf-8 all (no -t, for reference)" "$(time_of "$json" 2)" "-"
report "  iconv over zenfold-with -t" "$(ratio_of "$json" 1 0)" ">= 5"
report "  zenfold-with -t over the conversion alone" "$(ratio_of "$json" 0 2)" "-"
report "  peak resident memory, zenfold-with -t (KiB)" "$(peak "$with" -t cp932 -e utf-8 all "$base.utf8")" "~ 2560"
report "  the same bytes as the conversion, then iconv" "$(same utf-8 cp932 "$base.utf8")" "yes"
rm -f "$data/peak"
