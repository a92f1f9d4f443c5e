#pragma once

#include "platform/tablereport.h"

#include <QDateTime>

class RecordSet;

// The printed product list: a title, the date and time of printing, the eight columns of the
// list window, one row per product of the record set (read page by page while printing), then the
// number of products and their total as the window shows them.
platform::TableContent productListDocument(const RecordSet& products, const QString& countText,
                                           const QString& totalText, const QDateTime& printedAt);
