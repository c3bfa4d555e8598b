// Replacing the request file as a whole.
#pragma once

#include <string>

// The temporary file the new request file is written to first.
std::string rewriteTemporaryPath();
// Writes the text to the temporary file in the text directory, flushes it
// to the disk and renames it over the request file, so that a crash or a
// full disk leaves the old file or the new one, never a mixture; the new
// file keeps the old one's permissions. A request file that is a symbolic
// link is rewritten at the file it names, through a temporary file beside
// that one. A failure removes the temporary file and is a run-time error;
// the old request file is then as it was. False, after a red line saying
// why, when the rewrite is refused.
bool replaceRequestFile(const std::string& text);
