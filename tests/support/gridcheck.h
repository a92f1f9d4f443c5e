#pragma once

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>

// What a column of a grid cuts, measured with the fonts the grid paints with: its title (wrapped in
// the header's height, in the bold of the current column, beside the sort indicator's room) or the
// text of a row in view. Empty when the column shows all of them whole.
inline QString cutInColumn(const QTableView* view, int column)
{
    const QHeaderView* header = view->horizontalHeader();
    // The room the style paints the title in: the section less its margins and sort indicator.
    QStyleOptionHeader option;
    option.initFrom(header);
    option.rect = QRect(0, 0, header->sectionSize(column), header->height());
    if (header->isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The narrower of the room the style reports and the one its painting leaves beside the
    // indicator (half the header's height).
    const int room =
        std::min(header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width(),
                 header->sectionSize(column) - 2 * margin -
                     (header->isSortIndicatorShown() ? header->height() / 2 + 2 * margin : 0));
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics titleMetrics(bold);
    const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
    const QRect wrapped = titleMetrics.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, title);
    if (wrapped.width() > room || wrapped.height() > header->height() - 2 * margin)
        return QStringLiteral("the title \"%1\" in %2 pixels (room %3, needs %4 x %5)")
            .arg(title)
            .arg(header->sectionSize(column))
            .arg(room)
            .arg(wrapped.width())
            .arg(wrapped.height());
    const QFontMetrics cellMetrics(view->font());
    const int textMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int first = std::max(0, view->rowAt(0));
    int last = view->rowAt(view->viewport()->height() - 1);
    if (last < 0)
        last = view->model()->rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        const QString text = view->model()->index(row, column).data().toString();
        if (cellMetrics.horizontalAdvance(text) + 2 * textMargin > view->columnWidth(column))
            return QStringLiteral("row %1: \"%2\" in %3 pixels")
                .arg(row)
                .arg(text)
                .arg(view->columnWidth(column));
    }
    return QString();
}

// The column lies wholly inside the grid's viewport, as does the row.
inline bool columnInView(const QTableView* view, int column)
{
    const int left = view->columnViewportPosition(column);
    return left >= 0 && left + view->columnWidth(column) <= view->viewport()->width();
}

inline bool rowInView(const QTableView* view, int row)
{
    const QRect cell = view->visualRect(view->model()->index(row, std::max(0, view->columnAt(0))));
    return cell.top() >= 0 && cell.bottom() < view->viewport()->height();
}
