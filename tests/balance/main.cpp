// Runs the test classes of the balance folder in one program.
#include "balancetests.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    int failures = 0;
    for (auto make : {newGenerationTest, newWindowTest, newSheetTest}) {
        const std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
