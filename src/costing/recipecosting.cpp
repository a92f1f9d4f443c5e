#include "costing/recipecosting.h"

#include "costing/bookobjects.h"
#include "data/database.h"
#include "data/dataerror.h"
#include "data/filedate.h"
#include "data/statement.h"
#include "data/tabledescription.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <utility>

namespace costing {

namespace {

// Letters whose accent the comparison drops: the common ones of French, German, Spanish and
// Italian, and the capitals that begin German nouns. SQLite's lower() folds ASCII only, and its
// parser takes about 28 nested calls at most, which bounds this list.
constexpr std::array<std::pair<const char16_t*, const char*>, 26> accents = {{
    {u"à", "a"},  {u"â", "a"}, {u"ä", "a"}, {u"á", "a"}, {u"é", "e"}, {u"è", "e"}, {u"ê", "e"},
    {u"ë", "e"},  {u"î", "i"}, {u"ï", "i"}, {u"í", "i"}, {u"ô", "o"}, {u"ö", "o"}, {u"ó", "o"},
    {u"ù", "u"},  {u"û", "u"}, {u"ü", "u"}, {u"ú", "u"}, {u"ç", "c"}, {u"ñ", "n"}, {u"œ", "oe"},
    {u"ß", "ss"}, {u"É", "e"}, {u"Ä", "a"}, {u"Ö", "o"}, {u"Ü", "u"},
}};

const QString indexName = QStringLiteral("vorn_product_name_key");

// The runs of words tried against the product names grow with the square of a name's words: a
// product name is looked for in runs of at most a few words, and a name longer than any product's
// is not looked for at all (a pasted paragraph would otherwise hold the window for minutes).
constexpr qsizetype mostWordsOfAProductName = 10;
constexpr qsizetype longestIngredientNameMatched = 200;
const QString choiceTable = tables::costChoice.tableName();

// The forms of a name's last word that count as the same product: as written, without a plural
// -s or -es, with one.
QStringList pluralForms(const QString& phrase)
{
    QStringList forms = {phrase, phrase + u's', phrase + QStringLiteral("es")};
    if (phrase.endsWith(QStringLiteral("es")) && phrase.size() > 3)
        forms << phrase.chopped(2);
    if (phrase.endsWith(u's') && phrase.size() > 2)
        forms << phrase.chopped(1);
    return forms;
}

// The product chosen by hand for each ingredient of the recipe, by the ingredient's key.
QHash<QString, QString> choicesOf(const Database& database, qint64 recipeKey)
{
    QHash<QString, QString> choices;
    if (recipeKey < 0 || !hasTable(database, choiceTable))
        return choices;
    Statement read(database.handle(),
                   QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                       .arg(tables::costChoice.quoted(tables::CostChoiceIngredient),
                            tables::costChoice.quoted(tables::CostChoiceProduct), tables::costChoice.quoted(),
                            tables::costChoice.quoted(tables::CostChoiceRecipe)));
    read.bind(1, recipeKey);
    while (read.step())
        choices.insert(read.text(0), read.text(1));
    return choices;
}

// The longest product name standing in the ingredient's name: the most words, then the most
// characters, then the one standing last ("rice flour" is flour, "rice milk" is milk).
std::optional<Purchase> matchProduct(ProductLookup& products, const QString& ingredientName)
{
    static const QRegularExpression between(QStringLiteral("[\\s,;:()]+"));
    const QStringList words = nameKey(ingredientName).split(between, Qt::SkipEmptyParts);
    for (qsizetype length = std::min(words.size(), mostWordsOfAProductName); length > 0; --length) {
        std::optional<Purchase> best;
        for (qsizetype start = 0; start + length <= words.size(); ++start) {
            const QString phrase = words.mid(start, length).join(u' ');
            for (const QString& form : pluralForms(phrase)) {
                auto found = products.latest(form);
                if (found && (!best || nameKey(found->name).size() >= nameKey(best->name).size()))
                    best = std::move(found);
            }
        }
        if (best)
            return best;
    }
    return std::nullopt;
}

// What a line needs in words: "g", "tbsp", "pieces".
QString neededIn(IngredientUnit unit)
{
    return unitKind(unit) == UnitKind::Count ? QStringLiteral("pieces") : unitText(unit);
}

// The price kind set in the file for each product, by its key; empty for a file that keeps none.
QHash<QString, PriceKind> readPriceKinds(const Database& database)
{
    QHash<QString, PriceKind> kinds;
    if (!hasTable(database, tables::priceKind.tableName()))
        return kinds;
    Statement read(database.handle(), QStringLiteral("SELECT %1, %2 FROM %3")
                                          .arg(tables::priceKind.quoted(tables::PriceKindProduct),
                                               tables::priceKind.quoted(tables::PriceKindPricedPer),
                                               tables::priceKind.quoted()));
    while (read.step()) {
        if (const auto kind = priceKindFromText(read.text(1)))
            kinds.insert(read.text(0), *kind);
    }
    return kinds;
}

std::optional<PriceKind> kindNamed(const QHash<QString, PriceKind>& kinds, const QString& productName)
{
    for (const QString& form : pluralForms(nameKey(productName))) {
        const auto found = kinds.constFind(form);
        if (found != kinds.constEnd())
            return *found;
    }
    return std::nullopt;
}

void costLine(CostedLine& line, const std::optional<Purchase>& purchase, std::optional<PriceKind> setKind)
{
    const IngredientLine& ingredient = line.ingredient;
    if (ingredient.reading == IngredientLine::Reading::Unreadable) {
        line.leftOut = QStringLiteral("The line cannot be read.");
        return;
    }
    if (!purchase && ingredient.name.size() > longestIngredientNameMatched) {
        line.leftOut = QStringLiteral("The line is too long to be matched with a product.");
        return;
    }
    if (purchase) {
        line.product = purchase->name;
        line.price = purchase->price;
    }
    // Never as a count: "1 can" of tomatoes bought by the kilogram is not one kilogram.
    if (!ingredient.unknownUnit.isEmpty()) {
        line.leftOut = QStringLiteral("unit not known: %1").arg(ingredient.unknownUnit);
        return;
    }
    if (!ingredient.tooLittle.isEmpty()) {
        line.leftOut = QStringLiteral("too little to cost: %1").arg(ingredient.tooLittle);
        return;
    }
    if (!purchase) {
        line.leftOut = QStringLiteral("No product of that name was bought.");
        return;
    }
    if (ingredient.reading == IngredientLine::Reading::NoQuantity) {
        line.leftOut = QStringLiteral("The line gives no quantity.");
        return;
    }
    line.priceKind = setKind ? *setKind : assumedPriceKind(ingredient.unit);
    line.priceKindAssumed = !setKind;
    if (setKind && unitKindPricedBy(*setKind) != unitKind(ingredient.unit)) {
        line.leftOut = QStringLiteral("bought per %1, needed in %2")
                           .arg(priceKindText(*setKind), neededIn(ingredient.unit));
        return;
    }
    const auto price = Decimal::parseStored(purchase->price.trimmed().toStdString());
    if (!price) {
        line.leftOut = QStringLiteral("The product's price cannot be read.");
        return;
    }
    const auto amount = ingredient.quantity->multiplied(toCostingUnits(ingredient.unit));
    const auto cost = amount ? amount->multiplied(*price) : std::nullopt;
    if (!cost) {
        line.leftOut = QStringLiteral("The cost is too large to be worked out exactly.");
        return;
    }
    line.cost = cost;
}

} // namespace

QString nameKey(const QString& name)
{
    QString key = name;
    for (const auto& [accented, plain] : accents)
        key.replace(QString::fromUtf16(accented), QString::fromLatin1(plain));
    for (QChar& c : key) {
        if (c.unicode() < 128)
            c = c.toLower();
    }
    return key.trimmed();
}

QString keySql(const QString& quotedField)
{
    return keySql(Connection(static_cast<sqlite3*>(nullptr)), quotedField);
}

QString keySql(Connection connection, const QString& quotedField)
{
    // A server's lower() folds every letter its collation knows; under "C" it folds ASCII alone, as
    // SQLite's, and the keys compare by code point, as a file's do.
    QString expression =
        connection.onServer() ? quotedField + QStringLiteral(R"( COLLATE "C")") : quotedField;
    for (const auto& [accented, plain] : accents)
        expression = QStringLiteral("replace(%1, '%2', '%3')")
                         .arg(expression, QString::fromUtf16(accented), QString::fromLatin1(plain));
    return QStringLiteral("trim(lower(%1))").arg(expression);
}

bool hasNameIndex(const Database& database)
{
    return hasIndex(database, indexName);
}

void makeNameIndex(const Database& database)
{
    // On a server the key column follows, newest first, so that the type-ahead's one name per key
    // (that of the row stored last) is read from the index in its order.
    const Connection connection = database.handle();
    const QString columns =
        keySql(connection, tables::product.quoted(tables::ProductName)) +
        (connection.onServer() ? QStringLiteral(", %1 DESC").arg(connection.rowKey()) : QString());
    WriteTransaction transaction(database);
    Statement(connection, QStringLiteral(R"(CREATE INDEX IF NOT EXISTS "%1" ON %2 (%3))")
                              .arg(indexName, tables::product.quoted(), columns))
        .run();
    transaction.commit();
}

void ensureNameIndex(const Database& database)
{
    if (hasNameIndex(database))
        return;
    try {
        makeNameIndex(database);
    } catch (const DataError&) {
        // A file that can only be read, or locked: matching scans the table instead.
    }
}

namespace {

QString latestSql(Connection connection)
{
    return QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ? ORDER BY %7")
        .arg(tables::product.quoted(tables::ProductName), tables::product.quoted(tables::PurchaseDate),
             tables::product.quoted(tables::ProductPrice), tables::product.quoted(tables::ProductCategory),
             tables::product.quoted(), keySql(connection, tables::product.quoted(tables::ProductName)),
             QString::fromLatin1(connection.rowKey()));
}

// The rows of one key, in stored order: the latest dated one (of one date the last), else the last.
std::optional<Purchase> latestOf(Statement& rows, SlashedDateOrder order)
{
    std::optional<Purchase> latestRow;
    std::optional<std::pair<QDate, Purchase>> latestDated;
    while (rows.step()) {
        Purchase purchase{rows.text(0), rows.text(2), rows.text(3)};
        if (const auto date = readFileDate(rows.utf8(1), order);
            date && (!latestDated || *date >= latestDated->first))
            latestDated = std::make_pair(*date, purchase);
        latestRow = std::move(purchase);
    }
    if (latestDated)
        return latestDated->second;
    return latestRow;
}

} // namespace

std::optional<Purchase> latestPurchase(const Database& database, const QString& key)
{
    Statement rows(database.handle(), latestSql(database.handle()));
    rows.bind(1, key);
    return latestOf(rows, slashedDateOrder());
}

ProductLookup::ProductLookup(const Database& database) : connection(database)
{
}

ProductLookup::~ProductLookup() = default;

std::optional<Purchase> ProductLookup::latest(const QString& key)
{
    const auto kept = known.constFind(key);
    if (kept != known.constEnd())
        return *kept;
    if (!byKey)
        byKey = std::make_unique<Statement>(connection.handle(), latestSql(connection.handle()));
    byKey->reset();
    byKey->bind(1, key);
    std::optional<Purchase> found = latestOf(*byKey, dateOrder);
    known.insert(key, found);
    return found;
}

std::optional<PriceKind> ProductLookup::priceKind(const QString& productName)
{
    if (!kinds)
        kinds = readPriceKinds(connection);
    return kindNamed(*kinds, productName);
}

QString priceKindText(PriceKind kind)
{
    switch (kind) {
    case PriceKind::PerKilogram:
        return QStringLiteral("kg");
    case PriceKind::PerLitre:
        return QStringLiteral("l");
    case PriceKind::PerPiece:
        return QStringLiteral("piece");
    }
    return {};
}

std::optional<PriceKind> priceKindFromText(const QString& text)
{
    for (const PriceKind kind : {PriceKind::PerKilogram, PriceKind::PerLitre, PriceKind::PerPiece}) {
        if (text == priceKindText(kind))
            return kind;
    }
    return std::nullopt;
}

UnitKind unitKindPricedBy(PriceKind kind)
{
    switch (kind) {
    case PriceKind::PerKilogram:
        return UnitKind::Weight;
    case PriceKind::PerLitre:
        return UnitKind::Volume;
    case PriceKind::PerPiece:
        return UnitKind::Count;
    }
    return UnitKind::Count;
}

PriceKind assumedPriceKind(IngredientUnit unit)
{
    switch (unitKind(unit)) {
    case UnitKind::Weight:
        return PriceKind::PerKilogram;
    case UnitKind::Volume:
        return PriceKind::PerLitre;
    case UnitKind::Count:
        return PriceKind::PerPiece;
    }
    return PriceKind::PerPiece;
}

std::optional<PriceKind> priceKindOf(const Database& database, const QString& productName)
{
    return kindNamed(readPriceKinds(database), productName);
}

void setPriceKind(const Database& database, const QString& productName, std::optional<PriceKind> kind)
{
    const tables::Table& table = tables::priceKind;
    if (!hasTable(database, table.tableName()))
        throw DataError(ErrTableMissing,
                        QStringLiteral("This file keeps no price kinds yet: it could not be brought up to "
                                       "date."));
    const QString key = nameKey(productName);
    WriteTransaction transaction(database);
    // The product's other spellings (a plural -s or -es) go with it, so that one kind stands.
    Statement forget(database.handle(),
                     QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.quoted(), table.quoted(0)));
    for (const QString& form : pluralForms(key)) {
        forget.reset();
        forget.bind(1, form);
        forget.run();
    }
    if (kind) {
        Statement keep(
            database.handle(),
            QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?)").arg(table.quoted(), table.quotedFieldList()));
        keep.bind(1, key);
        keep.bind(2, priceKindText(*kind));
        keep.run();
    }
    transaction.commit();
}

