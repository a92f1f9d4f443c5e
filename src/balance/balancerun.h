#pragma once

#include "balance/balancegeneration.h"

class Database;
class QWidget;

// Generate Balance on the connection's file as the balance window runs it: on a worker with its
// progress and Cancel, a snapshot first (the user asked whether to go on where none can be made),
// a note on a snapshot skipped. The failure, a cancel included, is the caller's to show. The
// balance window and the Reports window's offer both run it.
BalanceRun runBalanceWithProgress(const Database& connection, QWidget* parent);
