#include "costing/kitchenmeasures.h"

#include <QSet>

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

// A French spoon is written in full or in part: "c. à s.", "cuillère à soupe", "cuil. à café".
const QSet<QString>& spoonWords()
{
    static const QSet<QString> words = {"c",        "cuil",      "cuill",     "cuiller",    "cuillers",
                                        "cuillere", "cuilleres", "cuilleree", "cuillerees", "cuilleree"};
    return words;
}

const QSet<QString>& spoonKinds()
{
    static const QSet<QString> kinds = {"s", "c", "soupe", "cafe", "the", "dessert"};
    return kinds;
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

qsizetype measureAt(const QStringList& words, qsizetype at)
{
    if (at >= words.size())
        return 0;
    const QString first = folded(words[at]);
    // "c. à s.", "cuillère à soupe": a spoon, "à", and its kind.
    if (spoonWords().contains(first) && at + 2 < words.size() && folded(words[at + 1]) == u"a" &&
        spoonKinds().contains(folded(words[at + 2])))
        return 3;
    // "c. s.", "cuillère soupe"
    if (spoonWords().contains(first) && at + 1 < words.size() && spoonKinds().contains(folded(words[at + 1])))
        return 2;
    if (measureWords().contains(first) || spoonWords().contains(first))
        return 1;
    return 0;
}

} // namespace

qsizetype kitchenMeasureLength(const QStringList& words, qsizetype at, qsizetype* measuredFrom)
{
    qsizetype start = at;
    if (start < words.size() && sizeWords().contains(folded(words[start])))
        ++start;
    qsizetype length = measureAt(words, start);
    if (length == 0 && start != at) {
        start = at;
        length = measureAt(words, start);
    }
    if (measuredFrom)
        *measuredFrom = start;
    return length == 0 ? 0 : start - at + length;
}
