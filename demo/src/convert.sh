#!/bin/sh
# Writes the Shift-JIS files of the demo net from their readable UTF-8
# sources in src/: the capture logs (logs/*.LOG, CR LF line ends, as a
# communication program saves them), QLM.DEF and the converter's capability
# file. Run it after editing a source; a test checks that both agree.
set -eu
cd "$(dirname "$0")/.."
for source in src/*; do
    name=$(basename "$source")
    case $name in
    *.sh) continue ;;
    *.LOG) target=logs/$name ;;
    *) target=$name ;;
    esac
    iconv -f UTF-8 -t CP932 "$source" | sed 's/$/\r/' >"$target"
done
