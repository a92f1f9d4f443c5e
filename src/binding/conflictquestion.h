#pragma once

#include <QString>

struct RecordConflict;

// What the user chose for a record another program changed after the window read it.
enum class ConflictChoice {
    KeepTheirs, // the stored values stay; the window shows them and drops the typed ones
    WriteOver,  // the typed values are saved in their place
    Cancel,     // nothing is saved; what was typed stays in the window
};

// The question: for each field, their value and the typed one.
QString conflictQuestion(const RecordConflict& conflict);
// Asks it in a message box with the buttons Keep theirs, Write over and Cancel.
ConflictChoice askAboutConflict(const RecordConflict& conflict);
