#include "data/serverfunctions.h"

namespace serverlayout {

namespace {

// The file's collations and functions of sorting, finding and filtering (sqlfunctions.h) and its
// exact sum (exactsum.h), in the server's SQL, under the file's names where the program's SQL names
// them alike. Written to be run again over themselves.
const char* const functions[] = {
    // instr(text, needle): SQLite's own, for the SQL that finds with case (strpos by SQLite's name).
    R"sql(CREATE OR REPLACE FUNCTION instr(haystack text, needle text) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT strpos(haystack, needle) $$)sql",
    // vorn_fold(text): a text without its case, as the file's vorn_contains compares (simple case folding
    // of every script): ICU's root lower case, with the few letters whose folding is not their lower case.
    R"sql(CREATE OR REPLACE FUNCTION vorn_fold(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT translate(lower(t COLLATE "und-x-icu"), 'ſµςϐϑϕϖϰϱϵẛι', 'sμσβθφπκρεṡι') $$)sql",
    // vorn_contains(text, needle, whole): the file's function of the same name, true or false.
    R"sql(CREATE OR REPLACE FUNCTION vorn_contains(t text, needle text, whole integer) RETURNS boolean LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN whole <> 0 THEN vorn_fold(coalesce(t, '')) = vorn_fold(needle) ELSE strpos(vorn_fold(coalesce(t, '')), vorn_fold(needle)) > 0 END $$)sql",
    // vorn_number_order(text): a key whose byte order (COLLATE "C") is the file's vorn_number order:
    // '0' for an empty text, '1' and the number (sign class, digit count, digits; a negative's
    // complemented and closed by '~'), '2' and the text for the others. Equal numbers get one key.
    R"sql(CREATE OR REPLACE FUNCTION vorn_number_key(negative boolean, whole text, fraction text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT CASE
    WHEN whole = '' AND fraction = '' THEN '11'
    WHEN negative THEN '10' || lpad((9999999999 - length(whole))::text, 10, '0') ||
        translate(whole || fraction, '0123456789', '9876543210') || '~'
    ELSE '12' || lpad(length(whole)::text, 10, '0') || whole || fraction
END $$)sql",
    // One expression of string functions, which the server puts into the query that sorts (a
    // PL/pgSQL function costs six times as much a row).
    R"sql(CREATE OR REPLACE FUNCTION vorn_number_order(t text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT CASE
    WHEN btrim(coalesce(t, ''), E' \t') = '' THEN '0'
    WHEN btrim(t, E' \t') !~ '^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$' THEN '2' || t
    ELSE vorn_number_key(left(btrim(t, E' \t'), 1) = '-',
        ltrim(split_part(translate(ltrim(btrim(t, E' \t'), '+-'), ',', '.'), '.', 1), '0'),
        rtrim(split_part(translate(ltrim(btrim(t, E' \t'), '+-'), ',', '.'), '.', 2), '0'))
END $$)sql",
    // vorn_file_date(text): the date a text of the file reads as (readFileDate), or NULL; slashed dates
    // month first where the session's vorn.slashed_dates says 'month'.
    R"sql(CREATE OR REPLACE FUNCTION vorn_file_date(t text) RETURNS date LANGUAGE plpgsql STABLE AS $$
DECLARE
    p text[];
    y integer;
    m integer;
    d integer;
BEGIN
    p := regexp_match(ltrim(t, E' \t'), '^([0-9]{1,4})([-./])([0-9]{1,4})\2([0-9]{1,4})(?:[ \t]+(?:[0-9].*)?)?$');
    IF p IS NULL THEN
        RETURN NULL;
    END IF;
    IF p[2] = '-' THEN
        IF length(p[1]) <> 4 OR length(p[3]) > 2 OR length(p[4]) > 2 THEN
            RETURN NULL;
        END IF;
        y := p[1]::integer; m := p[3]::integer; d := p[4]::integer;
    ELSE
        IF length(p[1]) > 2 OR length(p[3]) > 2 OR length(p[4]) NOT IN (2, 4) THEN
            RETURN NULL;
        END IF;
        y := p[4]::integer;
        IF length(p[4]) = 2 THEN
            y := y + CASE WHEN y < 50 THEN 2000 ELSE 1900 END;
        END IF;
        IF p[2] = '/' AND current_setting('vorn.slashed_dates', true) = 'month' THEN
            m := p[1]::integer; d := p[3]::integer;
        ELSE
            d := p[1]::integer; m := p[3]::integer;
        END IF;
    END IF;
    IF y < 1 OR m < 1 OR m > 12 OR d < 1 OR
       d > extract(day FROM make_date(y, m, 1) + interval '1 month' - interval '1 day') THEN
        RETURN NULL;
    END IF;
    RETURN make_date(y, m, d);
END $$)sql",
    // vorn_date_key(text), vorn_month_key(text), vorn_date_order(text): the file's functions of the first
    // two names, and a key whose byte order is the file's vorn_date order (empty, dates, the others).
    R"sql(CREATE OR REPLACE FUNCTION vorn_date_key(t text) RETURNS text LANGUAGE sql STABLE AS $$ SELECT to_char(vorn_file_date(t), 'YYYY-MM-DD') $$)sql",
    R"sql(CREATE OR REPLACE FUNCTION vorn_month_key(t text) RETURNS integer LANGUAGE sql STABLE AS $$ SELECT (extract(year FROM d) * 100 + extract(month FROM d))::integer FROM vorn_file_date(t) AS d $$)sql",
    R"sql(CREATE OR REPLACE FUNCTION vorn_date_order(t text) RETURNS text LANGUAGE sql STABLE AS $$ SELECT CASE WHEN btrim(coalesce(t, ''), E' \t') = '' THEN '0' WHEN vorn_file_date(t) IS NOT NULL THEN '1' || to_char(vorn_file_date(t), 'YYYYMMDD') ELSE '2' || t END $$)sql",
    // vorn_decimal_fitted(n): n as the program's Decimal holds it (at most 28 fraction digits and a
    // 96-bit mantissa, rounded half to even), NULL when its integer part does not fit.
    R"sql(CREATE OR REPLACE FUNCTION vorn_decimal_fitted(n numeric) RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    s integer := least(scale(n), 28);
    shifted numeric;
    whole numeric;
    rest numeric;
