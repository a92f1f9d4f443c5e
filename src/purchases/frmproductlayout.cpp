// The controls of the Purchase window and their places.
#include "purchases/frmproduct.h"

#include "binding/datacontrol.h"
#include "data/tabledescription.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/twips.h"
#include "platform/wrappingbutton.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

using platform::placeTwips;

namespace {

// Every row of the tables below hands a length to setMaxLength, so a box that needs no limit of
// its own passes the largest int.
constexpr int noLengthLimit = std::numeric_limits<int>::max();

// The colour numbers run blue, green, red from the high byte to the low one: 0x000000FF, used for
// Line4 below, is pure red. In a grey the three bytes are equal.
const QColor bandGrey = platform::colorFromBgr(0x00D8D8D8);
const QColor bandEdge = platform::colorFromBgr(0x00808080);

// A painted rectangle or line: it takes no mouse events, so a click on it reaches the window.
void paintedShape(QWidget* parent, const char* name, const QRect& twips, const QColor& fill,
                  const QColor& edge)
{
    // The QRect only carries left, top, width and height in twips; the conversion to pixels is
    // left to addShape.
    platform::addShape(parent, twips.x(), twips.y(), twips.width(), twips.height(), fill, edge)
        ->setObjectName(QString::fromLatin1(name));
}

} // namespace

