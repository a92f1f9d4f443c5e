#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>
#include <string_view>

// How a slashed date orders its day and month: month first under a locale whose own short date
// begins with the month (en_US "M/d/yy"), day first under every other.
enum class SlashedDateOrder { DayFirst, MonthFirst };
SlashedDateOrder slashedDateOrder(const QLocale& locale = QLocale());

// The date a text of the file reads as; every window, import, report and SQL function of this
// program reads dates through it:
//   2026-12-01    ISO: the same in every locale
//   01.12.2026    dotted, day first: the same in every locale
//   01/12/2026    slashed: day first, month first under a month-first locale
// A two-digit year 00-49 is 2000-2049, 50-99 is 1950-1999; a time after a blank does not count.
// nullopt for any other text: it has no readable date. The text is UTF-8.
std::optional<QDate> readFileDate(std::string_view text, SlashedDateOrder order);
std::optional<QDate> readFileDate(const QString& text, const QLocale& locale = QLocale());
