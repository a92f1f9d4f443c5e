#pragma once

#include "data/decimal.h"

#include <QString>
#include <optional>

class QLineEdit;

// The messages of the price checks.
namespace priceMessages {
inline const QString enterPriceAndQuantityToAdd =
    QStringLiteral("You must enter the price and the quantity of the product ! ");
inline const QString enterPriceAndQuantity =
    QStringLiteral("You must enter the price and the quantity of the product.");
inline const QString enterDecimals = QStringLiteral("You must enter decimal for the price and the category.");
} // namespace priceMessages

// The Purchase window's price box, quantity box and the locked total box.
struct PriceBoxes
{
    QLineEdit* price;
    QLineEdit* quantity;
    QLineEdit* total;
};

// Reads a box's text as an exact decimal, as amounts are typed (data/regionalamount.h: "1,5" and
// "1.5" alike under every locale), blanks around the number ignored. Empty text, text that is not
// a number and numbers out of range give nullopt.
std::optional<Decimal> readDecimal(const QString& text);

// True when the price box or the quantity box is empty (a box of blanks is not empty).
bool priceOrQuantityEmpty(const PriceBoxes& boxes);

enum class Signs { Unreadable, Negative, NotNegative };

// Reads the price, then the quantity, and only then compares: a negative price beside a
// quantity that is not a number is Unreadable.
Signs readSigns(const QString& price, const QString& quantity);

// The sign check of the buttons: false when price or quantity cannot be read; shows the sign
// message when either is below 0, and passes then.
bool signCheck(const PriceBoxes& boxes);

// Price times quantity in the stored form of a total (" 7.5", "-6"); nullopt when either cannot be
// read or the product is out of range.
std::optional<QString> totalText(const QString& price, const QString& quantity);

// The total computation: writes price times quantity into the total box, in the regional form
// (" 7,5" in German, stored " 7.5"); false (and the box keeps its text) when it cannot.
bool computeTotal(const PriceBoxes& boxes);

// Why a price or a quantity that was typed cannot be taken, in words, with the box to correct:
// the box names itself and the form amounts are read in under the regional settings. nullopt when
// both read and their product fits (an empty box is the presence check's to report).
struct AmountProblem
{
    QLineEdit* box;
    QString message;
};
std::optional<AmountProblem> amountProblem(const PriceBoxes& boxes);
