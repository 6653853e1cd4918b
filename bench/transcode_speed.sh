#!/usr/bin/env bash
# The transcoder against iconv, the command and iconv(3), on the Japanese
# manual pages repeated to about 60 MB: CP932 -> UTF-8, EUC-JP -> UTF-8 and
# UTF-8 -> CP932, in blocks of 64 KiB.
#
#   bash bench/transcode_speed.sh [ROUNDS] [RUNS]
#
# Builds transcode_speed (bench/transcode_speed.cpp) in build-bench/ (or
# $ZENFOLD_BENCH_BUILD), makes bench/data/man-60m.* (the pages made CP932
# with iconv -c, and back to UTF-8 and on to EUC-JP from that, so that every
# character maps in each) and runs the program RUNS times (3), each figure
# the best of ROUNDS (5); the command's time is the best of ROUNDS too.
set -euo pipefail
cd "$(dirname "$0")/.."
data=bench/data
build=${ZENFOLD_BENCH_BUILD:-build-bench}
mkdir -p "$data"
dpkg -s manpages-ja >/dev/null 2>&1 ||
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq manpages-ja >/dev/null; }
. bench/man_data.sh
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZENFOLD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target transcode_speed >/dev/null
echo "commit $(git rev-parse --short HEAD)"
# The command's best time of ROUNDS, in MB/s of its input.
command_mbs() {
  local best=0 size start end rate
  size=$(stat -L -c %s "$3")
  for _ in $(seq "${ROUNDS}"); do
    start=$(date +%s%N)
    iconv -f "$1" -t "$2" "$3" > /dev/null
    end=$(date +%s%N)
    rate=$((size * 1000 / (end - start)))
    [ "$rate" -gt "$best" ] && best=$rate
  done
  echo "$best"
}
ROUNDS=${1:-5}
for _ in $(seq "${2:-3}"); do
  "$build"/transcode_speed "$base.utf8" "$base.cp932" "$base.eucjp" "$ROUNDS"
  echo "iconv command: CP932 -> UTF-8 $(command_mbs CP932 UTF-8 "$base.cp932") MB/s," \
       "EUC-JP -> UTF-8 $(command_mbs EUC-JP UTF-8 "$base.eucjp") MB/s," \
       "UTF-8 -> CP932 $(command_mbs UTF-8 CP932 "$base.utf8") MB/s"
done
