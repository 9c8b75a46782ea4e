#!/bin/sh
# Runs a program on the current X display with openbox managing its windows,
# so that window placement, minimum sizes, maximising and moves go through a
# real window manager.
# Two managers starting at once race to make their cache folder, and the
# loser gives up: it is made first.
mkdir -p "${XDG_CACHE_HOME:-$HOME/.cache}/openbox"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
i=0
# A loaded machine can take many seconds to start the manager; a window
# mapped before it manages the display is never framed.
while [ $i -lt 300 ]; do
  if command -v xprop >/dev/null 2>&1; then
    # The manager names itself first and lists what it supports after;
    # a client that starts in between sees no moves or frames.
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" &&
      xprop -root _NET_SUPPORTED 2>/dev/null | grep -q "_NET_WM_MOVERESIZE" && break
  elif [ $i -ge 10 ]; then
    break
  fi
  i=$((i + 1))
  sleep 0.1
done
"$@"
rc=$?
kill $wm 2>/dev/null
wait $wm 2>/dev/null
exit $rc
