// Launch commands, old work files and an existing request file.
#pragma once

enum class LaunchSet { pre, post };

void runLaunchCommands(LaunchSet which);
void removeOldWorkFiles();
void checkRequestFile();
