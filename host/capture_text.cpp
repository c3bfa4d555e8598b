// The cut of the board lines that the host's unread and file searches show.
#include "host/capture_text.h"

namespace {

// The half-width middle dot that the host uses to fill board lines.
constexpr char kMiddleDot = '\xA5';

}  // namespace

std::string boardLineBefore(const std::string& line, size_t markerAt) {
    std::string trimmed = line.substr(0, markerAt);
    size_t blank = trimmed.rfind(' ');
    trimmed.resize(blank == std::string::npos ? 0 : blank);
    while (!trimmed.empty() && trimmed.back() == kMiddleDot) {
        trimmed.pop_back();
    }
    return trimmed;
}
