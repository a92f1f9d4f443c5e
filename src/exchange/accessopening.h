#pragma once

#include <QString>

namespace exchange {

// The program was asked to open an Access database (an INVENTORY.MDB of Vorn 1.0, say): offers to
// bring its tables into a new Vorn file beside it (the four tables of Vorn 1.0 with no questions,
// other tables through the Import window), or to open the one made before. Returns the Vorn file
// to open instead, or empty when the user declined or it failed (and was told). The Access file is
// never written.
QString offerAccessImport(const QString& accessPath);

} // namespace exchange
