#include "purchases/frmtotal.h"

#include "platform/controls.h"
#include "platform/twips.h"
#include "purchases/purchasefonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// A page of the tab strip whose controls are placed relative to the strip itself, tab row
// included, wherever the strip lays the page out.
class TabPage : public QWidget
{
public:
    TabPage(QWidget* tabStrip) : QWidget(tabStrip), tabStrip(tabStrip) {}

    void place(QWidget* control, int left, int top, int width, int height)
    {
        control->setParent(this);
        designs.append({control, platform::twipsRect(left, top, width, height)});
        placeAll();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        placeAll();
    }
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        placeAll();
    }

private:
    void placeAll()
    {
        const QPoint offset = parentWidget() ? mapTo(tabStrip, QPoint(0, 0)) : QPoint();
        for (const auto& [control, rect] : designs)
            control->setGeometry(rect.translated(-offset));
    }

    QWidget* tabStrip;
    QList<QPair<QWidget*, QRect>> designs;
};

} // namespace

frmtotal::frmtotal(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("frmtotal"));
    setWindowTitle(QStringLiteral("Total of all products"));
    setInnerSizeTwips(4770, 3165);
    setFont(msSansSerif(8.25));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    platform::placeTwips(SSTab1, 120, 120, 4575, 2415);
    auto* totalTab = new TabPage(SSTab1);
    auto* monthTab = new TabPage(SSTab1);
    auto* yearsTab = new TabPage(SSTab1);
    SSTab1->addTab(totalTab, QStringLiteral("Total price of all products"));
    SSTab1->addTab(monthTab, QStringLiteral("Total by month"));
    SSTab1->addTab(yearsTab, QStringLiteral("Total by years"));

    const char* const captions[4] = {
        "Total price of all products by month :", "Total price of all products by year :",
        "Total price of all products :", "Total price in 10 years :"};
    for (int i = 0; i < 4; ++i) {
        lblLabels[i] = new QLabel(QString::fromLatin1(captions[i]));
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels(%1)").arg(i));
    }
    Text1 = platform::lockedBox(QStringLiteral("Text1"), lblLabels[2]);
    Text2 = platform::lockedBox(QStringLiteral("Text2"), lblLabels[0]);
    Text3 = platform::lockedBox(QStringLiteral("Text3"), lblLabels[1]);
    Text4 = platform::lockedBox(QStringLiteral("Text4"), lblLabels[3]);
    totalTab->place(lblLabels[2], 240, 600, 3480, 270);
    totalTab->place(Text1, 240, 1080, 2325, 345);
    lblLeftOut = new QLabel;
    lblLeftOut->setObjectName(QStringLiteral("lblLeftOut"));
    lblLeftOut->setWordWrap(true);
    lblLeftOut->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblLeftOut->setTextFormat(Qt::PlainText);
    totalTab->place(lblLeftOut, 240, 1500, 4095, 780);
    lblLeftOut->hide();
    monthTab->place(lblLabels[0], 240, 600, 3480, 270);
    monthTab->place(Text2, 240, 960, 2565, 345);
    yearsTab->place(lblLabels[1], 480, 480, 3480, 270);
    yearsTab->place(Text3, 480, 720, 2565, 345);
    yearsTab->place(lblLabels[3], 480, 1440, 3480, 270);
    yearsTab->place(Text4, 480, 1680, 2565, 345);
    // The three tabs share one row, each a third of the strip's width.
    SSTab1->setUsesScrollButtons(false);
    SSTab1->setElideMode(Qt::ElideRight);
    SSTab1->tabBar()->setExpanding(true);
    SSTab1->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(SSTab1->width() / 3 - 4));
    for (int i = 0; i < SSTab1->count(); ++i)
        SSTab1->setTabToolTip(i, SSTab1->tabText(i));
    SSTab1->setCurrentIndex(0);

    cmdOK = new QPushButton(QStringLiteral("&Close"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    platform::placeTwips(cmdOK, 120, 2640, 4545, 390);
    cmdOK->setDefault(true);
    setDefaultButton(cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &frmtotal::cmdOK_Click);

    centerOnScreen();
}

void frmtotal::writeFigures(const TotalFigures& figures)
{
    const QLocale locale;
    Text1->setText(figureText(figures.total, locale));
    Text2->setText(figureText(figures.byMonth, locale));
    Text3->setText(figureText(figures.byYear, locale));
    Text4->setText(figureText(figures.inTenYears, locale));
    lblLeftOut->setText(figures.leftOut);
    lblLeftOut->setVisible(!figures.leftOut.isEmpty());
    for (QLineEdit* box : {Text1, Text2, Text3, Text4}) {
        box->setCursorPosition(0);
        box->setToolTip(figures.leftOut);
        box->setAccessibleDescription(figures.leftOut);
    }
}

void frmtotal::cmdOK_Click()
{
    unload();
}
