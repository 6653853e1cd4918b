#!/usr/bin/env bash
# libzenfold's whole-input and caller's-buffer calls against its streaming
# path, on 100 MB of the Japanese manual pages by the set "all" (UTF-8):
#
#   bash bench/convert_buffers.sh [ROUNDS] [RUNS]
#
# Builds convert_buffers (bench/convert_buffers.cpp) in build-bench/, makes
# bench/data/man-100m.txt (manpages-ja, repeated to 100 MB) and runs the
# program RUNS times (3), each figure the best of ROUNDS (5).
set -euo pipefail
cd "$(dirname "$0")/.."
data=bench/data
mkdir -p "$data"
dpkg -s manpages-ja >/dev/null 2>&1 ||
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq manpages-ja >/dev/null; }
text=$data/man-100m.txt
if [ ! -s "$text" ]; then
  find /usr/share/man/ja -name '*.gz' | sort | xargs zcat > "$data/man.txt"
  : > "$text"
  while [ "$(stat -c %s "$text")" -lt 100000000 ]; do cat "$data/man.txt" >> "$text"; done
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZENFOLD_TESTS=OFF >/dev/null
cmake --build build-bench -j2 --target convert_buffers >/dev/null
echo "commit $(git rev-parse --short HEAD)"
for _ in $(seq "${2:-3}"); do
  build-bench/convert_buffers "$text" tables/all/utf-8 "${1:-5}"
done
