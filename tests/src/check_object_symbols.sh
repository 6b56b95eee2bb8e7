#!/bin/sh
# The unit's object must leave sin, tan and pow to the C math library: a
# folded or inlined call would change the program's last bits.
set -eu
undefined=$(nm -u "$1")
for symbol in sin tan pow; do
  echo "$undefined" | grep -Eq "^ *U $symbol\$" || { echo "$symbol is not an undefined symbol of $1"; exit 1; }
done
