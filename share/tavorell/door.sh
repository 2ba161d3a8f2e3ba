#!/bin/sh
# The BBS's command line for the door, one caller at a time:
#
#   door.sh [-d DATADIR] [--remote] NODEDIR [SWITCH...]
#
# NODEDIR is the directory the BBS wrote the caller's drop file to, or that file itself.
# The door runs in DATADIR (/var/lib/tavorell unless named) with the switches given, or
# -S (DOOR.SYS) when none are. --remote: the BBS hands the caller over on standard input
# and output but writes COM0: into DOOR.SYS, which would make him a local call, unwatched
# for time and inactivity; his DOOR.SYS is made to say COM1: first.
set -u
usage="usage: door.sh [-d DATADIR] [--remote] NODEDIR [SWITCH...]"
data=/var/lib/tavorell
remote=
while [ $# -gt 0 ]; do
  case $1 in
    -d)
      [ $# -ge 2 ] || { echo "door.sh: -d needs a directory; $usage" >&2; exit 2; }
      data=$2
      shift 2 ;;
    --remote) remote=1; shift ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
node=$1
shift
[ $# -gt 0 ] || set -- -S
[ -f "$node" ] && node=$(dirname "$node")
# The door runs in the data directory: the node directory is named to it in full.
full=$(cd "$node" 2>/dev/null && pwd) || { echo "door.sh: no node directory $node" >&2; exit 1; }
node=$full

if [ -n "$remote" ]; then
  for file in "$node"/*; do
    case $(basename "$file" | tr '[:lower:]' '[:upper:]') in
      DOOR.SYS) sed -i '1s/^\([Cc][Oo][Mm]\)0/\11/' "$file" ;;
    esac
  done
fi

# Installed, the door is in ../../bin beside share/tavorell; in a checkout, in build/.
here=$(dirname "$(readlink -f "$0")")
door=$here/../../bin/tavorell
[ -x "$door" ] || door=$here/../../build/tavorell

cd "$data" 2>/dev/null || { echo "door.sh: no data directory $data" >&2; exit 1; }
# A data directory shared by a group (setgid) keeps every new file writable for the group.
[ -g . ] && umask 002
export TAVORELL_DROPDIR="$node"

# Run as root, the door would make its new files root's, and the next node, run as the
# BBS's user, could not write them: it runs as the data directory's owner instead.
owner=$(stat -c %u .)
if [ "$(id -u)" = 0 ] && [ "$owner" != 0 ]; then
  groups=--clear-groups
  getent passwd "$owner" >/dev/null && groups=--init-groups
  exec setpriv --reuid="$owner" --regid="$(stat -c %g .)" "$groups" -- "$door" "$@"
fi
exec "$door" "$@"
