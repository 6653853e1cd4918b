#!/usr/bin/env bash
# Speed and memory of zenfold against a plain copy and other converters.
#
#   bash bench/run.sh
#
# Builds a Release binary in build-bench/, installs what it compares with
# (Debian packages: nkf, icu-devtools, hyperfine, valgrind, and Japanese
# documentation for the corpora), prepares the corpora in bench/data/ and
# prints each figure beside its target. Ratios come from runs side by side
# in one invocation; absolute times on a shared machine mean little.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
data=$root/bench/data
mkdir -p "$data"

packages=(nkf icu-devtools hyperfine valgrind manpages-ja debian-reference-ja python3 sed)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZENFOLD_TESTS=OFF >/dev/null
cmake --build build-bench -j2 >/dev/null
zenfold=$root/build-bench/zenfold

# Corpora: Japanese manual pages and the Debian reference, repeated to 248 MB.
size=248000000
if [ ! -s "$data/ja-utf8.txt" ] || [ "$(stat -c %s "$data/ja-utf8.txt")" -lt $size ]; then
  { find /usr/share/man/ja -name '*.gz' | sort | xargs zcat
    cat $(dpkg -L debian-reference-ja | grep '\.html$' | sort); } | tr -d '\032' > "$data/real.txt"
  iconv -f UTF-8 -t CP932 -c "$data/real.txt" > "$data/real.sjis"
  : > "$data/ja-utf8.txt"; : > "$data/ja-sjis.txt"
  while [ "$(stat -c %s "$data/ja-utf8.txt")" -lt $size ]; do cat "$data/real.txt" >> "$data/ja-utf8.txt"; done
  while [ "$(stat -c %s "$data/ja-sjis.txt")" -lt $size ]; do cat "$data/real.sjis" >> "$data/ja-sjis.txt"; done
  python3 - "$data/mix.txt" <<'PY'
import random, sys
random.seed(1)
words = ["テキスト", "ｶﾀｶﾅ", "ＡＢＣ", "漢字", "ひらがな", "ascii words", "１２３", "　", "ガギグ", "、", "。",
         "偉大", "傑作", "燃料"]
with open(sys.argv[1], "w", encoding="utf-8") as f:
    for _ in range(400000):
        f.write("".join(random.choice(words) for _ in range(random.randint(3, 20))) + "\n")
PY
fi
# Smaller samples, cut at a line end.
head -c 20000000 "$data/ja-utf8.txt" | head -n -1 > "$data/ja-utf8-20m.txt"
head -c 8000000 "$data/ja-utf8.txt" | head -n -1 > "$data/ja-utf8-8m.txt"
head -c 8000000 "$data/ja-sjis.txt" | head -n -1 > "$data/ja-sjis-8m.txt"
mkdir -p "$data/tables" && cp -r tables/all "$data/tables/"
python3 bench/make_full_tables.py "$data/tables/full/utf-8" utf-8
utf8_tables=$data/tables/all/utf-8
sjis_tables=$data/tables/all/cp932
full_tables=$data/tables/full/utf-8
out=$data/out

source bench/figures.sh

# The kernel zenfold chooses, by the same rule as its run-time dispatch.
features=$(grep -m1 '^flags' /proc/cpuinfo | tr ' ' '\n' | grep -xE 'sse2|ssse3|sse4_2|avx|avx2|bmi1|bmi2|avx512f|avx512bw' | tr '\n' ' ')
has() { [[ " $features " == *" $1 "* ]]; }
if has avx512f && has avx512bw && has bmi2; then kernel=avx512
elif has avx2 && has bmi2; then kernel=avx2
elif has sse2; then kernel=sse2
else kernel=scalar; fi

echo "zenfold benchmark, $(date -u +%F), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "vector features: $features"
echo "kernel: $kernel (under valgrind, which lacks AVX-512: avx2)"
echo "corpus: $(stat -c %s "$data/ja-utf8.txt") bytes UTF-8, $(stat -c %s "$data/ja-sjis.txt") bytes Shift_JIS; tables: all"
echo

# Wall time over a plain user-space copy (dd, 64 KiB reads and writes), file to file.
copy_ratio() { # copy_ratio LABEL TABLES ENVIRONMENT INPUT
  compare 5 "$data/copy.json" \
    "sh -c 'cd $2 && $3 exec $zenfold < $4 > $out'" \
    "dd if=$4 of=$out bs=64K status=none"
  report "$1" "$(ratio "$(median "$data/copy.json" 0)" "$(median "$data/copy.json" 1)")" "<= 1.5"
}
copy_ratio "wall time over dd bs=64K, UTF-8, file to file" "$utf8_tables" "" "$data/ja-utf8.txt"
copy_ratio "the same, Shift_JIS" "$sjis_tables" "LC_ALL=ja_JP.SJIS" "$data/ja-sjis.txt"
copy_ratio "the same, UTF-8, ZENFOLD_LINE_ENDS=keep" "$utf8_tables" "ZENFOLD_LINE_ENDS=keep" "$data/ja-utf8.txt"
copy_ratio "the same, Shift_JIS, ZENFOLD_LINE_ENDS=keep" "$sjis_tables" "LC_ALL=ja_JP.SJIS ZENFOLD_LINE_ENDS=keep" \
  "$data/ja-sjis.txt"

