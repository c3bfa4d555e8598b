// The matches of a directory search, sorted by name and handed out one at a
// time, with findNextFile and closeSearch, the same on every system.
#include "platform/search_matches.h"

#include <algorithm>
#include <utility>

namespace {

struct SearchState {
    std::vector<SearchMatch> matches;
    size_t next = 0;
};

// Copies the next match into the record, or releases the state at the end.
uint16_t deliverNext(SearchRecord& record) {
    auto* state = static_cast<SearchState*>(record.state);
    if (state == nullptr) {
        return 18;
    }
    if (state->next >= state->matches.size()) {
        closeSearch(record);
        return 18;
    }
    const SearchMatch& match = state->matches[state->next++];
    record.attribute = 0x20;
    record.timeStamp = match.timeStamp;
    record.size = match.size;
    record.name = match.name;
    return 0;
}

}  // namespace

uint16_t startSearch(SearchRecord& record, std::vector<SearchMatch> matches) {
    closeSearch(record);
    std::sort(matches.begin(), matches.end(),
              [](const SearchMatch& a, const SearchMatch& b) { return a.name < b.name; });
    record.state = new SearchState{std::move(matches)};
    return deliverNext(record);
}

uint16_t findNextFile(SearchRecord& record) {
    return deliverNext(record);
}

void closeSearch(SearchRecord& record) {
    delete static_cast<SearchState*>(record.state);
    record.state = nullptr;
}
