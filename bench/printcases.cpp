// Benchmark case of printing: a recipe of 5 MB printed to a PDF file, laid out and painted whole.
#include "benchcase.h"
#include "platform/messagebox.h"
#include "platform/printservice.h"
#include "recipes/recipereports.h"

#include <QDir>
#include <QFileInfo>

namespace {

// About 64,000 lines of 80 characters, a few of them long enough to wrap.
QString recipeOfFiveMegabytes()
{
    QString text;
    const qsizetype size = 5 * 1024 * 1024;
    text.reserve(size + 200);
    for (int line = 1; text.size() < size; ++line) {
        text += QStringLiteral("Step %1: stir the onions gently over a low heat until they are golden.")
                    .arg(line, 6, 10, QChar(u'0'));
        if (line % 50 == 0)
            text += QStringLiteral(" Then taste, season with salt and pepper, and let it rest a little "
                                   "while the oven heats, before the next step.");
        text += QStringLiteral("\r\n");
    }
    return text;
}

QString printRecipeCase(const QString& databasePath)
{
    const QString pdf = QFileInfo(databasePath).dir().filePath(QStringLiteral("recipe.pdf"));
    QString failure;
    platform::setMessageRecorder([&failure](const QString& text, platform::MessageButtons) {
        failure = text;
        return platform::MessageAnswer::Ok;
    });
    platform::setPrintToPdfForTests(pdf);
    const Recipe recipe{QStringLiteral("Onion soup"), QStringLiteral("12/22/2026"),
                        QStringLiteral("12:00:00"), QStringLiteral("4 onions\r\n1 l broth"),
                        recipeOfFiveMegabytes()};
    platform::printReport(recipeReport(recipe), QStringLiteral("Recipe"), nullptr);
    const qint64 bytes = QFileInfo(pdf).size();
    QFile::remove(pdf);
    return failure.isEmpty() ? QStringLiteral("%1 KiB of PDF").arg(bytes / 1024) : failure;
}

} // namespace

QList<BenchCase> printCases()
{
    BenchCase recipe;
    recipe.name = QStringLiteral("print 5 MB recipe to PDF");
    recipe.table = QStringLiteral("recipes");
    recipe.run = printRecipeCase;
    return {recipe};
}
