/*
 * Turns the conflicting fields into one error that names the first of them, if any.
 */
#include "data/recordconflict.h"

#include <utility>

RecordConflict::RecordConflict(QList<FieldConflict> conflicting)
    : DataError(dataError(ErrRecordConflict)), fields(std::move(conflicting))
{
    if (!fields.isEmpty())
        field = fields.first().name;
}
