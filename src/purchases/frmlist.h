#pragma once

#include "binding/boundwindow.h"
#include "platform/tablereport.h"
#include "purchases/producttotals.h"

#include <memory>
#include <optional>

struct DataError;
class FilterLine;
class LongWork;
class QComboBox;
class QGroupBox;
struct SqlCondition;
class QLabel;
class QLineEdit;
class QPushButton;

// The product list: every product in a read-only grid, with the number of products and the total
// of their total prices below it, and a Print button. Opened modal by the Purchase window.
class frmlist : public BoundWindow
{
    Q_OBJECT
public:
    explicit frmlist(QWidget* parent = nullptr);
    ~frmlist() override;

    // What Print prints: the products of the list with the count and total shown.
    platform::TableContent printedList() const;

    QGroupBox* Frame1;
    QLabel* Label1;
    QLabel* lblLeftOut =
        nullptr; // above the button bar: the totals the figure leaves out, when there are any
    QLabel* Label2;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QPushButton* Command1;
    QPushButton* cmdClose;
    // Above the grid: the filter line with its date range and category.
    FilterLine* filterLine;
    QLineEdit* filterFrom;
    QLineEdit* filterTo;
    QComboBox* filterCategory;

    // The condition of the filter line; empty when it shows every product.
    SqlCondition filterCondition() const;

    // Fewer products than this and the count and total are summed at once, on the window's
    // connection; more, on a worker (the tests set it).
    static void setSummedAtOnceBelow(qint64 products);

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Form_Resize() override;
    void datPrimaryRS_Validate(int action, int& save) override;
    void Command1_Click();

private:
    void buildFilterLine();
    void buildFinding();
    void fitColumns();
    void applyFilter();
    void fillCategories();
    void placeFigures(bool filtered);
    void figuresAfterChanges();

    bool fewProducts() const;
    void showSummary(const ProductSummary& summary, bool countShown);
    void sumInTheBackground(bool withLeftOut, std::optional<qint64> upToKey, const QString& openingFile = {});
    std::optional<qint64> keyHeldUpTo() const;
    SqlCondition rowsHeld() const;
    qint64 lastKeyHeld() const;
    void stopSumming();
    void reportBookFailure(const DataError& error);

    std::unique_ptr<LongWork> summing; // the count and total of a large table, on a worker
    bool firstFigures = true;
    bool bookFailureShown = false; // a failure of the book to count is said once, not at every Activate
    QString shownCount;            // the figures before the summing began, kept when it fails
    QString shownTotal;
};
