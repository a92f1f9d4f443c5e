#pragma once

#include "data/decimal.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

// The unit of an ingredient's quantity. The spoons and the cup are the metric kitchen measures:
// 5 ml, 15 ml and 250 ml.
enum class IngredientUnit {
    None,
    Milligram,
    Gram,
    Kilogram,
    Millilitre,
    Centilitre,
    Decilitre,
    Litre,
    Piece,
    Teaspoon,
    Tablespoon,
    Cup,
};

// What a unit measures: a weight (in grams), a volume (in millilitres) or a count (in pieces; a
// bare number is a count).
enum class UnitKind {
    Count,
    Weight,
    Volume,
};

// One line of a recipe's Ingredients, read as a quantity, a unit and the name of a product:
// "Flour 300 g", "Flour, 300 g", "300 g flour", "300g Flour", "2 eggs", "1,5 kg potatoes",
// "1/2 l milk", "1½ cups of lentils", ".5 cup milk", "2 tbsp tahini, divided" (the product is
// tahini), "2-3 eggs" (a range, costed at its larger figure), "Salt", "a pinch of salt" (no
// quantity), "1 bunch parsley" (a measure not known: see unknownUnit).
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
    // A kitchen measure this reading cannot turn into a weight, a volume or a count, as written
    // ("bunch", "Dose"); unit is None then and the line is not costed.
    QString unknownUnit;
    // A measure too small to cost, as written ("pinch", "Prise"): the line gives no quantity.
    QString tooLittle;
    // A range ("2-3 eggs", "2 to 3 eggs"): its smaller figure; quantity holds the larger one.
    std::optional<Decimal> rangeFrom;
    QString name;
    // What follows the name after a comma ("divided" in "2 tbsp tahini, divided"); not matched.
    QString note;

    // The name with its note, as written: how a choice made by hand was keyed before the note was
    // told apart.
    QString nameWithNote() const { return note.isEmpty() ? name : name + QStringLiteral(", ") + note; }
};

// Reads one line; numbers as amounts are typed (regionalamount.h: "1,5", "1.5" and ".5" alike in
// every locale), or as a fraction ("1/2", "1 1/2", "½", "1½", "1 ½"; a third to 20 decimals).
IngredientLine readIngredientLine(const QString& line, const QLocale& locale = QLocale());

// Every line of a recipe's Ingredients that is not blank, in order (CR LF or LF between lines).
QList<IngredientLine> readIngredients(const QString& ingredients, const QLocale& locale = QLocale());

// The unit as a short text for the cost window: "g", "kg", "l", "pcs", "tbsp"; empty for None.
QString unitText(IngredientUnit unit);

UnitKind unitKind(IngredientUnit unit);
// The base unit of a kind: "g", "ml", "pcs".
QString baseUnitText(UnitKind kind);

// The factor that turns a quantity in this unit into its base unit: grams, millilitres or pieces
// (15 for a tablespoon, 1000 for a kilogram, 1 for a bare number).
Decimal toBaseUnits(IngredientUnit unit);
// The line's quantity in its base unit; nullopt without a quantity, or where it does not fit.
std::optional<Decimal> baseQuantity(const IngredientLine& line);

// The factor that turns a quantity in this unit into kilograms (weights), litres (volumes) or
// pieces (counts and a bare number): 0.001 for grams, 0.015 for a tablespoon, 1 for pieces.
Decimal toCostingUnits(IngredientUnit unit);

// True for grams, kilograms, litres, spoons and the other weights and volumes.
bool isMeasured(IngredientUnit unit);
