// Terminal settings.
#include "host/terminal_settings.h"
void terminalSettings() {}
