#!/bin/sh
# Writes the shipped table sets, tables/SET/ with a folder for each encoding,
# with zenfold-tables, and names on standard error the entries each encoding
# leaves out.
#   tools/make_tables.sh [ROOT]    (default: tables/ beside tools/)
set -e
tools=$(dirname "$0")
root=${1:-$tools/../tables}
for set in digit alpha symbol space sign ascii kana all wide widekana wideall hira2kata kata2hira; do
  said=$("$tools/zenfold-tables" -o "$root/$set" "$set" 2>&1) || {
    echo "$said" >&2
    exit 1
  }
  [ -z "$said" ] || printf '%s\n' "$said" | sed "s/^zenfold-tables: /$set: /" >&2
done
