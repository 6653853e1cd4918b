#!/bin/sh
# Writes the shipped table sets, tables/SET/ENCODING/, with zenfold-tables,
# and names on standard error the entries each encoding leaves out.
#   tools/make_tables.sh [ROOT]    (default: tables/ beside tools/)
set -e
tools=$(dirname "$0")
root=${1:-$tools/../tables}
for set in digit alpha symbol space sign ascii kana all wide hira2kata kata2hira; do
  for encoding in utf-8 cp932 euc-jp; do
    said=$("$tools/zenfold-tables" -e "$encoding" -o "$root/$set/$encoding" "$set" 2>&1) || {
      echo "$said" >&2
      exit 1
    }
    [ -z "$said" ] || echo "$set/$encoding: ${said#zenfold-tables: }" >&2
  done
done
