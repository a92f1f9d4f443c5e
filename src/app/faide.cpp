/*
 * Shows the help topics: a list on the left and, on the right, one page for each topic, all built
 * at the start in the same place. Choosing a topic only changes which page is visible. Selection
 * changes and the list's own focus, key and mouse events all lead to showSelectedPage, which takes
 * the list's row as an index into pages. The README button works on the main window and then
 * closes this one.
 */
#include "app/faide.h"

#include "app/debut.h"
#include "app/disclaimer.h"
#include "app/helptexts.h"
#include "app/shapes.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/twips.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

using platform::addLabel;
using platform::addShape;
using platform::colorFromBgr;
using platform::placeTwips;
using platform::setBackground;

namespace {

QPushButton* addButton(QWidget* container, const QString& name, const QString& caption, int left, int top,
                       int width, int height)
{
    auto* button = new QPushButton(caption, container);
    button->setObjectName(name);
    // A push button in a dialog otherwise reacts to Enter even when the focus is elsewhere, for
    // instance in the topic list.
    button->setAutoDefault(false);
    placeTwips(button, left, top, width, height);
    return button;
}

} // namespace

// The main window is both parent and target of the README button. It must not be null, since
// Command7_Click uses it unchecked.
faide::faide(debut* mainWindow) : platform::Form(mainWindow), mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("faide"));
    // A fixed tool-window border: a small title bar with a close button only, kept out of the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Help about Vorn 1.0"));
    setFont(platform::sansFont(8.25));
    setInnerSizeTwips(8865, 5265);
    setBackground(this, 0x00C0C0C0);
    buildControls();
    centerOnScreen();
}

