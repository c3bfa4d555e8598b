#!/bin/sh
# Makes the Windows package with cpack -G ZIP and checks what a user gets:
# qlm.exe, QLM.DOC beside it, the example QLM.DEF, the README and the demo
# net with demo.bat. With an emulator given (wine), the packed qlm.exe
# replays the demo net in demo.bat's folder under its banner, running the
# demo's converter at the end.
#   usage: package_test.sh BUILD-FOLDER [EMULATOR]
set -u
build=$1
emulator=${2:-}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qlm-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
fail() {
    echo "package_test: $*" >&2
    exit 1
}

(cd "$scratch" && cpack -G ZIP --config "$build/CPackConfig.cmake" >cpack.log 2>&1) ||
    fail "cpack failed: $(cat "$scratch/cpack.log")"
zip=$(ls "$scratch"/qlm-*-win64.zip 2>/dev/null)
[ -f "$zip" ] || fail "no qlm-VERSION-win64.zip made"
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
top=$(basename "$zip" .zip)
root=$scratch/unpacked/$top
for name in qlm.exe QLM.DOC README.md copyright demo.bat examples/QLM.DEF demo/QLM.DEF demo/democnv.bat \
    demo/democnv.DAT demo/logs/DEMO0127.LOG demo/logs/DEMO0128.LOG demo/up/DEMO.TXT; do
    [ -f "$root/$name" ] || fail "$top/$name is missing"
done
# The help document as QLM shows it, byte for byte.
cmp -s "$root/QLM.DOC" "$build/QLM.DOC" || fail "QLM.DOC differs from the build's"
# The batch files and the demo's QLM.DEF in the command processor's form.
for name in demo.bat demo/democnv.bat demo/QLM.DEF; do
    if ! grep -q "$(printf '\r')\$" "$root/$name"; then
        fail "$name has no CR LF line ends"
    fi
done
# The example speaks of Windows: Notepad, directories ending in "\" below
# the folder qlm starts in, and nothing of the UNIX places.
example=$(iconv -f CP932 -t UTF-8 "$root/examples/QLM.DEF" | tr -d '\r')
for wanted in ';ｴﾃﾞｨﾀ名→notepad' 'ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→txt\' 'LOGﾃﾞｨﾚｸﾄﾘ→log\' '#NET(QNET)'; do
    printf '%s\n' "$example" | grep -q -x -F "$wanted" || fail "the example QLM.DEF lacks the line $wanted"
done
case $example in
*qlm-edit* | *'~/'* | *'{'*) fail "the example QLM.DEF speaks of UNIX or keeps a tag: $example" ;;
esac
[ -n "$emulator" ] || exit 0

# The demo run as demo.bat lays it out: both visits, logged out without a
# last word, and the converter started on the request file at the end and
# ending normally. Under Wine a Japanese locale gives the code page 932 of
# the system QLM is made for.
locale=C
if locale -a 2>/dev/null | grep -qi '^ja_JP\.eucjp$'; then
    locale=ja_JP.eucJP
fi
run=$root/demo-run
cp -R "$root/demo" "$run" && mkdir "$run/txt" "$run/tmp" "$run/down"
output=$(cd "$run" && printf 'O\nY\n\nO\nY\n\n\n' | LANG=$locale "$emulator" ../qlm.exe DEMO 2>&1 |
    iconv -c -f CP932 -t UTF-8)
case $output in
*"Quilmora+ for Windows"*) ;;
*) fail "the packed qlm.exe does not say it is for Windows: $output" ;;
esac
case $output in
*"democnv.bat txt\\QLM.SIMを起動します。"*"democnv.bat txt\\QLM.SIM正常終了。"*) ;;
*) fail "the demo run did not run its converter: $output" ;;
esac
exit 0
