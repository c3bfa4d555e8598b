// Posting commands.
#include "host/posting.h"
void newPost(const std::string&) {}
void responseByNumber(const std::string&) {}
void writeProfile() {}
