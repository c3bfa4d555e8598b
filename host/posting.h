// New posts, responses by number and the profile.
#pragma once

#include <string>

void newPost(const std::string& boardText);
void responseByNumber(const std::string& boardText);
void writeProfile();
