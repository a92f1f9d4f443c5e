/*
 * Joins the refusal's reason and the question into one Yes/No message. Any answer but Yes returns
 * false, so going on takes an explicit choice.
 */
#include "binding/backupquestion.h"

#include "platform/messagebox.h"

#include <QCoreApplication>

bool askToGoOnWithoutBackup(const QString& reason)
{
    const QString question =
        reason + QStringLiteral("\n\n") +
        QCoreApplication::translate("BackupQuestion",
                                    "Go on without a backup? The change could then not be undone with "
                                    "File > \"Backups...\".");
    return platform::showMessage(question, platform::MessageButtons::YesNo) == platform::MessageAnswer::Yes;
}
