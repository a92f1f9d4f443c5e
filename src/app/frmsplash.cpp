/*
 * Shows a borderless start-up window and replaces it with the main window. Two paths lead there,
 * the timer and the carriage return key, and both go through handOver, where a flag lets only the
 * first one act. The window deletes itself on closing, so it must be created with new.
 */
#include "app/frmsplash.h"

#include "app/debut.h"
#include "app/disclaimer.h"
#include "app/shapes.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/twips.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

using platform::addLabel;
using platform::placeTwips;
using platform::setBackground;
using platform::setTextColor;

// The order matters: client must exist before buildControls fills it, and buildControls must
// create Timer1 before Form_Load starts it. At 96 dots per inch the inner area is 409 by 273
// pixels, and the window 411 by 275 with its border.
frmSplash::frmSplash(QWidget* parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    // A single border and no title bar: no caption, no control box, no minimise or maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint);
    setWindowTitle(QString());
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::sansFont(8.25));
    // The window manager draws no border on a window without a title bar, so the screen draws its
    // own single border around the inner area.
    const QSize inner(platform::twipsToPixels(6135), platform::twipsToPixels(4095));
    setFixedSize(inner + QSize(2 * borderWidth, 2 * borderWidth));
    client = new QWidget(this);
    client->setGeometry(borderWidth, borderWidth, inner.width(), inner.height());
    setBackground(client, 0x00C0C0C0);
    // Key preview: no control takes the focus, so every key reaches the window's own handler.
    setFocusPolicy(Qt::StrongFocus);
    buildControls();
    Form_Load();
    centerOnScreen();
}

void frmSplash::buildControls()
{
    Frame5 = new QFrame(client);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setFrameStyle(QFrame::Box | QFrame::Sunken);
    placeTwips(Frame5, -240, -120, 6255, 4815);

    Picture5 = new QFrame(Frame5);
    Picture5->setObjectName(QStringLiteral("Picture5"));
    setBackground(Picture5, 0x00C0C0C0);
    // The offsets add up: within client this box starts at -240 + 360 = 120 across and -120 - 240
    // = -360 down. Its top 360 twips are therefore cut off and its bottom falls at 4095, the inner
    // height. A child placed at 840 appears at 480.
    placeTwips(Picture5, 360, -240, 5895, 4455);

    Picture3 = new QFrame(Picture5);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    placeTwips(Picture3, 120, 840, 1935, 2415);

    Picture4 = new QWidget(Picture3);
    Picture4->setObjectName(QStringLiteral("Picture4"));
    placeTwips(Picture4, 120, 0, 1815, 2415);
    addLogoShapes(Picture4);

    // Element 0 of Label1 is left null, so a loop over the array has to skip it.
    Label1[1] = addLogoText(Picture4, QStringLiteral("Label1(1)"), QStringLiteral("Vorn"),
                            platform::serifFont(18), 360, 600, 975, 495);
    Label1[2] = addLogoText(Picture4, QStringLiteral("Label1(2)"), QStringLiteral("1.0"),
                            platform::serifFont(14.25), 600, 1200, 975, 495);

    lblProductName = addLabel(Picture5, QStringLiteral("lblProductName"), QStringLiteral("Vorn 1.0"), 3120,
                              840, 2595, 825);
    QFont productFont = platform::serifFont(36);
    productFont.setItalic(true);
    lblProductName->setFont(productFont);
    setTextColor(lblProductName, 0x00800000);
    setBackground(lblProductName, 0x00C0C0C0);
    // Wrapping is switched off and the font set before adjustSize, because both affect the size it
    // computes.
    lblProductName->setWordWrap(false);
    lblProductName->adjustSize(); // sized to its text, on one line

    Label5 =
        addLabel(Picture5, QStringLiteral("Label5"), QStringLiteral("Version 1.0"), 4680, 2040, 1215, 255);
    Label5->setFont(platform::sansFont(9.75));

    lblWarning = addLabel(Picture5, QStringLiteral("lblWarning"), disclaimerText, 120, 3480, 5775, 1995);
    setTextColor(lblWarning, 0x00404040);

    // Created without starting; the timer repeats by default, so handOver has to stop it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
}

void frmSplash::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    // A one-pixel pen draws a rectangle one pixel larger than its size, so it is reduced by one to
    // keep the right and bottom lines inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void frmSplash::Form_Load()
{
    Timer1->start(handOverMs);
}

// Keys that produce no text, such as the arrows, or more than one character are passed on as 0,
// which Form_KeyPress ignores.
void frmSplash::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    Form_KeyPress(text.size() == 1 ? text.at(0).unicode() : 0);
}

// 13 is the carriage return that the Enter key produces.
void frmSplash::Form_KeyPress(int keyAscii)
{
    if (keyAscii == 13)
        handOver();
}

void frmSplash::Timer1_Timer()
{
    handOver();
}

// The flag is set before anything else, so a key press and a timeout close together cannot create
// two main windows. Deletion on close is deferred to the event loop, so the object still exists
// for the rest of this method. The main window is created without a parent and does not depend on
// this one.
void frmSplash::handOver()
{
    if (handedOver)
        return;
    handedOver = true;
    Timer1->stop();
    close();
    auto* mainWindow = new debut;
    mainWindow->show();
}
