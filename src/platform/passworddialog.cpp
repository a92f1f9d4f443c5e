#include "platform/passworddialog.h"

#include "platform/messagebox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QVBoxLayout>

namespace platform {

PasswordDialog::PasswordDialog(const QString& book, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(applicationTitle);
    auto* about = new QLabel(QStringLiteral("The server of the %1 asks for your password.").arg(book));
    about->setObjectName(QStringLiteral("lblBook"));
    about->setWordWrap(true);
    about->setTextFormat(Qt::PlainText);
    auto* prompt = new QLabel(QStringLiteral("&Password:"));
    txtPassword = new QLineEdit;
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    // No letter shown, none copied out, none kept by an input method.
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setAccessibleName(QStringLiteral("Password"));
    prompt->setBuddy(txtPassword);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttons"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(about);
    layout->addWidget(prompt);
    layout->addWidget(txtPassword);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(buttons, &QDialogButtonBox::accepted, this, &PasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PasswordDialog::reject);
    txtPassword->setFocus();
}

QByteArray PasswordDialog::takePassword()
{
    const QByteArray password = txtPassword->text().toUtf8();
    txtPassword->clear();
    return password;
}

std::optional<QByteArray> askPasswordInWindow(const QString& book)
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return std::nullopt;
    PasswordDialog dialog(book, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) {
        dialog.takePassword();
        return std::nullopt;
    }
    return dialog.takePassword();
}

} // namespace platform
