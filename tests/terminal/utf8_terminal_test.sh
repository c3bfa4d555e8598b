#!/bin/sh
# QLM in a real terminal with a UTF-8 locale: the demo net runs under tmux,
# the screen is read with capture-pane and keys are typed with send-keys.
# Checks that the Shift-JIS screen texts arrive as UTF-8, that a Japanese
# title typed in UTF-8 is recorded in Shift-JIS, and that Backspace over a
# kanji takes both of its bytes and both of its columns.
#   usage: utf8_terminal_test.sh BUILD-FOLDER SOURCE-FOLDER
# Exit 77 (skipped) only when tmux is missing.
set -u
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }

export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset TMUX
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qlm-terminal.XXXXXX")
socket=qlm-terminal-$$
session=demo
. "$(dirname "$0")/tmux_helpers.sh"
cleanup() {
    tmux_ kill-server >/dev/null 2>&1
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

# The demo net in a scratch folder; the editor appends one line.
run_dir=$scratch/run
mkdir -p "$run_dir/txt" "$run_dir/tmp" "$run_dir/down"
cp -R "$source_dir/demo/QLM.DEF" "$source_dir/demo/democnv" "$source_dir/demo/democnv.DAT" \
    "$source_dir/demo/logs" "$source_dir/demo/up" "$run_dir/"
cat >"$scratch/editor" <<'SCRIPT'
#!/bin/sh
printf '%s\n' 'メールの本文です。' >>"$1"
SCRIPT
chmod +x "$scratch/editor"


tmux_ new-session -d -s demo -x 100 -y 30 \
    "cd '$run_dir' && env -u VISUAL PATH='$build_dir':\"\$PATH\" EDITOR='$scratch/editor' LANG=C.UTF-8 LC_ALL=C.UTF-8 \
     '$build_dir/qlm' DEMO; echo QLM-EXIT=\$?; sleep 60" ||
    fail "tmux could not start"

# The login replay, in UTF-8.
wait_for 'ﾒｲﾝ'
wait_for 'Ｑ－ＮＥＴ  へようこそ'
wait_for 'User ID  = QLM00123'
wait_for '新しく届いたメールが 2 通あります。'

keys M Enter
wait_for 'ﾒｰﾙ (E,N,?,0) >'
keys E Enter
wait_for '送り先ＩＤは？'
keys QLM00045 Enter
wait_for 'ﾀｲﾄﾙ >'

# Typed UTF-8 arrives as Shift-JIS; each kanji is two columns wide.
keys -l '土曜日の件'
wait_for 'ﾀｲﾄﾙ >土曜日の件'
start=$(cursor_x)
keys -l '漢'
wait_for_cursor $((start + 2)) "after typing a kanji"
keys BSpace
wait_for_cursor "$start" "after Backspace over the kanji"
keys BSpace
wait_for_cursor $((start - 2)) "after Backspace over the second kanji"
tmux_ capture-pane -p -t demo | grep -F -q 'ﾀｲﾄﾙ >土曜日の件' && fail "the erased kanji is still shown"
keys -l '件'
wait_for 'ﾀｲﾄﾙ >土曜日の件'
keys Enter
wait_for '書き込みますか？'
keys Enter
wait_for '書き込みました。'
keys 0 Enter
wait_for 'ﾒｲﾝ'
keys @ Enter
wait_for 'QLM＋を終了しますか？'
keys Y Enter
wait_for 'QLM-EXIT=0'

# The request record holds the title in Shift-JIS, without the erased bytes.
expected=$(printf 'TITLE:%s\r\nBOARD:\r\nRES  :QLM00045\r\nTYPE :MAIL\r\nFILE :txt/QLM_0.TXT\r\n\r\n' '土曜日の件' |
    iconv -f UTF-8 -t CP932 | od -An -tx1)
actual=$(od -An -tx1 "$run_dir/txt/QLM.SIM")
[ "$expected" = "$actual" ] || fail "request file differs:
$(iconv -f CP932 -t UTF-8 "$run_dir/txt/QLM.SIM")"
body=$(iconv -f CP932 -t UTF-8 "$run_dir/txt/QLM_0.TXT" | tr -d '\r')
case $body in *'メールの本文です。'*) ;; *) fail "body file: $body" ;; esac
echo "PASS"
