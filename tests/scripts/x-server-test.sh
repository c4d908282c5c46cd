#!/usr/bin/env bash
# The test run's X server on a machine where other X servers come and go: start_x takes a display of its
# own and never one that another server holds, and a command run while_x_lives stops, saying why, when that
# server dies under it.
source "$(dirname "$0")/../../scripts/lib/common.sh"
unset KIT_DISPLAY
failures=0
expect() { # <what> <command...>: the command succeeds
    if "${@:2}"; then
        say "ok: $1"
    else
        say "FAIL: $1"
        failures=$((failures + 1))
    fi
}
same() { [ "$1" = "$2" ]; }
differ() { [ "$1" != "$2" ]; }
gone() { ! kill -0 "$1" 2>/dev/null; }
holder_of() { # <display>: the id of the process that listens on its socket
    python3 -c 'import socket, struct, sys
s = socket.socket(socket.AF_UNIX)
s.connect("/tmp/.X11-unix/X" + sys.argv[1])
print(struct.unpack("3i", s.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))[0])' "${1#:}"
}
log=$(mktemp)
out=$(mktemp)

# Another user's server, already on a display.
named=$(mktemp)
Xvfb -displayfd 3 -noreset 3>"$named" >/dev/null 2>&1 &
other=$!
trap 'kill "$other" 2>/dev/null && wait "$other"; rm -f "$log" "$out" "$named"' EXIT
for _ in $(seq 100); do
    [ -s "$named" ] && break
    sleep 0.1
done
[ -s "$named" ] || die "the other X server did not start"
other_display=:$(<"$named")

status=0
(start_x && echo "$DISPLAY $XVFB_PID $(holder_of "$DISPLAY")") >"$out" 2>"$log" || status=$?
read -r display server holder <"$out" || true
expect "without KIT_DISPLAY, a server starts" same "$status" 0
expect "... on a display beside the other server's" differ "$display" "$other_display"
expect "... that it holds itself" same "$holder" "$server"

status=0
(KIT_DISPLAY=$other_display start_x && echo "$DISPLAY") >"$out" 2>"$log" || status=$?
expect "KIT_DISPLAY naming the other server's display stops the script" differ "$status" 0
expect "... before it goes on" same "$(<"$out")" ""
expect "... saying so" grep -qF "display $other_display (held by another X server?)" "$log"
expect "... and leaves the other server alone" kill -0 "$other"

status=0
(
    start_x
    (sleep 1 && kill "$XVFB_PID") &
    while_x_lives bash -c 'echo $$; exec sleep 30'
) >"$out" 2>"$log" || status=$?
expect "a command whose server dies under it fails" differ "$status" 0
expect "... saying so" grep -q "^error: the X server of this test run (display :[0-9]*) died$" "$log"
expect "... and is stopped" gone "$(<"$out")"

status=0
(start_x && while_x_lives bash -c 'exit 3') 2>"$log" || status=$?
expect "while the server lives, a command ends with its own status" same "$status" 3

[ "$failures" -eq 0 ] || die "$failures of the expectations failed"
