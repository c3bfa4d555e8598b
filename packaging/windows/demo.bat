@echo off
rem QLM のデモ: 同梱のデモ用ネット (demo\) を demo-run\ に写して、そこで
rem QLM を起動します。二回目からは、前回の依頼ファイルが残った demo-run\
rem をそのまま使います。
setlocal
cd /d "%~dp0"
if not exist demo-run\QLM.DEF (
    xcopy /e /i /q demo demo-run >nul
    mkdir demo-run\txt demo-run\tmp demo-run\down
)
cd demo-run
"%~dp0qlm.exe" DEMO
