#pragma once

#include <QLocale>
#include <QString>

// Amounts are stored in the canonical form (a period, no grouping) so that the file reads the same
// under every regional setting; the user reads and types them in the regional form.
namespace amounttext {

// A stored canonical amount in the regional form, digit for digit: "2500.00" shows as "2500,00"
// where a comma is the decimal separator, its zeros kept. Any other text is shown as it stands.
QString shown(const QString& stored, const QLocale& locale = QLocale());

// A stored price as the costing reads it (blanks around it dropped) in the regional form, its
// digits as stored: "9.80" shows as "9,80" in German. Any other text is shown as it stands.
QString shownPrice(const QString& stored, const QLocale& locale = QLocale());

// A typed text that reads as an amount (data/regionalamount.h), in the canonical form ("1.234,5"
// is "1234.5", "0.5" is "0.5" in German); any other text as typed.
QString stored(const QString& typed, const QLocale& locale = QLocale());

// A part of a shown amount as it is stored, the inverse of shown()'s characters: "500,0" is
// "500.0" where a comma is the decimal separator. Finding an amount looks for both.
QString storedSpelling(const QString& shownPart, const QLocale& locale = QLocale());

} // namespace amounttext
