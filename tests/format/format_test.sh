#!/usr/bin/env bash
# Fails when a C++ source of the project differs from .clang-format, naming each file.
# Checks the tree this script belongs to, from wherever it is run.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null)
fi
[ ${#files[@]} -gt 0 ] || { echo "no sources found under $root" >&2; exit 1; }
# clang-format names each file and line that differs ("path:line:col: error: ...").
report="$(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 16 clang-format --dry-run -Werror 2>&1 >/dev/null || true)"
mapfile -t bad < <(grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u)
if [ ${#bad[@]} -gt 0 ] || grep -q . <<<"$report"; then
  echo "${#bad[@]} of ${#files[@]} files differ from .clang-format (clang-format -i FILE fixes one):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  [ ${#bad[@]} -gt 0 ] || echo "$report" >&2
  exit 1
fi
echo "${#files[@]} files formatted"
