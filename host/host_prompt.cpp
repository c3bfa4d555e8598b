// Host prompt recognition.
#include "host/host_prompt.h"
bool isHostPrompt() { return true; }
bool isHostPromptLine(const std::string&) { return false; }
