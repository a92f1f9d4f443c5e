#pragma once

#include <QString>
#include <QStringList>

// The measures cooks write that the ingredient reader cannot turn into a weight or a volume yet:
// spoons, cups, bunches, cloves, pinches, cans, slices, sprigs, handfuls, ... in English, German
// and French, singular and plural, with or without a period, with or without accents.
//
// How many of the words from `at` on spell one such measure ("tbsp", "EL", "c. à s.",
// "cuillères à soupe"); 0 when they spell none. Size words before it count with it ("1 heaped
// tbsp", "2 große Dosen"): measuredFrom tells where the measure itself starts.
qsizetype kitchenMeasureLength(const QStringList& words, qsizetype at, qsizetype* measuredFrom = nullptr);
