// Runs the test classes of the balance folder in one program. Test functions named on the command
// line run in the class that has them.
#include "balancetests.h"

#include <QApplication>
#include <QLocale>
#include <QMetaMethod>
#include <QTest>
#include <memory>

namespace {

bool isOptionWithValue(const QString& argument)
{
    return argument == QLatin1String("-o") || argument == QLatin1String("-maxwarnings") ||
           argument == QLatin1String("-eventdelay") || argument == QLatin1String("-keydelay") ||
           argument == QLatin1String("-mousedelay");
}

bool hasFunction(const QObject& test, const QString& argument)
{
    const QString name = argument.section(u':', 0, 0);
    const QMetaObject* meta = test.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (QString::fromLatin1(meta->method(i).name()) == name)
            return true;
    }
    return false;
}

// The command line for one class: the options, and the function names that class has. Empty when
// functions were named and none is the class's.
QStringList argumentsFor(const QObject& test, const QStringList& all)
{
    QStringList options{all.first()};
    QStringList functions;
    bool anyNamed = false;
    for (qsizetype i = 1; i < all.size(); ++i) {
        if (all[i].startsWith(u'-')) {
            options << all[i];
            if (isOptionWithValue(all[i]) && i + 1 < all.size())
                options << all[++i];
        } else {
            anyNamed = true;
            if (hasFunction(test, all[i]))
                functions << all[i];
        }
    }
    if (anyNamed && functions.isEmpty())
        return {};
    return options + functions;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList all = QCoreApplication::arguments();
    int failures = 0;
    for (auto make : {newGenerationTest, newWindowTest, newSheetTest}) {
        const std::unique_ptr<QObject> test(make());
        const QStringList arguments = argumentsFor(*test, all);
        if (!arguments.isEmpty())
            failures += QTest::qExec(test.get(), arguments);
    }
    return failures == 0 ? 0 : 1;
}
