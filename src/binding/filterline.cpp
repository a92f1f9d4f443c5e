/*
 * Builds a search line whose changes reach its owner through the one callback onChanged. Typing
 * goes through changedSoon and a single-shot timer, while Enter, Escape and the clearing button
 * lead to changedNow, which stops the timer so that a waiting report does not follow as a second
 * one.
 */
#include "binding/filterline.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Long enough to type a word without a search per letter on a long list.
constexpr int pauseMs = 400;
} // namespace

FilterLine::FilterLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("filterLine"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);
    layout = new QHBoxLayout;
    layout->setSpacing(4);
    partsRow = new QHBoxLayout;
    partsRow->setSpacing(4);
    rows->addLayout(layout);
    rows->addLayout(partsRow);
    filterLabel = new QLabel(tr("F&ilter:"), this);
    filterText = new QLineEdit(this);
    filterText->setObjectName(QStringLiteral("filterText"));
    filterText->setClearButtonEnabled(true);
    filterText->setPlaceholderText(tr("text in any field"));
    filterText->installEventFilter(this);
    filterLabel->setBuddy(filterText);
    showAll = new QPushButton(tr("Show &all"), this);
    showAll->setObjectName(QStringLiteral("showAll"));
    // In a dialog, an auto-default button could be pressed by Enter in the text and clear the
    // filter just typed.
    showAll->setAutoDefault(false);
    layout->addWidget(filterLabel);
    layout->addWidget(filterText, 1);
    layout->addWidget(showAll);

    pause.setSingleShot(true);
    pause.setInterval(pauseMs);
    connect(&pause, &QTimer::timeout, this, &FilterLine::changedNow);
    connect(filterText, &QLineEdit::textChanged, this, &FilterLine::changedSoon);
    connect(filterText, &QLineEdit::returnPressed, this, &FilterLine::changedNow);
    connect(showAll, &QPushButton::clicked, this, &FilterLine::clear);
}

QString FilterLine::text() const
{
    return filterText->text();
}

void FilterLine::addPart(QLabel* label, QWidget* part, std::function<void()> clearPart)
{
    label->setParent(this);
    part->setParent(this);
    label->setBuddy(part);
    partsRow->addWidget(label);
    partsRow->addWidget(part, 1);
    clearParts << std::move(clearPart);
}

void FilterLine::changedSoon()
{
    // Starting a running timer begins its interval again: letters typed at 0, 200 and 300 ms give
    // one report, at about 700 ms.
    pause.start();
}

void FilterLine::changedNow()
{
    pause.stop();
    if (onChanged)
        onChanged();
}

void FilterLine::clear()
{
    // Emptying the line unblocked would start the pause through textChanged; changedNow below
    // reports once the parts are cleared too.
    const QSignalBlocker quiet(filterText);
    filterText->clear();
    for (const auto& clearPart : clearParts)
        clearPart();
    changedNow();
}

bool FilterLine::eventFilter(QObject* watched, QEvent* event)
{
    // With the line already empty, Escape is not consumed here and keeps its usual effect, such as
    // closing a dialog.
    if (watched == filterText && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !filterText->text().isEmpty()) {
        filterText->clear();
        changedNow();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
