#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {

// KeepTheirsOrWriteOver: a record another program changed meanwhile; Cancel is the default and
// the Escape key.
enum class MessageButtons { Ok, YesNo, KeepTheirsOrWriteOver };
enum class MessageAnswer { Ok, Yes, No, KeepTheirs, WriteOver, Cancel };

// The application's title, the caption of every message box.
inline const QString applicationTitle = QStringLiteral("Vorn");

// Every message of the program goes through here: a modal box with the text, no icon, the
// application title as caption; the caller waits until the user answers. With YesNo, No is the
// default button.
MessageAnswer showMessage(const QString& text, MessageButtons buttons = MessageButtons::Ok);

// Tests install a recorder that sees every message instead of a box and gives the answer.
using MessageRecorder = std::function<MessageAnswer(const QString& text, MessageButtons buttons)>;
void setMessageRecorder(MessageRecorder recorder);

} // namespace platform