BEGIN
    LOOP
        shifted := n * ('1e' || s)::numeric;
        whole := trunc(shifted);
        rest := abs(shifted - whole);
        IF rest > 0.5 OR (rest = 0.5 AND mod(abs(whole), 2) = 1) THEN
            whole := whole + sign(shifted);
        END IF;
        IF abs(whole) < 79228162514264337593543950336 THEN
            RETURN round(whole * ('1e-' || s)::numeric, s);
        END IF;
        IF s = 0 THEN
            RETURN NULL;
        END IF;
        s := s - 1;
    END LOOP;
END $$)sql",
    // vorn_decimal_value(text): the stored amount a text reads as (Decimal::parse in the stored form),
    // NULL for a text that is no number or out of range.
    R"sql(CREATE OR REPLACE FUNCTION vorn_decimal_value(t text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
    p text[] := regexp_match(btrim(t, E' \t'), '^([+-]?)([0-9]*)(?:\.([0-9]*))?$');
BEGIN
    IF p IS NULL OR (p[2] = '' AND coalesce(p[3], '') = '') THEN
        RETURN NULL;
    END IF;
    RETURN vorn_decimal_fitted(((CASE WHEN p[1] = '-' THEN '-' ELSE '' END) || '0' || p[2] || '.' || coalesce(p[3], '') || '0')::numeric);
END $$)sql",
    // The exact sum's last step: numeric is exact, so the sum is what the file's ExactSum adds up, and its
    // text the canonical one (no trailing zeros, "-" for a negative, no exponent).
    R"sql(CREATE OR REPLACE FUNCTION vorn_decimal_text(total numeric) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN position('.' IN f::text) > 0 THEN rtrim(rtrim(f::text, '0'), '.') ELSE f::text END FROM vorn_decimal_fitted(total) AS f $$)sql",
    // vorn_decimal_total(amounts): the sum of a group's stored amounts, as the aggregate gathered them.
    // A function call a row costs microseconds, so the group is checked at once: joined by a control
    // character (none of them holding it, as the count of those tells), one regular expression says
    // whether each is a plain amount that numeric reads as Decimal does (blanks, at most 14 digits
    // before and after the point, nothing to round); then numeric adds them all. Otherwise each
    // amount is read by vorn_decimal_value, which rounds as Decimal does and leaves out what is no
    // number.
    R"sql(CREATE OR REPLACE FUNCTION vorn_decimal_total(amounts text[]) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT vorn_decimal_text(coalesce(CASE
    WHEN length(joined) - length(replace(joined, E'\x01', '')) = cardinality(amounts) - 1
        AND joined ~ '^[ \t]*([+-]?([0-9]{1,14}(\.[0-9]{0,14})?|\.[0-9]{1,14})[ \t]*)?(\x01[ \t]*([+-]?([0-9]{1,14}(\.[0-9]{0,14})?|\.[0-9]{1,14})[ \t]*)?)*$'
    THEN (SELECT sum(nullif(btrim(t, E' \t'), '')::numeric) FROM unnest(amounts) AS t)
    ELSE (SELECT sum(CASE WHEN length(t) <= 29 AND t ~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)$' THEN t::numeric
                          ELSE vorn_decimal_value(t) END) FROM unnest(amounts) AS t)
END, 0)) FROM array_to_string(amounts, E'\x01', '') AS joined $$)sql",
};

} // namespace

QStringList functionStatements()
{
    QStringList statements;
    for (const char* statement : functions)
        statements << QString::fromUtf8(statement);
    // The text sort of SQL that names vorn_text itself (the program's own sorts name the collation of
    // the user's language): ICU's root order.
    statements << QStringLiteral("CREATE COLLATION IF NOT EXISTS vorn_text (provider = icu, locale = 'und')");
    // No CREATE OR REPLACE for an aggregate before PostgreSQL 12. It gathers a group's amounts (a
    // built-in step, no call of a function of ours a row) for vorn_decimal_total.
    statements
        << QStringLiteral("DROP AGGREGATE IF EXISTS vorn_decimal_sum(text)")
        << QString::fromUtf8(
               R"sql(CREATE AGGREGATE vorn_decimal_sum(text) (SFUNC = array_append, STYPE = text[], FINALFUNC = vorn_decimal_total, INITCOND = '{}', COMBINEFUNC = array_cat, PARALLEL = SAFE))sql");
    statements << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS integer LANGUAGE sql IMMUTABLE AS "
                                 "$$ SELECT 1 $$")
                      .arg(QLatin1String(functionsMarker));
    return statements;
}

} // namespace serverlayout