compare 5 "$data/pipe.json" \
  "sh -c 'cd $utf8_tables && $zenfold < $data/ja-utf8.txt | dd bs=64K of=/dev/null status=none'" \
  "sh -c 'dd if=$data/ja-utf8.txt ibs=64K obs=4096 status=none | dd bs=64K of=/dev/null status=none'"
report "into a pipe, over dd ibs=64K obs=4096 into the same pipe, UTF-8" \
  "$(ratio "$(median "$data/pipe.json" 0)" "$(median "$data/pipe.json" 1)")" "<= 1.5"

compare 5 "$data/cat.json" \
  "sh -c 'cd $utf8_tables && exec $zenfold < $data/ja-utf8.txt > $out'" \
  "sh -c 'exec cat < $data/ja-utf8.txt > $out'"
report "  reference: UTF-8 to a file, over cat's (copy_file_range)" \
  "$(ratio "$(median "$data/cat.json" 0)" "$(median "$data/cat.json" 1)")" "-"

small=$data/ja-utf8-20m.txt
compare 3 "$data/peers.json" \
  "sh -c 'cd $utf8_tables && exec $zenfold < $small > $out'" \
  "sh -c 'exec nkf -w -Z4 < $small > $out'" \
  "sh -c 'exec uconv -c -f UTF-8 -t UTF-8 -x Fullwidth-Halfwidth < $small > $out'" \
  "sh -c 'LC_ALL=C.UTF-8 exec sed y/ＡＢＣ/ABC/ < $small > $out'" \
  "env PYTHONIOENCODING=utf-8:surrogateescape python3 -c 'import sys; t=dict(zip(map(ord,\"ＡＢＣアイウ\"),\"ABCｱｲｳ\")); sys.stdout.write(sys.stdin.read().translate(t))' < $small > $out" \
  "sh -c 'exec iconv -c -f UTF-8 -t UTF-8 < $small > $out'"
z=$(median "$data/peers.json" 0)
best=$(python3 -c "import sys; print(min(float(a) for a in sys.argv[1:]))" "$(median "$data/peers.json" 1)" "$(median "$data/peers.json" 2)")
report "fastest of nkf -w -Z4 and uconv over zenfold (20 MB)" "$(ratio "$best" "$z")" ">= 30"
i=3
for name in "GNU sed y///" "Python str.translate" "iconv (no conversion)"; do
  report "  reference: $name over zenfold" "$(ratio "$(median "$data/peers.json" "$i")" "$z")" "-"
  i=$((i + 1))
done

# Instructions per input byte; valgrind runs no AVX-512, so AVX2 where the processor has it.
under_valgrind=
if has avx2 && has bmi2; then under_valgrind=avx2; fi
for enc in utf8 sjis; do
  for ends in crlf keep; do
    if [ $enc = utf8 ]; then dir=$utf8_tables; locale=C.UTF-8; else dir=$sjis_tables; locale=ja_JP.SJIS; fi
    input=$data/ja-$enc-8m.txt
    (cd "$dir" && LC_ALL=$locale ZENFOLD_LINE_ENDS=$ends ZENFOLD_KERNEL=$under_valgrind \
      valgrind --tool=callgrind --callgrind-out-file=/dev/null "$zenfold" < "$input" > /dev/null 2> "$data/callgrind.log")
    refs=$(grep -o 'Collected : [0-9]*' "$data/callgrind.log" | grep -o '[0-9]*$')
    report "instructions per input byte ($enc, line ends $ends, 8 MB)" \
      "$(python3 -c "print(f'{$refs/$(stat -c %s "$input"):.2f}')")" "<= 3"
  done
done

# Peak memory and output size at scale: 1 MB, a 5 GB stream (the UTF-8
# corpus twenty times), and one line of 1 GB without a line feed.
one_pass=$(cd "$utf8_tables" && "$zenfold" < "$data/ja-utf8.txt" | wc -c)
scale() { # scale LABEL EXPECTED_BYTES  (input on standard input)
  local bytes
  bytes=$(cd "$utf8_tables" && /usr/bin/time -f %M -o "$data/peak" "$zenfold" | wc -c)
  report "peak resident memory, $1 (KiB)" "$(cat "$data/peak")" "<= 2560, constant"
  [ "$bytes" = "$2" ] || { echo "  output of $bytes bytes, expected $2" >&2; exit 1; }
}
head -c 1000000 "$data/ja-utf8.txt" | head -n -1 > "$data/ja-utf8-1m.txt"
scale "1 MB input" "$(cd "$utf8_tables" && "$zenfold" < "$data/ja-utf8-1m.txt" | wc -c)" < "$data/ja-utf8-1m.txt"
for i in $(seq 20); do cat "$data/ja-utf8.txt"; done |
  scale "5 GB stream" "$(( 20 * one_pass - 19 * 4 ))"
