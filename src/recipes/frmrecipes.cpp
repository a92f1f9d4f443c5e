#include "recipes/frmrecipes.h"

#include "binding/datacontrol.h"
#include "binding/handlerscope.h"
#include "binding/textbinding.h"
#include "costing/nameindexbuild.h"
#include "data/dataerror.h"
#include "data/tabledescription.h"
#include "platform/fonts.h"
#include "platform/messagebox.h"
#include "platform/mousepointer.h"
#include "platform/printservice.h"
#include "platform/twips.h"
#include "recipes/frmcost.h"
#include "recipes/frmlist2.h"
#include "recipes/frmwholetext.h"
#include "recipes/limitedtextedit.h"
#include "recipes/menunote.h"
#include "recipes/recipereports.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <limits>
#include <memory>

using platform::placeTwips;

namespace {

const QString navigationText = QStringLiteral("Use this bar for naviguate between the recipes.");

void makeWhite(QWidget* box)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, platform::colorFromBgr(0x00FFFFFF));
    box->setPalette(palette);
}

} // namespace

frmrecipes::frmrecipes(QWidget* parent)
    : BoundWindow(QStringLiteral("Recipes: "), PositionCaption::Written, parent)
{
    setObjectName(QStringLiteral("frmrecipes"));
    setWindowTitle(QStringLiteral("RECIPES"));
    setFont(platform::sansFont(8)); // the ordinary dialog font, "MS Sans Serif" 8 pt
    setInnerSizeTwips(7065, 5685);

    buildTab();
    buildBoxes();
    buildNavigationBar();
    buildButtons();
    txtFields[0]->setFocus();
    // Ctrl+F, F3, Shift+F3 in the recipes, over the top of the tab while the bar is open.
    QList<FindField> findable;
    for (const QString& field : recipeFields)
        findable << FindField{field, field};
    addFindBar(findable, 0, 0, 7065);

    // What the recipe costs: Ctrl+K, or the window's context menu; the layout stays as it is.
    auto* cost = new QAction(QStringLiteral("&Cost..."), this);
    cost->setObjectName(QStringLiteral("mnuCost"));
    cost->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    cost->setShortcutContext(Qt::WindowShortcut);
    connect(cost, &QAction::triggered, this, &frmrecipes::mnuCost_Click);
    addAction(cost);
    // Ctrl+M: the recipe shown goes on the week's menu, once, at once; a short note says so.
    auto* toMenu = new QAction(QStringLiteral("Add to the week's &menu"), this);
    toMenu->setObjectName(QStringLiteral("mnuAddToMenu"));
    toMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    toMenu->setShortcutContext(Qt::WindowShortcut);
    connect(toMenu, &QAction::triggered, this, &frmrecipes::mnuAddToMenu_Click);
    addAction(toMenu);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    lblMenuNote = new MenuNote(this);
    lblMenuNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    platform::placeTwips(lblMenuNote, 2040, 150, 4920, 270);

    centerOnScreen();
    datPrimaryRS->open();
}

// One tab that never changes, and the frames on it.
void frmrecipes::buildTab()
{
    // What lies on the tab is placed relative to the strip itself.
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(new QWidget, QStringLiteral("Recipes"));
    SSTab1->tabBar()->setFont(platform::serifFont(9.75));
    placeTwips(SSTab1, 120, 120, 6855, 4935);

    Frame1 = new QGroupBox(SSTab1);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, 120, 480, 6615, 1215);
    Frame4 = new QGroupBox(SSTab1);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    placeTwips(Frame4, 120, 1800, 6615, 2535);
    Frame2 = new QFrame(Frame4);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    placeTwips(Frame2, 120, 240, 6375, 1215);
    Frame3 = new QFrame(Frame4);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    placeTwips(Frame3, 120, 1320, 6375, 1095);
}

