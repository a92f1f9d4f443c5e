#pragma once

#include "data/querydescription.h"

#include <QString>
#include <functional>

class QWidget;

// What a list or grid shows, for an export of just that: the table its rows come from and the view
// (filter and sort order) that selects and orders them, as the list's record set holds it.
struct ShownRows
{
    QString databasePath;
    QString table;
    QueryDescription view;
    qint64 count = 0; // the rows the list shows
};

// The lists know nothing of the export window: the program sets once what exports shown rows, and
// a list's Export shown rows hands over what it shows.
namespace shownexport {

using Exporter = std::function<void(const ShownRows& rows, QWidget* parent)>;
void setExporter(Exporter exporter);
// False when nothing was set: the lists then offer no export.
bool available();
void exportRows(const ShownRows& rows, QWidget* parent);

} // namespace shownexport
