/*
 * Turns an error number and its arguments into a DataError whose text is ready to show to the
 * user. dataError() looks the number up in a table of patterns, copies the pattern character by
 * character and puts an argument wherever a numbered slot stands. Each argument goes through
 * visible() on its way in, so control characters cannot cut or break the finished message. The
 * error is returned, not thrown: throwing is left to the caller. Code that knows only
 * std::exception gets the same text as UTF-8 from what().
 */
#include "data/dataerror.h"

#include <QHash>
#include <QStringList>

namespace {

// Every DataErrorNumber has its pattern here; a new number needs one too, because the lookup in
// dataError() gives an empty string for a number it does not find, and the message would then be
// empty without any warning.
const QHash<int, QString>& errorTexts()
{
    // Built on the first call and constant afterwards. The digit after a % is the argument's place
    // in the caller's list, not its order in the sentence: ErrDiskFullAtOpening names %2 (the
    // folder) before %1 (the file), and ErrFolderNotWritable uses %1 twice. Changing the numbers
    // in a pattern therefore means changing the callers' argument lists as well. Only one digit is
    // read, so %10 would be taken as %1 followed by a 0.
    static const QHash<int, QString> texts = {
        {ErrNoCurrentRecord, QStringLiteral("No current record.")},
        {ErrFileNotFound, QStringLiteral("Could not find the database file '%1' in the folder '%2'.")},
        {ErrReadOnly, QStringLiteral("The database file '%1' can only be read: the change was not saved.")},
        {ErrTableMissing, QStringLiteral("The database file has no table '%1'.")},
        {ErrRecordDeleted, QStringLiteral("This record was deleted by another program: the change was not "
                                          "saved. What you typed is still in the window.")},
        {ErrRecordConflict, QStringLiteral("Another program changed this record after this window read it: "
                                           "the change was not saved.")},
        {ErrSaveLeftToUser, QStringLiteral("Another program changed this record after this window read it: "
                                           "the change was not saved, and what you typed is still in the "
                                           "window.")},
        {ErrFileLocked, QStringLiteral("The database file is in use by another program and stayed locked: "
                                       "the change was not saved. Try again in a moment.")},
        {ErrFieldMissing, QStringLiteral("The table '%1' has no field '%2'.")},
        {ErrNoSuchField, QStringLiteral("The book has no field '%1'.")},
        {ErrNotADatabase, QStringLiteral("The file '%1' in the folder '%2' is not a database of this program "
                                         "(it is empty, damaged or of another kind).")},
        {ErrCannotOpen,
         QStringLiteral("The database file '%1' in the folder '%2' cannot be opened: the file or "
                        "its folder may be read-only.")},
        {ErrFolderNotWritable,
         QStringLiteral("The database file '%1' cannot be opened because its folder '%2' is not writable: "
                        "while the file is open, Vorn keeps the log of its changes in a file beside it "
                        "('%1-wal'), which cannot be made there. Allow writing in the folder, or move the "
                        "file to a folder where you may write.")},
        {ErrInUseAtOpening,
         QStringLiteral("The database file '%1' in the folder '%2' is held by another program, which keeps "
                        "it locked for itself: it could not be opened, and nothing in it was changed. Close "
                        "that program, or wait until it is done, and try again.")},
        {ErrDiskFullAtOpening,
         QStringLiteral("The disk that holds the folder '%2' is full: the database file '%1' could not be "
                        "opened, because Vorn needs a little room beside it for the log of its changes. "
                        "Nothing in the file was changed. Make room on that disk and try again.")},
        {ErrNotARegularFile,
         QStringLiteral("'%1' in the folder '%2' is not a database file but a special file (a named pipe, "
                        "a device or a socket): it was not opened.")},
        {ErrWithoutRowid,
         QStringLiteral("Another program made the table '%1' a table WITHOUT ROWID: its rows have no row "
                        "numbers, which this window needs to show and change them, so it shows none.")},
        {ErrViewInPlace,
         QStringLiteral("In the database file, '%1' is not a table but a view that another program put in "
                        "its place: this window shows its rows but cannot change them.")},
        {ErrNoRowKey,
         QStringLiteral("Another program gave the table '%1' fields named rowid, oid and _rowid_, which hide "
                        "its row numbers: this window needs them to show and change its rows, so it shows "
                        "none.")},
        {ErrValueRefused, QStringLiteral("The field '%1' takes numbers only: '%2' was not saved.")},
        {ErrValueTooLarge, QStringLiteral("The field '%1' takes numbers of at most 28 significant digits: "
                                          "'%2' was not saved.")},
        {ErrNotUpdatable, QStringLiteral("This list cannot be changed.")},
        {ErrNoLastModified, QStringLiteral("No record has been added or changed here yet.")},
        {ErrNewerVersion,
         QStringLiteral("The database file '%1' in the folder '%2' was made by a newer version of Vorn "
                        "(layout version %3; this one knows up to %4). It was not opened, so that nothing in "
                        "it is changed.")},
        {ErrInexactField,
         QStringLiteral("In the table '%1', another program declared %2, which cannot keep numbers and "
                        "texts exactly as they are typed: this window shows these fields but does not "
                        "change them.")},
        {ErrChangeIgnored, QStringLiteral("A trigger that another program put into the database file "
                                          "ignored the change: it was not saved.")},
        {ErrValueNotText, QStringLiteral("The field '%1' holds a value that is not text (binary data or "
                                         "bytes of another encoding): it is kept as it is and cannot be "
                                         "changed here.")},
        {ErrFileMoved,
         QStringLiteral("The database file '%1' in the folder '%2' was moved, renamed or replaced by "
                        "another program while it was open here: nothing was written, neither into it "
                        "nor into the file now in its place. Close the window and open it again to work "
                        "on the file that is there now.")},
        {ErrDiskFull,
         QStringLiteral("The disk that holds the database file '%1' in the folder '%2' is full: nothing was "
                        "saved, and the file is as it was before. Make room on that disk and try again.")},
        {ErrDamagedFile,
         QStringLiteral("The database file '%1' in the folder '%2' is damaged (SQLite's check of it reports: "
                        "%3). Nothing was changed: Vorn writes no import, replace or balance run into a "
                        "damaged file. Restore a good backup with File > \"Backups...\" (see \"Backups\" in "
                        "the README).")},
        {ErrNoBackup,
         QStringLiteral("No backup of the database file '%1' can be made before this change: %2. "
                        "Nothing was changed.")},
        {ErrForeignSchema,
         QStringLiteral(
             "The database file '%1' in the folder '%2' holds %3 that Vorn did not make (%4). They "
             "would run another program's statements whenever Vorn writes into the file, so it was "
             "not opened, and nothing in it was changed. If you know what they are for, drop them "
             "with the sqlite3 command (DROP TRIGGER or DROP VIEW and the name).")},
        {ErrCancelled, QStringLiteral("It was cancelled: nothing was changed.")},
        {ErrServerUnreachable, QStringLiteral("The book in the %1 cannot be reached: %2")},
        {ErrConnectionLost,
         QStringLiteral("The connection to the book in the %1 was lost (%2). Once the server can be reached, "
                        "do it again: Vorn connects again by itself. Check that the last change is there.")},
        {ErrPasswordInAddress,
         QStringLiteral(
             "The address of the book in the %1 holds a password: take it out. Vorn takes a password "
             "only from ~/.pgpass, PGPASSFILE or PGPASSWORD, or asks for it when the server wants "
             "one, so that it never shows in a list of processes or in a shell's history.")},
        {ErrServerRefused, QStringLiteral("The server of the book in the %1 refused the work: %2")},
        {ErrServerBookExists,
         QStringLiteral("The %1 holds Vorn's tables already: nothing was changed. A new book needs "
                        "an empty database.")},
        {ErrNotAServerBook,
         QStringLiteral("The %1 holds no book of Vorn: nothing was changed. Make one there with "
                        "vorn-newdb and that address, or check the database's name.")},
        {ErrServerTooOld,
         QStringLiteral("The server of the book in the %1 runs PostgreSQL %2, which is too old: Vorn needs "
                        "PostgreSQL 11 or newer.")},
        {ErrServerBookVersion,
         QStringLiteral(
             "The book in the %1 has layout version %2, and this Vorn reads version %3 only: open it "
             "with the Vorn that made it, or copy it into a file with that Vorn.")},
        {ErrBookLocked,
         QStringLiteral(
             "Another computer is changing the same records of the book in the %1 and held them for "
             "5 seconds: the change was not saved. Try again in a moment.")},
        {ErrNoClientLibrary,
         QStringLiteral("A book on a server needs PostgreSQL's client library, libpq (Debian's package "
                        "libpq5), and it could not be loaded: %1")},
        {ErrEngine, QStringLiteral("The database reported an error: %1")},
    };
    return texts;
}

// A control character in an argument (a NUL pasted into a cell, a line break in a file name) would
// cut or break the message where it is shown: it is shown as its picture (U+2400 onwards).
QString visible(const QString& argument)
{
    // The changes go into a copy, so the caller's argument keeps its real characters.
    QString shown = argument;
    // Each character is replaced by exactly one other, so the length stays the same. Surrogate
    // pairs lie far above the tested values and pass through whole.
    for (QChar& character : shown) {
        // The pictures of 0x00 to 0x1F stand in the same order from U+2400, so adding is enough: a
        // line feed, 0x0A, becomes U+240A. DEL, 0x7F, lies outside that run and has its own
        // picture at U+2421, hence the separate case below.
        if (character.unicode() < 0x20)
            character = QChar(0x2400 + character.unicode());
        else if (character.unicode() == 0x7F)
            character = QChar(0x2421);
    }
    return shown;
}

} // namespace