// The five boxes under their labels, bound to the recipe's fields.
void frmrecipes::buildBoxes()
{
    const struct
    {
        QWidget* container;
        const char* label;
        QRect labelPlace; // left, top, width, height in twips
        QRect boxPlace;
        int maxLength; // 0: none
    } boxes[5] = {
        {Frame1, "Recipe Name:", {120, 240, 1815, 255}, {1320, 240, 2775, 285}, 100},
        {Frame1, "Date:", {4320, 240, 615, 255}, {4920, 240, 1455, 285}, 50},
        {Frame1, "Time:", {120, 720, 1815, 255}, {1320, 720, 1455, 285}, 50},
        {Frame2, "Ingredients:", {120, 0, 1815, 255}, {1320, 0, 5055, 765}, 250},
        {Frame3, "Instructions:", {120, 0, 1815, 255}, {1320, 0, 5055, 1005}, 0},
    };
    for (int i = 0; i < 5; ++i) {
        const auto& box = boxes[i];
        QLabel* label = lblLabels[i] = new QLabel(QString::fromLatin1(box.label), box.container);
        label->setObjectName(QStringLiteral("lblLabels(%1)").arg(i));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        placeTwips(label, box.labelPlace.x(), box.labelPlace.y(), box.labelPlace.width(),
                   box.labelPlace.height());
        const QString& field = recipeFields[i];
        TextBinding binding;
        if (i < 3) {
            auto* line = new QLineEdit(box.container);
            binding = bindLimitedLineEdit(line, field, box.maxLength);
            // A value shown in part opens whole from the box's menu.
            line->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(line, &QWidget::customContextMenuRequested, this, [this, line, i](const QPoint& at) {
                std::unique_ptr<QMenu> menu(line->createStandardContextMenu());
                if (boxText(i).size() > line->text().size()) {
                    menu->addSeparator();
                    menu->addAction(QStringLiteral("&Open whole..."), this,
                                    [this, i] { txtFields_OpenWhole(i); });
                }
                menu->exec(line->mapToGlobal(at));
            });
            txtFields[i] = line;
        } else {
            auto* lines = new LimitedPlainTextEdit(box.container);
            if (box.maxLength > 0)
                lines->setMaxLength(box.maxLength);
            else
                lines->setMaxLength(std::numeric_limits<int>::max());
            lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            lines->setTabChangesFocus(true);
            binding = bindLimitedPlainTextEdit(lines, field);
            connect(lines, &LimitedPlainTextEdit::wholeTextWanted, this,
                    [this, i] { txtFields_OpenWhole(i); });
            txtFields[i] = lines;
        }
        boxValues[i] = binding.read;
        datPrimaryRS->bind(std::move(binding));
        txtFields[i]->setObjectName(QStringLiteral("txtFields(%1)").arg(i));
        makeWhite(txtFields[i]);
        placeTwips(txtFields[i], box.boxPlace.x(), box.boxPlace.y(), box.boxPlace.width(),
                   box.boxPlace.height());
        label->setBuddy(txtFields[i]);
    }
}

void frmrecipes::buildNavigationBar()
{
    datPrimaryRS->setParent(SSTab1);
    datPrimaryRS->show();
    placeTwips(datPrimaryRS, 120, 4440, 6585, 345);
    datPrimaryRS->setCaption(QStringLiteral(" ") + navigationText);
    datPrimaryRS->setToolTip(navigationText);
    datPrimaryRS->setRecordSource(tables::recipes.tableName());
}

void frmrecipes::buildButtons()
{
    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    placeTwips(picButtons, 120, 5160, 6825, 420);
    auto button = [this](const char* name, const char* caption, QWidget* container,
                         void (frmrecipes::*handler)()) {
        auto* created = new QPushButton(QString::fromLatin1(caption), container);
        created->setObjectName(QString::fromLatin1(name));
        created->setAutoDefault(false);
        connect(created, &QPushButton::clicked, this, handler);
        return created;
    };
    cmdAdd = button("cmdAdd", "&Add", picButtons, &frmrecipes::cmdAdd_Click);
    cmdDelete = button("cmdDelete", "&Delete", picButtons, &frmrecipes::cmdDelete_Click);
    cmdRefresh = button("cmdRefresh", "&Refresh", picButtons, &frmrecipes::cmdRefresh_Click);
    printRecipeButton = button("Command1fdgfdg", "&Print", picButtons, &frmrecipes::printRecipeButton_Click);
    listRecipesButton = button("Command1dsf", "&List", picButtons, &frmrecipes::listRecipesButton_Click);
    cmdUpdate = button("cmdUpdate", "&Update", picButtons, &frmrecipes::cmdUpdate_Click);
    QPushButton* bar[] = {cmdAdd, cmdDelete, cmdRefresh, printRecipeButton, listRecipesButton, cmdUpdate};
    for (int i = 0; i < 6; ++i)
        placeTwips(bar[i], 960 * i, 0, 975, 420);
    // On the window itself, in front of the right end of the button bar.
    cmdClose = button("cmdClose", "&Close", this, &frmrecipes::cmdClose_Click);
    placeTwips(cmdClose, 5880, 5160, 1095, 420);
}

