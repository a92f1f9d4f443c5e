#pragma once

#include <QList>
#include <QString>

// The columns of the product list, in order, as the table description gives them: the caption
// shows "Payment" for "Kind of purchase".
struct ProductColumn
{
    QString caption;
    QString field;
    int widthTwips;    // in the grid
    double printWidth; // relative, on paper
};

const QList<ProductColumn>& productColumns();

// Price, quantity and total: stored in the canonical form, shown in the regional one.
const QList<int>& productAmountColumns();
