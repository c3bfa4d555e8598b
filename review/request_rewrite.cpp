// The review never changes the request file in place: the new text goes to
// a temporary file beside it, reaches the disk, and takes the old file's
// name in one rename.
#include "review/request_rewrite.h"

#include "console/text_file.h"
#include "host/request_file.h"
#include "platform/platform.h"

namespace {

// Gives up the temporary file and ends with the error; the request file
// has not been touched.
[[noreturn]] void abandonRewrite(int handle, uint16_t code, std::source_location where) {
    if (handle >= 0) {
        closeFileHandle(handle);
    }
    eraseIfExists(rewriteTemporaryPath());
    runTimeError(code, where);
}

}  // namespace

// Beside the request file, so that the rename stays on one file system; a
// run's old-work-file question offers to delete one left by a crash.
std::string rewriteTemporaryPath() {
    return workBaseName() + ".$$$";
}

void replaceRequestFile(const std::string& text) {
    const std::string temporary = rewriteTemporaryPath();
    eraseIfExists(temporary);
    int handle = -1;
    uint16_t result = openFileHandle(temporary, OpenMode::create, handle);
    if (result != 0) {
        abandonRewrite(-1, result, std::source_location::current());
    }
    result = writeFileHandle(handle, text.data(), text.size());
    if (result == 0) {
        result = syncFileHandle(handle);
    }
    if (result != 0) {
        abandonRewrite(handle, result, std::source_location::current());
    }
    result = closeFileHandle(handle);
    if (result != 0) {
        abandonRewrite(-1, result, std::source_location::current());
    }
    result = renameFile(temporary, requestFilePath());
    if (result != 0) {
        abandonRewrite(-1, result, std::source_location::current());
    }
}
