// The request file's lock and the private temporary directory of a run.
#include "launcher/run_guard.h"

#include "console/pager.h"
#include "console/run_config.h"
#include "host/request_file.h"
#include "platform/platform.h"

void takeRunLock() {
    uint16_t result = lockRunFile(lockFilePath(), requestFilePath());
    if (result == kRunLockBusy) {
        printDirect("  \x1b[31m" + requestFilePath() + " は別のQLMが使用中です。\x1b[m");
        terminate(kExitSetupFailed);
    }
    if (result != 0) {
        runTimeError(result);
    }
}

void makeRunTemporaryDirectory() {
    std::string made;
    uint16_t result = makePrivateDirectory(run.tmpDirectory, made);
    if (result != 0) {
        runTimeError(result);
    }
    run.tmpDirectory = made;
}
