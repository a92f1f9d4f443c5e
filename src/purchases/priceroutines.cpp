/*
 * Turns the texts of the price, quantity and total boxes into exact decimals and back. The sign
 * check, the total and the explanation of a bad amount all read through readDecimal, so they agree
 * on what counts as a number, and no parsed value is kept between calls. totalText does the
 * multiplication; computeTotal puts its result into the total box, while amountProblem runs it
 * only to learn whether it works.
 */
#include "purchases/priceroutines.h"

#include "binding/amounttext.h"
#include "data/regionalamount.h"
#include "platform/messagebox.h"

#include <QLineEdit>
#include <QLocale>

std::optional<Decimal> readDecimal(const QString& text)
{
    return readRegionalAmount(text);
}

bool priceOrQuantityEmpty(const PriceBoxes& boxes)
{
    return boxes.price->text().isEmpty() || boxes.quantity->text().isEmpty();
}

Signs readSigns(const QString& price, const QString& quantity)
{
    const std::optional<Decimal> priceValue = readDecimal(price);
    const std::optional<Decimal> quantityValue = readDecimal(quantity);
    if (!priceValue || !quantityValue)
        return Signs::Unreadable;
    return priceValue->isNegative() || quantityValue->isNegative() ? Signs::Negative : Signs::NotNegative;
}

bool signCheck(const PriceBoxes& boxes)
{
    const Signs signs = readSigns(boxes.price->text(), boxes.quantity->text());
    // Fails without a message of its own; the words for an amount that cannot be read come from
    // amountProblem.
    if (signs == Signs::Unreadable)
        return false;
    if (signs == Signs::Negative)
        platform::showMessage(priceMessages::enterDecimals);
    return true;
}

std::optional<QString> totalText(const QString& price, const QString& quantity)
{
    const std::optional<Decimal> priceValue = readDecimal(price);
    if (!priceValue)
        return std::nullopt;
    const std::optional<Decimal> quantityValue = readDecimal(quantity);
    if (!quantityValue)
        return std::nullopt;
    const std::optional<Decimal> product = priceValue->multiplied(*quantityValue);
    if (!product)
        return std::nullopt;
    return product->toTotalText();
}

namespace {

// "2,50 or 1.234,50" under German settings, "2.50 or 1234.50" under C.
QString amountExamples()
{
    const QLocale locale;
    return locale.toString(2.5, 'f', 2) + QStringLiteral(" or ") + locale.toString(1234.5, 'f', 2);
}

} // namespace

std::optional<AmountProblem> amountProblem(const PriceBoxes& boxes)
{
    const std::pair<QLineEdit*, QString> named[] = {{boxes.price, QStringLiteral("The price")},
                                                    {boxes.quantity, QStringLiteral("The quantity")}};
    for (const auto& [box, name] : named) {
        const QString text = box->text();
        // An empty box is passed over, but a box of blanks is not: its text is not empty and
        // readDecimal gives nothing for it, so it goes on to be reported.
        if (text.isEmpty() || readDecimal(text))
            continue;
        // readDecimal gives nullopt both for a number out of range and for text that is no number,
        // so the range is asked separately to choose the wording.
        if (isRegionalAmountOutOfRange(text))
            return AmountProblem{
                box,
                QStringLiteral("%1 \"%2\" is too large: an amount has at most 28 digits.").arg(name, text)};
        // Filling all places in one call keeps a "%3" typed into the box as it was typed; chained
        // calls would replace it.
        return AmountProblem{box, QStringLiteral("%1 \"%2\" is not an amount. Write it like %3.")
                                      .arg(name, text, amountExamples())};
    }
    // Both boxes are empty or readable by now, so with both filled a missing total means that the
    // product left the decimal range.
    if (!priceOrQuantityEmpty(boxes) && !totalText(boxes.price->text(), boxes.quantity->text()))
        return AmountProblem{
            boxes.quantity,
            QStringLiteral("The price times the quantity is too large to be worked out exactly.")};
    return std::nullopt;
}

bool computeTotal(const PriceBoxes& boxes)
{
    const std::optional<QString> stored = totalText(boxes.price->text(), boxes.quantity->text());
    if (!stored)
        return false;
    // The box shows the total in the regional form; its binding stores it back as computed.
    const QString text = amounttext::shown(*stored);
    // Rewriting the same text would only move the cursor of the box.
    if (boxes.total->text() != text)
        boxes.total->setText(text);
    return true;
}
