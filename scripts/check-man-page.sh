#!/usr/bin/env bash
# Checks that the manual page names every option of `korval --help`:
#   bash scripts/check-man-page.sh PATH/TO/korval doc/korval.1
set -euo pipefail
korval=$1
page=$2
missing=0
# The options as the help text writes them: -name= , -name or --name at the start of a word.
for option in $("$korval" --help | grep -oE '(^|[ (])--?[a-z0-9]+=?' | tr -d ' (' | sort -u); do
  roff=${option//-/\\-}
  if ! grep -qF -- "$roff" "$page"; then
    echo "$page: option $option of korval --help is missing"
    missing=1
  fi
done
exit $missing
