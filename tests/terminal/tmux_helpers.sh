# The helpers shared by the terminal tests: a tmux server of the test's own
# ($socket), one session in it ($session), and waits that poll the screen
# instead of sleeping a fixed time. Sourced after socket and session are set.

tmux_() { tmux -u -L "$socket" -f /dev/null "$@"; }

fail() {
    echo "FAIL: $*"
    echo "---- screen:"
    tmux_ capture-pane -p -t "$session" 2>/dev/null
    exit 1
}

# Polls the screen until it shows the text; fails after the deadline.
wait_for() {
    deadline=$(($(date +%s) + ${2:-10}))
    while :; do
        if tmux_ capture-pane -p -t "$session" 2>/dev/null | grep -F -q -- "$1"; then return 0; fi
        [ "$(date +%s)" -lt "$deadline" ] || fail "screen never showed: $1"
        sleep 0.1
    done
}

cursor_x() { tmux_ display-message -p -t "$session" '#{cursor_x}'; }

# Waits until the cursor column settles at the expected value.
wait_for_cursor() {
    deadline=$(($(date +%s) + 5))
    while [ "$(cursor_x)" != "$1" ]; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "cursor at column $(cursor_x), expected $1 ($2)"
        sleep 0.1
    done
}

keys() { tmux_ send-keys -t "$session" "$@"; }
