#!/usr/bin/env bash
# Speed of zenfold-with: start-up beside zenfold, big inputs, the cost of
# judging a whole file's encoding before converting it, -i over many small
# and a few big files beside sed -i and beside the same run without the
# flush to disk, and the counts of its encoding guess.
#
#   bash bench/zenfold_with.sh       (bench/run.sh runs it at its end)
#
# Uses the Release build in build-bench/ and the corpora of bench/run.sh,
# making what is missing; installs hyperfine, eatmydata (which turns fsync
# into nothing, for the run without the flush) and the Japanese manual pages.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
data=$root/bench/data
mkdir -p "$data"

packages=(hyperfine eatmydata manpages-ja python3 sed)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
if [ ! -x build-bench/zenfold-with ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZENFOLD_TESTS=OFF >/dev/null
  cmake --build build-bench -j2 >/dev/null
fi
[ -x build-bench/guess_lines ] || cmake --build build-bench -j2 --target guess_lines >/dev/null
zenfold=$root/build-bench/zenfold
with=$root/build-bench/zenfold-with
tables=$root/tables/all/utf-8
out=$data/out
if [ ! -s "$data/real.txt" ]; then
  find /usr/share/man/ja -name '*.gz' | sort | xargs zcat | tr -d '\032' > "$data/real.txt"
fi

source bench/figures.sh

# zenfold-with's default: each input in its own encoding, guessed with the
# locale's (here UTF-8) first; a regular file is read whole for the guess.
unset ZENFOLD_ENCODING
export LC_ALL=C.UTF-8

echo
echo "zenfold-with"
: > "$data/empty"
startup=()
for _ in 1 2 3; do
  compare 100 "$data/with-start.json" \
    "sh -c 'exec $with all < $data/empty > $out'" \
    "sh -c 'cd $tables && exec $zenfold < $data/empty > $out'"
  startup+=("$(ratio "$(median "$data/with-start.json" 0)" "$(median "$data/with-start.json" 1)")")
done
report "start-up, empty input, guessed, over zenfold's in the set's folder (3 x 100)" \
  "$(printf '%s\n' "${startup[@]}" | sort -n | sed -n 2p)" "<= 1.3"

# A big input: the same speed and the same constant memory as the filter.
big=$data/with-big.txt
for _ in 1 2 3 4 5 6 7 8; do cat "$data/real.txt"; done > "$big"
compare 5 "$data/with-big.json" \
  "sh -c 'exec $with all $big > $out'" \
  "sh -c 'cd $tables && ZENFOLD_LINE_ENDS=keep exec $zenfold < $big > $out'"
report "$(($(stat -c %s "$big") / 1000000)) MB file to a file, over zenfold's (line ends kept)" \
  "$(ratio "$(median "$data/with-big.json" 0)" "$(median "$data/with-big.json" 1)")" "~ 1"
/usr/bin/time -f %M -o "$data/peak" "$with" all < "$big" > /dev/null
report "  peak resident memory (KiB), zenfold-with" "$(cat "$data/peak")" "constant"
(cd "$tables" && ZENFOLD_LINE_ENDS=keep /usr/bin/time -f %M -o "$data/peak" "$zenfold" < "$big" > /dev/null)
report "  peak resident memory (KiB), zenfold" "$(cat "$data/peak")" "-"

# The guess of a whole regular file reads it once before it is converted:
# the default against the encoding named with -e (no guess), in each
# encoding, the set's folder for it.
for enc in utf-8 cp932 euc-jp; do
  file=$big
  if [ $enc != utf-8 ]; then
    file=$data/with-big.$enc
    iconv -c -f UTF-8 -t "$enc" "$big" > "$file" || [ $? -eq 1 ] # 1: characters it had to leave out
  fi
  compare 9 "$data/with-guess.json" \
    "sh -c 'exec $with all $file > $out'" \
    "sh -c 'exec $with -e $enc all $file > $out'"
  [ $enc = utf-8 ] && target="<= 1.2" || target="<= 1.3"
  report "$(($(stat -c %s "$file") / 1000000)) MB file, $enc: guessed (whole file) over -e $enc" \
    "$(ratio "$(median "$data/with-guess.json" 0)" "$(median "$data/with-guess.json" 1)")" "$target"
  [ $enc = utf-8 ] || rm -f "$file"
done

# -i: 1000 files of 4 KiB and 10 of 10 MB, each run on fresh copies.
files=$data/with-files
rm -rf "$files" && mkdir -p "$files/small" "$files/big"
python3 - "$data/real.txt" "$files" <<'PY'
import os, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
# Full-width letters and digits in every line, so every file changes.
text = text.replace("\n", " ＡＢＣ１２３\n")
data = text.encode()
def cut(start, size):  # at a line end
    end = data.index(b"\n", start + size - 200) + 1
    return data[start:end]
for i in range(1000):
    open(os.path.join(sys.argv[2], "small", f"{i}.txt"), "wb").write(cut(i * 4096 % (len(data) - 8192), 4096))
big = (data * (1 + 10_000_000 // len(data)))[:10_000_000]
for i in range(10):
    open(os.path.join(sys.argv[2], "big", f"{i}.txt"), "wb").write(big)
PY
for kind in small big; do
  work=$data/with-work
  fresh="sh -c 'rm -rf $work && cp -r $files/$kind $work'"
  compare 5 "$data/with-$kind.json" --prepare "$fresh" \
    "sh -c 'exec $with -i all $work/*.txt'" \
    "sh -c 'exec eatmydata $with -i all $work/*.txt'" \
    "sh -c 'LC_ALL=C.UTF-8 exec sed -i y/ＡＢＣ１２３/ABC123/ $work/*.txt'"
  label=$([ $kind = small ] && echo "1000 files of 4 KiB" || echo "10 files of 10 MB")
  for i in 0 1 2; do
    name=$(echo "zenfold-with -i|zenfold-with -i without the flush (eatmydata)|sed -i y///" | cut -d'|' -f$((i + 1)))
    report "-i, $label: $name (s)" "$(python3 -c "print(f'{$(median "$data/with-$kind.json" $i):.3f}')")" "-"
  done
  report "  zenfold-with -i over sed -i" \
    "$(ratio "$(median "$data/with-$kind.json" 0)" "$(median "$data/with-$kind.json" 2)")" "-"
  rm -rf "$work"
done
rm -rf "$files" "$big"

echo
echo "encoding guess (-e auto, --guess) on the Japanese manual pages:"
python3 bench/guess_counts.py "$with" 300
