// Message scan, capture and reader.
#include "host/reader.h"
#include "console/run_config.h"
ScanState scan;
MessageInHand message;
void resetScanState() { scan = ScanState{}; }
void scanMessages(int, bool) {}
bool captureMessage(int) { return true; }
void readMessages() {}
std::string messageFilePath(int n) { return run.tmpDirectory + std::to_string(n) + ".$$$"; }
void eraseMessageFiles(int) {}
