#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <utility>

// Every failing record operation throws a DataError: an error number (it fits 16 bits, as the
// notifications pass it on) and a text a user understands. It is a std::exception, so that the
// application's last guard can show one that no handler caught.
struct DataError : std::exception
{
    DataError(int number, QString text, QString field = {})
        : number(number), text(std::move(text)), field(std::move(field))
    {
    }

    int number;
    QString text;
    QString field; // the field that refused a value, when the engine names it

    const char* what() const noexcept override;

private:
    mutable QByteArray whatText;
};

// The error numbers of the data layer; dataerror.cpp holds the one table of their texts.
enum DataErrorNumber {
    ErrNoCurrentRecord = 3021,
    ErrFileNotFound = 3024,
    ErrReadOnly = 3027,
    ErrTableMissing = 3078,
    ErrRecordDeleted = 3167,
    ErrRecordConflict = 3197,
    ErrSaveLeftToUser = 3198,
    ErrFileLocked = 3218,
    ErrFieldMissing = 3265,
    ErrNoSuchField = 3264,
    ErrNotADatabase = 3343,
    ErrCannotOpen = 3051,
    ErrFolderNotWritable = 3052,
    ErrInUseAtOpening = 3045,
    ErrDiskFullAtOpening = 3026,
    ErrNotARegularFile = 3344,
    ErrWithoutRowid = 3345,
    ErrViewInPlace = 3346,
    ErrNoRowKey = 3347,
    ErrValueRefused = 3421,
    ErrValueTooLarge = 3349,
    ErrNotUpdatable = 3326,
    ErrNoLastModified = 3160,
    ErrNewerVersion = 3041,
    ErrInexactField = 3422,
    ErrChangeIgnored = 3424,
    ErrValueNotText = 3423,
    ErrFileMoved = 3425,
    ErrDiskFull = 3426,
    ErrDamagedFile = 3427,
    ErrNoBackup = 3428,
    ErrForeignSchema = 3429,
    ErrCancelled = 3430,
    ErrServerUnreachable = 3431,
    ErrPasswordInAddress = 3432,
    ErrServerRefused = 3433,
    ErrServerBookExists = 3434,
    ErrNotAServerBook = 3435,
    ErrServerTooOld = 3436,
    ErrServerBookVersion = 3437,
    ErrBookLocked = 3438,
    ErrNoClientLibrary = 3439,
    ErrConnectionLost = 3440,
    ErrEngine = 3000,
};

// Builds the error of that number; the arguments fill the text's %1, %2 ... in order.
DataError dataError(DataErrorNumber number, const QStringList& arguments = {});
