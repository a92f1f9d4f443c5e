#include "app/helptexts.h"

#include "balance/balancecolumns.h"

#include <QStringList>

namespace helptexts {

namespace {

QString blanks(int count)
{
    return QString(count, QLatin1Char(' '));
}

} // namespace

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
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString balanceText()
{
    return QStringLiteral("In this section , you will be able to write your budgetary balance .") +
           blanks(261) +
           QStringLiteral("For example, if you decide to write your expenses or your profits, write these "
                          "informations in the BALANCE section .") +
           blanks(186) + QStringLiteral("This section is like a balance sheet and a personal journal.") +
           blanks(186) + balanceSignExplained;
}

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

QString buttonsText()
{
    return QStringLiteral(
        "With Vorn 1.0  you can add, delete, refresh, update informations. But, before to do "
        "these operations , you must know the functions of these buttons :");
}

} // namespace helptexts
