// Upload requests.
#include "host/upload.h"
void uploadRequest(const std::string&) {}
