#!/bin/sh
# Installs the build into a scratch prefix and checks what a user gets: the
# programs, the help document beside the program, the manual pages and the
# example QLM.DEF; the installed qlm prints its banner and shows the help
# document, and the demo runs from the installed tree. With dpkg-deb at
# hand, also builds the Debian package and runs the demo from it, and with
# lintian at hand, checks it has neither errors nor warnings.
#   usage: install_test.sh BUILD-FOLDER DOC-SOURCE [deb]
set -u
build=$1
doc_source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qlm-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
fail() {
    echo "FAIL: $*"
    exit 1
}
# The UTF-8 text as the Shift-JIS bytes QLM prints.
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }

if [ "${3:-}" = deb ]; then
    command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb is not installed: skipped"; exit 77; }
    (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) ||
        fail "cpack: $(cat "$scratch/cpack.log")"
    package=$(ls "$scratch"/*.deb 2>/dev/null | head -n 1)
    [ -n "$package" ] || fail "no package was built"
    contents=$(dpkg-deb -c "$package")
    for file in ./usr/bin/qlm ./usr/bin/qlm-edit ./usr/libexec/qlm/qlm ./usr/libexec/qlm/qlm-edit \
        ./usr/libexec/qlm/QLM.DOC ./usr/share/man/man1/qlm.1.gz ./usr/share/man/man1/qlm-edit.1.gz \
        ./usr/share/doc/qlm/copyright ./usr/share/doc/qlm/changelog.gz ./usr/share/doc/qlm/examples/QLM.DEF \
        ./usr/share/qlm/demo/run-demo.sh ./usr/share/qlm/demo/QLM.DEF ./usr/share/qlm/demo/democnv \
        ./usr/share/qlm/demo/logs/DEMO0127.LOG; do
        printf '%s\n' "$contents" | grep -q " $file\( \|$\)" || fail "$file is not in the package"
    done
    # The demo runs from the package's own tree, unpacked, up to the main prompt.
    dpkg-deb -x "$package" "$scratch/root" || fail "the package cannot be unpacked"
    mkdir "$scratch/home"
    printf '@\nY\n' | HOME=$scratch/home LANG=C LC_ALL=C sh "$scratch/root/usr/share/qlm/demo/run-demo.sh" \
        >"$scratch/demo.out" 2>&1 || fail "the packaged demo ended with status $?"
    grep -a -q -F 'N,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O,@' "$scratch/demo.out" ||
        fail "the packaged demo did not reach the main prompt: $(iconv -f CP932 -t UTF-8 -c "$scratch/demo.out")"
    if command -v lintian >/dev/null 2>&1; then
        lintian --allow-root --fail-on error,warning "$package" >"$scratch/lintian.log" 2>&1 ||
            fail "lintian: $(cat "$scratch/lintian.log")"
    fi
    echo PASS
    exit 0
fi

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || fail "install: $(cat "$scratch/install.log")"
for file in bin/qlm bin/qlm-edit libexec/qlm/qlm libexec/qlm/qlm-edit libexec/qlm/QLM.DOC \
    share/man/man1/qlm.1.gz share/man/man1/qlm-edit.1.gz share/doc/qlm/copyright share/doc/qlm/changelog.gz \
    share/doc/qlm/examples/QLM.DEF share/qlm/demo/run-demo.sh share/qlm/demo/QLM.DEF share/qlm/demo/democnv \
    share/qlm/demo/democnv.DAT share/qlm/demo/logs/DEMO0127.LOG share/qlm/demo/logs/DEMO0128.LOG \
    share/qlm/demo/up/DEMO.TXT; do
    [ -e "$prefix/$file" ] || fail "$file was not installed"
done

# The example is the template of a net of one's own, in Shift-JIS with CR LF
# lines, without the demo's converter.
example=$prefix/share/doc/qlm/examples/QLM.DEF
grep -a -q -F "$(printf '#NET(QNET)\r')" "$example" || fail "the example QLM.DEF registers no net QNET"
grep -a -q -F "$(sjis 'ﾃｷｽﾄﾃﾞｨﾚｸﾄﾘ→~/.local/share/qlm/txt/')" "$example" || fail "the example has no text directory"
grep -a -q democnv "$example" && fail "the example QLM.DEF names the demo converter"
grep -a -q -e '^{' -e notepad "$example" && fail "the example QLM.DEF keeps a tag or a line of Windows"
grep -a -q -F "$(sjis ';ｴﾃﾞｨﾀ名→qlm-edit')" "$example" || fail "the example does not name qlm-edit"
grep -a -q -v "$(printf '\r$')" "$example" && fail "the example QLM.DEF has a line without CR LF"

# No argument: the banner, and the usage text on standard error.
output=$("$prefix/bin/qlm" </dev/null 2>&1)
case $output in *"Quilmora+ for UNIX"*"QLM -L"*) ;; *) fail "banner: $output" ;; esac

# The demo runs from the installed tree, in a folder of the user's own, up
# to the main prompt; the second visit's end runs the demo converter.
mkdir "$scratch/home"
printf '@\nY\n' | HOME=$scratch/home LANG=C LC_ALL=C sh "$prefix/share/qlm/demo/run-demo.sh" >"$scratch/demo.out" 2>&1 ||
    fail "the installed demo ended with status $?: $(iconv -f CP932 -t UTF-8 -c "$scratch/demo.out")"
grep -a -q -F 'N,B,BL,BN,F,FL,FN,G,H,I,M,P,S,V,?,O,@' "$scratch/demo.out" ||
    fail "the installed demo did not reach the main prompt: $(iconv -f CP932 -t UTF-8 -c "$scratch/demo.out")"
[ -f "$scratch/home/.local/share/qlm/demo-run/QLM.DEF" ] || fail "the demo was not copied into the user's folder"
# Both visits logged out from, each last word left unwritten.
printf 'O\nY\n\n\n\nO\nY\n\n\n\n' | HOME=$scratch/home LANG=C LC_ALL=C sh "$prefix/share/qlm/demo/run-demo.sh" \
    >"$scratch/demo2.out" 2>&1 || fail "the second demo run ended with status $?"
grep -a -q -F "$(sjis './democnv txt/QLM.SIM正常終了。')" "$scratch/demo2.out" ||
    fail "the demo converter did not run: $(iconv -f CP932 -t UTF-8 -c "$scratch/demo2.out")"

# H shows the installed help document: a one-line net with paging off.
mkdir "$scratch/work"
cd "$scratch/work" || fail "no work folder"
printf '#INSTALL\nﾓｱｽｲｯﾁ→0\n#END\n#NET(T)\nLOG名→T.LOG\nｺﾝﾊﾞｰﾀ名→cnv\n#END\n' | iconv -f UTF-8 -t CP932 >QLM.DEF
printf 'MAIL\r\n' >cnv.DAT
printf 'MAIN\r\n' >T.LOG
PATH=$prefix/bin:$PATH
# Shift-JIS bytes are compared: the C locale makes the console convert nothing.
printf 'H\n@\nY\n' | LANG=C LC_ALL=C qlm T >output 2>&1
heading=$(sed -n '2p' "$doc_source" | iconv -f UTF-8 -t CP932)
grep -a -q -F "$heading" output || fail "H did not show the help document: $(iconv -f CP932 -t UTF-8 -c output)"
grep -a -q -F "$(sjis '■ 依頼ファイルの形式')" output || fail "H stopped early"
grep -a -q -F "$(sjis 'QLM.DOCが見つかりません。')" output && fail "H did not find the help document"
echo PASS
