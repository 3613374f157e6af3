#!/usr/bin/env bash
# Checks that every C++ file of the project is laid out as .clang-format says; lists the files
# that are not and how to mend them.   usage: scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (scripts/setup.sh installs it with PRESSIVA_WITH_CLANG=1)." >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ ${1:-} == --fix ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run over all files; each place that differs is reported as "file:line:col: error: ...".
mapfile -t drifted < <(clang-format --dry-run "${files[@]}" 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: \(error\|warning\): .*/\1/p' | sort -u)
if ((${#drifted[@]})); then
  echo "check-format: ${#drifted[@]} of ${#files[@]} files differ from .clang-format:" >&2
  printf '  %s\n' "${drifted[@]}" >&2
  echo "Run scripts/check-format.sh --fix to lay them out." >&2
  exit 1
fi
echo "check-format: ${#files[@]} files laid out as .clang-format says"
