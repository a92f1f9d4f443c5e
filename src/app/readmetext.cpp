/*
 * Puts the read-me text together as a list of lines and joins them into one string, taking the
 * warning from the shared disclaimer lines.
 */
#include "app/readmetext.h"

#include "app/disclaimer.h"

#include <QStringList>

QString readmeText()
{
    QStringList lines;
    // An empty string in the list becomes an empty line in the text.
    lines << QStringLiteral("VORN 1.0") << QString();
    lines << QStringLiteral("WARNING") << QString(15, QLatin1Char('-'));
    // Appending a list adds its entries one by one, so each disclaimer line stays a line of its
    // own.
    lines << disclaimerReadmeLines;
    lines << QString() << QString();
    lines << QStringLiteral("Description:") << QString(17, QLatin1Char('-'));
    // With tab stops every eight columns, this 20-character label and one tab reach column 24, as
    // do the 5 characters of the next label and its three tabs, so the two values line up.
    lines << QStringLiteral("Name of the program:\tVorn 1.0");
    lines << QStringLiteral("DATE:\t\t\t1999");
    lines << QString();
    lines << QStringLiteral("Vorn 1.0 was made for the people who prepare meals at home or at their")
          << QStringLiteral("work place, such as a restaurant.");
    lines << QStringLiteral("Vorn 1.0 gives the opportunity to manage personal finance in ")
          << QStringLiteral("a balance sheet (debit, credit and balance).")
          << QStringLiteral("You have also with Vorn 1.0 a recipes section and a purchase ")
          << QStringLiteral("section. ")
          << QStringLiteral("In the recipes section, you can write your preferred recipes, ")
          << QStringLiteral("and you can also print a list of your recipes. ")
          << QStringLiteral("In purchase section you can compute the cost of your recipes easily. ");
    lines << QString();
    lines << QStringLiteral("INSTALLATION:") << QString(23, QLatin1Char('-'));
    lines << QStringLiteral("For installation, please execute these instructions:") << QString();
    lines << QStringLiteral("0- Unpack the distribution archive into a temporary directory.")
          << QStringLiteral("1- Find the SETUP.EXE file") << QStringLiteral("2- Execute the SETUP.EXE file")
          << QStringLiteral("3- Follow the installation instructions.");
    // Line ends go only between entries, so the text does not finish with one.
    return lines.join(QStringLiteral("\r\n"));
}
