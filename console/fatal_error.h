// The fatal-error handler: the report on the screen and in ERROR.LOG.
#pragma once

#include <cstdint>
#include <string>

void installErrorHandler(const std::string& bannerText);
// The four report lines (category, code, cause, address) for an error.
void buildErrorReport(int code, uint32_t address, std::string lines[4]);
