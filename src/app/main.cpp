#include "app/frmsplash.h"
#include "platform/application.h"

int main(int argc, char* argv[])
{
    platform::Application application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    // Nothing runs before the start-up screen; it shows the main window when it hands over.
    auto* splash = new frmSplash;
    splash->show();
    return QApplication::exec();
}
