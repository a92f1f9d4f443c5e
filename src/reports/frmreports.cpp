/*
 * Runs the reports window: four tabs, each with a row of options, a chart area, a table of figures
 * and a note. A page is filled when its tab is shown and its figures are not yet computed:
 * showReport picks the compute method, which reads the figures through onWorker, builds the notes
 * and hands charts and tables to place. Printing, the picture, the export and the copy work from
 * what place left on the current page, so they do no reading of their own. Tab index, Report value
 * and position in pages are the same number, and the code relies on that throughout.
 */
#include "reports/frmreports.h"

#include "binding/workprogress.h"
#include "costing/nameindexbuild.h"
#include "costing/recipecosting.h"
#include "data/csvfield.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/exporttarget.h"
#include "data/filedate.h"
#include "platform/messagebox.h"
#include "platform/mousepointer.h"
#include "platform/printservice.h"
#include "reports/balanceovertime.h"
#include "reports/pricehistory.h"
#include "reports/reportcharts.h"
#include "reports/reportdocument.h"
#include "reports/spending.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSplitter>
#include <QStringListModel>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

// Holds one generator for the whole process, shared by all report windows and empty until
// setBalanceGenerator fills it. The static inside a function is created at the first call, so it
// does not depend on the order in which other statics are set up.
frmreports::BalanceGenerator& balanceGenerator()
{
    static frmreports::BalanceGenerator generator;
    return generator;
}

QString& chosenFileForTests()
{
    static QString path;
    return path;
}

// The tab captions; their access keys are free of the buttons' (P, I, X, Y, C).
const char* const captions[] = {"Spending by &month", "Spending by ca&tegory", "Price &history",
                                "&Balance over time"};
// Indexed by Report, so the order must match the enumerators and captions. Each name serves twice:
// as the page's object name and as the proposed file name, such as "price-history.csv".
const char* const names[] = {"spending-by-month", "spending-by-category", "price-history",
                             "balance-over-time"};

// A date typed in a period box, by the one date rule; an empty box is an open end.
std::optional<QDate> typedDate(const QLineEdit* box, bool& unreadable)
{
    // The result has three cases: an invalid QDate for an empty box, a valid date for a readable
    // one, and nullopt for text that cannot be read. The flag is only ever raised here, never
    // lowered, so one variable can be passed for both From and To and a good second date does not
    // hide a bad first one.
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return QDate();
    const std::optional<QDate> date = readFileDate(text);
    unreadable = unreadable || !date;
    return date;
}

QString regional(const std::optional<Decimal>& amount)
{
    return amountText(amount, AmountForm::Regional);
}

} // namespace

// What one tab holds. The widgets belong to their Qt parents, below the tab widget, so these are
// plain pointers that the page does not delete. place replaces the contents of chartArea and table
// but keeps the widgets themselves.
struct frmreports::Page
{
    QWidget* widget = nullptr;
    QWidget* chartArea = nullptr;
    QSplitter* splitter = nullptr;
    QTableWidget* table = nullptr;
    QLabel* note = nullptr;
    FigureTable shown;     // beside the chart, regional
    FigureExport exported; // what Export figures writes: vorn --report's CSV
    // True once place has filled the page; showReport then leaves it alone. Whatever makes the
    // figures stale must reset it before calling showReport, as Show, Enter in a box and Generate
    // Balance do.
    bool computed = false;
};

// The generator is called with the reports window and returns whether it computed the balances.
// While none is set, the Generate Balance button stays hidden.
void frmreports::setBalanceGenerator(BalanceGenerator generator)
{
    balanceGenerator() = std::move(generator);
}

// A path set here makes chooseFile return it without opening a dialog; an empty path brings the
// dialog back.
void frmreports::setChosenFileForTests(const QString& path)
{
    chosenFileForTests() = path;
}

