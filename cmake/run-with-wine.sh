#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest and gtest_discover_tests.
# usage: run-with-wine.sh [--dll-dir FOLDER]... program.exe [arguments...]
# Each --dll-dir (a Linux path) goes on Wine's DLL search path (WINEPATH), for the DLLs that the
# program loads from outside its own folder: the compiler's C++ runtime, Qt.
#
# The program's output goes through files: Wine's helper processes that a program may start
# (wineserver, explorer.exe for the desktop, services.exe) inherit its standard output, and
# ctest would otherwise wait for them to exit, seconds after the program itself has ended.
set -uo pipefail
wine_path=${WINEPATH:-}
while [[ ${1:-} == --dll-dir ]]; do
  wine_path+="${wine_path:+;}Z:${2//\//\\}"
  shift 2
done
export WINEPATH=$wine_path
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
wine "$@" >"$out" 2>"$err" </dev/null
status=$?
cat "$out"
cat "$err" >&2
if ((status != 0)); then
  echo "run-with-wine: $1 ended with status $status" >&2
fi
exit "$status"
