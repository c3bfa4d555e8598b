// The request file's lock and the private temporary directory of a run.
#include "launcher/run_guard.h"

#include "console/pager.h"
#include "console/run_config.h"
#include "host/request_file.h"
#include "platform/platform.h"

// Both runNet and reviewNet come through here, so a review and a run on the same request file shut
// each other out.
void takeRunLock() {
    uint16_t result = lockRunFile(lockFilePath(), requestFilePath());
    // Tested before the general check below, which would report a busy lock as a run-time error.
    if (result == kRunLockBusy) {
        printErrorLine("  \x1b[31m" + requestFilePath() + " は別のQLMが使用中です。\x1b[m");
        terminate(kExitSetupFailed);
    }
    if (result != 0) {
        runTimeError(result);
    }
}

void makeRunTemporaryDirectory() {
    std::string made;
    uint16_t result = makePrivateDirectory(run.tmpDirectory, made);
    if (result == kTmpDirectoryShared) {
        // An empty setting means the current directory, shown as "./" so that the message still
        // names a place.
        const std::string shown = run.tmpDirectory.empty() ? std::string("./") : run.tmpDirectory;
        printErrorLine("  \x1b[31mTMPﾃﾞｨﾚｸﾄﾘ " + shown +
                       " は他のユーザーも書き込めるため使えません。スティッキービットを付けるか、"
                       "別のディレクトリにしてください。\x1b[m");
        terminate(kExitSetupFailed);
    }
    if (result != 0) {
        runTimeError(result);
    }
    // Replaced only after both checks; a second call would nest another directory inside this one.
    run.tmpDirectory = made;
}