// Order matters here: the pages and the status label must exist before a report is shown, and the
// database must be open before showReport can compute anything.
frmreports::frmreports(const QString& databasePath, Report first, QWidget* parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("frmreports"));
    setWindowTitle(QStringLiteral("Reports"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    tabReports = new QTabWidget;
    tabReports->setObjectName(QStringLiteral("tabReports"));
    // The loop number becomes the Report value, the tab index and the index in pages, so the pages
    // must be built in the order of the enumerators.
    for (int report = 0; report < 4; ++report)
        buildPage(static_cast<Report>(report), QString::fromLatin1(captions[report]));

    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QHBoxLayout;
    // Makes a button of the bottom row and connects it to a method of this window. The button is
    // returned because Close is also needed as the cancel button.
    const auto button = [&](const char* name, const QString& caption, const QString& tip,
                            void (frmreports::*slot)()) {
        auto* pushButton = new QPushButton(caption);
        pushButton->setObjectName(QString::fromLatin1(name));
        pushButton->setToolTip(tip);
        // Push buttons in a dialog are auto-default, so Enter in a line edit would also press one
        // of them. Here Enter in a period or product box is to show that report and nothing else.
        pushButton->setAutoDefault(false);
        connect(pushButton, &QPushButton::clicked, this, slot);
        buttons->addWidget(pushButton);
        return pushButton;
    };
    button("cmdPrint", QStringLiteral("&Print..."),
           QStringLiteral("Print the chart and its figures, or make a PDF"), &frmreports::printReport);
    button("cmdSavePicture", QStringLiteral("Save p&icture..."),
           QStringLiteral("Save the chart as a PNG or SVG picture"), &frmreports::savePicture);
    button("cmdExportFigures", QStringLiteral("E&xport figures..."),
           QStringLiteral("Write the exact figures to a CSV file"), &frmreports::exportFigures);
    button("cmdCopy", QStringLiteral("Cop&y"), QStringLiteral("Copy the table of figures, tab-separated"),
           &frmreports::copyFigures);
    buttons->addStretch();
    QPushButton* close = button("cmdClose", QStringLiteral("&Close"), QStringLiteral("Close the reports"),
                                &frmreports::unload);
    setCancelButton(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabReports, 1);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);
    resize(1000, 640);

    // If the file cannot be opened, database stays null, and showReport and offerProducts return
    // at once. If only the name index fails, database is already set and the reports still
    // compute; just the offered product names are missing.
    try {
        database = std::make_unique<Database>(databasePath);
        nameIndex = NameIndexBuild::forFile(*database);
    } catch (const DataError& error) {
        lblStatus->setText(error.text);
    }
    // Connected after the tabs are added and the database is opened: adding the first tab already
    // changes the current index, which would otherwise ask for a report too early.
    connect(tabReports, &QTabWidget::currentChanged, this, [this](int index) {
        lblStatus->clear();
        showReport(static_cast<Report>(index));
        focusOptions();
    });
    // Tab 0 is current already, so choosing it sends no signal and the calls below do the work.
    // For another tab the handler has run by then, and showReport returns at once where the page
    // was filled.
    tabReports->setCurrentIndex(first);
    showReport(first);
    focusOptions();
}

// The report's first box takes the keys (the period, the product); else the table of figures.
void frmreports::focusOptions()
{
    switch (currentReport()) {
    case SpendingByCategory:
        txtFrom->setFocus();
        break;
    case PriceHistory:
        txtProduct->setFocus();
        break;
    default:
        current().table->setFocus();
        break;
    }
}

// Defined here and not in the class, because destroying the pages needs the complete Page type,
// which is known only in this file.
frmreports::~frmreports() = default;

frmreports::Page& frmreports::page(Report report)
{
    return *pages[static_cast<size_t>(report)];
}

frmreports::Page& frmreports::current()
{
    return page(currentReport());
}

// The tab index is the Report value, which holds as long as tabs are neither moved nor removed.
frmreports::Report frmreports::currentReport() const
{
    return static_cast<Report>(tabReports->currentIndex());
}

// Reads pages directly, since page() and current() are not const. A page that was never filled
// gives an empty table.
const FigureTable& frmreports::shownFigures() const
{
    return pages[static_cast<size_t>(currentReport())]->shown;
}

