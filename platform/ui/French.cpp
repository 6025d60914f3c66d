/*
 * Pins the default locale to French and loads Qt's own French translation onto the application.
 */
#include "platform/ui/French.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tlm::ui {

bool installFrench(QCoreApplication *app)
{
    const QLocale french(QLocale::French, QLocale::France);
    // The locale is set before the null check, so it is pinned even without an application.
    QLocale::setDefault(french);
    if (!app)
        return false;
    // Parented to the application so it lives as long as it; on a failed load it is deleted at
    // once.
    auto *translator = new QTranslator(app);
    if (!translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace tlm::ui
