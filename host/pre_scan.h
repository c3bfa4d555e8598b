// The temporary files that the capture pre-scan extracts.
#pragma once

inline constexpr const char* kGatherFileName = "GATHER.$$$";
inline constexpr const char* kLastWordFileName = "LAST.$$$";
inline constexpr const char* kBoardFileName = "BOARD.$$$";

#include <string>

// A chat screen's title at byte 1 ("Gather world", "時差チャット" or
// "時間差チャット", plain or coloured).
bool isGatherTitle(const std::string& line);
// The logout question anywhere but at the start of the line.
bool asksLogout(const std::string& line);

// Deletes the three temporary files that exist, at the end of a connection.
void eraseTemporaryFiles();