// Builds one tab from top to bottom: the options row, the splitter with chart and table, and the
// note. No figures are read here; the chart area and table stay empty until place fills them.
void frmreports::buildPage(Report report, const QString& caption)
{
    auto page = std::make_unique<Page>();
    page->widget = new QWidget;
    page->widget->setObjectName(QString::fromLatin1(names[report]));
    auto* layout = new QVBoxLayout(page->widget);
    auto* options = new QWidget;
    buildOptions(report, options);
    layout->addWidget(options);

    auto* splitter = new QSplitter(Qt::Horizontal);
    page->splitter = splitter;
    page->chartArea = new QWidget;
    page->chartArea->setObjectName(QStringLiteral("chartArea"));
    page->chartArea->setMinimumSize(480, 320);
    // place fetches this layout through chartArea->layout() and casts it to QVBoxLayout, so the
    // kind of layout cannot be changed here alone.
    new QVBoxLayout(page->chartArea);
    page->chartArea->layout()->setContentsMargins(0, 0, 0, 0);
    page->table = new QTableWidget;
    page->table->setObjectName(QStringLiteral("tblFigures"));
    // The caption's access key mark is taken out, so that "Price &history" is announced as "Price
    // history: figures".
    page->table->setAccessibleName(QString(caption).remove(u'&') + QStringLiteral(": figures"));
    page->table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page->table->setSelectionBehavior(QAbstractItemView::SelectRows);
    page->table->verticalHeader()->hide();
    page->table->setWordWrap(false);
    splitter->addWidget(page->chartArea);
    splitter->addWidget(page->table);
    // When the window grows, the chart takes the extra width and the table keeps its own. The
    // sizes below add up to the window's starting width of 1000, and place sets them anew to suit
    // the figures.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({680, 320});
    layout->addWidget(splitter, 1);
    page->note = new QLabel;
    page->note->setObjectName(QStringLiteral("lblNote"));
    page->note->setWordWrap(true);
    page->note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(page->note);
    tabReports->addTab(page->widget, caption);
    // The page goes to the end of the list just after its tab was added, which keeps both at the
    // same index. The unique_ptr is moved, so the local page must not be used after this.
    pages.push_back(std::move(page));
}

// Fills the row above the chart and sets the members for the boxes and buttons that one report
// alone has. The compute methods read txtFrom, txtTo and txtProduct later, when the report is
// shown.
void frmreports::buildOptions(Report report, QWidget* options)
{
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    const auto labelled = [&](const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
    };
    // The report is captured by value because the click comes long after this method has returned.
    // Resetting computed forces a new reading even if the boxes did not change, so Show also picks
    // up changed data.
    const auto showButton = [&](Report shown) {
        auto* show = new QPushButton(QStringLiteral("&Show"));
        show->setObjectName(QStringLiteral("cmdShow"));
        show->setAutoDefault(false);
        connect(show, &QPushButton::clicked, this, [this, shown] {
            page(shown).computed = false;
            showReport(shown);
        });
        row->addWidget(show);
        return show;
    };
    switch (report) {
    case SpendingByMonth:
        row->addWidget(
            new QLabel(QStringLiteral("The total price of the products bought each month, by category: "
                                      "the five largest categories, the others as \"Other\".")));
        break;
    case SpendingByCategory: {
        txtFrom = new QLineEdit;
        txtFrom->setObjectName(QStringLiteral("txtFrom"));
        txtTo = new QLineEdit;
        txtTo->setObjectName(QStringLiteral("txtTo"));
        for (QLineEdit* box : {txtFrom, txtTo}) {
            box->setPlaceholderText(QLocale().toString(QDate(2026, 12, 1), QLocale::ShortFormat));
            box->setToolTip(QStringLiteral("A date such as 2026-12-01 or 01.12.2026; empty for no limit"));
            box->setMaximumWidth(140);
            connect(box, &QLineEdit::returnPressed, this, [this] {
                page(SpendingByCategory).computed = false;
                showReport(SpendingByCategory);
            });
        }
        labelled(QStringLiteral("&From:"), txtFrom);
        labelled(QStringLiteral("T&o:"), txtTo);
        showButton(SpendingByCategory);
        row->addStretch();
        break;
    }
    case PriceHistory: {
        txtProduct = new QLineEdit;
        txtProduct->setObjectName(QStringLiteral("txtProduct"));
        txtProduct->setMinimumWidth(240);
        txtProduct->setToolTip(
            QStringLiteral("The product's name: the names bought are offered as you type"));
        productNames = new QStringListModel(this);
        auto* completer = new QCompleter(productNames, this);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        txtProduct->setCompleter(completer);
        // textEdited is sent for typing but not for text set by the program, so taking a name from
        // the completer's list does not ask for names again.
        connect(txtProduct, &QLineEdit::textEdited, this, &frmreports::offerProducts);
        connect(txtProduct, &QLineEdit::returnPressed, this, [this] {
            page(PriceHistory).computed = false;
            showReport(PriceHistory);
        });
        // Picking a name from the list shows its prices at once, without Enter. The overload must
        // be named because activated also exists with a model index.
        connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this] {
            page(PriceHistory).computed = false;
            showReport(PriceHistory);
        });
        labelled(QStringLiteral("Pro&duct:"), txtProduct);
        showButton(PriceHistory);
        row->addStretch();
        break;
    }
    case BalanceOverTime:
        row->addWidget(
            new QLabel(QStringLiteral("The running Balance of the balance sheet in its stored order, and "
                                      "Debit and Credit by month.")));
        row->addStretch();
        cmdGenerate = new QPushButton(QStringLiteral("&Generate Balance"));
        cmdGenerate->setObjectName(QStringLiteral("cmdGenerate"));
        cmdGenerate->setToolTip(
            QStringLiteral("Compute the running balance of every row, as the balance window does"));
        cmdGenerate->setAutoDefault(false);
        // Hidden until computeBalanceOverTime finds balances that are not generated and a
        // generator is set.
        cmdGenerate->hide();
        connect(cmdGenerate, &QPushButton::clicked, this, &frmreports::generateBalance);
        row->addWidget(cmdGenerate);
        break;
    }
}

