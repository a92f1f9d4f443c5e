/*
 * Holds one replaceable export callback for the whole program; without it, exporting does nothing.
 */
#include "binding/shownexport.h"

namespace shownexport {

namespace {

Exporter& exporter()
{
    // Built on first use, so static initialization order cannot matter.
    static Exporter set;
    return set;
}

} // namespace

void setExporter(Exporter chosen)
{
    exporter() = std::move(chosen);
}

bool available()
{
    return static_cast<bool>(exporter());
}

void exportRows(const ShownRows& rows, QWidget* parent)
{
    if (exporter())
        exporter()(rows, parent);
}

} // namespace shownexport
