/*
 * Lays out a small window with a logo, product texts, an etched line and an OK button, all built
 * once in the constructor. Showing it centres it on its owner, and the button closes it through
 * unload(). Child widgets overlap in places, so the order in which they are made decides what is
 * seen.
 */
#include "app/frmabout.h"

#include "app/disclaimer.h"
#include "app/shapes.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/twips.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

using platform::addLabel;
using platform::colorFromBgr;
using platform::placeTwips;
using platform::twipsToPixels;

frmAbout::frmAbout(QWidget* owner) : platform::Form(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Vorn 1.0"));
    setFont(platform::sansFont(8.25));
    setInnerSizeTwips(5460, 3930);
    buildControls();
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored. Centring is skipped then, so the window stays where the user had moved it.
void frmAbout::showEvent(QShowEvent* event)
{
    platform::Form::showEvent(event);
    // Centred on its owner, the main window, each time it is shown.
    if (!event->spontaneous())
        centerOnOwner();
}

void frmAbout::buildControls()
{
    const QColor white = colorFromBgr(0x00FFFFFF);
    const QColor grey = colorFromBgr(0x00808080);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    placeTwips(Picture1, 240, 240, 1695, 2295);
    // The shapes go in before the two texts, which are then stacked above them.
    addLogoShapes(Picture1);
    Label3 = addLogoText(Picture1, QStringLiteral("Label3"), QStringLiteral("VORN"),
                         platform::serifFont(15.75), 360, 480, 975, 375);
    Label2 = addLogoText(Picture1, QStringLiteral("Label2"), QStringLiteral("1.0"),
                         platform::serifFont(15.75), 600, 960, 495, 375);

    lblTitle = addLabel(this, QStringLiteral("lblTitle"), QStringLiteral("Vorn 1.0"), 2280, 480, 2085, 480);
    lblTitle->setFont(platform::serifFont(21.75));
    lblVersion =
        addLabel(this, QStringLiteral("lblVersion"), QStringLiteral("Version 1.0 "), 2280, 1200, 3885, 225);
    lblDescription = addLabel(this, QStringLiteral("lblDescription"),
                              QStringLiteral("Vorn 1.0  was created  in 1999 ."), 2280, 1920, 3165, 570);

    // An etched separator: a white line two pixels wide under a grey one, from 240 to 5280 twips.
    const int left = twipsToPixels(240);
    const int top = twipsToPixels(2760);
    const int width = twipsToPixels(5280) - left;
    // White is made first and grey second, at the same place: grey covers the upper of the two
    // pixel rows and leaves the lower one white.
    Line1[1] = new platform::Shape(this, white, white);
    Line1[1]->setGeometry(left, top, width, 2);
    Line1[0] = new platform::Shape(this, grey, grey);
    Line1[0]->setGeometry(left, top, width, 1);
    Line1[0]->setObjectName(QStringLiteral("Line1(0)"));
    Line1[1]->setObjectName(QStringLiteral("Line1(1)"));

    // The label ends at 240 + 3870 = 4110 twips, 150 beyond the button's left edge at 3960. At 96
    // dots per inch its last pixel is 273 and the button starts at 264, so the right margin set
    // below is 273 - 264 + 4 = 13 pixels, which leaves a gap of 3 before the button.
    lblDisclaimer = addLabel(this, QStringLiteral("lblDisclaimer"), disclaimerText, 240, 3000, 3870, 825);
    for (QLabel* label : {lblTitle, lblDescription, lblDisclaimer})
        platform::setTextColor(label, 0x00000000);
    // The label reaches under the OK button; its text wraps before the button so none is hidden.
    lblDisclaimer->setContentsMargins(0, 0, lblDisclaimer->geometry().right() - twipsToPixels(3960) + 4, 0);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    placeTwips(cmdOK, 3960, 3120, 1260, 345);
    cmdOK->setDefault(true);
    // The same button is registered for both roles, so both keys take the path of a click and end
    // in cmdOK_Click.
    setDefaultButton(cmdOK);
    setCancelButton(cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
}

void frmAbout::cmdOK_Click()
{
    unload();
}