// The names bought that begin with what is typed, from the name index (a few at a time, however
// many products the file holds); none while the index is being built.
void frmreports::offerProducts(const QString& typed)
{
    // The null tests come first, since the later ones use the pointers. When this returns early,
    // the list of names stays as it was last set.
    if (!database || !nameIndex || !nameIndex->ready() || !costing::hasNameIndex(*database))
        return;
    try {
        productNames->setStringList(costing::productNamesStartingWith(*database, typed, 50));
    } catch (const DataError&) {
        // The list helps typing; the name typed is read all the same.
    }
}

// Fills the page unless it is already computed or there is no database. The compute methods may
// return without calling place, for example after Cancel or an unreadable date; computed then
// stays false, and the next visit to the tab tries again.
void frmreports::showReport(Report report)
{
    Page& shown = page(report);
    if (shown.computed || !database)
        return;
    platform::setMousePointer(platform::Hourglass);
    try {
        switch (report) {
        case SpendingByMonth:
            computeSpendingByMonth();
            break;
        case SpendingByCategory:
            computeSpendingByCategory();
            break;
        case PriceHistory:
            computePriceHistory();
            break;
        case BalanceOverTime:
            computeBalanceOverTime();
            break;
        }
    } catch (const DataError& error) {
        shown.note->setText(error.text);
    }
    // Reached after success and after a DataError alike, because the error is caught above and
    // turned into the page's note.
    platform::setMousePointer(platform::DefaultPointer);
}

