// libFuzzer target for reading decimals. Every text the reading accepts must read back as the same
// value from each of its text forms; with VORN_FUZZ_DUMP set, the target instead prints each input
// of a corpus with its verdict, for the check against Python's decimal module.
#include "data/decimal.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "decimal invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = QString::fromUtf8(bytes);
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    const std::optional<Decimal> value = Decimal::parse(text, c);
    if (std::getenv("VORN_FUZZ_DUMP")) {
        std::printf("%s\t%s\n", bytes.toHex().constData(),
                    value ? value->toCanonicalText().toLatin1().constData() : "refused");
        return 0;
    }
    if (!value)
        return 0;
    check(Decimal::parse(value->toCanonicalText(), c) == value, "canonical form reads back");
    check(Decimal::parse(value->toTotalText(), c) == value, "total form reads back");
    check(Decimal::parse(value->toRegionalText(german), german) == value, "regional form reads back");
    const std::optional<Decimal> doubled = value->added(*value);
    const std::optional<Decimal> twice = value->multiplied(Decimal::fromInt(2));
    check(doubled.has_value() == twice.has_value(), "x + x and 2x overflow alike");
    if (doubled && value->scale() < Decimal::maxScale)
        check(*doubled == *twice, "x + x equals 2x");
    if (const std::optional<Decimal> zero = value->subtracted(*value))
        check(zero->isZero(), "x - x is zero");
    return 0;
}
