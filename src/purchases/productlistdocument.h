#pragma once

#include "binding/rowreader.h"
#include "platform/tablereport.h"

#include <QDateTime>

// The printed product list: a title, the date and time of printing, the eight columns of the
// list window, one row per product of the record set (read page by page while printing; a cell
// longer than its column wraps within it, whole), then the number of products and their total as
// the window shows them (shown: the list is filtered, and the figures say they count what is
// shown). A row that cannot be read prints unreadableCell in its cells, and its failure goes to
// failed.
platform::TableContent productListDocument(const RecordSet& products, ReadFailure failed,
                                           const QString& countText, const QString& totalText,
                                           const QDateTime& printedAt, bool shown = false);
