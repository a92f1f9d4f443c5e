#include "purchases/priceroutines.h"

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

bool computeTotal(const PriceBoxes& boxes)
{
    const std::optional<QString> text = totalText(boxes.price->text(), boxes.quantity->text());
    if (!text)
        return false;
    // Rewriting the same text would only move the cursor of the box.
    if (boxes.total->text() != *text)
        boxes.total->setText(*text);
    return true;
}
