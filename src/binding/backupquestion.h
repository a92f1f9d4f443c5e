#pragma once

#include <QString>

// Asks whether a bulk change (an import, a balance run) goes on although no backup can be made
// first; reason is the refusal, which says why. True for Yes.
bool askToGoOnWithoutBackup(const QString& reason);
