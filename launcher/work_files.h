// Launch commands, old work files and an existing request file.
#pragma once

enum class LaunchSet { pre, post };

// Runs the non-empty pre- or post-launch commands of the net with their
// status lines.
void runLaunchCommands(LaunchSet which);
// Exit status of an orderly end: 1 when a launch command failed, else 0.
int launchExitStatus();
// Offers to delete the old work files beside the request file.
void removeOldWorkFiles();
// Asks whether an existing request file is replaced; a kept one sets the
// last-word flag and the body counter.
void checkRequestFile();
// One line naming the body files beside the request file that no record
// names (a text saved before a run ended without its record); none, nothing.
void reportUnrecordedBodyFiles();
