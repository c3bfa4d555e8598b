// One board's file list: its copy from the capture into a file-list file,
// the download screen over that file and the file loop that records
// download requests.
#pragma once

#include <string>

// The three fields of one file entry of a host file list.
struct FileEntryFields {
    std::string name;    // 12 bytes as shown, trailing blanks kept
    std::string blocks;  // 6 bytes
    std::string comment;
};

// Cuts an entry by the layout its sixth byte selects; an entry shorter than
// a field gives what it holds of it.
FileEntryFields cutFileEntry(const std::string& entry);
// The board number of a board heading: the three bytes after its first "#",
// 0 when there is none or they are not a number.
int fileBoardNumber(const std::string& heading);
// On a board heading inside a file-news part that passes the filter (1000:
// any nonzero board), copies the list into the next file-list file and runs
// the download screen; false when the current line is no such heading.
bool captureFileList(int boardFilter, bool fileNews);
// The list of the file-list file with its board menu; "0" sets the stop flag.
void showDownloadScreen(int board, const std::string& listPath);
