#pragma once

#include "platform/form.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// File > Export...: one table of the database file to a CSV file, with the delimiter (semicolon
// proposed where the decimal separator is a comma) and the form of the amounts; a progress dialog
// with Cancel on long exports.
class frmexport : public platform::Form
{
    Q_OBJECT
public:
    // table: the table to propose, or empty for the first.
    explicit frmexport(const QString& databasePath, const QString& table = {}, QWidget* parent = nullptr);

    // How Browse... asks for the file to write (a save dialog); tests give their own. Empty: cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& proposed)>;
    static void setFileChooser(FileChooser chooser);

private:
    void buildControls();
    void cmdBrowse_Click();
    void cmdExport_Click();

    QString databasePath;
    QComboBox* cboTable = nullptr;
    QLineEdit* txtFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QComboBox* cboDelimiter = nullptr;
    QCheckBox* chkRegional = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdCancel = nullptr;
};
