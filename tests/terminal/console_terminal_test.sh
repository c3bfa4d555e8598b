#!/bin/sh
# The console in a real terminal (tmux): the page length following the
# window when it is resized, line editing over kanji (cursor keys ignored,
# Ctrl-W, Ctrl-U, the title's ruler whole while erasing and gone after
# Return), the space bar and q at the page prompt, the colours of one-shot
# output on a terminal, NO_COLOR and TERM=dumb as the raw bytes the pane
# received, and an EUC-JP locale (screen bytes and request file) when the
# system has one.
#   usage: console_terminal_test.sh BUILD-FOLDER SOURCE-FOLDER
# Exit 77 (skipped) only when tmux is missing.
set -u
build_dir=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)

command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }

export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset TMUX
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qlm-console.XXXXXX")
# A server of its own for each run, so that one ending cannot meet the next.
runs=0
socket=qlm-console-$$-0
session=demo
. "$(dirname "$0")/tmux_helpers.sh"
cleanup() {
    while [ "$runs" -gt 0 ]; do
        tmux -L "qlm-console-$$-$runs" kill-server >/dev/null 2>&1
        runs=$((runs - 1))
    done
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

# The demo net in a fresh folder, without its ﾓｱｽｲｯﾁ line; the editor
# appends one line.
run_dir=
lay_out() {
    run_dir=$scratch/$1
    mkdir -p "$run_dir/txt" "$run_dir/tmp" "$run_dir/down"
    cp -R "$source_dir/demo/democnv" "$source_dir/demo/democnv.DAT" "$source_dir/demo/logs" \
        "$source_dir/demo/up" "$run_dir/"
    more_key=$(printf 'ﾓｱｽｲｯﾁ' | iconv -f UTF-8 -t CP932)
    LC_ALL=C grep -v "^$more_key" "$source_dir/demo/QLM.DEF" >"$run_dir/QLM.DEF"
}
cat >"$scratch/editor" <<'SCRIPT'
#!/bin/sh
printf '%s\n' 'body' >>"$1"
SCRIPT
chmod +x "$scratch/editor"

# Starts the demo in a new session of the size given, with the environment
# assignments given; the raw bytes the pane receives go to $run_dir/raw.
start() {
    columns=$1 rows=$2
    shift 2
    tmux_ kill-server >/dev/null 2>&1
    runs=$((runs + 1))
    socket=qlm-console-$$-$runs
    tmux_ new-session -d -s demo -x "$columns" -y "$rows" \
        "cd '$run_dir' && sleep 0.5 && env -u VISUAL -u NO_COLOR PATH='$build_dir':\"\$PATH\" EDITOR='$scratch/editor' \
         LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm $* '$build_dir/qlm' DEMO; echo QLM-EXIT=\$?; sleep 60" ||
        fail "tmux could not start"
    tmux_ pipe-pane -o -t demo "cat >>'$run_dir/raw'"
}

# Leaves the run from the main menu.
quit() {
    keys @ Enter
    wait_for 'QLM＋を終了しますか？'
    keys Y Enter
    wait_for 'QLM-EXIT=0'
}
# Bytes of the request file against the title's record.
expect_mail_record() {
    expected=$(printf 'TITLE:%s\r\nBOARD:\r\nRES  :QLM00045\r\nTYPE :MAIL\r\nFILE :txt/QLM_0.TXT\r\n\r\n' "$1" |
        iconv -f UTF-8 -t CP932 | od -An -tx1)
    actual=$(od -An -tx1 "$run_dir/txt/QLM.SIM")
    [ "$expected" = "$actual" ] || fail "request file differs:
$(iconv -f CP932 -t UTF-8 "$run_dir/txt/QLM.SIM")"
}
to_title() {
    wait_for 'ﾒｲﾝ'
    keys M Enter
    wait_for 'ﾒｰﾙ (E,N,?,0) >'
    keys E Enter
    wait_for '送り先ＩＤは？'
    keys QLM00045 Enter
    wait_for 'ﾀｲﾄﾙ >'
}
finish_mail() {
    keys Enter
    wait_for '書き込みますか？'
    keys Enter
    wait_for '書き込みました。'
    keys 0 Enter
    wait_for 'ﾒｲﾝ'
}

# ---- The page length follows the window: 30 rows give 29, 20 give 19.
lay_out resize
start 100 30
wait_for 'ﾒｲﾝ'
keys I Enter
wait_for 'モアスイッチ'
wait_for '29 行毎停止'
keys Enter
wait_for 'ﾒｲﾝ'
tmux_ resize-window -t demo -x 100 -y 20
keys I Enter
wait_for '19 行毎停止'
keys Enter
# A page of the help document is 19 lines: the page prompt stands on the
# last row of the window.
keys H Enter
wait_for '--改行:[RET]--'
prompt_row=$(tmux_ capture-pane -p -t demo | grep -n -F -- '--改行:[RET]--' | tail -1 | cut -d: -f1)
[ "$prompt_row" = 20 ] || fail "page prompt on row $prompt_row of 20"
keys 0
wait_for 'ﾒｲﾝ'
# A page length set at the terminal settings holds whatever the window.
keys I Enter
wait_for '19 行毎停止'
keys 1 Enter
wait_for '一時停止行数を入力して下さい'
keys 10 Enter
wait_for '10 行毎停止'
keys Enter
wait_for 'ﾒｲﾝ'
tmux_ resize-window -t demo -x 100 -y 30
keys I Enter
wait_for '10 行毎停止'
sleep 0.5
tmux_ capture-pane -p -t demo | grep -F -q '29 行毎停止' && fail "the page length set did not hold"
keys Enter
wait_for 'ﾒｲﾝ'
quit

# ---- A ﾓｱｽｲｯﾁ given in QLM.DEF holds on a terminal too.
lay_out given
cp "$source_dir/demo/QLM.DEF" "$run_dir/QLM.DEF"
start 100 30
wait_for 'ﾒｲﾝ'
keys I Enter
wait_for '22 行毎停止'
keys Enter
wait_for 'ﾒｲﾝ'
quit

# ---- Line editing in the title: cursor keys ignored, Ctrl-W, Ctrl-U.
lay_out editing
start 100 30
to_title
start_x=$(cursor_x)
keys -l '土曜 日の件'
wait_for 'ﾀｲﾄﾙ >土曜 日の件'
keys Left Up Right Down Home End
wait_for_cursor $((start_x + 11)) "after the cursor keys"
keys C-w
wait_for_cursor $((start_x + 5)) "after Ctrl-W over three kanji"
tmux_ capture-pane -p -t demo | grep -F -q '日の件' && fail "Ctrl-W left the word on the screen"
keys C-w
wait_for_cursor "$start_x" "after Ctrl-W over the blank and the first word"
keys -l '会議'
wait_for 'ﾀｲﾄﾙ >会議'
keys C-u
wait_for_cursor "$start_x" "after Ctrl-U"
keys -l '件名'
keys Escape
keys -l 'X'
wait_for 'ﾀｲﾄﾙ >件名X'
keys Enter
wait_for '書き込みますか？'
# The rest of the ruler was blanked at Return.
tmux_ capture-pane -p -t demo | grep -F 'ﾀｲﾄﾙ >件名X' | grep -q '__' && fail "the title's ruler stayed"
keys Enter
wait_for '書き込みました。'
keys 0 Enter
wait_for 'ﾒｲﾝ'
quit
expect_mail_record '件名X'

# ---- The title's ruler stays whole while erasing (BS, Ctrl-W) and is gone
# after Return: the underscores follow the text with no hole of blanks.
lay_out ruler
start 100 30
to_title
underscores() { printf '%*s' "$1" '' | tr ' ' _; }
title_line() { tmux_ capture-pane -p -t demo | grep -F 'ﾀｲﾄﾙ >' | tail -1; }
expect_title_line() {
    deadline=$(($(date +%s) + 5))
    until [ "$(title_line)" = "$1" ]; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "title line \"$(title_line)\", expected \"$1\" ($2)"
        sleep 0.1
    done
}
keys -l '終電の話 abc'
expect_title_line "ﾀｲﾄﾙ >終電の話 abc$(underscores 56)" "typed"
keys BSpace
expect_title_line "ﾀｲﾄﾙ >終電の話 ab$(underscores 57)" "after BS"
keys C-w
expect_title_line "ﾀｲﾄﾙ >終電の話 $(underscores 59)" "after Ctrl-W"
keys BSpace
expect_title_line "ﾀｲﾄﾙ >終電の話$(underscores 60)" "after BS over the blank"
keys BSpace
expect_title_line "ﾀｲﾄﾙ >終電の$(underscores 62)" "after BS over a kanji"
keys Enter
wait_for '書き込みますか？'
expect_title_line "ﾀｲﾄﾙ >終電の" "after Return"
keys Enter
wait_for '書き込みました。'
keys 0 Enter
wait_for 'ﾒｲﾝ'
quit
expect_mail_record '終電の'

# ---- At the page prompt the space bar shows the next page and q stops.
lay_out pager
start 100 30
wait_for 'ﾒｲﾝ'
keys H Enter
wait_for '--改行:[RET]--'
first_page=$(tmux_ capture-pane -p -t demo)
keys Space
deadline=$(($(date +%s) + 5))
while :; do
    screen=$(tmux_ capture-pane -p -t demo)
    [ "$screen" != "$first_page" ] && printf '%s\n' "$screen" | grep -F -q -- '--改行:[RET]--' && break
    [ "$(date +%s)" -lt "$deadline" ] || fail "the space bar did not show the next page"
    sleep 0.1
done
keys q
deadline=$(($(date +%s) + 5))
until tmux_ capture-pane -p -t demo | grep -v '^$' | tail -1 | grep -q '^ﾒｲﾝ (N,B'; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "q did not stop the help document at its second page"
    sleep 0.1
done
tmux_ capture-pane -p -t demo | grep -F -q -- '--改行:[RET]--' && fail "a page prompt stayed after q"
quit

# ---- One-shot output and the launcher's error lines are coloured on a
# terminal (the bell rings with the error); the screen bytes show it.
lay_out oneshot
tmux_ kill-server >/dev/null 2>&1
runs=$((runs + 1))
socket=qlm-console-$$-$runs
tmux_ new-session -d -s demo -x 100 -y 40 \
    "cd '$run_dir' && sleep 0.5 && env -u NO_COLOR LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm sh -c \
     '\"$build_dir/qlm\" --help; \"$build_dir/qlm\" -L; \"$build_dir/qlm\" -x; echo ONE-SHOT-DONE'; sleep 60" ||
    fail "tmux could not start"
tmux_ pipe-pane -o -t demo "cat >>'$run_dir/raw'"
wait_for 'ONE-SHOT-DONE'
esc=$(printf '\033')
bel=$(printf '\007')
LC_ALL=C grep -q "$esc\[33m実行法:" "$run_dir/raw" || fail "--help on a terminal is not coloured"
LC_ALL=C grep -q "$esc\[33m☆ 登録ネット呼び出し名一覧 ☆" "$run_dir/raw" || fail "-L on a terminal shows no coloured heading"
wait_for '    DEMO'
wait_for '定義ファイル: QLM.DEF'
LC_ALL=C grep -q "$esc\[31m${bel}パラメータが違います。" "$run_dir/raw" || fail "the usage error on a terminal is not red with the bell"

# ---- NO_COLOR: no SGR reaches the terminal; the texts do.
lay_out nocolor
start 100 30 NO_COLOR=1
wait_for 'ﾒｲﾝ'
quit
grep -q 'ﾒｲﾝ' "$run_dir/raw" || fail "NO_COLOR: no menu in the pane's bytes"
LC_ALL=C grep -q "$(printf '\033')\[[0-9;]*m" "$run_dir/raw" && fail "NO_COLOR: an SGR sequence was written"

# ---- TERM=dumb: no escape sequence at all.
lay_out dumb
start 100 30 TERM=dumb
wait_for 'ﾒｲﾝ'
quit
grep -q 'ﾒｲﾝ' "$run_dir/raw" || fail "TERM=dumb: no menu in the pane's bytes"
LC_ALL=C grep -q "$(printf '\033')" "$run_dir/raw" && fail "TERM=dumb: an escape byte was written"

# ---- EUC-JP: the pane receives EUC-JP bytes, typed EUC-JP is recorded in
# Shift-JIS. tmux shows only UTF-8, so the bytes are read from the pipe.
if locale -a 2>/dev/null | grep -qi '^ja_JP\.eucjp$'; then
    lay_out eucjp
    start 100 30 LANG=ja_JP.eucJP LC_ALL=ja_JP.eucJP
    menu=$(printf 'ﾒｲﾝ' | iconv -f UTF-8 -t EUC-JP)
    deadline=$(($(date +%s) + 10))
    until LC_ALL=C grep -q "$menu" "$run_dir/raw" 2>/dev/null; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "EUC-JP: the menu never arrived in EUC-JP"
        sleep 0.1
    done
    keys M Enter E Enter QLM00045 Enter
    sleep 0.5
    keys -H $(printf '土曜' | iconv -f UTF-8 -t EUC-JP | od -An -tx1)
    sleep 0.3
    keys Enter
    sleep 0.3
    keys Enter
    sleep 0.5
    keys 0 Enter @ Enter Y Enter
    wait_for 'QLM-EXIT=0'
    welcome=$(printf 'ログインします。' | iconv -f UTF-8 -t EUC-JP)
    LC_ALL=C grep -q "$welcome" "$run_dir/raw" || fail "EUC-JP: the login text is not in EUC-JP"
    expect_mail_record '土曜'
else
    echo "no ja_JP.eucJP locale: the EUC-JP part is skipped"
fi
echo "PASS"
