// Recognition of the host's prompts and listing headings in the capture.
#pragma once

#include <string>

#include "console/text_file.h"

// True when the current capture line is a host prompt or heading, or the
// capture is at its end.
bool isHostPrompt();
// The same test for a given line (without the end-of-capture rule).
bool isHostPromptLine(const std::string& line);
// The starts of the host prompt lines: a line that begins with none of them
// is none.
const LineStarts& hostPromptStarts();
