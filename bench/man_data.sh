# Sourced by the transcoder's benches: makes bench/data/man-60m.{txt,cp932,
# utf8,eucjp} when absent: the Japanese manual pages (manpages-ja) repeated
# to about 60 MB, made CP932 with iconv -c, back to UTF-8 from that and on to
# EUC-JP, so that every character maps in each. Sets base to their path
# without the suffix. Needs manpages-ja; run from the project's root.
base=bench/data/man-60m
if [ ! -s "$base.eucjp" ]; then
  mkdir -p bench/data
  find /usr/share/man/ja -name '*.gz' | sort | xargs zcat > bench/data/man.txt
  : > "$base.txt"
  while [ "$(stat -L -c %s "$base.txt")" -lt 60000000 ]; do cat bench/data/man.txt >> "$base.txt"; done
  iconv -c -f UTF-8 -t CP932 "$base.txt" > "$base.cp932" || true
  iconv -f CP932 -t UTF-8 "$base.cp932" > "$base.utf8"
  iconv -c -f UTF-8 -t EUC-JP "$base.utf8" > "$base.eucjp" || true
fi
