// One connection: start, pre-scan, login replay and the capture operations.
#include "host/connection.h"
#include "console/run_config.h"
ConnectionState connection;
bool runConnection() { return false; }
void preScanCapture() {}
void readCaptureLineCounted() {}
void returnToStartPosition() {}
void showBoardList() {}
bool lookUpBoard(std::string&) { return false; }
bool captureAtEnd() { return true; }
std::string temporaryPath(const std::string& name) { return run.tmpDirectory + name; }
bool isNewsHeading(const std::string&) { return false; }
