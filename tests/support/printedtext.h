#pragma once

#include "platform/tablereport.h"

#include <QString>
#include <QStringList>
#include <utility>

// A long text whose every word can be found again on paper: "word0001", "word0002", ... joined by
// the separator (a blank, a line break; none makes one word that has to be broken).
QString numberedWords(const QString& word, int count, const QString& separator);

// What is wrong with the numbered words in a printed text (pdftotext's): a word missing, printed
// twice or out of order, or outside the rows printed before and after it. Empty when every word is
// there once, in order, between the two. Words printed without a separator are looked for in the
// printed text without its blanks and line breaks, which holds them whole when their cell is the
// last of its row.
QString misplacedWords(const QString& printed, const QString& word, int count, const QString& separator,
                       const QString& before, const QString& after);

// What is wrong with the printout of a list with one long cell (pdftotext's pages): fewer pages
// than it takes, a cell cut with "…", the numbered words misplaced, a page without its
// "Page N of M". Empty when it printed whole.
QString longCellPrintFaults(const QStringList& pages, int leastPages, const QString& word, int count,
                            const QString& separator, const QString& before, const QString& after);

// The pages (pdftotext's) of a table document printed as it is, then again with no column
// wrapping, the PDF files written into folder: for the check that cells that fit their column
// print on one line where they printed before.
std::pair<QStringList, QStringList> printedWrappedAndUnwrapped(platform::TableContent document,
                                                               const QString& title, const QString& folder);
