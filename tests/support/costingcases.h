#pragma once

#include "costing/nameindexbuild.h"
#include "costing/recipecosting.h"

#include <QStringList>

// What the costing tests and the cost window's tests share: a recipe to cost, how a cost reads line
// by line, and the size from which the products' name index is made meanwhile. Header only: the
// programs that include it link the costing.

// What a cost says line by line: product and cost, or why it was left out.
inline QStringList linesOf(const costing::RecipeCost& cost)
{
    QStringList lines;
    for (const costing::CostedLine& line : cost.lines)
        lines << line.product + u'|' + (line.cost ? line.cost->toCanonicalText() : line.leftOut);
    return lines << cost.total.toCanonicalText();
}

inline const QString panCakes =
    QStringLiteral("Flour 300 g\r\n1/2 l milk\r\n3 red onions\r\nSalt\r\n1 kg rhubarb");

// From how many products on the index is made meanwhile, for one test; the default after it.
struct AtOnceBelow
{
    explicit AtOnceBelow(qint64 products) { NameIndexBuild::setAtOnceBelow(products); }
    ~AtOnceBelow() { NameIndexBuild::setAtOnceBelow(10000); }
};
