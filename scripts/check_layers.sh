#!/usr/bin/env bash
# Checks that no file includes from a layer above its own. The layers, lowest first:
#
#   platform, common  <  server/log  <  server/protocol  <  server/access  <  server/db
#   <  server/link  <  server/terminal  <  server/supervisors  <  server/startup
#
# The build already refuses an include from a library a target does not link; this check
# also covers the test files and says which include is out of place. Tools and tests
# outside server/ may include anything. Exit status 0 when every include is in order.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

layers=(platform common server/log server/protocol server/access server/db server/link
  server/terminal server/supervisors server/startup)

# The rank of a folder: platform and common are both the lowest.
rank() {
  local i
  for i in "${!layers[@]}"; do
    if [[ "$1" == "${layers[$i]}" ]]; then
      if ((i <= 1)); then echo 0; else echo $((i - 1)); fi
      return
    fi
  done
  echo -1
}

status=0
for dir in "${layers[@]}"; do
  own=$(rank "$dir")
  while IFS=: read -r file line text; do
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$text")
    tdir=$(dirname "$target")
    [[ "$tdir" == "$dir" ]] && continue
    trank=$(rank "$tdir")
    ((trank < 0)) && continue # outside the layers (none should be)
    if ((trank > own)); then
      echo "$file:$line: $dir includes $target from the layer above ($tdir)"
      status=1
    elif [[ "$dir" == platform || "$dir" == common ]] && [[ "$tdir" != platform && "$tdir" != common ]]; then
      echo "$file:$line: $dir includes $target"
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cc' '^#include "' "$dir" || true)
done
# platform and common do not use each other either way round the wrong way: common may
# use platform, platform may not use common.
if grep -rn --include='*.h' --include='*.cc' '^#include "common/' platform >/dev/null; then
  grep -rn --include='*.h' --include='*.cc' '^#include "common/' platform |
    sed 's/$/: platform includes common/'
  status=1
fi
if ((status == 0)); then echo "layers in order"; fi
exit $status
