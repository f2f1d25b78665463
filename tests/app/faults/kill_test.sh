#!/bin/bash
# The reader driven through a pipe changes its state step by step and is killed with SIGKILL
# after each change has had time to be saved: the settings file must parse and hold every
# change. Then SIGTERM: saved, exit 0. Then a disk that is full (writes over a small size
# limit fail): the old settings file survives whole.
set -u
VELIN=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
reg=$dir/registry.reg
fail() { echo "FAIL: $*"; cat "$reg" 2>/dev/null; exit 1; }

# Each step: a command, then what the file must hold after a kill one second later. Each
# step starts from what the one before saved (the day stays pinned).
steps=(
    'key Right|"Day"=dword:000b4650'
    'command 123|"Bookmarks"=hex:..,..,00,00'
    'key Down|"LastPosition"=dword:00000001'
    'key Right|"Day"=dword:000b4651'
)
for i in "${!steps[@]}"; do
    IFS='|' read -r command expect <<<"${steps[$i]}"
    coproc READER { exec "$VELIN" --headless --script - --registry "$reg" --date 2024-01-10 \
        >/dev/null 2>&1; }
    pid=$READER_PID
    echo "$command" >&"${READER[1]}"
    sleep 1
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    head -1 "$reg" | grep -q '^REGEDIT4' || fail "step $i: the file does not parse"
    grep -q "$expect" "$reg" || fail "step $i: $expect is missing"
done
grep -q '"Bookmarks"=hex:..,..,00,00' "$reg" || fail "the bookmark was lost"

# SIGTERM saves and ends with 0.
coproc READER { exec "$VELIN" --headless --script - --registry "$reg" --date 2024-01-10 \
    >/dev/null 2>&1; }
pid=$READER_PID
echo "key Left" >&"${READER[1]}"
sleep 1
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "SIGTERM: exit $status"
grep -q '"Day"=dword:000b4650' "$reg" || fail "SIGTERM: the day was not saved"

# A full disk: no write may go past a size smaller than the file; the old file stays whole.
before=$(cat "$reg")
# (A write over the limit fails with EFBIG once SIGXFSZ is ignored, as a full disk fails one.)
printf 'key Right\ncommand 123\n' | (trap '' XFSZ; ulimit -f 0; \
    "$VELIN" --headless --script - --registry "$reg" --date 2024-01-10 2>&1 >/dev/null) |
    cat >"$dir/err"  # through a pipe: the limit holds for files only
grep -q "cannot write the settings" "$dir/err" || fail "full disk: the failed write was not reported"
[ "$(cat "$reg")" = "$before" ] || fail "full disk: the old file changed"
ls "$dir" | grep -q tmp- && fail "full disk: a temporary file was left"
echo ok
