// Showing a whole text file through the pager: the help document, the
// board list and the gather and last-word boards.
#include "console/pager.h"
#include "console/run_config.h"
#include "console/text_file.h"

bool printTextFile(const std::string& path) {
    TextFile file;
    if (assignFile(file, path) != 0 || openRead(file) != 0) {
        return false;
    }
    std::string line;
    // Once "0" at a page prompt has silenced the output, the rest is not read.
    while (run.outputEnabled && !endOfFile(file)) {
        reportInputError(readLine(file, line));
        printLine(line);
    }
    closeFile(file);
    return true;
}
