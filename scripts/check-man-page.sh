#!/usr/bin/env bash
# Checks that a manual page names every option of its program's help text:
#   bash scripts/check-man-page.sh PROGRAM PAGE          e.g. build/bin/korval doc/korval.1
# The help text is what `PROGRAM --help` writes (on standard output, exit code 0; standard error is
# taken too, so that a broken help still shows what it lacks).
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
