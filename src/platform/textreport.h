#pragma once

#include "platform/printservice.h"

#include <QList>
#include <QPair>
#include <QString>

namespace platform {

// One record printed as text: the title, then each section's label and its text. Texts are
// plain (never read as markup), keep their line breaks ("\r\n" or "\n"), wrap at the page
// width and flow over as many pages as they need, each ending with "Page N of M". The pages are
// laid out in one pass over the text, so that a text of many megabytes prints in a time in
// proportion to its length.
class TextReport : public PrintableReport
{
public:
    using Section = QPair<QString, QString>; // label, text

    TextReport(QString title, QList<Section> sections);

    const QString& title() const { return m_title; }
    const QList<Section>& sections() const { return m_sections; }
    void paint(QPagedPaintDevice& device) const override;
    qint64 pageCount(QPagedPaintDevice& device, qint64 atMost) const override;

private:
    QString m_title;
    QList<Section> m_sections;
};

} // namespace platform