// The returned pointer belongs to this object: it holds until what() is called on it again or the
// object is destroyed. A caller that needs the text for longer must copy it.
const char* DataError::what() const noexcept
{
    // The bytes are kept in a member because a pointer into a temporary would dangle as soon as
    // the function returned. The member is mutable since what() must be const. Converting on each
    // call means that a later change of text shows up here too.
    whatText = text.toUtf8();
    return whatText.constData();
}

// For example, ErrFieldMissing with the arguments "Items" and "Price" gives "The table 'Items' has
// no field 'Price'."
DataError dataError(DataErrorNumber number, const QStringList& arguments)
{
    // One pass over the text, so that an argument holding "%2" (a folder name, a typed value)
    // is never taken for a placeholder.
    const QString pattern = errorTexts().value(number);
    QString text;
    // An empty pattern skips the loop and leaves the text empty.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // The index of the argument that the next character would name: '1' gives 0 and '2' gives
        // 1. A '0' gives -1, and a character that is no digit gives -2, since digitValue() returns
        // -1 for it. The last character has no successor, so it gets -1 without reading past the
        // end.
        const qsizetype slot = i + 1 < pattern.size() ? pattern[i + 1].digitValue() - 1 : -1;
        // A slot counts only if the caller passed an argument for it. With one argument, a %2
        // stays in the message as it stands, and arguments that no slot names are left out
        // silently.
        if (pattern[i] == QLatin1Char('%') && slot >= 0 && slot < arguments.size()) {
            // Only the argument is made visible; the pattern's own characters are copied
            // unchanged.
            text += visible(arguments[slot]);
            // Steps onto the digit, and the loop's own step then passes it. Without this, "%1"
            // would leave a stray "1" behind the argument.
            ++i;
        } else {
            // Also takes a % that starts no usable slot, so a pattern can hold a plain percent
            // sign without escaping it.
            text += pattern[i];
        }
    }
    // The field member stays empty here; code that knows which field refused the value has to set
    // it on the returned error.
    return DataError{number, text};
}
