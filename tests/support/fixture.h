#pragma once

#include "data/databasefile.h"
#include "platform/messagebox.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>
#include <source_location>

// Waits (processing events) until the condition holds; for modal windows opened by a click:
//   runWhenShown<frmtotal>([](frmtotal* w) { ... });  QTest::mouseClick(button, Qt::LeftButton);
// It goes on as soon as the condition holds: the time is only the bound for a sanitizer build on a
// loaded machine, where counting a large table in the background takes many seconds.
#define VORN_TRY_VERIFY(condition) QTRY_VERIFY_WITH_TIMEOUT(condition, 30000)

// A temporary working folder holding a fresh INVENTORY.MDB made by newdb; the process changes
// into it for the fixture's life and back afterwards.
class WorkFolder
{
public:
    explicit WorkFolder(bool withDatabase = true);
    ~WorkFolder();
    QString path() const { return folder.path(); }
    QString databasePath() const;
    // Runs SQL on the database file with a separate connection; returns the rows, cells joined by '|'.
    QStringList sql(const QString& statement, const QStringList& values = {}) const;
    // Creates a fresh database at the path with newdb; true when it did.
    static bool makeDatabase(const QString& path);

private:
    QTemporaryDir folder;
    QString previous;
};

// Makes the file the one the process works on, as `vorn FILE` does, for the scope's life.
class ChosenDatabaseFile
{
public:
    explicit ChosenDatabaseFile(const QString& path) : previous(databaseFile::name())
    {
        databaseFile::choose(path);
    }
    ~ChosenDatabaseFile() { databaseFile::choose(previous); }
    ChosenDatabaseFile(const ChosenDatabaseFile&) = delete;
    ChosenDatabaseFile& operator=(const ChosenDatabaseFile&) = delete;

private:
    QString previous;
};

// Records every message box instead of showing it; answers with the queued answers, then Ok/No.
class MessageLog
{
public:
    MessageLog();
    ~MessageLog();
    QStringList texts;
    QList<platform::MessageAnswer> answers;
    void clear() { texts.clear(); }
};

// The path of an Access file of the shared fixtures (fixtures/access in the folder "shared" beside
// the repository, or in CMake's VORN_FIXTURES_DIR), which a clone of the repository alone lacks.
// When the file is missing the case is skipped with a message saying so, or fails where
// VORN_REQUIRE_FIXTURES=1 (CI) says the fixtures must be there; either way the path is empty and
// the case returns:  const QString path = accessFixture("nwind.mdb"); if (path.isEmpty()) return;
// A case that may skip runs as a CTest entry of its own (OWN_ENTRIES of vorn_add_test).
QString accessFixture(const QString& name, std::source_location caller = std::source_location::current());

// A file's SHA-256 in hex, "<no file>" when it cannot be read, "<not a regular file>" for a pipe or
// a device (reading a named pipe would wait for ever): a test compares it before and after.
QByteArray fileDigest(const QString& path);

// Writes content as the whole of the file at path (a failure fails the case).
void writeFile(const QString& path, const QByteArray& content);

// The text of every page of a PDF file, as pdftotext lays it out; ligature glyphs ("ﬂ") read as
// their letters.
QStringList pdfPages(const QString& pdfPath);

// The progress window of long work while it shows (its objectName is "workProgress"), else null.
QWidget* shownWorkProgress();

// No connection keeps a transaction open on the file: another one takes the write lock at once.
bool fileIsFree(const QString& databasePath);

// A control of a window by its name (its objectName); a missing one ends the run, since every check
// after it would be void.
template <typename T = QWidget> T* control(const QObject* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("no control %s in %s", qPrintable(name), qPrintable(window->objectName()));
    return found;
}

// Runs the action on the first visible top-level window of type W as soon as it is shown
// (a modal window: start this before the click that opens it).
template <typename W> void whenShown(std::function<void(W*)> action, int timeoutMs = 5000);

#include "fixture_impl.h"
