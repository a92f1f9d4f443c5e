#pragma once

#include "data/decimal.h"

#include <QLocale>
#include <QString>

#include <optional>

// An amount as users type it and regional files write it, read by one rule under every regional
// setting: a period or a comma with other than three digits after it is the decimal separator
// ("1,5", "0.25", "1.99" and "1,99" read alike everywhere); with exactly three digits after it
// ("1,500", "1.500") it is what the locale makes it, its decimal separator or its grouping (a
// period where the locale groups with blanks is the decimal separator). Where both a period and a
// comma stand, the last one is the decimal separator and the others group thousands ("1.234,5"
// and "1,234.5" are 1234.5). The locale's own grouping (a blank, an apostrophe) is taken too. An
// optional sign; blanks around the amount are ignored.

// The amount in the stored form, its digits as typed ("1.234,50" is "1234.50", "-1,5" is "-1.5");
// nullopt for a text that is no amount. This is the rule; the functions below read through it.
std::optional<QString> regionalAmountDigits(const QString& text, const QLocale& locale = QLocale());

// The amount as a number; nullopt when it is no amount or does not fit (28 digits before the point).
std::optional<Decimal> readRegionalAmount(const QString& text, const QLocale& locale = QLocale());

// True for an amount that readRegionalAmount() refuses only because it is too large.
bool isRegionalAmountOutOfRange(const QString& text, const QLocale& locale = QLocale());
