// The one run configuration and its small helpers.
#include "console/run_config.h"

RunConfig run;

std::string cutTo(std::string text, size_t max) {
    if (text.size() > max) {
        text.resize(max);
    }
    return text;
}

NetEntry& selectedNet() {
    // Before a net is selected the first entry stands in, so a stray call
    // never reads outside the table.
    int index = run.selectedNet >= 1 && run.selectedNet <= kNetTableSize ? run.selectedNet - 1 : 0;
    return run.nets[static_cast<size_t>(index)];
}
