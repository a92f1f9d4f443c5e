// vorn_bench_floor [--least-work] FILE: the balance run's work done directly on the SQLite C API,
// as the floors the benchmark measures Generate Balance against, in one write transaction with
// exact decimal arithmetic on the bytes SQLite hands over. The per-row floor: one SELECT in stored
// order, a prepared UPDATE for each row whose stored Balance differs from the one computed. The
// least-work floor (--least-work): the same arithmetic as a C function in one UPDATE ... FROM a
// materialized running balance, so that SQLite alone walks the rows. No Qt, so that the process
// costs what the work does. Prints "result<TAB>N rows, M written" as the benchmark's children do.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace {

__extension__ typedef __int128 Wide;

constexpr int maxScale = 28;
// The largest mantissa kept, 37 digits: a 28-digit amount at any scale of up to 9 more digits.
const Wide mantissaLimit = static_cast<Wide>(10000000000000000000ULL) * 1000000000000000000ULL;

Wide powerOfTen(int exponent)
{
    Wide power = 1;
    while (exponent-- > 0)
        power *= 10;
    return power;
}

// An exact number: mantissa / 10^scale.
struct Exact
{
    Wide mantissa = 0;
    int scale = 0;
};

// The stored form: blanks around, an optional sign, digits with at most one period; empty is 0.
bool parse(std::string_view text, Exact& number)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    number = Exact{};
    if (text.empty())
        return true;
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool fraction = false;
    bool anyDigit = false;
    for (const char c : text) {
        if (c == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9' || number.mantissa >= mantissaLimit || number.scale >= maxScale)
            return false;
        anyDigit = true;
        number.mantissa = number.mantissa * 10 + (c - '0');
        if (fraction)
            ++number.scale;
    }
    if (negative)
        number.mantissa = -number.mantissa;
    return anyDigit;
}

bool rescale(Exact& number, int scale)
{
    const Wide factor = powerOfTen(scale - number.scale);
    const Wide magnitude = number.mantissa < 0 ? -number.mantissa : number.mantissa;
    if (magnitude > mantissaLimit / factor)
        return false;
    number.mantissa *= factor;
    number.scale = scale;
    return true;
}

// sum += debit - credit, at the larger scale of the terms.
bool accumulate(Exact& sum, Exact debit, Exact credit)
{
    const int scale = std::max(sum.scale, std::max(debit.scale, credit.scale));
    if (!rescale(sum, scale) || !rescale(debit, scale) || !rescale(credit, scale))
        return false;
    sum.mantissa += debit.mantissa - credit.mantissa;
    const Wide magnitude = sum.mantissa < 0 ? -sum.mantissa : sum.mantissa;
    return magnitude <= mantissaLimit;
}

// The canonical text: no trailing fraction zeros, no point without a fraction, "0" for zero.
void format(const Exact& number, std::string& out)
{
    char digits[48];
    int count = 0;
    Wide rest = number.mantissa < 0 ? -number.mantissa : number.mantissa;
    while (rest != 0) {
        digits[count++] = static_cast<char>('0' + static_cast<int>(rest % 10));
        rest /= 10;
    }
    while (count <= number.scale)
        digits[count++] = '0';
    int fractionEnd = 0;
    while (fractionEnd < number.scale && digits[fractionEnd] == '0')
        ++fractionEnd;
    out.clear();
    if (number.mantissa < 0)
        out += '-';
    for (int i = count - 1; i >= number.scale; --i)
        out += digits[i];
    if (fractionEnd < number.scale) {
        out += '.';
        for (int i = number.scale - 1; i >= fractionEnd; --i)
            out += digits[i];
    }
}

std::string_view columnText(sqlite3_stmt* statement, int column)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return {bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(statement, column))};
}

int fail(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 1;
}

