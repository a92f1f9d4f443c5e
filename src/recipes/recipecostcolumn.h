#pragma once

#include "binding/recordsetmodel.h"
#include "costing/recipecosting.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class Database;
class NameIndexBuild;

// The "Cost" column of the recipe list: each recipe's total as the cost window works it out,
// followed by how many lines it leaves out (costing::summaryText: "12.40 (2 left out)"). A recipe is costed
// when its row is first shown, and the figure is kept by recipe until the file changes, so that scrolling a
// long list costs each recipe once. While the products' name index is made (the first costing of
// a large file) the cells show pendingText, and costsShown is called once the figures can be had.
class RecipeCostColumn
{
public:
    static inline const QString pendingText = QStringLiteral("\u2026");

    RecipeCostColumn();
    ~RecipeCostColumn();
    RecordSetModel::ComputedColumn column();
    void setCostsShown(std::function<void()> show) { costsShown = std::move(show); }

    // The list read its rows again on this connection. When another connection (a window of this
    // program, another program) has written to the file since, the kept figures are forgotten:
    // recipes or products may have changed.
    void readAgain(const Database& connection);

    qint64 recipesCosted() const { return costedCount; }

private:
    struct Shown
    {
        QString text;
        QString toolTip;
    };
    const Shown& shownFor(const RecordSet& records, qint64 row);

    void indexReady();

    const Database* connection = nullptr;
    std::shared_ptr<NameIndexBuild> indexBuild;
    QObject listener; // the column's side of the build's signal
    std::function<void()> costsShown;
    std::optional<qint64> fileVersion;
    std::unique_ptr<costing::ProductLookup> products;
    QHash<qint64, Shown> byRecipe; // by the recipe's row key
    qint64 costedCount = 0;
};