// Puts a finished report on its page: the old charts go, then the new charts, the table, the
// export and the notes are set. The views take ownership of the charts passed in. An empty list of
// charts leaves the chart area blank.
void frmreports::place(Page& shown, QList<QChart*> charts, const FigureTable& figures,
                       const FigureExport& exported, const QStringList& notes)
{
    QLayout* layout = shown.chartArea->layout();
    // takeAt hands over the layout item but does not delete its widget, so both are deleted here.
    // Deleting a view also deletes the chart it owns. The loop ends when takeAt returns null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (QChart* chart : charts) {
        auto* view = new QChartView(chart);
        view->setRenderHint(QPainter::Antialiasing);
        view->setAccessibleName(chart->title());
        view->setFocusPolicy(Qt::NoFocus);
        view->setMinimumHeight(220);
        static_cast<QVBoxLayout*>(layout)->addWidget(view, 1); // two charts share the height alike
    }
    shown.shown = figures;
    shown.exported = exported;
    shown.table->clear();
    // The column count is set before the labels, because labels beyond the existing columns are
    // ignored.
    shown.table->setColumnCount(static_cast<int>(figures.header.size()));
    shown.table->setHorizontalHeaderLabels(figures.header);
    shown.table->setRowCount(static_cast<int>(figures.rows.size()));
    for (qsizetype row = 0; row < figures.rows.size(); ++row) {
        for (qsizetype column = 0; column < figures.rows[row].size(); ++column) {
            auto* item = new QTableWidgetItem(figures.rows[row][column]);
            // The figures right-aligned, as a table of amounts has them.
            if (column > 0 && figures.header[column] != QLatin1String("Category") &&
                figures.header[column] != QLatin1String("Unit"))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            shown.table->setItem(static_cast<int>(row), static_cast<int>(column), item);
        }
    }
    shown.table->resizeColumnsToContents();
    // The table as wide as its figures (up to half the window), the chart the rest.
    int wanted = shown.table->frameWidth() * 2 + shown.table->verticalScrollBar()->sizeHint().width() + 4;
    for (int column = 0; column < shown.table->columnCount(); ++column)
        wanted += shown.table->columnWidth(column);
    // With a splitter 1000 wide, a table that wants 320 gets 320 and the chart 680; one that wants
    // 700 is held to 500. The floor of 900 covers a splitter not yet laid out; the splitter then
    // scales the two sizes to its real width, so they act as proportions.
    const int whole = std::max(shown.splitter->width(), 900);
    const int tableWidth = std::min(wanted, whole / 2);
    shown.splitter->setSizes({whole - tableWidth, tableWidth});
    // The callers append some notes without checking whether they have any text; empty ones are
    // dropped here so that no double spaces appear between the sentences.
    QStringList kept;
    for (const QString& note : notes) {
        if (!note.isEmpty())
            kept.append(note);
    }
    shown.note->setText(kept.join(u' '));
    shown.computed = true;
}

// The figures are computed on a worker, on a connection of its own, with the progress dialog and
// its Cancel: a million products take a second or more, and the windows stay painted meanwhile.
bool frmreports::onWorker(Report report, const QString& label,
                          const std::function<void(const Database&)>& compute)
{
    // compute writes its result into a local variable of the caller through a reference, so a
    // caller may use that variable only when this method returns true. On false the reason is in
    // the page's note, and the caller returns without calling place.
    const WorkOutcome outcome = runWithProgress(
        this, label, database->filePath(),
        [&](WorkContext& work) {
            work.phase(label);
            compute(work.connection());
            // Figures finished after Cancel are not shown: the user asked for none.
            work.stopIfCancelled();
        },
        Database::Access::ReadOnly);
    if (outcome.succeeded())
        return true;
    page(report).note->setText(outcome.cancelled ? QStringLiteral("Cancelled: the figures were not computed. "
                                                                  "Choose the report again to compute them.")
                                                 : outcome.failure->text);
    return false;
}

void frmreports::computeSpendingByMonth()
{
    // The type must be written with its namespace: inside this class the bare name SpendingByMonth
    // means the Report enumerator, as in the onWorker call below. The same holds for the other
    // three compute methods.
    reports::SpendingByMonth spending;
    if (!onWorker(SpendingByMonth, QStringLiteral("Adding up the purchases by month..."),
                  [&](const Database& connection) { spending = spendingByMonth(connection); }))
        return;
    QStringList notes;
    if (spending.undatedProducts > 0)
        notes.append(QStringLiteral("Without a readable purchase date: %1, together %2 (in the table as "
                                    "\"undated\", not in the chart).")
                         .arg(spending.undatedProducts == 1
                                  ? QStringLiteral("1 product")
                                  : QStringLiteral("%1 products").arg(spending.undatedProducts),
                              regional(spending.undatedAmount)));
    if (spending.months.size() > monthsCharted)
        notes.append(QStringLiteral("The chart shows the last %1 months; the table lists every month.")
                         .arg(monthsCharted));
    if (spending.months.empty())
        notes.append(QStringLiteral("No product has a readable purchase date."));
    notes.append(slashedReadingNote(spending.slashedDates));
    notes.append(leftOutNote(spending.leftOut));
    // The table on the page and the exported one differ in more than number format: the page shows
    // the stacked table that goes with the chart, the export the month and category table with
    // amounts in stored form.
    place(page(SpendingByMonth), {spendingByMonthChart(spending)},
          stackedTable(spending, AmountForm::Regional),
          exportOf(monthCategoryTable(spending, AmountForm::Stored)), notes);
}