RecipeCost costRecipe(const Database& database, qint64 recipeKey, const QString& ingredients,
                      const QLocale& locale)
{
    ProductLookup products(database);
    return costRecipe(products, recipeKey, ingredients, locale);
}

RecipeCost costRecipe(ProductLookup& products, qint64 recipeKey, const QString& ingredients,
                      const QLocale& locale)
{
    RecipeCost result;
    const QHash<QString, QString> choices = choicesOf(products.database(), recipeKey);
    for (const IngredientLine& ingredient : readIngredients(ingredients, locale)) {
        CostedLine line;
        line.ingredient = ingredient;
        std::optional<Purchase> purchase;
        if (ingredient.reading != IngredientLine::Reading::Unreadable) {
            // A choice made before the note after a comma was told apart is keyed by both.
            auto chosen = choices.constFind(nameKey(ingredient.name));
            if (chosen == choices.constEnd())
                chosen = choices.constFind(nameKey(ingredient.nameWithNote()));
            if (chosen != choices.constEnd()) {
                purchase = products.latest(nameKey(*chosen));
                line.chosenByHand = purchase.has_value();
            }
            if (!purchase && ingredient.name.size() <= longestIngredientNameMatched)
                purchase = matchProduct(products, ingredient.name);
        }
        costLine(line, purchase, purchase ? products.priceKind(purchase->name) : std::nullopt);
        if (line.cost) {
            if (const auto sum = result.total.added(*line.cost))
                result.total = *sum;
            else
                result.totalTooLarge = true;
        } else {
            ++result.leftOutCount;
        }
        result.lines << line;
    }
    return result;
}

