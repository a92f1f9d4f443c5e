#include "purchases/frmlist.h"

#include "binding/datacontrol.h"
#include "binding/datagrid.h"
#include "binding/handlerscope.h"
#include "binding/recordsetmodel.h"
#include "data/database.h"
#include "platform/mousepointer.h"
#include "platform/printservice.h"
#include "platform/twips.h"
#include "purchases/productcolumns.h"
#include "purchases/productlistdocument.h"
#include "purchases/producttotals.h"
#include "purchases/purchasefonts.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using platform::placeTwips;

namespace {

constexpr int totalColumn = 7;
constexpr int buttonBarHeightTwips = 1125;

QLineEdit* lockedBox(const char* name, QWidget* parent, QLabel* label)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    label->setBuddy(box);
    return box;
}

} // namespace

frmlist::frmlist(QWidget* parent) : BoundWindow(QStringLiteral("Record: "), PositionCaption::Written, parent)
{
    setObjectName(QStringLiteral("frmlist"));
    setWindowTitle(QStringLiteral("List of all products"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(msSansSerif(8.25));
    setInnerSizeTwips(7200, 5115, true);

    grdDataGrid = new DataGrid(this);
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    grdDataGrid->setAccessibleName(tr("List of all products"));
    placeTwips(grdDataGrid, 0, 0, 7200, 3975);

    auto* buttonBar = new QFrame(this);
    buttonBar->setFrameShape(QFrame::Box);
    picButtons = buttonBar;
    picButtons->setObjectName(QStringLiteral("picButtons"));
    placeTwips(picButtons, 0, 3990, 7200, buttonBarHeightTwips);
    Frame1 = new QGroupBox(picButtons);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, 120, 0, 3975, 975);
    Label2 = new QLabel(QStringLiteral("Number of products :"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    placeTwips(Label2, 240, 240, 1575, 255);
    Text2 = lockedBox("Text2", Frame1, Label2);
    placeTwips(Text2, 2160, 240, 1575, 285);
    Label1 = new QLabel(QStringLiteral("Total of all products :"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(Label1, 240, 600, 1575, 255);
    Text1 = lockedBox("Text1", Frame1, Label1);
    placeTwips(Text1, 2160, 600, 1575, 285);
    Command1 = new QPushButton(QStringLiteral("&Print"), picButtons);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    placeTwips(Command1, 5160, 240, 1335, 300);
    connect(Command1, &QPushButton::clicked, this, &frmlist::Command1_Click);
    cmdClose = new QPushButton(QStringLiteral("&Close"), picButtons);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    placeTwips(cmdClose, 5160, 600, 1335, 300);
    connect(cmdClose, &QPushButton::clicked, this, &frmlist::cmdClose_Click);

    datPrimaryRS->setRecordSource(QStringLiteral("product"));
    datPrimaryRS->setCaption(QStringLiteral(" "));
    placeTwips(datPrimaryRS, 0, 2640, 6000, 345);
    datPrimaryRS->hide();

    grdDataGrid->setDataControl(datPrimaryRS);
    QList<RecordSetModel::Column> columns;
    for (const ProductColumn& column : productColumns())
        columns << RecordSetModel::Column{column.field, column.caption};
    grdDataGrid->model()->setColumns(columns);
    grdDataGrid->setAllowAddNew(false);
    grdDataGrid->setReadOnly(true);
    for (int i = 0; i < productColumns().size(); ++i)
        grdDataGrid->setColumnWidthTwips(i, productColumns()[i].widthTwips);

    QTableView* view = grdDataGrid->tableView();
    // Headers of two lines, a record selector at the left, dark grey row dividers, rows the user
    // can make higher or lower.
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter | Qt::Alignment(Qt::TextWordWrap));
    view->horizontalHeader()->setFixedHeight(2 * view->fontMetrics().height() + 8);
    view->verticalHeader()->setVisible(true);
    view->verticalHeader()->setFixedWidth(platform::twipsToPixels(270));
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->setStyleSheet(QStringLiteral("QTableView { gridline-color: #404040; }"));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    centerOnScreen();
    datPrimaryRS->open();
}

// The count and the total of all products. Both come from one pass over the table in exact decimal
// arithmetic; a product whose total is empty or unreadable counts 0. The grid ends where a walk
// over every record would: on the last product, in the total's column.
void frmlist::Form_Activate()
{
    HandlerScope running;
    if (!attempt([&] { datPrimaryRS->moveLast(); }))
        return;
    ProductSummary summary;
    if (!attempt([&] { summary = summarizeProducts(datPrimaryRS->connection()); }))
        return;
    if (!attempt([&] { datPrimaryRS->moveFirst(); }))
        return;
    Text2->setText(QString::number(summary.count));
    if (!attempt([&] { grdDataGrid->setCurrentColumn(totalColumn); }))
        return;
    Text1->setText(figureText(summary.total));
    Text1->setCursorPosition(0);
    attempt([&] { datPrimaryRS->moveLast(); });
}

// The grid and the button bar span the window's width, the bar along the bottom edge; the grid's
// height follows as every grid window's does.
void frmlist::Form_Resize()
{
    const int width = this->width();
    const int barHeight = platform::twipsToPixels(buttonBarHeightTwips);
    picButtons->setGeometry(0, height() - barHeight, width, barHeight);
    grdDataGrid->resize(width, grdDataGrid->height());
    BoundWindow::Form_Resize();
}

void frmlist::datPrimaryRS_Validate(int action, int& save)
{
    BoundWindow::datPrimaryRS_Validate(action, save);
    platform::setMousePointer(platform::Hourglass);
}

platform::TableContent frmlist::printedList() const
{
    return productListDocument(datPrimaryRS->recordset(), datPrimaryRS->readFailures(), Text2->text(),
                               Text1->text(), QDateTime::currentDateTime());
}

void frmlist::Command1_Click()
{
    HandlerScope running;
    std::optional<platform::TableReport> report;
    if (!attempt([&] { report.emplace(printedList()); }))
        return;
    // A row that cannot be read is reported when the print is done.
    platform::printReport(*report, QStringLiteral("Product list"), this);
}
