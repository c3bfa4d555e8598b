// The run's private temporary directory inside the platform layer: its
// files are reached through the descriptor held from its making.
#pragma once

#include <string>

// The descriptor of the private directory when the path, as the program
// formed it from the directory's own path, names an entry directly inside
// it; name is then that entry. -1 for any other path.
int privateDirectoryEntry(const std::string& path, std::string& name);
