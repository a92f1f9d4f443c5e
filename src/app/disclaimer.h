#pragma once

#include <QString>
#include <QStringList>

// One disclaimer for every window that carries one (start-up screen, Help, About); the read-me
// text says the same in capitals over three lines.
inline const QString disclaimerText =
    QStringLiteral("Use this program at your own risk: you accept all responsibility for its use. "
                   "The makers answer for no money won or lost and give no warranty.");

inline const QStringList disclaimerReadmeLines = {
    QStringLiteral("USE THIS PROGRAM AT YOUR OWN RISK: YOU ACCEPT ALL RESPONSIBILITY FOR ITS USE."),
    QStringLiteral("THE MAKERS ANSWER FOR NO MONEY WON OR LOST"),
    QStringLiteral("AND GIVE NO WARRANTY."),
};
