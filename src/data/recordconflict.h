#pragma once

#include "data/dataerror.h"

#include <QList>
#include <QString>

// One field of a record that another program changed after this window read it.
struct FieldConflict
{
    int field;      // its index in the record set
    QString name;   // its name
    QString read;   // the value this window read
    QString theirs; // the value the other program stored since
    QString typed;  // the value this save would have stored
};

// A save refused because, inside its write transaction, fields it changes no longer held the values
// the window read: nothing was written. Another process of any back end may have changed them; the
// window shows both values and lets the user choose.
struct RecordConflict : DataError
{
    explicit RecordConflict(QList<FieldConflict> fields);

    QList<FieldConflict> fields;
};
