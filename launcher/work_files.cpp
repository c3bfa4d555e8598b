// Work files and launch commands.
#include "launcher/work_files.h"
void runLaunchCommands(LaunchSet) {}
void removeOldWorkFiles() {}
void checkRequestFile() {}
