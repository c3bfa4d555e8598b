@echo off
rem デモ用コンバータ: 渡された依頼ファイルの中身を見せるだけで、どこにも
rem 送信せず、どのファイルも変えません。
rem   使い方: democnv.bat 依頼ファイル
if "%~1"=="" (
    echo   democnv: 使い方: democnv.bat 依頼ファイル
    exit /b 2
)
if not exist "%~1" (
    echo   democnv: 依頼ファイル %~1 はありません。
    exit /b 0
)
echo   democnv: %~1 の依頼
type "%~1"
echo   democnv: デモなので、どこにも送信しません。
exit /b 0
