/*
 * Builds the wording of the Help window's pages, one function to a page, each putting its QString
 * together from literals at every call. The functions keep no state and can be called in any
 * order. Two kinds of layout are used: runs of blanks from a shared helper, whose effect depends
 * on word wrap, and written line breaks, which hold at any width. Menu names, shortcuts and
 * figures are typed in by hand here, so a change to them elsewhere has to be repeated in these
 * texts.
 */
#include "app/helptexts.h"

#include "balance/balancecolumns.h"

#include <QStringList>

namespace helptexts {

namespace {

// Gives a run of count spaces, or an empty string for 0. Where a run breaks the line depends on
// the width and font of the label that shows it, so a count stands for no fixed number of lines;
// look at the page again after changing either.
QString blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

} // namespace

// Each entry is one line of the text box, padded by its own blanks: "restaurant." has 11
// characters, so with 109 blanks that line is 120 long.
QString aboutText()
{
    const QStringList lines = {
        QStringLiteral("Vorn 1.0 helps you prepare meals at home or at work, like a"),
        QStringLiteral("restaurant.") + blanks(109),
        blanks(1),
        QStringLiteral("This program was created in 1999.") + blanks(10),
        QStringLiteral("(if you want to see now the README file please click on the BUTTON "),
        QStringLiteral("-README.TXT-)") + blanks(99),
        blanks(14),
        blanks(11),
        QStringLiteral("Vorn 1.0 gives the opportunity to manage a personal balance, the recipes, or "),
        QStringLiteral("the budget for purchase.") + blanks(52),
        blanks(25),
    };
    // join puts the separator only between entries, so the last line gets its own here: 11
    // entries, 11 line ends.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The closing sentence is the shared constant balanceSignExplained, so rewording that constant
// changes this page too.
QString balanceText()
{
    return QStringLiteral("In this section , you will be able to write your budgetary balance .") +
           blanks(261) +
           QStringLiteral("For example, if you decide to write your expenses or your profits, write these "
                          "informations in the BALANCE section .") +
           blanks(186) + QStringLiteral("This section is like a balance sheet and a personal journal.") +
           blanks(186) + balanceSignExplained;
}

// The teaspoon, tablespoon and cup sizes are plain text, not read from the cost calculation.
QString recipesText()
{
    return QStringLiteral("In this section, you will be able to write your favourite recipes.") +
           blanks(158) +
           QStringLiteral("With RECIPES , you can also see the list of your recipes by pressing on the "
                          "\"LIST\" section.") +
           blanks(228) +
           QStringLiteral("The fonctions of other buttons were described in the BUTTONS help section.") +
           QStringLiteral("\n\nCost (Ctrl+K): a teaspoon is 5 ml, a tablespoon 15 ml, a cup 250 ml (tsp, "
                          "tbsp, cup; TL, EL, Tasse; c. à c., c. à s., tasse); a pinch or a dash is listed, "
                          "not costed.");
}

QString purchaseText()
{
    return QStringLiteral(
               "In this section, you can write the purchase that you do during the week - end for do "
               "the meals.") +
           blanks(352) + QStringLiteral("This section likes an invoice, but it is not a real invoice.") +
           blanks(294) +
           QStringLiteral("The invoice of this section helps you to make future projections of your "
                          "expenses for the meals.") +
           blanks(7) +
           QStringLiteral("\n\nAmounts: a comma or a period before other than three digits is the decimal "
                          "separator everywhere (1,5 and 1.5 are the same); before three digits (1,500) "
                          "your regional settings say whether it is thousands or decimals.");
}

// Ends with a colon because the pictured buttons follow directly below it.
QString buttonsText()
{
    return QStringLiteral(
        "With Vorn 1.0  you can add, delete, refresh, update informations. But, before to do "
        "these operations , you must know the functions of these buttons :");
}

// Uses line breaks only, with no runs of blanks, so its paragraphs stay apart at any label width.
QString menuText()
{
    return QStringLiteral(
        "Recipes > Week's menu: type the beginning of a recipe's name, choose it, write its Factor (how many "
        "times it is made: 1, 2, or a half written as your regional settings write it) and click Add to "
        "menu. Ctrl+M in the Recipe window or the recipe list puts that recipe on the menu at once.\n\n"
        "The shopping list adds up what the recipes need. Tick a line's Bought box when you have it; the "
        "ticks are kept. To purchase... adds the ticked lines to the purchases, dated today, and clears "
        "their ticks. Print, Copy and Export as CSV... give the list on paper, on the clipboard or in a "
        "file.\n\n"
        "Priced per... says how a product's price is meant: per kilogram, per litre or per piece. Not set, "
        "it is taken from the line's unit and marked (assumed).");
}

// The sample dates are chosen to show the rule: 01/12/2026 is 1 December when read day first, but
// 12 January where the month comes first.
QString reportsText()
{
    return QStringLiteral(
        "The Reports menu: Spending by month, Spending by category (From and To, empty for no limit, "
        "then Show), Price history of a product (its name, then Show) and Balance over time. Beside "
        "each chart a table gives the exact figures.\n\n"
        "Save picture... keeps the chart as PNG or SVG, Export figures... writes the figures to a CSV "
        "file, Print... prints the chart and its figures or makes a PDF, Copy puts the table on the "
        "clipboard.\n\n"
        "Dates are read one way everywhere: 2026-12-01 and 01.12.2026 in every locale, 01/12/2026 day "
        "first (month first where your regional settings put the month first).\n\n"
        "Without a window: vorn --report spending-by-month OUT.csv (vorn --help lists the reports).");
}

} // namespace helptexts
