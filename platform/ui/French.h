#pragma once
// French for Qt's own dialogs and for the locale. Every program calls
// installFrench() right after creating its application object.

class QCoreApplication;

namespace tlm::ui {

// Pins QLocale to French (France) and installs Qt's French translations
// ("qtbase_fr.qm" from Qt's translations folder) on the application.
// Returns false when the translation file could not be loaded (the locale is
// pinned anyway).
bool installFrench(QCoreApplication *app);

} // namespace tlm::ui
