// What the tests of the private temporary directory share: a capture that
// makes the pre-scan write every temporary file, and what the TMP directory
// holds after a run.
#pragma once

#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace temporary_files_test {

inline const std::string kRule71(71, '-');
inline const std::string kRule78(78, '-');

// A capture that makes the pre-scan write all three temporary files and
// holds one board message for BN.
inline std::vector<std::string> busyCapture(const std::string& chat) {
    return {"Gather world",
            kRule71,
            "AB00002 :" + chat,
            kRule71,
            "  ログアウトしますか？ (Y/N) >",
            "Y",
            "",
            kRule78,
            "AB00002 : またね",
            kRule78,
            "NEWS",
            "#001 GENERAL   ････ 検索中 ...",
            "",
            "",
            "Read subjects:",
            "",
            "(#001) No.0001",
            "Name : AB00002 佐藤",
            "",
            "Title : 話",
            "本文の行です。",
            "[RET]:next 0:quit >",
            "検索が終了しました。"};
}

// Names of what the TMP directory holds.
inline std::vector<std::string> leftInTmp(const RunResult& result) {
    return result.listDirectory("tmp");
}

}  // namespace temporary_files_test
