#include "purchases/frmtotal.h"

#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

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

// The application's style, with a tab bar's caption margin as narrow as the bar can afford.
class FittingTabStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

// A tab row that shows every caption whole in one row of the strip. While the tabs fit as the style
// makes them, they stay so; when they do not, the room beside the captions is shared out evenly and
// the style's margin around each caption shrinks to its share, instead of the longest one being cut.
class FittingTabBar : public QTabBar
{
public:
    FittingTabBar()
    {
        fittingStyle->setParent(this);
        setStyle(fittingStyle);
    }

    // The margin that fits beside each caption (both sides together); -1 while the style's fits.
    int sharedMargin() const
    {
        const QWidget* strip = parentWidget();
        if (!strip || count() == 0)
            return -1;
        int captions = 0;
        for (int i = 0; i < count(); ++i)
            captions += captionWidth(i);
        const int margin = (strip->width() - captions) / count();
        const int styleMargin =
            fittingStyle->baseStyle()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
        return margin < styleMargin ? std::max(margin, 0) : -1;
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize hint = QTabBar::tabSizeHint(index);
        const int margin = sharedMargin();
        if (margin >= 0)
            hint.setWidth(captionWidth(index) + margin);
        return hint;
    }

private:
    int captionWidth(int index) const { return fontMetrics().horizontalAdvance(tabText(index)); }

    FittingTabStyle* fittingStyle = new FittingTabStyle;
};

int FittingTabStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_TabBarTabHSpace) {
        if (const auto* bar = dynamic_cast<const FittingTabBar*>(widget)) {
            const int margin = bar->sharedMargin();
            if (margin >= 0)
                return margin & ~1; // even: half of it goes to each side of the caption
        }
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

class TabStrip : public QTabWidget
{
public:
    explicit TabStrip(QWidget* parent) : QTabWidget(parent) { setTabBar(new FittingTabBar); }
};

} // namespace

frmtotal::frmtotal(QWidget* parent) : Form(parent)
{
    setObjectName(QStringLiteral("frmtotal"));
    setWindowTitle(QStringLiteral("Total of all products"));
    setInnerSizeTwips(4770, 3165);
    setFont(platform::sansFont(8.25));

    SSTab1 = new TabStrip(this);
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
    // The three tabs share one row, their captions whole.
    SSTab1->setUsesScrollButtons(false);
    SSTab1->setElideMode(Qt::ElideNone);
    SSTab1->tabBar()->setExpanding(true);
    for (int i = 0; i < SSTab1->count(); ++i)
        SSTab1->setTabToolTip(i, SSTab1->tabText(i));
    SSTab1->setCurrentIndex(0);

    cmdOK = new QPushButton(QStringLiteral("&Close"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    platform::placeTwips(cmdOK, 120, 2640, 4545, 390);
    cmdOK->setDefault(true);
    setDefaultButton(cmdOK);
    setCancelButton(cmdOK); // Escape closes it too: the window only shows figures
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
