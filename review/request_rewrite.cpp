// The review never changes the request file in place: the new text goes to
// a temporary file beside it, reaches the disk, and takes the old file's
// name in one rename.
#include "review/request_rewrite.h"

#include "console/pager.h"
#include "console/text_file.h"
#include "host/request_file.h"
#include "platform/platform.h"

namespace {

// Gives up the temporary file and ends with the error; the request file
// has not been touched.
[[noreturn]] void abandonRewrite(const std::string& temporary, int handle, uint16_t code,
                                 std::source_location where) {
    if (handle >= 0) {
        closeFileHandle(handle);
    }
    eraseIfExists(temporary);
    runTimeError(code, where);
}

// A refusal line and the empty line after it; the request file stays.
bool refuseRewrite(const std::string& line) {
    printLine("  \x1b[31m" + line + "\x1b[m");
    printLine("");
    return false;
}

}  // namespace

// Beside the request file, so that the rename stays on one file system; a
// run's old-work-file question offers to delete one left by a crash.
std::string rewriteTemporaryPath() {
    return workBaseName() + ".$$$";
}

bool replaceRequestFile(const std::string& text) {
    const std::string path = requestFilePath();
    // A rename over a link would put a new file in the link's place and leave
    // the file it names as it was: a linked request file is rewritten where
    // the link leads, its temporary file beside it, made afresh.
    const std::string target = linkTarget(path);
    const bool linked = target != path;
    if (target.empty() || (linked && !isPlainRegularFile(target))) {
        return refuseRewrite(path + " のリンク先が通常のファイルではないため、書き換えません。");
    }
    const std::string temporary = linked ? target + ".$$$" : rewriteTemporaryPath();
    int handle = -1;
    uint16_t result = 0;
    if (linked) {
        result = openFileHandle(temporary, OpenMode::createNew, handle);
        if (result == 80) {
            return refuseRewrite(temporary + " がすでにあるため、" + path + " を書き換えません。");
        }
    } else {
        eraseIfExists(temporary);
        result = openFileHandle(temporary, OpenMode::create, handle);
    }
    if (result != 0) {
        runTimeError(result);
    }
    // The new file keeps the old one's permissions.
    result = copyFileMode(target, handle);
    if (result == 0) {
        result = writeFileHandle(handle, text.data(), text.size());
    }
    if (result == 0) {
        result = syncFileHandle(handle);
    }
    if (result != 0) {
        abandonRewrite(temporary, handle, result, std::source_location::current());
    }
    result = closeFileHandle(handle);
    if (result != 0) {
        abandonRewrite(temporary, -1, result, std::source_location::current());
    }
    result = renameFile(temporary, target);
    if (result != 0) {
        abandonRewrite(temporary, -1, result, std::source_location::current());
    }
    return true;
}
