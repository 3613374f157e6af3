#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the project's own sources (src, tests,
# bench, fuzz) as a build compiles them, two files at a time; prints each finding as
# file:line:col and fails on any.   usage: scripts/check-tidy.sh [build-dir]   (default: build)
# The build folder only needs to be configured: every Linux preset writes compile_commands.json.
# Answers are kept in $PRESSIVA_TIDY_CACHE (default ~/.cache/pressiva-clang-tidy) under a key of
# the file as preprocessed, so only changed files and those whose headers changed are checked
# again (scripts/lib/check_tidy.py says how); PRESSIVA_TIDY_CACHE= (empty) checks every file.
# PRESSIVA_TIDY_JOBS sets how many files are checked at once.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
if [[ -z $tidy ]]; then
  echo "check-tidy: clang-tidy is missing (scripts/setup.sh installs it with" \
    "PRESSIVA_WITH_CLANG=1, or: sudo apt-get install clang-tidy)." >&2
  exit 1
fi
if [[ ! -f $build/compile_commands.json ]]; then
  echo "check-tidy: $build/compile_commands.json is missing: configure a build first, e.g." \
    "cmake --preset test (scripts/setup.sh test also builds it)." >&2
  exit 1
fi
exec python3 scripts/lib/check_tidy.py "$tidy" "$PWD" "$(cd "$build" && pwd)" \
  "${PRESSIVA_TIDY_JOBS:-2}" "${PRESSIVA_TIDY_CACHE-${XDG_CACHE_HOME:-$HOME/.cache}/pressiva-clang-tidy}"
