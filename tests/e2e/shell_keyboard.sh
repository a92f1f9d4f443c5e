#!/usr/bin/env bash
# The real program on a virtual X display with a window manager, driven with the keyboard:
# Enter on the start-up screen opens the maximised main window, Help > About opens the About
# window and Enter or Escape closes it, File > Exit ends the program; a second run hands over by
# itself and ends when its main window is closed.
set -euo pipefail

: "${VORN_BINARY:?VORN_BINARY must name the vorn program}"
: "${VORN_NEWDB:?VORN_NEWDB must name the newdb tool}"
for tool in Xvfb openbox xdotool xprop; do
    if ! command -v "$tool" > /dev/null; then
        echo "e2e: $tool is not installed (scripts/setup.sh --tests)"
        exit 77
    fi
done

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2> /dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2> /dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# What the program said and whether it still runs go with a failure: a window that never came
# may be a program that ended.
fail() {
    echo "e2e: FAIL: $*" >&2
    if [[ -n "${vorn:-}" ]]; then
        if kill -0 "$vorn" 2> /dev/null; then echo "e2e: vorn still runs" >&2; else echo "e2e: vorn has ended" >&2; fi
    fi
    [[ -s "$work/vorn.log" ]] && tail -n 20 "$work/vorn.log" >&2
    exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_until() {
    local seconds="$1"
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" > /dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# xdotool gives up on an X error when a window vanishes while it looks at it (the start-up
# screen does): every search is retried until it answers or the time is up. A loaded machine
# may take long: the times are upper bounds.
search_once() {
    xdotool search --onlyvisible "$@" 2> /dev/null | head -n 1 | grep .
}

find_window() { # search options...
    local deadline=$((SECONDS + 60))
    local found
    until found="$(search_once "$@")"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
    echo "$found"
}

visible_window() { # name pattern
    find_window --name "$1" || true
}

no_visible_window() {
    ! search_once --name "$1" > /dev/null
}

count_windows() { # name pattern
    local deadline=$((SECONDS + 60))
    local list
    until list="$(xdotool search --onlyvisible --name "$1" 2> /dev/null)"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
    grep -c . <<< "$list"
}

has_exited() {
    ! kill -0 "$1" 2> /dev/null
}

# Xvfb picks a free display number itself and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
wait_until 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

openbox --sm-disable > "$work/openbox.log" 2>&1 &
pids+=($!)
wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"
}
wait_until 20 wm_running || fail "openbox did not start"

"$VORN_NEWDB" "$work/INVENTORY.MDB" > /dev/null
cd "$work"

start_vorn() {
    "$VORN_BINARY" > "$work/vorn.log" 2>&1 &
    vorn=$!
    pids+=("$vorn")
}

# First run: Enter on the start-up screen (the first and only window of the program).
start_vorn
splash="$(find_window --pid "$vorn" || true)"
[[ -n "$splash" ]] || fail "no start-up screen"
xdotool windowactivate --sync "$splash" 2> /dev/null || true
xdotool key --clearmodifiers Return

main="$(visible_window '^Vorn 1\.0$')"
[[ -n "$main" ]] || fail "the main window did not open"
wait_until 60 sh -c "xprop -id $main _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT" ||
    fail "the main window is not maximised"
[[ "$(count_windows '^Vorn 1\.0$')" -eq 1 ]] || fail "not exactly one main window"

for closing_key in Return Escape; do
    xdotool windowactivate --sync "$main"
    xdotool key --clearmodifiers --delay 150 alt+h a
    about="$(visible_window '^About Vorn 1\.0$')"
    [[ -n "$about" ]] || fail "Help > About Vorn 1.0 did not open the About window"
    xdotool windowactivate --sync "$about" 2> /dev/null || true
    xdotool key --clearmodifiers "$closing_key"
    wait_until 60 no_visible_window '^About Vorn 1\.0$' || fail "$closing_key did not close the About window"
done

xdotool windowactivate --sync "$main"
xdotool key --clearmodifiers --delay 150 alt+f e
wait_until 60 has_exited "$vorn" || fail "File > Exit did not end the program"
wait "$vorn" || fail "the program ended with status $?"

# Second run: the start-up screen hands over by itself; closing the main window ends the program.
start_vorn
main="$(visible_window '^Vorn 1\.0$')"
[[ -n "$main" ]] || fail "the start-up screen did not hand over by itself"
xdotool windowactivate --sync "$main"
xdotool key --clearmodifiers alt+F4
wait_until 60 has_exited "$vorn" || fail "closing the main window did not end the program"
wait "$vorn" || fail "the program ended with status $?"

echo "e2e: start-up, About and exit by keyboard: ok"
