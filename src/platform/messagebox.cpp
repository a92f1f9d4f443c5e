#include "platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

MessageRecorder& recorder()
{
    static MessageRecorder instance;
    return instance;
}

} // namespace

void setMessageRecorder(MessageRecorder newRecorder)
{
    recorder() = std::move(newRecorder);
}

MessageAnswer showMessage(const QString& text, MessageButtons buttons)
{
    if (recorder())
        return recorder()(text, buttons);

    QMessageBox box(QMessageBox::NoIcon, applicationTitle, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // The progress windows bear the same title: the role tells a message from them to the window
    // manager and to scripts that answer it.
    box.setWindowRole(QStringLiteral("message"));
    if (buttons == MessageButtons::YesNo) {
        box.addButton(QMessageBox::Yes);
        box.setDefaultButton(box.addButton(QMessageBox::No));
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    if (buttons == MessageButtons::KeepTheirsOrWriteOver) {
        QPushButton* keep = box.addButton(QObject::tr("&Keep theirs"), QMessageBox::ActionRole);
        QPushButton* over = box.addButton(QObject::tr("&Write over"), QMessageBox::ActionRole);
        box.setDefaultButton(box.addButton(QMessageBox::Cancel));
        box.exec();
        if (box.clickedButton() == keep)
            return MessageAnswer::KeepTheirs;
        return box.clickedButton() == over ? MessageAnswer::WriteOver : MessageAnswer::Cancel;
    }
    box.addButton(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

} // namespace platform
