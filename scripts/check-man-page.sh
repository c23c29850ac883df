#!/usr/bin/env bash
# Checks that a manual page names every option of its program's help text:
#   bash scripts/check-man-page.sh PROGRAM PAGE          e.g. build/bin/korval doc/korval.1
# The help text is what `PROGRAM --help` writes on either stream, whatever its exit code (some
# programs print their usage line on standard error).
set -euo pipefail
program=$1
page=$2
missing=0
help=$("$program" --help 2>&1 || true)
# The options as the help text writes them: -name, -name= or --name at the start of a word or
# after "(", "[" or "|".
for option in $(grep -oE '(^|[ ([|])--?[a-zA-Z][a-zA-Z0-9]*=?' <<<"$help" | tr -d ' ([|' | sort -u); do
  roff=${option//-/\\-}
  if ! grep -qF -- "$roff" "$page"; then
    echo "$page: option $option of $(basename "$program") --help is missing"
    missing=1
  fi
done
exit $missing
