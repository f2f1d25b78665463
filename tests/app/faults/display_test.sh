#!/bin/bash
# The reader on a desktop (an Xvfb server) ends cleanly whatever ends it: SIGTERM, the window
# killed by the window manager, the X server going away. Each time it saves a change made just
# before (younger than the save delay, so only the ending saves it) and exits 0 within the time
# allowed. A DISPLAY naming no server ends the start at once, non-zero, naming the display.
# Skipped (77) without Xvfb or xdotool.
set -u
VELIN=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb/xdotool"; exit 77; }
dir=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill -KILL "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$dir/err" 2>/dev/null; exit 1; }

# Starts an X server on a free display: sets $xvfb and $display.
start_x() {
    rm -f "$dir/displayfd"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/displayfd" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$dir/displayfd" ] && break
        sleep 0.05
    done
    display=:$(head -1 "$dir/displayfd")
    [ "$display" != ":" ] || fail "Xvfb did not start"
}

# Starts the reader on $display with a fresh settings file, moves to the next day and waits
# until it has (the answer to `print state`). Sets $pid and $reg.
start_reader() {
    reg=$dir/$1.reg
    coproc READER { DISPLAY=$display exec "$VELIN" --script - --registry "$reg" \
        --date 2024-01-10 2>"$dir/err"; }
    pid=$READER_PID
    printf 'key Right\nprint state\n' >&"${READER[1]}"
    local answer=
    read -r -t 20 answer <&"${READER[0]}" || fail "$1: the reader did not answer"
    [[ $answer == *Day=* ]] || fail "$1: unexpected answer '$answer'"
}

# Waits up to $2 seconds for the reader to end; fails naming $1 if it does not. Sets $status.
wait_end() {
    local tenths=$(($2 * 10))
    for _ in $(seq "$tenths"); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$1: still running after $2 s"
    wait "$pid"
    status=$?
}

saved() { grep -q '"Day"=dword:000b4650' "$reg"; }

start_x
start_reader sigterm
kill -TERM "$pid"
wait_end sigterm 1
[ "$status" -eq 0 ] || fail "SIGTERM: exit $status"
saved || fail "SIGTERM: the day was not saved"

start_reader windowkill
window=$(DISPLAY=$display xdotool search --name '^Velin$' | head -1)
[ -n "$window" ] || fail "windowkill: no window named Velin"
DISPLAY=$display xdotool windowkill "$window"
wait_end windowkill 2
[ "$status" -eq 0 ] || fail "windowkill: exit $status"
saved || fail "windowkill: the day was not saved"

start_reader server
kill -KILL "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=
wait_end "server gone" 2
[ "$status" -eq 0 ] || fail "server gone: exit $status"
saved || fail "server gone: the day was not saved"
grep -q "display $display" "$dir/err" || fail "server gone: no message naming $display"

# A display nobody serves.
number=99
while [ -e /tmp/.X11-unix/X$number ] || [ -e /tmp/.X$number-lock ]; do number=$((number + 1)); done
start=$(date +%s%N)
DISPLAY=:$number "$VELIN" --registry "$dir/none.reg" --date 2024-01-10 </dev/null \
    >/dev/null 2>"$dir/err"
status=$?
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$status" -ne 0 ] || fail "no display: exit 0"
[ "$elapsed" -lt 2000 ] || fail "no display: took $elapsed ms"
grep -q ":$number" "$dir/err" || fail "no display: the message does not name :$number"
echo ok