// Adds an empty recipe, stores it at once and shows it. A failed save is reported: the window
// then shows the recipe saved last, and the user must not take it for the new one.
void frmrecipes::cmdAdd_Click()
{
    HandlerScope running;
    if (!attempt([&] { datPrimaryRS->addNew(); }))
        return;
    attemptSave([&] { datPrimaryRS->updateRecord(); });
    attempt([&] { datPrimaryRS->moveToLastModified(); });
}

// What the box holds as the field stores it: the whole text also where the box shows a part.
QString frmrecipes::boxText(int index) const
{
    return boxValues[index]();
}

// A text too long for its box, read whole in a window of its own.
void frmrecipes::txtFields_OpenWhole(int index)
{
    frmwholetext window(recipeFields[index], boxText(index), this);
    window.showModal();
}

Recipe frmrecipes::shownRecipe() const
{
    return Recipe{boxText(0), boxText(1), boxText(2), boxText(3), boxText(4)};
}

platform::TextReport frmrecipes::printedRecipe() const
{
    return recipeReport(shownRecipe());
}

// Prints the recipe the window shows, as its boxes show it; with no recipe there is nothing to print.
void frmrecipes::printRecipeButton_Click()
{
    if (!datPrimaryRS->isOpen())
        return;
    const RecordSet& records = datPrimaryRS->recordset();
    if (!records.hasCurrent() && !records.isAdding())
        return;
    platform::printReport(printedRecipe(), QStringLiteral("Recipe"), this);
}

// Opens the recipe list. Building the list window opens its record set on the recipes (a failure
// there is the list's own data error). The steps work on the list's own grid and data control;
// this window's unsaved changes are not saved, so the list shows what the table holds. Only the
// first recipe of an empty book is stored first: a list of nothing would not open at all.
void frmrecipes::listRecipesButton_Click()
{
    HandlerScope running;
    if (datPrimaryRS->holdsTypedOverEmptySet()) {
        if (!attemptSave([&] { datPrimaryRS->updateRecord(); }))
            return;
        attempt([&] { datPrimaryRS->moveToLastModified(); });
    }
    keepIndexBuild();
    frmlist2 list(this); // its load suspends this handler
    attempt([&] { list.refreshGrid(); });
    attempt([&] { list.updateRecord(); });
    if (!attempt([&] { list.moveToLastModified(); }))
        return;
    // While the list is open (suspending this handler) its data control reports as usual.
    list.showModal();
}

// Opens the cost window for the recipe as the boxes show it (what was typed counts, stored or
// not), on this window's own connection. Products chosen by hand belong to a stored recipe.
void frmrecipes::mnuCost_Click()
{
    if (!datPrimaryRS->isOpen())
        return;
    const RecordSet& records = datPrimaryRS->recordset();
    const qint64 recipeKey = records.hasCurrent() ? records.bookmark() : -1;
    keepIndexBuild();
    platform::setMousePointer(platform::Hourglass);
    attempt(
        [&] {
            frmcost window(datPrimaryRS->connection(), recipeKey, boxText(0), boxText(3), this);
            platform::setMousePointer(platform::DefaultPointer);
            window.showModal();
        },
        [](const DataError& error) {
            platform::setMousePointer(platform::DefaultPointer);
            platform::showMessage(frmcost::costFailureText(error));
        });
}

// The stored recipe shown, with the name its box shows, factor 1. The focus stays where it is.
void frmrecipes::mnuAddToMenu_Click()
{
    if (!datPrimaryRS->isOpen())
        return;
    const RecordSet& records = datPrimaryRS->recordset();
    lblMenuNote->say(addToWeeksMenu(datPrimaryRS->connection(),
                                    records.hasCurrent() ? records.bookmark() : -1, boxText(0)));
}

frmrecipes::~frmrecipes() = default;

void frmrecipes::keepIndexBuild()
{
    if (!indexBuild && datPrimaryRS->isOpen())
        indexBuild = NameIndexBuild::forFile(datPrimaryRS->connection());
}
