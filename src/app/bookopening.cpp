#include "app/bookopening.h"

#include "backup/openingcheck.h"
#include "data/database.h"
#include "data/databasefile.h"
#include "data/dataerror.h"
#include "data/serverconnection.h"
#include "exchange/accessfile.h"
#include "exchange/accessopening.h"
#include "platform/messagebox.h"

#include <QFileInfo>
#include <cstdio>

namespace app {

QString bookNamed(const QString& name)
{
    return isServerAddress(name) ? name : QFileInfo(name).absoluteFilePath();
}

bool prepareChosenBook()
{
    const QString book = databaseFile::name();
    if (isServerAddress(book)) {
        try {
            {
                const Database opened(book);
            }
        } catch (const DataError& error) {
            // Told on standard error too, for the session's log; the words never hold the password.
            std::fputs(QStringLiteral("vorn: %1\n").arg(error.text).toLocal8Bit().constData(), stderr);
            platform::showMessage(error.text);
            return false;
        }
        // The day's first start keeps a copy of the book as a Vorn file, as a file's; one that fails
        // or is cancelled is told, and the book opens anyway.
        checkOnOpening(book);
        return true;
    }
    // An Access database (the INVENTORY.MDB of Vorn 1.0) is offered to be brought into a Vorn file.
    if (exchange::isAccessFile(book)) {
        const QString converted = exchange::offerAccessImport(book);
        if (!converted.isEmpty())
            databaseFile::choose(converted);
    }
    // The day's first start keeps a copy of the file before anything can change it.
    checkOnOpening(databaseFile::name());
    return true;
}

} // namespace app