// Checks the period before any work starts. A bad period changes the note alone and leaves
// computed false, so the report is tried again when the dates are corrected.
void frmreports::computeSpendingByCategory()
{
    bool unreadable = false;
    const std::optional<QDate> from = typedDate(txtFrom, unreadable);
    const std::optional<QDate> to = typedDate(txtTo, unreadable);
    // Past this test both optionals hold a value, which is what makes the from-> and to-> below
    // valid. The dates themselves may still be invalid, meaning an open end.
    if (unreadable) {
        page(SpendingByCategory)
            .note->setText(
                QStringLiteral("A date of the period cannot be read: write it as %1 or 2026-12-01.")
                    .arg(QLocale().toString(QDate(2026, 12, 1), QStringLiteral("dd.MM.yyyy"))));
        return;
    }
    // Compared only when both ends are given. Equal dates pass and make a period of one day; From
    // 2026-12-02 with To 2026-12-01 is refused.
    if (from->isValid() && to->isValid() && *from > *to) {
        page(SpendingByCategory)
            .note->setText(
                QStringLiteral("The period starts after it ends: From %1 is after To %2. Write the "
                               "earlier date in From.")
                    .arg(QLocale().toString(*from, QLocale::ShortFormat),
                         QLocale().toString(*to, QLocale::ShortFormat)));
        return;
    }
    reports::SpendingByCategory spending;
    if (!onWorker(SpendingByCategory, QStringLiteral("Adding up the purchases by category..."),
                  [&](const Database& connection) {
                      spending = spendingByCategory(connection, from.value_or(QDate()), to.value_or(QDate()));
                  }))
        return;
    QStringList notes;
    const QString period = from->isValid() || to->isValid()
                               ? QStringLiteral("From %1 to %2.")
                                     .arg(from->isValid() ? QLocale().toString(*from, QLocale::ShortFormat)
                                                          : QStringLiteral("the first purchase"),
                                          to->isValid() ? QLocale().toString(*to, QLocale::ShortFormat)
                                                        : QStringLiteral("the last purchase"))
                               : QStringLiteral("All products, those without a readable date too.");
    notes.append(period + QStringLiteral(" Total: %1.").arg(regional(spending.total)));
    notes.append(slashedReadingNote(spending.slashedDates));
    notes.append(leftOutNote(spending.leftOut));
    place(page(SpendingByCategory), {spendingByCategoryChart(spending)},
          categoryTable(spending, AmountForm::Regional),
          exportOf(categoryTable(spending, AmountForm::Stored)), notes);
}

