#!/bin/sh
# The BBS's command line for the door when it writes DOOR32.SYS and leaves the caller's
# connection open for the door:
#
#   door32.sh [-d DATADIR] NODEDIR [SWITCH...]
#
# As door.sh with -3: the door takes the caller on the descriptor DOOR32.SYS names, which
# stays open through both scripts' exec.
set -u
here=$(dirname "$(readlink -f "$0")")
data=
if [ $# -ge 2 ] && [ "$1" = -d ]; then
  data=$2
  shift 2
fi
[ $# -ge 1 ] || { echo "usage: door32.sh [-d DATADIR] NODEDIR [SWITCH...]" >&2; exit 2; }
node=$1
shift
if [ -n "$data" ]; then
  exec "$here/door.sh" -d "$data" "$node" -3 "$@"
fi
exec "$here/door.sh" "$node" -3 "$@"