std::optional<Purchase> productNamed(const Database& database, const QString& typed)
{
    const QString key = nameKey(typed);
    if (key.isEmpty())
        return std::nullopt;
    ProductLookup products(database);
    for (const QString& form : pluralForms(key)) {
        if (auto found = products.latest(form))
            return found;
    }
    return std::nullopt;
}

namespace {

// The first text after every text that begins with prefix, in the order of the keys (that of their
// code points, a file's texts and a server's under "C"): the prefix with its last character one code point
// on.
QString pastEveryTextBeginningWith(const QString& prefix)
{
    QList<uint> codePoints = prefix.toUcs4();
    while (!codePoints.isEmpty() && codePoints.last() >= 0x10FFFF)
        codePoints.removeLast();
    if (codePoints.isEmpty())
        return {};
    uint& last = codePoints.last();
    last = last + 1 == 0xD800 ? 0xE000 : last + 1; // no surrogates in a text
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), codePoints.size());
}

} // namespace

QStringList productNamesStartingWith(const Database& database, const QString& typed, int limit)
{
    QString prefix = nameKey(typed);
    if (prefix.endsWith(QStringLiteral("es")) && prefix.size() > 3)
        prefix.chop(2);
    else if (prefix.endsWith(u's') && prefix.size() > 2)
        prefix.chop(1);
    const Connection connection = database.handle();
    const QString key = keySql(connection, tables::product.quoted(tables::ProductName));
    const QString past = pastEveryTextBeginningWith(prefix);
    // One range of the index: from the prefix (past the empty name when there is none) to the first
    // key after it, one name per key: that of the row stored last. A file takes the bare "Product
    // Name" beside max(rowid) from that row; a server has DISTINCT ON for it.
    QString range = QStringLiteral("%1 %2 ?").arg(key, prefix.isEmpty() ? u">" : u">=");
    if (!past.isEmpty())
        range += QStringLiteral(" AND %1 < ?").arg(key);
    const QString name = tables::product.quoted(tables::ProductName);
    Statement names(
        connection,
        connection.onServer()
            ? QStringLiteral("SELECT DISTINCT ON (%4) %1 FROM %2 WHERE %3 ORDER BY %4, %5 DESC LIMIT ?")
                  .arg(name, tables::product.quoted(), range, key, QString::fromLatin1(connection.rowKey()))
            : QStringLiteral("SELECT %1, max(rowid) FROM %2 WHERE %3 GROUP BY %4 ORDER BY %4 LIMIT ?")
                  .arg(name, tables::product.quoted(), range, key));
    int parameter = 1;
    names.bind(parameter++, prefix);
    if (!past.isEmpty())
        names.bind(parameter++, past);
    names.bind(parameter, static_cast<qint64>(limit));
    QStringList found;
    while (names.step())
        found << names.text(0);
    return found;
}