void frmreports::computePriceHistory()
{
    const QString typed = txtProduct->text().trimmed();
    if (typed.isEmpty()) {
        place(page(PriceHistory), {}, FigureTable{{"Date", "Price", "Unit"}, {}},
              exportOf(FigureTable{{"Date", "Price", "Unit"}, {}}),
              {QStringLiteral(
                  "Type the name of a product bought: its price over its purchase dates is shown.")});
        // place has just marked the page as computed. Undoing that lets the next visit to the tab
        // read the product box again.
        page(PriceHistory).computed = false;
        return;
    }
    reports::PriceHistory history;
    if (!onWorker(PriceHistory, QStringLiteral("Reading the purchases of %1...").arg(typed),
                  [&](const Database& connection) { history = priceHistory(connection, typed); }))
        return;
    if (history.points.empty()) {
        // The page is emptied, so that Copy, Print and Export cannot give the figures of the
        // product asked for before under this name.
        place(page(PriceHistory), {}, FigureTable{{"Date", "Price", "Unit"}, {}},
              exportOf(FigureTable{{"Date", "Price", "Unit"}, {}}),
              {QStringLiteral("No product named \"%1\" was bought.").arg(typed)});
        // Unlike the case of an empty box, the page stays marked as computed: coming back to the
        // tab does not repeat the search. Enter, Show or a picked name resets the mark.
        return;
    }
    // Gives the end of the sentence below: nothing without a unit, ", per piece" for "pieces", and
    // ", per kg" for "kg".
    const QString unit =
        history.unit.isEmpty()
            ? QString()
            : QStringLiteral(", per ") +
                  (history.unit == QLatin1String("pieces") ? QStringLiteral("piece") : history.unit);
    QStringList notes;
    // All six values go into one arg call, which replaces the markers in a single pass. With
    // chained calls, a product name that itself contains "%2" would have that part replaced by a
    // price.
    notes.append(QStringLiteral("%1: lowest %2, highest %3, latest %4%5%6.")
                     .arg(history.product, regional(history.lowest), regional(history.highest),
                          regional(history.latest),
                          history.latestDate.isValid() ? QStringLiteral(" (%1)").arg(QLocale().toString(
                                                             history.latestDate, QLocale::ShortFormat))
                                                       : QString(),
                          unit));
    if (history.unreadablePrices > 0)
        notes.append(QStringLiteral("%1 without a price that is a number.").arg(history.unreadablePrices));
    notes.append(slashedReadingNote(history.slashedDates));
    place(page(PriceHistory), {priceHistoryChart(history)}, priceTable(history, AmountForm::Regional),
          exportOf(priceTable(history, AmountForm::Stored)), notes);
}

// The rows are held by a shared pointer because they outlive this method: the export writes its
// CSV straight from them, and the chart's tool tips read them.
void frmreports::computeBalanceOverTime()
{
    auto computed = std::make_shared<reports::BalanceOverTime>();
    if (!onWorker(BalanceOverTime, QStringLiteral("Reading the balance sheet..."),
                  [&](const Database& connection) { *computed = balanceOverTime(connection); }))
        return;
    QStringList notes;
    if (computed->rows.empty())
        notes.append(QStringLiteral("The balance sheet has no rows."));
    if (!computed->generated)
        notes.append(
            QStringLiteral("The balances are not generated: row %1 is the first whose Balance is not its "
                           "running balance, so the line shows the stored balances. Generate Balance "
                           "computes them.")
                .arg(computed->firstNotGenerated));
    if (computed->undatedRows > 0)
        notes.append(
            QStringLiteral("%1 without a readable date (not in the line; their month is \"undated\").")
                .arg(computed->undatedRows == 1 ? QStringLiteral("1 row")
                                                : QStringLiteral("%1 rows").arg(computed->undatedRows)));
    if (computed->months.size() > debitCreditMonthsCharted)
        notes.append(QStringLiteral("The bars show the last %1 months; the table lists every month.")
                         .arg(debitCreditMonthsCharted));
    notes.append(slashedReadingNote(computed->slashedDates));
    notes.append(leftOutNote(computed->leftOut));
    // The button appears only when there is something to generate and something to do it with;
    // after a successful run the report is read again and this line hides it.
    if (cmdGenerate)
        cmdGenerate->setVisible(!computed->generated && balanceGenerator());
    // The line chart is given the width of the chart area in pixels, but at least 200: an area 680
    // wide passes 680.
    const int columns = std::max(200, page(BalanceOverTime).chartArea->width());
    QChart* line = balanceLineChart(*computed, columns);
    QChart* bars = debitCreditChart(*computed);
    const FigureTable shown = debitCreditTable(*computed, AmountForm::Regional);
    const FigureExport exported = balanceExport(computed, AmountForm::Stored);
    // The chart's tool tips read the rows: they stay until the next figures replace the chart.
    place(page(BalanceOverTime), {line, bars}, shown, exported, notes);
    // Must come after place. Until place has deleted the old charts, their tool tips may still
    // read the previous rows, which this member keeps alive.
    balance = std::move(computed);
}

// Without a generator, or when it returns false, the page stays as it is. Otherwise the stored
// balances have changed, so the page is marked stale and read again.
void frmreports::generateBalance()
{
    if (!balanceGenerator() || !balanceGenerator()(this))
        return;
    page(BalanceOverTime).computed = false;
    showReport(BalanceOverTime);
}

