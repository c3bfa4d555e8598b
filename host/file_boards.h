// File boards: FL, FN, F and the file board search.
#pragma once

#include <string>

void fileBoardList();
void newFiles();
void fileBoardMenu();

// A line that opens a FILE NEWS or FILE SEARCH part of the capture.
bool isFileNewsHeading(const std::string& line);
// A board line of FL: cut before its marker, up to its last blank removed,
// then trailing middle dots removed.
std::string trimFileBoardLine(const std::string& line, size_t markerAt);
// Finds a file board by number or name; on success the text becomes "#" and
// the board number as found in the capture.
bool searchFileBoard(std::string& text);
