// Terminal settings (I).
#pragma once

void terminalSettings();
