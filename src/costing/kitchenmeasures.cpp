#include "costing/kitchenmeasures.h"

#include <QSet>
#include <optional>

namespace {

// A word as the lists below hold it: lower case, accents dropped, one period at its end dropped.
QString folded(const QString& word)
{
    QString decomposed = word.toLower().normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    }
    if (plain.size() > 1 && plain.endsWith(u'.'))
        plain.chop(1);
    return plain;
}

// The measures that are one word.
const QSet<QString>& measureWords()
{
    static const QSet<QString> words = {
        // English
        "tbsp", "tbsps", "tbs", "tbl", "tblsp", "tablespoon", "tablespoons", "tsp", "tsps", "teaspoon",
        "teaspoons", "dessertspoon", "dessertspoons", "spoon", "spoons", "spoonful", "spoonfuls", "c", "cup",
        "cups", "bunch", "bunches", "clove", "cloves", "pinch", "pinches", "can", "cans", "tin", "tins",
        "slice", "slices", "sprig", "sprigs", "handful", "handfuls", "dash", "dashes", "splash", "splashes",
        "stick", "sticks", "stalk", "stalks", "packet", "packets", "pack", "packs", "package", "packages",
        "sachet", "sachets", "jar", "jars", "drop", "drops", "knob", "knobs", "scoop", "scoops", "glass",
        "glasses", "bottle", "bottles", "bag", "bags", "box", "boxes",
        // German
        "el", "tl", "essloffel", "eßloffel", "teeloffel", "loffel", "tasse", "tassen", "bund", "bunde",
        "zehe", "zehen", "prise", "prisen", "dose", "dosen", "buchse", "buchsen", "scheibe", "scheiben",
        "zweig", "zweige", "handvoll", "schuss", "spritzer", "packchen", "pck", "pkg", "packung", "packungen",
        "msp", "messerspitze", "messerspitzen", "becher", "glas", "glaser", "tropfen", "stange", "stangen",
        "wurfel", "beutel", "flasche", "flaschen",
        // French
        "c.a.s", "c.a.c", "c.s", "c.c", "tasse", "tasses", "verre", "verres", "bol", "bols", "botte",
        "bottes", "bouquet", "bouquets", "gousse", "gousses", "pincee", "pincees", "boite", "boites",
        "tranche", "tranches", "brin", "brins", "branche", "branches", "poignee", "poignees", "paquet",
        "paquets", "goutte", "gouttes", "baton", "batons", "pot", "pots", "bouteille", "bouteilles"};
    return words;
}

// The spoons and cups, and the measures too small to cost, by their one-word forms.
MeasureKind kindOfWord(const QString& folded)
{
    static const QSet<QString> teaspoons = {"tsp", "tsps",      "teaspoon", "teaspoons",
                                            "tl",  "teeloffel", "c.a.c",    "c.c"};
    static const QSet<QString> tablespoons = {"tbsp",      "tbsps",      "tbs",         "tbl",
                                              "tblsp",     "tablespoon", "tablespoons", "el",
                                              "essloffel", "eßloffel",   "c.a.s",       "c.s"};
    static const QSet<QString> cups = {"c", "cup", "cups", "tasse", "tassen", "tasses"};
    static const QSet<QString> tooLittle = {"pinch",  "pinches", "prise", "prisen",
                                            "pincee", "pincees", "dash",  "dashes"};
    if (teaspoons.contains(folded))
        return MeasureKind::Teaspoon;
    if (tablespoons.contains(folded))
        return MeasureKind::Tablespoon;
    if (cups.contains(folded))
        return MeasureKind::Cup;
    if (tooLittle.contains(folded))
        return MeasureKind::NoQuantity;
    return MeasureKind::Unconvertible;
}

// A French spoon is written in full or in part: "c. à s.", "cuillère à soupe", "cuil. à café".
const QSet<QString>& spoonWords()
{
    static const QSet<QString> words = {"c",        "cuil",      "cuill",     "cuiller",    "cuillers",
                                        "cuillere", "cuilleres", "cuilleree", "cuillerees", "cuilleree"};
    return words;
}

// The kind of a French spoon by the word after "à": a coffee or tea spoon, a soup spoon.
std::optional<MeasureKind> spoonKind(const QString& folded)
{
    if (folded == u"c" || folded == u"cafe" || folded == u"the")
        return MeasureKind::Teaspoon;
    if (folded == u"s" || folded == u"soupe")
        return MeasureKind::Tablespoon;
    if (folded == u"dessert")
        return MeasureKind::Unconvertible;
    return std::nullopt;
}

// Words of size or fill that may stand before a measure.
const QSet<QString>& sizeWords()
{
    static const QSet<QString> words = {
        "heaped", "heaping", "level",     "rounded",  "scant",        "generous",    "large",  "small",
        "big",    "good",    "gehaufter", "gehaufte", "gestrichener", "gestrichene", "grosse", "große",
        "großer", "kleine",  "kleiner",   "bonne",    "grande",       "petite",      "rase",   "bombee"};
    return words;
}

KitchenMeasure measureAt(const QStringList& words, qsizetype at)
{
    if (at >= words.size())
        return {};
    const QString first = folded(words[at]);
    if (spoonWords().contains(first)) {
        // "c. à s.", "cuillère à soupe": a spoon, "à", and its kind.
        if (at + 2 < words.size() && folded(words[at + 1]) == u"a") {
            if (const auto kind = spoonKind(folded(words[at + 2])))
                return {3, at, *kind};
        }
        // "c. s.", "cuillère soupe"
        if (at + 1 < words.size()) {
            if (const auto kind = spoonKind(folded(words[at + 1])))
                return {2, at, *kind};
        }
    }
    if (measureWords().contains(first) || spoonWords().contains(first))
        return {1, at, kindOfWord(first)};
    return {};
}

} // namespace

KitchenMeasure kitchenMeasureAt(const QStringList& words, qsizetype at)
{
    if (at < words.size() && sizeWords().contains(folded(words[at]))) {
        KitchenMeasure sized = measureAt(words, at + 1);
        if (sized.length > 0) {
            ++sized.length;
            return sized;
        }
    }
    return measureAt(words, at);
}
