#pragma once

#include "backup/restore.h"
#include "platform/form.h"

#include <QHash>

#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The Backups window: the snapshots of the database file (or of the server book, in its folder of
// the user's data), newest first, with their date, kind,
// size and the rows of the four tables; Back up now, Restore, Delete, Open folder; and the folder
// and the numbers kept, saved as soon as they change.
class frmbackups : public platform::Form
{
    Q_OBJECT
public:
    explicit frmbackups(const QString& databasePath, QWidget* parent = nullptr);

    // How Open folder shows a folder (the desktop's file manager); tests give their own.
    using FolderOpener = std::function<bool(const QString& folder)>;
    static void setFolderOpener(FolderOpener opener);
    // How Change... asks for a folder (a folder dialog); tests give their own. Empty: cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& current)>;
    static void setFolderChooser(FolderChooser chooser);

private:
    void buildControls();
    void refreshList(const QString& select = {});
    QString selectedPath() const;
    void saveSettings();
    void cmdBackUpNow_Click();
    void cmdRestore_Click();
    void cmdDelete_Click();
    void cmdOpenFolder_Click();
    void cmdFolder_Click();

    QString databasePath;
    // What each listed copy holds, read once per copy (a copy does not change): its rows are
    // counted in every table, a tenth of a second for a copy of millions of rows.
    QHash<QString, SnapshotSummary> summaries;
    QLineEdit* txtFolder = nullptr;
    QPushButton* cmdFolder = nullptr;
    QTableWidget* lstBackups = nullptr;
    QSpinBox* spnKeepDaily = nullptr;
    QSpinBox* spnKeepOthers = nullptr;
    QPushButton* cmdBackUpNow = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdOpenFolder = nullptr;
    QPushButton* cmdClose = nullptr;
};