head -c 1000000000 /dev/zero | tr '\0' x | scale "1 GB line without line feed" 1000000004

compare 5 "$data/full.json" \
  "sh -c 'cd $full_tables && exec $zenfold < $data/mix.txt > $out'" \
  "sh -c 'cd $utf8_tables && exec $zenfold < $data/mix.txt > $out'"
report "full tables (1023 + 511 ideographs) over the usual ones, synthetic mix" \
  "$(ratio "$(median "$data/full.json" 0)" "$(median "$data/full.json" 1)")" "<= 1.5"

: > "$data/empty"
# Start-up swings most with the machine's load: the median of three rounds.
startup=()
for _ in 1 2 3; do
  compare 100 "$data/start.json" \
    "sh -c 'cd $utf8_tables && exec $zenfold < $data/empty > $out'" \
    "sh -c 'exec cat < $data/empty > $out'"
  startup+=("$(ratio "$(median "$data/start.json" 0)" "$(median "$data/start.json" 1)")")
done
report "start-up, empty input, over cat's (median of 3 x 100 runs)" \
  "$(printf '%s\n' "${startup[@]}" | sort -n | sed -n 2p)" "<= 1.2"

# Back to full width, on the half-width text that `all` makes of the manual
# pages, UTF-8 and Shift_JIS: widekana beside nkf (which widens kana and keeps
# ASCII), wideall beside uconv's Halfwidth-Fullwidth (which widens ASCII
# too). zenfold runs in the set's folder, reading the third table lines.
find /usr/share/man/ja -name '*.gz' | sort | xargs zcat | tr -d '\032' > "$data/man.txt"
iconv -f UTF-8 -t CP932 -c "$data/man.txt" > "$data/man.cp932"
mv "$data/man.txt" "$data/man.utf-8"
wide() { # wide SET ENCODING: zenfold with the set, as a command for sh -c
  echo "cd $root/tables/$1/$2 && ZENFOLD_ENCODING=$2 ZENFOLD_TABLE_LINES=3 ZENFOLD_LINE_ENDS=keep exec $zenfold"
}
for enc in utf-8 cp932; do
  if [ $enc = utf-8 ]; then nkf_options="-w -W" icu=UTF-8 label=UTF-8; else nkf_options="-s -S" icu=windows-31j label=Shift_JIS; fi
  half=$data/half.$enc
  sh -c "$(wide all $enc)" < "$data/man.$enc" > "$half"
  compare 5 "$data/wide.json" \
    "sh -c '$(wide widekana $enc) < $half > $out'" \
    "sh -c 'exec nkf $nkf_options < $half > $out'" \
    "sh -c '$(wide wideall $enc) < $half > $out'" \
    "sh -c 'exec uconv -c -f $icu -t $icu -x Halfwidth-Fullwidth < $half > $out'"
  report "nkf $nkf_options over widekana, $label ($(stat -c %s "$half") bytes)" \
    "$(ratio "$(median "$data/wide.json" 1)" "$(median "$data/wide.json" 0)")" ">= 10"
  report "uconv -c -x Halfwidth-Fullwidth over wideall, $label" \
    "$(ratio "$(median "$data/wide.json" 3)" "$(median "$data/wide.json" 2)")" ">= 20"
  for s in widekana wideall; do
    sh -c "$(wide $s $enc)" < "$half" > /dev/null  # warm
    (cd "$root/tables/$s/$enc" && ZENFOLD_ENCODING=$enc ZENFOLD_TABLE_LINES=3 ZENFOLD_LINE_ENDS=keep \
      /usr/bin/time -f %M -o "$data/peak" "$zenfold" < "$half" > /dev/null)
    report "peak resident memory, $s, $label (KiB)" "$(cat "$data/peak")" "<= 2560, constant"
  done
  # every character that all changed and wideall takes back as one comes back
  sh -c "$(wide wideall $enc)" < "$half" > "$data/back.$enc"
  read -r changed one back < <(python3 bench/give_back.py $enc "$data/man.$enc" "$half" "$data/back.$enc" \
    "$root/tables/all/$enc" "$root/tables/wideall/$enc")
  report "all then wideall, $label: given back / taken back as one (of $changed changed)" "$back / $one" "all"
done

bash bench/zenfold_with.sh

# The Python module on Python's own strings, where its headers were found.
if [ -d build-bench/python/zenfold ]; then
  echo
  python3 bench/python_speed.py build-bench/python
fi
