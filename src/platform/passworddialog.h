#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <optional>

class QLineEdit;

namespace platform {

// The window that asks for the password of a book on a server, when the server wants one and
// none was found in the user's own places (~/.pgpass, PGPASSFILE, PGPASSWORD): the book named, a
// box that shows no letter typed, OK and Cancel. Its objectName is "passwordDialog", the box's
// "txtPassword".
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PasswordDialog(const QString& book, QWidget* parent = nullptr);
    // The password typed; the box is emptied as it is taken.
    QByteArray takePassword();

private:
    QLineEdit* txtPassword = nullptr;
};

// Shows the window modal and gives the password typed, or nothing on Cancel. Off the windows'
// thread (a connection of a background job) nothing can be asked, and nothing is given.
std::optional<QByteArray> askPasswordInWindow(const QString& book);

} // namespace platform