// The list is connected before the pages exist. A row change during the building does no harm,
// because showSelectedPage ignores rows beyond the end of the still empty pages.
void faide::buildControls()
{
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(new QWidget, QStringLiteral("Index"));
    placeTwips(SSTab1, 120, 120, 2295, 4575);

    // Placed on the tab strip itself, so that its position counts from the strip's top-left corner.
    List1 = new QListWidget(SSTab1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(QStringLiteral("Help topics"));
    // The order must match that of pages below, as the row is the only link between them: row 2,
    // Recipes, shows pages[2], which is Frame4. A new topic needs an entry at the same position in
    // both.
    List1->addItems({QStringLiteral("About Vorn 1.0"), QStringLiteral("Balance"), QStringLiteral("Recipes"),
                     QStringLiteral("Purchase"), QStringLiteral("Buttons"), QStringLiteral("Week's menu"),
                     QStringLiteral("Reports")});
    placeTwips(List1, 120, 480, 2055, 3960);
    // The tab's empty page is a sibling in the same area, so the list is raised to lie above it.
    List1->raise();
    List1->installEventFilter(this);
    // Qt sends mouse events to the viewport, and focus and key events to the list itself, so the
    // filter has to sit on both.
    List1->viewport()->installEventFilter(this);
    // The list reports a click whenever its selection changes, whatever changed it.
    connect(List1, &QListWidget::currentRowChanged, this, &faide::List1_Click);

    Command1 =
        addButton(this, QStringLiteral("Command1"), QStringLiteral("&Close Help"), 4800, 4800, 1695, 375);
    Command1->setToolTip(QStringLiteral("Close help"));
    connect(Command1, &QPushButton::clicked, this, &faide::Command1_Click);

    Frame1 = addPage(QStringLiteral("Frame1"), QStringLiteral("Label5"), QStringLiteral("VORN 1.0"));
    setBackground(Frame1, 0x00C0C0C0);
    buildAboutPage();

    Frame2 = addPage(QStringLiteral("Frame2"), QStringLiteral("Label1"), QStringLiteral("BALANCE"));
    // Taller than its first three sentences need: the line on the balance's sign follows them.
    addLabel(Frame2, QStringLiteral("Label2"), helptexts::balanceText(), 120, 840, 4095, 3015);

    Frame4 = addPage(QStringLiteral("Frame4"), QStringLiteral("Label9"), QStringLiteral("RECIPES"));
    addLabel(Frame4, QStringLiteral("Label8"), helptexts::recipesText(), 120, 840, 5655, 3015);

    Frame5 = addPage(QStringLiteral("Frame5"), QStringLiteral("Label7"), QStringLiteral("PURCHASE"));
    addLabel(Frame5, QStringLiteral("Label6"), helptexts::purchaseText(), 120, 840, 5655, 2295);

    Frame6 = addPage(QStringLiteral("Frame6"), QStringLiteral("Label11"), QStringLiteral("BUTTONS"));
    buildButtonsPage();

    Frame7 = addPage(QStringLiteral("Frame7"), QStringLiteral("Label17"), QStringLiteral("WEEK'S MENU"));
    addLabel(Frame7, QStringLiteral("Label18"), helptexts::menuText(), 120, 720, 6015, 3615);

    Frame8 = addPage(QStringLiteral("Frame8"), QStringLiteral("Label19"), QStringLiteral("REPORTS"));
    addLabel(Frame8, QStringLiteral("Label20"), helptexts::reportsText(), 120, 720, 6015, 3615);

    // Frame numbers are not indexes: there is no Frame3, so from Frame4 on the index is two less
    // than the number.
    pages = {Frame1, Frame2, Frame4, Frame5, Frame6, Frame7, Frame8};
    for (QFrame* page : pages)
        page->hide();
    // One page is visible from the start, before any row is selected.
    Frame1->show();
}

// Each page gets the same position and size, so pages cover one another and just one may be
// visible at a time. The caller adds the content below the heading.
QFrame* faide::addPage(const QString& name, const QString& headingName, const QString& heading)
{
    const QColor grey = colorFromBgr(0x00808080);
    auto* page = new QFrame(this);
    page->setObjectName(name);
    page->setAutoFillBackground(true);
    placeTwips(page, 2520, 240, 6255, 4455);
    // The heading band reaches from 120 to 615 and the body from 600 to 4455, the page's full
    // height. The 15 twips they share make their borders meet in one line.
    addShape(page, 0, 120, 6255, 495, colorFromBgr(0x00C0FFFF), grey);
    addShape(page, 0, 600, 6255, 3855, colorFromBgr(0x00FFFFFF), grey);
    // The label is created after the shapes so that it lies on top of them; later siblings are
    // drawn above earlier ones.
    auto* label = new QLabel(heading, page);
    label->setObjectName(headingName);
    label->setFont(platform::sansFont(9.75));
    label->move(platform::twipsToPixels(120), platform::twipsToPixels(240));
    // The size is fitted last, because it depends on the font set above.
    label->adjustSize();
    return page;
}

void faide::buildAboutPage()
{
    Text1 = new QPlainTextEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("About Vorn 1.0"));
    Text1->setReadOnly(true);
    Text1->setFrameStyle(QFrame::NoFrame);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without scroll bars the about text has to fit its box, so check the fit when the text or the
    // font changes.
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette white = Text1->palette();
    white.setColor(QPalette::Base, Qt::white);
    Text1->setPalette(white);
    Text1->setPlainText(helptexts::aboutText());
    placeTwips(Text1, 120, 720, 5655, 2415);

    lblWarning = addLabel(Frame1, QStringLiteral("lblWarning"), disclaimerText, 120, 3120, 5775, 1995);
    platform::setTextColor(lblWarning, 0x00404040);

    // The warning label's box runs from 3120 to 5115 and so covers this button's place. Creating
    // the button after the label keeps it on top, where it can be clicked.
    Command7 =
        addButton(Frame1, QStringLiteral("Command7"), QStringLiteral("README.TXT"), 120, 3840, 1575, 375);
    Command7->setToolTip(QStringLiteral("Click here for see the README.txt file"));
    connect(Command7, &QPushButton::clicked, this, &faide::Command7_Click);
}

