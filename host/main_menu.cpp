// The main menu.
#include "host/main_menu.h"
std::string mainCommand;
bool runMainMenu() { return false; }