// Has to run before the other build methods: Qt stacks a later sibling above an earlier one, so
// the bands stay behind the labels and boxes that are added afterwards.
void frmproduct::buildDecoration()
{
    platform::setBackground(this, 0x00C0C0C0);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // Keeps a press on the heading strip from reaching the window, where mousePressEvent would
    // take it for a background click and Form_Click would run the sign check.
    Picture1->setAttribute(Qt::WA_NoMousePropagation);
    placeTwips(Picture1, 0, 0, 7575, 375);
    paintedShape(Picture1, "Shape1", {0, 0, 6855, 375}, platform::colorFromBgr(0x00A0A0A0), bandEdge);
    paintedShape(Picture1, "Shape4", {2520, 45, 1335, 285}, platform::colorFromBgr(0x00E0E0E0), bandEdge);
    // Closes the strip at its bottom edge: 360 + 15 = 375, the height of Picture1.
    paintedShape(Picture1, "Line1", {0, 360, 6855, 15}, bandEdge, bandEdge);
    // Created after Shape4 so that the title is drawn over it; both are centred on the same point,
    // 2640 + 1095 / 2 = 2520 + 1335 / 2 = 3187.5 twips.
    Label1 = new QLabel(QStringLiteral("Purchase"), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(platform::sansFont(12));
    Label1->setAlignment(Qt::AlignCenter);
    placeTwips(Label1, 2640, 0, 1095, 375);

    // The grey bands under the heading, the product fields and the total.
    const struct
    {
        const char* name;
        int left, top, width, height;
    } bands[] = {
        {"Shape2", 60, 525, 6735, 1110},
        {"Shape3", 60, 1650, 1695, 315},
        {"Shape5", 60, 1995, 6735, 360},
        {"Shape6", 60, 2355, 6735, 360},
        {"Shape7", 60, 2715, 6735, 360},
        {"Shape8", 60, 3300, 6735, 720},
        // The total's two bands are as high as the totals button, which lies inside the right one.
        {"Shape9", 60, 4020, 4740, 600},
        {"Shape10", 4860, 4020, 1935, 600},
    };
    for (const auto& band : bands)
        paintedShape(this, band.name, {band.left, band.top, band.width, band.height}, bandGrey, bandEdge);
    // Drawn after the bands, or Shape9 would cover it. It underlines the caption of the total,
    // whose label ends at 4080 + 255 = 4335, just where this line ends (4320 + 15).
    const QColor red = platform::colorFromBgr(0x000000FF);
    paintedShape(this, "Line4", {120, 4320, 3000, 15}, red, red);
}

// Creates boxes 8, 9 and g1, which buildProduct links into the tab order, so it has to run before
// that method.
void frmproduct::buildHeading()
{
    const struct
    {
        // The index into lblLabels and, for 8 and 9, into txtFields as well; StoreBox relies on
        // the store name being 8.
        int label;
        const char* text;
        int labelWidth;
        int top;
        int boxWidth;
        int maxLength;
    } rows[] = {
        {8, "Store name    :", 1335, 600, 3375, 100},
        {9, "Date                     :", 1575, 960, 1335, 100},
        {10, "Time                     :", 1455, 1320, 1335, noLengthLimit},
    };
    for (const auto& row : rows) {
        QLabel* label = lblLabels[row.label] = new QLabel(QString::fromLatin1(row.text), this);
        label->setObjectName(QStringLiteral("lblLabels(%1)").arg(row.label));
        label->setAttribute(Qt::WA_NoMousePropagation);
        placeTwips(label, 120, row.top, row.labelWidth, 255);
        QLineEdit* box = new QLineEdit(this);
        // txtFields has ten slots, 0 to 9, so the box of row 10 is kept in g1. The constructor
        // watches only txtFields, so typing a time does not recompute the total.
        if (row.label == 10) {
            g1 = box;
            box->setObjectName(QStringLiteral("g1"));
        } else {
            txtFields[row.label] = box;
            box->setObjectName(QStringLiteral("txtFields(%1)").arg(row.label));
        }
        box->setMaxLength(row.maxLength);
        label->setBuddy(box);
        placeTwips(box, 1680, row.top, row.boxWidth, 285);
    }

    // The heading has a data control of its own, so moving between products leaves its boxes
    // alone. The boxes are bound here, before the constructor opens the control; saveHeading
    // stores them when the window unloads.
    Data1 = new DataControl(this);
    Data1->setObjectName(QStringLiteral("Data1"));
    Data1->setRecordSource(tables::infoinventaire.tableName());
    Data1->setCaption(QStringLiteral(" "));
    placeTwips(Data1, 5280, 720, 1140, 345);
    Data1->hide();
    Data1->bind(bindLineEdit(txtFields[StoreBox], tables::infoinventaire.field(tables::StoreName)));
    Data1->bind(bindLineEdit(txtFields[9], tables::infoinventaire.field(tables::HeadingDate)));
    Data1->bind(bindLineEdit(g1, tables::infoinventaire.field(tables::HeadingTime)));
}

// Needs the boxes of buildHeading for the tab order, and creates the totals button that
// buildButtons finishes.
void frmproduct::buildProduct()
{
    Label2 = new QLabel(QStringLiteral("Product informations"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAttribute(Qt::WA_NoMousePropagation);
    placeTwips(Label2, 120, 1680, 1575, 255);

    const struct
    {
        // The slot in both lblLabels and txtFields. PriceBox, QuantityBox and TotalBox name slots
        // 5 to 7, and prepareEmptySetForSaving takes all slots below TotalBox for boxes the user
        // types into, so renumbering a row changes what the handlers do.
        int index;
        const char* text;
        QRect label;
        QRect box;
        tables::ProductField field;
        int maxLength;
    } rows[] = {
        {0, "Product Name      :", {120, 2040, 1815, 255}, {1680, 2040, 2175, 285}, tables::ProductName, 100},
        {1, "Product Number:", {4080, 2040, 1335, 255}, {5400, 2040, 1095, 285}, tables::ProductNumber, 50},
        {3,
         "Product category  :",
         {120, 2400, 1815, 255},
         {1680, 2400, 2175, 285},
         tables::ProductCategory,
         100},
        {2,
         "Purchase date:",
         {4080, 2400, 1815, 255},
         {5400, 2400, 1335, 285},
         tables::PurchaseDate,
         noLengthLimit},
        {4,
         "Payment               :",
         {120, 2760, 1815, 255},
         {1680, 2760, 3375, 285},
         tables::KindOfPurchase,
         100},
        {5,
         "Price -kg or by unit-:",
         {120, 3360, 1815, 255},
         {1680, 3360, 1935, 285},
         tables::ProductPrice,
         noLengthLimit},
        {6,
         "Quantity -kg or by unit-:",
         {3720, 3360, 1815, 615},
         {5400, 3360, 1215, 285},
         tables::ProductQuantity,
         noLengthLimit},
        {7,
         "TOTAL PRICE OF THE PRODUCT :",
         {120, 4080, 3135, 255},
         {3360, 4080, 1335, 285},
         tables::ProductTotal,
         noLengthLimit},
    };
    for (const auto& row : rows) {
        QLabel* label = lblLabels[row.index] = new QLabel(QString::fromLatin1(row.text), this);
        label->setObjectName(QStringLiteral("lblLabels(%1)").arg(row.index));
        label->setAttribute(Qt::WA_NoMousePropagation);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Only a label taller than one line of 255 twips wraps; here that is the quantity's, with
        // 615.
        label->setWordWrap(row.label.height() > 255);
        placeTwips(label, row.label.x(), row.label.y(), row.label.width(), row.label.height());
        QLineEdit* box = txtFields[row.index] = new QLineEdit(this);
        box->setObjectName(QStringLiteral("txtFields(%1)").arg(row.index));
        box->setMaxLength(row.maxLength);
        label->setBuddy(box);
        // Both widgets must be placed before the overlap test below, which compares their pixel
        // geometry. At 15 twips to the pixel the quantity label covers pixels 248 to 368 and its
        // box starts at 360, so the right margin becomes 368 - 360 + 3 = 11 and the text stops
        // short of the box.
        placeTwips(box, row.box.x(), row.box.y(), row.box.width(), row.box.height());
        // A label that runs under its box (the quantity's) wraps its text before the box instead.
        if (label->geometry().intersects(box->geometry()) && label->x() < box->x())
            label->setContentsMargins(0, 0, label->geometry().right() - box->x() + 3, 0);
        // Price and quantity are typed amounts; the total is written by its computation. All three
        // show in the regional form.
        const QString field = tables::product.field(row.field);
        if (row.index == PriceBox || row.index == QuantityBox)
            datPrimaryRS->bind(bindAmountLineEdit(box, field));
        else if (row.index == TotalBox)
            datPrimaryRS->bind(bindComputedAmountLineEdit(box, field));
        else
            datPrimaryRS->bind(bindLineEdit(box, field));
    }
    lblLabels[7]->setFont(platform::sansFont(8.25, true));
    // Read-only stops typing but not setText, so startWithZeroTotal can still write its "0" here.
    txtFields[TotalBox]->setReadOnly(true);

    // The tab order follows the boxes as the user reads them.
    const int order[] = {8, 9, 0, 1, 3, 2, 4, 5, 6, 7};
    // Each step links one box to the one before it, which gives 8, 9, g1, 0, 1, 3, 2, 4, 5, 6, 7.
    QWidget* previous = txtFields[order[0]];
    for (int i = 1; i < 10; ++i) {
        QWidget* next = txtFields[order[i]];
        // g1 is not in txtFields, so it is slipped in by hand ahead of the product name, after the
        // date.
        if (order[i] == 0) {
            setTabOrder(previous, g1);
            previous = g1;
        }
        setTabOrder(previous, next);
        previous = next;
    }

    totalOfAllButton = new platform::WrappingButton(QStringLiteral("&Total price of all products"), this);
    totalOfAllButton->setObjectName(QStringLiteral("Command2rgfdg"));
    placeTwips(totalOfAllButton, 4950, 4050, 1755, 540);
    connect(totalOfAllButton, &QPushButton::clicked, this, &frmproduct::totalOfAllButton_Click);

    // Only names the table; the constructor opens the control once the boxes are bound.
    datPrimaryRS->setRecordSource(tables::product.tableName());
    datPrimaryRS->setCaption(QStringLiteral(" Use this bar for naviguate between the products."));
    datPrimaryRS->setToolTip(QStringLiteral("Use this bar for naviguate between the products."));
    datPrimaryRS->setAttribute(Qt::WA_NoMousePropagation);
    // Ends flush with the window's inner height: 5070 + 420 = 5490.
    placeTwips(datPrimaryRS, 0, 5070, 6855, 420);
}

// Runs last, because its final line uses the totals button made in buildProduct.
void frmproduct::buildButtons()
{
    picButtons = new QWidget(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    picButtons->setAttribute(Qt::WA_NoMousePropagation);
    picButtons->setAutoFillBackground(true);
    placeTwips(picButtons, 0, 4680, 6885, 420);

    // Takes the member by reference, so the new button lands in the window's own pointer. The left
    // position counts from picButtons, not from the window.
    auto button = [this](QPushButton*& member, const char* name, const char* caption, int left, int width,
                         void (frmproduct::*handler)()) {
        member = new QPushButton(QString::fromLatin1(caption), picButtons);
        member->setObjectName(QString::fromLatin1(name));
        // Qt lets Enter in a dialog press an auto-default button; without this, Enter in a text
        // box could set off Add or another button.
        member->setAutoDefault(false);
        placeTwips(member, left, 0, width, 300);
        connect(member, &QPushButton::clicked, this, handler);
    };
    button(cmdAdd, "cmdAdd", "&Add", 121, 975, &frmproduct::cmdAdd_Click);
    // The handler is inherited from BoundWindow; a protected member of the base can only be
    // addressed through frmproduct here.
    button(cmdDelete, "cmdDelete", "&Delete", 1200, 975, &frmproduct::cmdDelete_Click);
    button(cmdRefresh, "cmdRefresh", "&Refresh", 2400, 975, &frmproduct::cmdRefresh_Click);
    button(Command1, "Command1", "&List", 3480, 1095, &frmproduct::Command1_Click);
    button(cmdUpdate, "cmdUpdate", "&Update", 4680, 975, &frmproduct::cmdUpdate_Click);
    button(cmdClose, "cmdClose", "&Close", 5760, 975, &frmproduct::cmdClose_Click);
    // This button is not made by the lambda above, so it needs the same setting separately.
    totalOfAllButton->setAutoDefault(false);
}
