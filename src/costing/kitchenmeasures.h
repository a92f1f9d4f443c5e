#pragma once

#include <QString>
#include <QStringList>

// The measures cooks write besides weights and volumes: spoons, cups, bunches, cloves, pinches,
// cans, slices, sprigs, handfuls, ... in English, German and French, singular and plural, in any
// case, with or without a period, with or without accents.
//
// Spoons and cups are read as the metric kitchen measures: a teaspoon is 5 ml, a tablespoon 15 ml,
// a cup 250 ml ("tsp", "TL", "c. à c."; "Tbsp.", "EL", "cuillère à soupe"; "CUPS", "c.", "Tasse").
// A pinch or a dash ("Prise", "pincée") is too little to cost. The others (a bunch, a clove, a can)
// say nothing of a weight or a volume.
enum class MeasureKind {
    Unconvertible,
    Teaspoon,
    Tablespoon,
    Cup,
    NoQuantity,
};

struct KitchenMeasure
{
    qsizetype length = 0;       // words it takes from `at` on, size words included; 0: none
    qsizetype measuredFrom = 0; // where the measure itself starts, after size words
    MeasureKind kind = MeasureKind::Unconvertible;
};

// The measure the words from `at` on spell ("tbsp", "EL", "c. à s.", "cuillères à soupe"). Size
// words before it count with it ("1 heaped tbsp", "2 große Dosen").
KitchenMeasure kitchenMeasureAt(const QStringList& words, qsizetype at);
