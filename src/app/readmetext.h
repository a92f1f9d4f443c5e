#pragma once

#include <QString>

// The read-me text of the main window's read-me panel, lines separated by carriage return and
// line feed. It never changes while the program runs.
QString readmeText();