// The per-row floor: each changed balance written by its own prepared UPDATE.
bool perRow(sqlite3* db, long long& read, long long& written)
{
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* write = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT rowid, \"Debit\", \"Credit\", \"Balance\" FROM \"balance\" ORDER BY rowid",
                           -1, &rows, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "UPDATE \"balance\" SET \"Balance\" = ?1 WHERE rowid = ?2", -1, &write,
                           nullptr) != SQLITE_OK)
        return false;
    Exact sum;
    std::string text;
    int step = SQLITE_ROW;
    bool sound = true;
    while (sound && (step = sqlite3_step(rows)) == SQLITE_ROW) {
        Exact debit;
        Exact credit;
        if (!parse(columnText(rows, 1), debit) || !parse(columnText(rows, 2), credit) ||
            !accumulate(sum, debit, credit)) {
            std::fprintf(stderr, "row %lld: an amount beyond this program's arithmetic\n", read + 1);
            sound = false;
            break;
        }
        ++read;
        format(sum, text);
        if (sqlite3_column_type(rows, 3) == SQLITE_TEXT && columnText(rows, 3) == text)
            continue;
        sqlite3_bind_text(write, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        sqlite3_bind_int64(write, 2, sqlite3_column_int64(rows, 0));
        sound = sqlite3_step(write) == SQLITE_DONE;
        sqlite3_reset(write);
        ++written;
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(write);
    return sound && step == SQLITE_DONE;
}

// The running sum the least-work floor's function carries from row to row.
struct Running
{
    Exact sum;
    std::string text;
    long long rows = 0;
};

std::string_view argumentText(sqlite3_value* value)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return {bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(value))};
}

// running_balance(Debit, Credit): the balance after this row, the rows taken in the order the
// query hands them over (stored order).
void runningBalance(sqlite3_context* context, int, sqlite3_value** arguments)
{
    auto* running = static_cast<Running*>(sqlite3_user_data(context));
    Exact debit;
    Exact credit;
    if (!parse(argumentText(arguments[0]), debit) || !parse(argumentText(arguments[1]), credit) ||
        !accumulate(running->sum, debit, credit)) {
        std::fprintf(stderr, "row %lld: an amount beyond this program's arithmetic\n", running->rows + 1);
        sqlite3_result_error(context, "an amount beyond this program's arithmetic", -1);
        return;
    }
    ++running->rows;
    format(running->sum, running->text);
    sqlite3_result_text(context, running->text.data(), static_cast<int>(running->text.size()),
                        SQLITE_TRANSIENT);
}

// The least-work floor: one statement; the running balances are made once, in stored order, before
// any row is written, and only the changed ones are.
bool leastWork(sqlite3* db, long long& read, long long& written)
{
    Running running;
    if (sqlite3_create_function_v2(db, "running_balance", 2, SQLITE_UTF8, &running, runningBalance, nullptr,
                                   nullptr, nullptr) != SQLITE_OK)
        return false;
    const bool sound =
        sqlite3_exec(
            db,
            "WITH running AS MATERIALIZED (SELECT rowid AS id, running_balance(\"Debit\", \"Credit\")"
            " AS balance FROM \"balance\" ORDER BY rowid)"
            " UPDATE \"balance\" SET \"Balance\" = running.balance FROM running"
            " WHERE \"balance\".rowid = running.id AND \"balance\".\"Balance\" IS NOT running.balance",
            nullptr, nullptr, nullptr) == SQLITE_OK;
    read = running.rows;
    written = sqlite3_changes64(db);
    return sound;
}

} // namespace

int main(int argc, char** argv)
{
    const bool least = argc == 3 && std::strcmp(argv[1], "--least-work") == 0;
    if (argc != 2 && !least) {
        std::fprintf(stderr, "usage: %s [--least-work] FILE\n", argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[argc - 1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        return fail(db, "open");
    sqlite3_busy_timeout(db, 5000);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db, "begin");
    long long read = 0;
    long long written = 0;
    if (!(least ? leastWork(db, read, written) : perRow(db, read, written)))
        return fail(db, "balance");
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(db, "commit");
    sqlite3_close(db);
    std::printf("result\t%lld rows, %lld written\n", read, written);
    return 0;
}
