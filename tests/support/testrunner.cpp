#include "testrunner.h"

#include "platform/application.h"

#include <QMetaMethod>
#include <QTest>
#include <cstdio>
#include <memory>

namespace {

// Qt Test's options that take a value, so that the value is not taken for a function name.
bool isOptionWithValue(const QString& argument)
{
    static const QStringList options = {QStringLiteral("-o"),          QStringLiteral("-maxwarnings"),
                                        QStringLiteral("-eventdelay"), QStringLiteral("-keydelay"),
                                        QStringLiteral("-mousedelay"), QStringLiteral("-seed"),
                                        QStringLiteral("-repeat"),     QStringLiteral("-platform")};
    return options.contains(argument);
}

bool hasFunction(const QObject& test, const QString& argument)
{
    // "sums:empty" is looked up as "sums", while the caller passes the full argument on.
    const QString name = argument.section(u':', 0, 0);
    const QMetaObject* meta = test.metaObject();
    // Starting at methodOffset leaves out what QObject declares, so "deleteLater" is not taken for
    // a test function.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (QString::fromLatin1(meta->method(i).name()) == name)
            return true;
    }
    return false;
}

// What Qt Test takes for a test function: a private slot without arguments, not a _data function
// nor one of the four that frame the tests.
bool isTestFunction(const QMetaMethod& method)
{
    static const QList<QByteArray> framing = {"initTestCase", "cleanupTestCase", "init", "cleanup"};
    return method.access() == QMetaMethod::Private && method.methodType() == QMetaMethod::Slot &&
           method.parameterCount() == 0 && method.returnType() == QMetaType::Void &&
           !method.name().endsWith("_data") && !framing.contains(method.name());
}

// The test functions of the class, in their order, but those left out.
QStringList functionsBut(const QObject& test, const QStringList& leftOut)
{
    QStringList functions;
    const QMetaObject* meta = test.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        if (isTestFunction(method) && !leftOut.contains(name))
            functions << name;
    }
    return functions;
}

struct CommandLine
{
    QStringList options;   // the program name first
    QStringList functions; // as named, tags included
    QStringList leftOut;   // the functions of -except options
};

CommandLine splitCommandLine(const QStringList& arguments)
{
    CommandLine line{{arguments.value(0)}, {}, {}};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("-except") && i + 1 < arguments.size()) {
            line.leftOut << arguments[++i];
        } else if (arguments[i].startsWith(u'-')) {
            line.options << arguments[i];
            if (isOptionWithValue(arguments[i]) && i + 1 < arguments.size())
                line.options << arguments[++i];
        } else {
            line.functions << arguments[i];
        }
    }
    return line;
}

} // namespace

int runTestClasses(int argc, char** argv, const QList<TestClassMaker>& classes)
{
    platform::Application application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true); // as QTEST_MAIN does
    const CommandLine line = splitCommandLine(QCoreApplication::arguments());
    // Functions named on the command line win over -except.
    QStringList unclaimed = line.functions.isEmpty() ? line.leftOut : line.functions;
    int failures = 0;
    for (const TestClassMaker make : classes) {
        const std::unique_ptr<QObject> test(make());
        QStringList functions;
        for (const QString& function : line.functions) {
            if (hasFunction(*test, function)) {
                functions << function;
                unclaimed.removeAll(function);
            }
        }
        if (!line.functions.isEmpty() && functions.isEmpty())
            continue;
        if (line.functions.isEmpty()) {
            QStringList leftOutHere;
            for (const QString& function : line.leftOut) {
                if (hasFunction(*test, function)) {
                    leftOutHere << function;
                    unclaimed.removeAll(function);
                }
            }
            if (!leftOutHere.isEmpty()) {
                functions = functionsBut(*test, leftOutHere);
                if (functions.isEmpty())
                    continue;
            }
        }
        failures += QTest::qExec(test.get(), line.options + functions);
    }
    for (const QString& function : std::as_const(unclaimed)) {
        std::fprintf(stderr, "No test class has the function %s\n", qPrintable(function));
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
