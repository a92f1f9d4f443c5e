#pragma once

#include "platform/form.h"
#include "reports/reportfigures.h"

#include <QStringList>
#include <functional>
#include <memory>

class Database;
class NameIndexBuild;
class QChart;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QTabWidget;
class QTableWidget;

namespace reports {

struct BalanceOverTime;

// The Reports window: four reports, one a tab, each a chart with beside it the table of its exact
// figures (what a screen reader reads, and what Copy puts on the clipboard), a line of notes under
// it (products without a readable date, how slashed dates were read, totals left out), and the
// buttons that take the report out of the program: Print (preview, printer or PDF), Save picture
// (PNG or SVG), Export figures (the CSV that vorn --report writes), Copy.
class frmreports : public platform::Form
{
    Q_OBJECT
public:
    enum Report { SpendingByMonth, SpendingByCategory, PriceHistory, BalanceOverTime };

    // The reports of the database file at path, the one given shown first.
    frmreports(const QString& databasePath, Report first, QWidget* parent = nullptr);
    ~frmreports() override;

    // Runs Generate Balance on the file (the balance window's run, with its progress, backup and
    // messages); true when the balances were generated. Without it the window only says that the
    // balances are not generated.
    using BalanceGenerator = std::function<bool(QWidget* parent)>;
    static void setBalanceGenerator(BalanceGenerator generator);

    Report currentReport() const;
    // The table shown beside the chart of the current report (regional amounts).
    const FigureTable& shownFigures() const;

    // Tests: the file the next Save picture or Export figures writes, instead of asking.
    static void setChosenFileForTests(const QString& path);

private:
    struct Page;
    void buildPage(Report report, const QString& caption);
    void buildOptions(Report report, QWidget* options);
    Page& page(Report report);
    Page& current();
    void showReport(Report report);
    void focusOptions();
    bool onWorker(Report report, const QString& label, const std::function<void(const Database&)>& compute);
    void computeSpendingByMonth();
    void computeSpendingByCategory();
    void computePriceHistory();
    void computeBalanceOverTime();
    void place(Page& page, QList<QChart*> charts, const FigureTable& shown, const FigureExport& exported,
               const QStringList& notes);
    void offerProducts(const QString& typed);
    void generateBalance();

    void printReport();
    void savePicture();
    void exportFigures();
    void copyFigures();
    QString chooseFile(const QString& caption, const QString& proposedName, const QString& filters,
                       QString* chosenFilter);

    std::unique_ptr<Database> database;
    std::shared_ptr<NameIndexBuild> nameIndex;
    std::shared_ptr<reports::BalanceOverTime> balance; // kept while its chart shows it (tool tips)
    QTabWidget* tabReports;
    std::vector<std::unique_ptr<Page>> pages;
    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtTo = nullptr;
    QLineEdit* txtProduct = nullptr;
    QStringListModel* productNames = nullptr;
    QPushButton* cmdGenerate = nullptr;
    QLabel* lblStatus;
};

} // namespace reports