// Returns an empty path when the user cancels, which the callers take as a reason to stop. With a
// path set for tests, chosenFilter is left untouched, so the file type then follows from the path
// alone.
QString frmreports::chooseFile(const QString& caption, const QString& proposedName, const QString& filters,
                               QString* chosenFilter)
{
    if (!chosenFileForTests().isEmpty())
        return chosenFileForTests();
    return QFileDialog::getSaveFileName(this, caption, proposedName, filters, chosenFilter);
}

void frmreports::printReport()
{
    Page& shown = current();
    QStringList notes;
    if (!shown.note->text().isEmpty())
        notes.append(shown.note->text());
    // The document gets the live chart area and the regional table shown beside it, so the print
    // matches the page as it stands, with the note as its text.
    const ReportDocument document(tabReports->tabText(tabReports->currentIndex()).remove(u'&'),
                                  *shown.chartArea, shown.shown, notes);
    platform::printReport(document, QStringLiteral("Reports"), this);
}

void frmreports::savePicture()
{
    Page& shown = current();
    QString filter;
    const QString path = chooseFile(QStringLiteral("Save picture"),
                                    QString::fromLatin1(names[currentReport()]) + QStringLiteral(".png"),
                                    QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg)"), &filter);
    if (path.isEmpty())
        return;
    const QSize size = shown.chartArea->size();
    bool saved = false;
    // Either sign is enough for SVG: "plot.svg" is written as SVG under the PNG filter too, and
    // "plot" without an ending is SVG when the SVG filter was chosen. Other names give a PNG.
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ||
        filter.startsWith(QLatin1String("SVG"))) {
        QSvgGenerator generator;
        generator.setFileName(path);
        generator.setSize(size);
        // The view box equals the size in pixels, so the widget's own coordinates can be drawn
        // unscaled.
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(tabReports->tabText(tabReports->currentIndex()).remove(u'&'));
        // Declared after the generator so that it is destroyed first; a painter must not outlive
        // the device it paints on.
        QPainter painter;
        saved = painter.begin(&generator);
        if (saved) {
            shown.chartArea->render(&painter);
            saved = painter.end();
        }
    } else {
        saved = shown.chartArea->grab().save(path, "PNG");
    }
    lblStatus->setText(
        saved ? QStringLiteral("The picture, %1 x %2 pixels, was saved as %3.")
                    .arg(size.width())
                    .arg(size.height())
                    .arg(QDir::toNativeSeparators(path))
              : QStringLiteral("The picture could not be saved as %1.").arg(QDir::toNativeSeparators(path)));
}

void frmreports::exportFigures()
{
    Page& shown = current();
    const QString path = chooseFile(QStringLiteral("Export figures"),
                                    QString::fromLatin1(names[currentReport()]) + QStringLiteral(".csv"),
                                    QStringLiteral("CSV file (*.csv)"), nullptr);
    if (path.isEmpty())
        return;
    // Tested before the file is opened, so a refused target is not touched. An empty answer means
    // that the path may be written.
    const QString forbidden = database ? forbiddenExportTarget(database->filePath(), path) : QString();
    if (!forbidden.isEmpty()) {
        platform::showMessage(forbidden);
        return;
    }
    QSaveFile file(path);
    const QByteArray bytes = shown.exported.csv ? shown.exported.csv(proposedDelimiter()) : QByteArray();
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failure at
    // any of the three steps leaves an existing file with its old contents. The steps run in this
    // order and stop at the first that fails.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        platform::showMessage(QStringLiteral("Cannot write %1: %2. Nothing was written.")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    lblStatus->setText(QStringLiteral("%1 rows of figures were written to %2.")
                           .arg(shown.exported.rows)
                           .arg(QDir::toNativeSeparators(path)));
}

void frmreports::copyFigures()
{
    // Copies the table as shown, with regional amounts, unlike the export, which writes the stored
    // form.
    QApplication::clipboard()->setText(tabSeparated(current().shown));
    lblStatus->setText(QStringLiteral("The table of figures is on the clipboard."));
}

} // namespace reports
