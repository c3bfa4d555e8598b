// Upload requests.
#pragma once

#include <string>

void uploadRequest(const std::string& boardText);
