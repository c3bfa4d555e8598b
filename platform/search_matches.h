// The matches of a directory search, kept sorted by name and handed out one
// at a time; each system's findFirstFile collects them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct SearchMatch {
    std::string name;
    uint32_t timeStamp;
    uint32_t size;
};

// Sorts the matches by name, keeps them in the record and copies the first
// into it: 0, or 18 when there is none.
uint16_t startSearch(SearchRecord& record, std::vector<SearchMatch> matches);
