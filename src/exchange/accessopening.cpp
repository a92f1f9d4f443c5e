/*
 * Leads the user from an Access file to a Vorn file beside it, asking before anything is created.
 * The direct import is tried first; where it does not apply, an empty database is made and the
 * import window opens on it. Failures are shown here, so the caller only needs to look at whether
 * the returned path is empty.
 */
#include "exchange/accessopening.h"

#include "data/newdatabase.h"
#include "exchange/frmimport.h"
#include "exchange/vornimport.h"
#include "platform/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace exchange {

QString offerAccessImport(const QString& accessPath)
{
    using platform::MessageAnswer;
    using platform::MessageButtons;
    const QString target = besideAccessFile(accessPath);
    const QString accessName = QFileInfo(accessPath).fileName();
    const QString targetName = QFileInfo(target).fileName();
    const QString what =
        QStringLiteral("%1 is a Microsoft Access database, which Vorn reads but never writes.")
            .arg(accessName);
    // Both answers return, so the import below runs only when no target was found.
    if (QFileInfo::exists(target)) {
        const MessageAnswer answer = platform::showMessage(
            QStringLiteral("%1\nIts tables were brought into %2 before. Open %2?").arg(what, targetName),
            MessageButtons::YesNo);
        return answer == MessageAnswer::Yes ? target : QString();
    }
    if (platform::showMessage(
            QStringLiteral("%1\nBring its tables into a new Vorn file beside it, %2?").arg(what, targetName),
            MessageButtons::YesNo) != MessageAnswer::Yes)
        return {};
    VornImportReport report;
    if (importVornAccessFile(accessPath, QString(), report)) {
        platform::showMessage(report.lines.join(QLatin1Char('\n')));
        return target;
    }
    // The window is offered only when the report names no target, the file is not reported damaged
    // and it still has an Access signature.
    if (!report.target.isEmpty() || report.damaged || !isAccessFile(accessPath)) {
        platform::showMessage(report.message);
        return {};
    }
    // Not a file of Vorn 1.0, or one the reader refused: a readable file's tables are mapped by hand.
    QString error;
    // The opened file is dropped at once; the test comes before createDatabase() so that an
    // unreadable file leaves no empty database behind.
    if (!AccessFile::open(accessPath, error)) {
        platform::showMessage(error);
        return {};
    }
    const std::string failure = schema::createDatabase(QFile::encodeName(target).toStdString());
    if (!failure.empty()) {
        platform::showMessage(QString::fromStdString(failure));
        return {};
    }
    frmimport window(target, accessPath);
    window.showModal();
    // Returned however the window was closed, since the database exists by now.
    return target;
}

} // namespace exchange
