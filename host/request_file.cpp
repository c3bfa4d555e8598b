// Request file and composing.
#include "host/request_file.h"
#include "console/run_config.h"
std::string workBaseName() { return run.textDirectory + run.idPrefix; }
std::string requestFilePath() { return workBaseName() + ".SIM"; }
std::string bodyFilePath() { return workBaseName() + "_" + std::to_string(run.bodyCounter) + ".TXT"; }
bool signUpConfigured() { return run.signUpKind != signUpNone; }
std::string readTitle() { return {}; }
void freshBodyFile() {}
void editBody() {}
std::string askWriteConfirmation() { return {}; }
void appendSignUp(const std::string&) {}
void appendRecord(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&) {}
bool compose(const std::string&, const std::string&, const std::string&, const std::string&) { return false; }
