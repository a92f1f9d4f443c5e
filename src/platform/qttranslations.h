#pragma once

#include <QLocale>

namespace platform {

// Loads Qt's own translations (qtbase_<language>, from Qt's translations folder) for the locale,
// so that the standard dialogs and the message box buttons speak the user's language. A second
// call replaces the first. Returns false when Qt has no translation for the locale (the C locale,
// or the translations are not installed): the texts then stay in English.
bool installQtTranslations(const QLocale& locale = QLocale());

} // namespace platform
