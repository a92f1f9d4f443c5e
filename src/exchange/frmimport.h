#pragma once

#include "exchange/accessfile.h"
#include "exchange/csvsource.h"
#include "exchange/tableimport.h"
#include "platform/form.h"

#include <QList>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// File > Import...: a CSV file or an Access database into one table of the database file. It shows
// the delimiter and encoding found (both can be changed), each source column with the field it
// goes to (found by name, chosen by hand, or skipped), and the first rows as they will be stored;
// Import appends them, or replaces the table's rows after asking with their count.
class frmimport : public platform::Form
{
    Q_OBJECT
public:
    // file: a file to start with (an Access file being opened), or empty.
    explicit frmimport(const QString& databasePath, const QString& file = {}, QWidget* parent = nullptr);
    ~frmimport() override;

    // How Browse... asks for a file (a file dialog); tests give their own. Empty: cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;
    static void setFileChooser(FileChooser chooser);

    static constexpr int previewRows = 20;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QString typedPath() const;
    void txtFile_LostFocus();
    void openFile(const QString& path);
    void loadCsv(std::optional<exchange::Encoding> encoding);
    void readSource(); // the source table or format changed: mapping and preview again
    void showProblem(const QString& text);
    void fillMapping();
    void fillPreview();
    exchange::RowSource* restartedSource();
    exchange::ColumnMapping mapping() const;
    const exchange::TableFields& targetTable() const;
    exchange::ImportOptions options() const;
    void cmdBrowse_Click();
    void cboTable_Click();
    void cboSourceTable_Click();
    void cboFormat_Click();
    void cmdImport_Click();

    QString databasePath;
    QString openedPath; // the file the window shows, as typed or chosen
    QString csvPath;    // a CSV file, read or refused
    exchange::CsvSource csv;
    bool csvLoaded = false;
    std::unique_ptr<exchange::AccessFile> access;
    std::unique_ptr<exchange::RowSource> accessTable;

    QLineEdit* txtFile = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QComboBox* cboTable = nullptr;
    QComboBox* cboSourceTable = nullptr;
    QComboBox* cboDelimiter = nullptr;
    QComboBox* cboEncoding = nullptr;
    QComboBox* cboAmounts = nullptr;
    QLabel* lblDetected = nullptr;
    QTableWidget* grdMapping = nullptr;
    QList<QComboBox*> cboField;
    QTableWidget* grdPreview = nullptr;
    QRadioButton* optAppend = nullptr;
    QRadioButton* optReplace = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdCancel = nullptr;
};
