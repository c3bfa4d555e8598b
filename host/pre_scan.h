// The temporary files that the capture pre-scan extracts.
#pragma once

inline constexpr const char* kGatherFileName = "GATHER.$$$";
inline constexpr const char* kLastWordFileName = "LAST.$$$";
inline constexpr const char* kBoardFileName = "BOARD.$$$";

// Deletes the three temporary files that exist, at the end of a connection.
void eraseTemporaryFiles();
