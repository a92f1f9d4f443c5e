#pragma once

#include "data/decimal.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

// The unit of an ingredient's quantity. Weights and volumes are costed by the kilogram (a litre
// counted as a kilogram, as water), counts by the unit.
enum class IngredientUnit {
    None,
    Milligram,
    Gram,
    Kilogram,
    Millilitre,
    Centilitre,
    Decilitre,
    Litre,
    Piece
};

// One line of a recipe's Ingredients, read as a quantity, a unit and the name of a product:
// "Flour 300 g", "300 g flour", "300g Flour", "2 eggs", "1,5 kg potatoes", "1/2 l milk", "Salt",
// "3 tbsp olive oil" (a measure not known: see unknownUnit).
struct IngredientLine
{
    enum class Reading {
        Read,       // a quantity and a name
        NoQuantity, // a name alone ("Salt")
        Unreadable, // kept as written: it holds numbers in a form this reading does not know
    };

    QString text; // the line as stored
    Reading reading = Reading::Unreadable;
    std::optional<Decimal> quantity;
    IngredientUnit unit = IngredientUnit::None; // None with a quantity: a bare count ("2 eggs")
    // A kitchen measure this reading cannot turn into a weight or a count yet, as written ("tbsp",
    // "c. à s."); unit is None then and the line is not costed.
    QString unknownUnit;
    QString name;
};

// Reads one line; numbers as amounts are typed (regionalamount.h: "1,5" and "1.5" alike in every
// locale), or as a fraction ("1/2", "1 1/2").
IngredientLine readIngredientLine(const QString& line, const QLocale& locale = QLocale());

// Every line of a recipe's Ingredients that is not blank, in order (CR LF or LF between lines).
QList<IngredientLine> readIngredients(const QString& ingredients, const QLocale& locale = QLocale());

// The unit as a short text for the cost window: "g", "kg", "l", "pcs"; empty for None.
QString unitText(IngredientUnit unit);

// The factor that turns a quantity in this unit into kilograms (weights and volumes) or units
// (counts and a bare number): 0.001 for grams, 1 for pieces.
Decimal toCostingUnits(IngredientUnit unit);

// True for grams, kilograms, litres and the other measures priced by the kilogram.
bool isMeasured(IngredientUnit unit);
