#!/bin/sh
# The ends of a run in a real terminal (tmux, an interactive shell): Ctrl-C,
# SIGTERM and SIGHUP end it as an interruption with 128 + the signal, the
# terminal mode as before (stty -a compared), no ERROR.LOG, no temporary
# files and no post-launch command; Ctrl-C during an outside program ends it
# after the program, but not when the program (an editor) takes it as a key;
# Ctrl-Z gives the shell back with the terminal's mode and fg brings the
# prompt back; Ctrl-D ends the input on an empty line and does nothing
# inside one; one Return answers the wait after logout; a screen piped into
# a reader that has gone ends the run with 141.
#   usage: ends_terminal_test.sh BUILD-FOLDER
# Exit 77 (skipped) only when tmux is missing.
set -u
build_dir=$(cd "$1" && pwd)

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }

export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset TMUX
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qlm-ends.XXXXXX")
socket=qlm-ends-$$
session=ends
. "$(dirname "$0")/tmux_helpers.sh"
cleanup() {
    tmux_ kill-server >/dev/null 2>&1
    sleep 0.3
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

# Clears the screen and the history, so that wait_for sees only what follows.
fresh() {
    keys -l 'clear'
    keys Enter
    sleep 0.3
    tmux_ clear-history -t ends
}

# A Shift-JIS file from UTF-8 lines, each ending in CR LF.
sjis() {
    file=$1
    shift
    printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP932 >"$file"
}

# Net "abc": a capture ending its login at the main menu, with the host's
# logout question, so the logout shows the last-word board; LAST is not
# allowed, so the board ends with the Return wait. Net "pre" sleeps in its
# pre-launch command.
run=$scratch/run
mkdir -p "$run/txt" "$run/tmp"
cp "$build_dir/qlm" "$run/qlm"
rule=------------------------------------------------------------------------------
sjis "$run/QLM.DEF" '#INSTALL' 'ｴﾃﾞｨﾀ名→./editor' '#END' '#DIRECTORY' 'ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt/' 'TMPﾃﾞｨﾚｸﾄﾘ→tmp/' '#END' \
    '#NET(abc)' 'ID頭文字→AB' 'ｺﾝﾊﾞｰﾀ名→./cnv' 'LOG名→cap.log' '後起動ｿﾌﾄ1→echo POST-RAN' '#END' \
    '#NET(pre)' 'ID頭文字→PR' 'ｺﾝﾊﾞｰﾀ名→./cnv' 'LOG名→cap.log' '前起動ｿﾌﾄ1→sleep 30' \
    '後起動ｿﾌﾄ1→echo POST-RAN' '#END'
sjis "$run/cnv.DAT" 'MAIL ENTER RES'
# An editor that reads Ctrl-C as a key, as full-screen editors do (the
# terminal raises no signal in their mode).
cat >"$run/editor" <<'SCRIPT'
#!/bin/sh
old=$(stty -g)
stty -isig -icanon -echo min 1
echo EDITOR-WAITING
key=$(dd bs=1 count=1 2>/dev/null | od -An -tx1 | tr -d ' ')
stty "$old"
echo "EDITOR-GOT-$key"
echo body >>"$1"
SCRIPT
chmod +x "$run/editor"
sjis "$run/cap.log" 'CONNECT' 'User ID  = AB12345' 'ようこそ' 'MAIN' '  ログアウトしますか？ (Y/N) >' 'Y' '' \
    "$rule" 'AB00002 : またね' "$rule"

tmux_ new-session -d -s ends -x 120 -y 40 \
    "cd '$run' && env -i PATH=/usr/bin:/bin HOME='$scratch' TERM=xterm LANG=C.UTF-8 LC_ALL=C.UTF-8 \
     PS1='$ ' bash --norc --noprofile -i" || fail "tmux could not start"
wait_for '$'
keys -l 'stty -a >before.txt'
keys Enter

# Starts qlm on the net in the foreground; its process id goes to qlm.pid,
# and after its end the exit status and the terminal mode are recorded.
start_qlm() {
    rm -f after.txt "$run/after.txt" "$run/qlm.pid"
    fresh
    # The subshell keeps the three together when Ctrl-Z stops the job.
    keys -l "(sh -c 'echo \$\$ >qlm.pid; exec ./qlm $1'; echo QLM-EXIT=\$?; stty -a >after.txt)"
    keys Enter
}

# The checks every interrupted run must pass.
check_interrupted() {
    wait_for "QLM-EXIT=$1"
    wait_for '中断しました。'
    sleep 0.3
    cmp -s "$run/before.txt" "$run/after.txt" || fail "terminal mode changed ($2):
$(diff "$run/before.txt" "$run/after.txt")"
    [ ! -e "$run/ERROR.LOG" ] || fail "ERROR.LOG written ($2)"
    [ -z "$(ls "$run/tmp")" ] || fail "temporary files left ($2): $(ls "$run/tmp")"
    tmux_ capture-pane -p -t ends | grep -F -q 'POST-RAN' && fail "post-launch command ran ($2)"
    tmux_ capture-pane -p -t ends | grep -F -q 'エラーコード' && fail "fatal-error report ($2)"
    return 0
}

# Ctrl-C at the main menu.
start_qlm abc
wait_for 'ﾒｲﾝ'
sleep 0.3
keys C-c
check_interrupted 130 "Ctrl-C"

# SIGTERM and SIGHUP sent while a key is awaited.
for case in TERM:143 HUP:129; do
    start_qlm abc
    wait_for 'ﾒｲﾝ'
    sleep 0.3
    kill -s "${case%%:*}" "$(cat "$run/qlm.pid")"
    check_interrupted "${case##*:}" "SIG${case%%:*}"
done

# Ctrl-C while the pre-launch command runs: it ends the command, then QLM.
start_qlm pre
wait_for 'sleep 30を起動します。'
sleep 0.5
keys C-c
check_interrupted 130 "Ctrl-C during an outside program"
tmux_ capture-pane -p -t ends | grep -F -q 'ログインします' && fail "connection started after Ctrl-C"

# Ctrl-C that the editor reads as a key: the mail is written and the run
# goes on, and the terminal mode is as before.
start_qlm abc
wait_for 'ﾒｲﾝ'
sleep 0.3
keys -l 'M'
keys Enter
keys -l 'E'
keys Enter
wait_for '送り先ＩＤは？'
keys -l 'AB00045'
keys Enter
wait_for 'ﾀｲﾄﾙ >'
keys -l 'hello'
keys Enter
wait_for 'EDITOR-WAITING'
sleep 0.3
keys C-c
wait_for 'EDITOR-GOT-03'
wait_for '書き込みますか？'
keys Enter
wait_for '書き込みました。'
keys -l '0'
keys Enter
wait_for 'ﾒｲﾝ'
keys -l '@'
keys Enter
keys -l 'Y'
keys Enter
wait_for 'QLM-EXIT=0'
grep -q 'TYPE :MAIL' "$run/txt/AB.SIM" || fail "no mail record after the editor took Ctrl-C"
sleep 0.3
cmp -s "$run/before.txt" "$run/after.txt" || fail "terminal mode after the editor:
$(diff "$run/before.txt" "$run/after.txt")"
rm -f "$run"/txt/*

# The screen piped into "head -c 50", which ends after the banner: the next
# key's echo cannot be written, and the run ends as an interruption with
# 141, the terminal mode as before and nothing left in the TMP directory.
rm -f "$run/after.txt"
fresh
keys -l "(./qlm abc | head -c 50; s=\${PIPESTATUS[0]}; echo; echo QLM-EXIT=\$s; stty -a >after.txt)"
keys Enter
wait_for 'Quilmora'
sleep 0.5
keys -l 'B'
wait_for 'QLM-EXIT=141'
sleep 0.3
cmp -s "$run/before.txt" "$run/after.txt" || fail "terminal mode after the closed pipe:
$(diff "$run/before.txt" "$run/after.txt")"
[ -z "$(ls "$run/tmp")" ] || fail "temporary files left (closed pipe): $(ls "$run/tmp")"
[ ! -e "$run/ERROR.LOG" ] || fail "ERROR.LOG written (closed pipe)"

# Ctrl-Z: the shell comes back with the terminal's own mode; fg brings the
# prompt back and keys are read as before.
start_qlm abc
wait_for 'ﾒｲﾝ'
sleep 0.3
keys C-z
wait_for 'Stopped'
keys -l 'stty -a >stopped.txt'
keys Enter
sleep 0.5
cmp -s "$run/before.txt" "$run/stopped.txt" || fail "terminal mode while stopped:
$(diff "$run/before.txt" "$run/stopped.txt")"
fresh
keys -l 'fg'
keys Enter
wait_for 'ﾒｲﾝ'
keys -l '@'
keys Enter
wait_for 'QLM＋を終了しますか？'
keys -l 'Y'
keys Enter
wait_for 'QLM-EXIT=0'
sleep 0.3
cmp -s "$run/before.txt" "$run/after.txt" || fail "terminal mode after fg and @:
$(diff "$run/before.txt" "$run/after.txt")"

# Ctrl-D inside a typed line does nothing; on the empty line it ends the
# input as the end of a piped script does: exit status 1, the terminal's
# mode as before, nothing left behind, no post-launch command.
start_qlm abc
wait_for 'ﾒｲﾝ'
sleep 0.3
keys -l 'xy'
keys C-d
keys -l 'z'
wait_for '@) >xyz'
tmux_ capture-pane -p -t ends | grep -F -q '入力が終わりました' && fail "Ctrl-D inside a line ended the input"
keys BSpace BSpace BSpace
sleep 0.3
keys C-d
wait_for 'QLM-EXIT=1'
wait_for '入力が終わりました。'
sleep 0.3
cmp -s "$run/before.txt" "$run/after.txt" || fail "terminal mode after Ctrl-D:
$(diff "$run/before.txt" "$run/after.txt")"
[ ! -e "$run/ERROR.LOG" ] || fail "ERROR.LOG written after Ctrl-D"
[ -z "$(ls "$run/tmp")" ] || fail "temporary files left after Ctrl-D: $(ls "$run/tmp")"
tmux_ capture-pane -p -t ends | grep -F -q 'POST-RAN' && fail "post-launch command ran after Ctrl-D"

# After logout one Return answers "--- Please Hit Return Key ---".
start_qlm abc
wait_for 'ﾒｲﾝ'
sleep 0.3
keys -l 'O'
keys Enter
wait_for 'ログアウトしますか？'
keys -l 'Y'
keys Enter
wait_for '--- Please Hit Return Key ---'
sleep 0.3
keys Enter
wait_for 'QLM-EXIT=0' 5
wait_for 'POST-RAN'
echo "PASS"
