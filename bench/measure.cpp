/*
 * Times a command run as a child process and turns printed results into a form that can be
 * compared and shown. The child writes to a file, which is read back whole once it has ended.
 * Result text is normalized first, since shortening a long result relies on its cells being joined
 * by '|'.
 */
#include "measure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

Timing timeProcess(const QStringList& command, const QString& outputFile)
{
    // Text still buffered here would be copied into the child by fork and could be written twice.
    std::fflush(stdout);
    std::vector<QByteArray> arguments;
    for (const QString& argument : command)
        arguments.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray output = outputFile.toUtf8();
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen(output.constData(), "w", stdout))
            _exit(126);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails; the nonzero status leaves exited false.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Timing timing{static_cast<double>(timer.nsecsElapsed()) / 1e6, usage.ru_maxrss, QString(),
                  WIFEXITED(status) && WEXITSTATUS(status) == 0};
    QFile file(outputFile);
    if (file.open(QIODevice::ReadOnly))
        timing.output = QString::fromUtf8(file.readAll());
    return timing;
}

namespace {

// A number in the stored form: "7.50" and "7.5" are the same result.
QString storedForm(QString text)
{
    text = text.trimmed();
    // The point is required, so "100" keeps its zeros, while "-0.00" is cut to "-0" and then
    // becomes "0".
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+\\.[0-9]*$"));
    if (number.match(text).hasMatch()) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

} // namespace

QString normalized(const QString& result)
{
    // Trimming first keeps a final newline from adding an empty cell: "7.50\n2.0\n" gives "7.5|2".
    QStringList fields = result.trimmed().split(QRegularExpression(QStringLiteral("[|\n]")));
    for (QString& field : fields)
        field = storedForm(field);
    return fields.join(u'|');
}

QString outputLine(const QString& output, const QString& key)
{
    for (const QString& line : output.split(u'\n')) {
        // Matching the tab too keeps a key from matching a longer one that begins with it.
        if (line.startsWith(key + u'\t'))
            return line.mid(key.size() + 1);
    }
    return {};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return 0;
    // With four values middle is 2, so the elements at 1 and 2 are averaged.
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString shownResult(const QString& normalizedResult)
{
    const QStringList values = normalizedResult.split(u'|');
    return values.size() > 4 ? QStringLiteral("%1 values, the last %2").arg(values.size()).arg(values.last())
                             : normalizedResult;
}
