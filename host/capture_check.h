// qlm --check: what QLM recognises in a capture log, without the pseudo-host.
#pragma once

#include <string>

// Prints the report of the capture log at path; false when QLM cannot use
// it (no main prompt or heading, or a message the capture ends in).
bool checkCaptureLog(const std::string& path);
