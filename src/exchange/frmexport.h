#pragma once

#include "binding/shownexport.h"
#include "platform/form.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// File > Export...: one table of the database file to a CSV file, with the delimiter (semicolon
// proposed where the decimal separator is a comma) and the form of the amounts; a progress dialog
// with Cancel on long exports. Opened from a list, it writes the rows the list shows, in its order.
class frmexport : public platform::Form
{
    Q_OBJECT
public:
    // table: the table to propose, or empty for the first.
    explicit frmexport(const QString& databasePath, const QString& table = {}, QWidget* parent = nullptr);
    // The rows a list shows: the table is the list's, the file holds its rows as shown.
    explicit frmexport(const ShownRows& shown, QWidget* parent = nullptr);

    // How Browse... asks for the file to write (a save dialog); tests give their own. Empty: cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;
    static void setFileChooser(FileChooser chooser);

private:
    void buildControls();
    void cmdBrowse_Click();
    void cmdExport_Click();

    QString databasePath;
    std::optional<ShownRows> shownRows;
    QComboBox* cboTable = nullptr;
    QLabel* lblShown = nullptr; // beside the table: which of its rows go out
    QLineEdit* txtFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QComboBox* cboDelimiter = nullptr;
    QCheckBox* chkRegional = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdCancel = nullptr;
};

namespace exchange {
// Lets every list export what it shows through this window (shownexport.h); the program calls it
// once at start.
void installShownRowsExport();
} // namespace exchange
