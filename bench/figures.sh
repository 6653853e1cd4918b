# The figures' helpers that bench/run.sh and bench/zenfold_with.sh share;
# sourced by both.

# Median seconds of each command, from one hyperfine call that runs them in turn.
median() { # median JSON INDEX
  python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]; print(r['median'])" "$1" "$2"
}
ratio() { python3 -c "import sys; print(f'{float(sys.argv[1])/float(sys.argv[2]):.2f}')" "$1" "$2"; }
report() { printf '%-66s %10s   target %s\n' "$1" "$2" "$3"; }
compare() { # compare RUNS JSON [hyperfine options] COMMAND...
  local runs=$1 json=$2; shift 2
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-json "$json" "$@" >/dev/null 2>&1 ||
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$json" "$@" >/dev/null
}
