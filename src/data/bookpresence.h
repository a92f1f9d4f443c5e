#pragma once

#include <QStringList>

class Database;

// Which other computers have the book open, as the server's own list of sessions says (each Vorn
// connection goes by "vorn HOST PID"): their host names, sorted, this computer named "this
// computer" when another Vorn process on it has the book open. Nobody is stopped from working by
// it. A book in a file has no such list: empty.
QStringList otherComputersIn(const Database& database);