QString summaryText(const RecipeCost& cost)
{
    if (cost.lines.isEmpty())
        return QString();
    QString text;
    if (cost.totalTooLarge)
        text = QStringLiteral("too large");
    else if (cost.leftOutCount < cost.lines.size())
        text = cost.total.toRegionalText();
    if (cost.leftOutCount > 0) {
        const QString leftOut = QStringLiteral("(%1 left out)").arg(cost.leftOutCount);
        text = text.isEmpty() ? leftOut : text + u' ' + leftOut;
    }
    return text;
}

void rememberChoice(const Database& database, qint64 recipeKey, const QString& ingredientName,
                    const QString& productName)
{
    if (!hasTable(database, choiceTable))
        throw DataError(ErrTableMissing,
                        QStringLiteral("This file keeps no chosen products yet: it could not be "
                                       "brought up to date."));
    WriteTransaction transaction(database);
    Statement forget(database.handle(), QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                                            .arg(tables::costChoice.quoted(),
                                                 tables::costChoice.quoted(tables::CostChoiceRecipe),
                                                 tables::costChoice.quoted(tables::CostChoiceIngredient)));
    forget.bind(1, recipeKey);
    forget.bind(2, nameKey(ingredientName));
    forget.run();
    if (!productName.isEmpty()) {
        Statement keep(database.handle(),
                       QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?)")
                           .arg(tables::costChoice.quoted(), tables::costChoice.quotedFieldList()));
        keep.bind(1, recipeKey);
        keep.bind(2, nameKey(ingredientName));
        keep.bind(3, productName);
        keep.run();
    }
    transaction.commit();
}

} // namespace costing
