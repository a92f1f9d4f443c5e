#include "recipes/recipecostcolumn.h"

#include "binding/rowreader.h"
#include "costing/nameindexbuild.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/statement.h"
#include "data/tabledescription.h"

namespace {

const QString ingredientsField = tables::recipes.field(tables::RecipeIngredients);

// A number that moves on when another connection has written to the book: SQLite's count of the
// commits other connections made to the file, as this connection sees it; on a server the first
// transaction number not yet begun, which every write takes one of (this program's own too, which
// only makes the column cost its recipes again).
qint64 fileVersionOf(const Database& connection)
{
    Statement version(connection.handle(),
                      connection.onServer()
                          ? QStringLiteral("SELECT txid_snapshot_xmax(txid_current_snapshot())")
                          : QStringLiteral("PRAGMA data_version"));
    return version.step() ? version.integer(0) : 0;
}

} // namespace

RecipeCostColumn::RecipeCostColumn() = default;
RecipeCostColumn::~RecipeCostColumn() = default;

RecordSetModel::ComputedColumn RecipeCostColumn::column()
{
    // The function captures this object, so the column must outlive the model that uses it.
    return {QStringLiteral("Cost"),
            [this](const RecordSet& records, qint64 row, int role) -> QVariant {
                if (role == Qt::TextAlignmentRole)
                    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
                // Other roles return here, before a recipe is costed for them.
                if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
                    return QVariant();
                const Shown& shown = shownFor(records, row);
                return role == Qt::DisplayRole ? shown.text : shown.toolTip;
            },
            QStringLiteral("What each recipe costs, worked out from the latest purchases when it is shown; "
                           "the list is not sorted by it")};
}

void RecipeCostColumn::readAgain(const Database& database)
{
    const qint64 version = fileVersionOf(database);
    // Both are compared because version numbers of two connections say nothing about each other.
    // On the first call the stored version is empty, so the call goes through.
    if (connection == &database && fileVersion == version)
        return;
    byRecipe.clear();
    // The lookup remembers purchases it has found, so it goes together with the figures made from
    // them.
    products.reset();
    // On the same connection the build is kept. Otherwise it is disconnected first, since another
    // window may share it and keep it alive, and its signal would still arrive here.
    if (connection != &database && indexBuild) {
        QObject::disconnect(indexBuild.get(), nullptr, &listener, nullptr);
        indexBuild.reset();
    }
    connection = &database;
    fileVersion = version;
}

// Called while the grid paints: a failure is shown in the cell, and kept like a figure, so that it
// is not met again at every paint.
const RecipeCostColumn::Shown& RecipeCostColumn::shownFor(const RecordSet& records, qint64 row)
{
    static const Shown nothing;
    if (!connection)
        return nothing; // the list has not read its rows yet
    qint64 recipe = -1;
    try {
        recipe = records.bookmarkAt(row);
        if (const auto kept = byRecipe.constFind(recipe); kept != byRecipe.constEnd())
            return *kept;
        if (!products) {
            // The first costing of a file makes the index that matching uses: on a large table
            // in the background, the cells saying so meanwhile.
            if (!indexBuild) {
                indexBuild = NameIndexBuild::forFile(*connection);
                QObject::connect(indexBuild.get(), &NameIndexBuild::finished, &listener,
                                 [this] { indexReady(); });
            }
            if (!indexBuild->ready()) {
                static const Shown pending{
                    pendingText, QStringLiteral("The cost is being worked out: the product names are "
                                                "being indexed, once for this file.")};
                return pending;
            }
            products = std::make_unique<costing::ProductLookup>(*connection);
            // The figures kept from here on are as new as this: on a server the index just made
            // on this connection moved the number on.
            fileVersion = fileVersionOf(*connection);
        }
        const QString ingredients = records.value(row, records.fieldIndex(ingredientsField));
        const costing::RecipeCost cost = costing::costRecipe(*products, recipe, ingredients);
        ++costedCount;
        Shown shown{costing::summaryText(cost), QString()};
        if (cost.leftOutCount > 0)
            shown.toolTip = QStringLiteral("Left out of the total: %1 of %2 ingredient lines. The recipe's "
                                           "Cost window (Ctrl+K in the Recipe window) says why.")
                                .arg(cost.leftOutCount)
                                .arg(cost.lines.size());
        return *byRecipe.insert(recipe, shown);
    } catch (const DataError& error) {
        return *byRecipe.insert(recipe, Shown{unreadableCell, error.text});
    }
}

void RecipeCostColumn::indexReady()
{
    // Nothing is costed here: the figures are worked out when the cells are next asked for.
    if (costsShown)
        costsShown();
}