void faide::buildButtonsPage()
{
    // This text's box reaches down to 3015, past the tops of the first three buttons. It is added
    // first so that the buttons and their labels lie above it.
    addLabel(Frame6, QStringLiteral("Label10"), helptexts::buttonsText(), 120, 720, 5655, 2295);
    struct PicturedButton
    {
        const char* name;
        const char* caption;
        int top;
        const char* labelName;
        int labelTop;
        int labelWidth;
        const char* text;
    };
    // The rows are 600 twips apart. A label starts 120 below its button's top, except the long one
    // for Update, which starts level with the button to gain room.
    const PicturedButton buttons[] = {
        {"Command2", "Add", 1320, "Label12", 1440, 3855,
         "This button permits to add a record on your record list."},
        {"Command3", "Delete", 1920, "Label13", 2040, 4095,
         "This button permits to delete a record on your record list."},
        {"Command4", "Refresh", 2520, "Label14", 2640, 4095,
         "This button permits to refresh your record list."},
        {"Command5", "Update", 3120, "Label15", 3120, 4095,
         "This button permits to save your record. Do not forget to click on this button for save your "
         "record "
         "after all modifications."},
        {"Command6", "Close", 3720, "Label16", 3840, 4695,
         "This button permits to close the current application (window) ."},
    };
    for (const PicturedButton& b : buttons) {
        // They only show what the record windows' buttons look like: disabled, no handlers.
        QPushButton* button = addButton(Frame6, QString::fromLatin1(b.name), QString::fromLatin1(b.caption),
                                        240, b.top, 1215, 375);
        button->setFont(platform::sansFont(8.25, true));
        button->setEnabled(false);
        addLabel(Frame6, QString::fromLatin1(b.labelName), QString::fromLatin1(b.text), 1560, b.labelTop,
                 b.labelWidth, 615);
    }
}

// Activation takes the list back to the first topic. The row signal comes only when the row really
// changes, so Frame1 is shown explicitly as well. Giving the list the focus then passes through
// eventFilter, which leaves just the selected page visible.
void faide::Form_Activate()
{
    List1->setCurrentRow(0);
    Frame1->setVisible(true);
    List1->setFocus();
}

bool faide::eventFilter(QObject* watched, QEvent* event)
{
    // Focus, key down, key press and key up of the list, and its clicks: the key events come
    // before the list moves its selection, the key release and the click after.
    const QEvent::Type type = event->type();
    // Before the list has handled a key press its row is still the old one, so that event only
    // shows the current page again; the new page comes with the row change that follows.
    const bool listEvent = type == QEvent::FocusIn || type == QEvent::KeyPress ||
                           type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease;
    if (listEvent && (watched == List1 || watched == List1->viewport()))
        showSelectedPage();
    // The event is only observed. The base class decides whether it goes on, so the list still
    // handles its keys and clicks.
    return platform::Form::eventFilter(watched, event);
}

// The signal's row number is dropped; showSelectedPage reads the row from the list, the same way
// for each path that leads to it.
void faide::List1_Click()
{
    showSelectedPage();
}

void faide::showSelectedPage()
{
    // The row is -1 when nothing is selected. In that case, and for a row without a page, the
    // visible page stays as it is.
    const int topic = List1->currentRow();
    if (topic < 0 || topic >= static_cast<int>(pages.size()))
        return;
    // One pass shows the chosen page and hides the rest, so repeated calls with the same row
    // change nothing.
    for (int i = 0; i < static_cast<int>(pages.size()); ++i)
        pages[static_cast<std::size_t>(i)]->setVisible(i == topic);
}

void faide::Command1_Click()
{
    unload();
}

// The read-me panel lies in the main window, which cannot be used while this modal window is open,
// so showing the panel is followed by closing the help.
void faide::Command7_Click()
{
    mainWindow->showReadme();
    unload();
}
