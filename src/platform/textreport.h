#pragma once

#include "platform/printservice.h"

#include <QList>
#include <QPair>
#include <QString>

namespace platform {

// One record printed as text: the title, then each section's label and its text. Texts are
// plain (never read as markup), keep their line breaks ("\r\n" or "\n"), wrap at the page
// width and flow over as many pages as they need, each ending with "Page N of M".
class TextReport : public PrintableReport
{
public:
    using Section = QPair<QString, QString>; // label, text

    TextReport(QString title, QList<Section> sections);

    const QString& title() const { return m_title; }
    const QList<Section>& sections() const { return m_sections; }
    void paint(QPrinter& printer) const override;
    qint64 pageCount(QPrinter& printer) const override;

private:
    QString m_title;
    QList<Section> m_sections;
};

} // namespace platform
