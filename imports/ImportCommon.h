#pragma once
// What the three pupil imports (VERLIS, KDM, ECOLE) say and do alike.

#include <QString>

namespace tlm::imports {

// Shown (information) when the user stops a run: the import transaction
// has been rolled back.
inline const QString kCancelledText = QStringLiteral("Récupération annulée : aucune donnée n'a été modifiée.");

// "Problème avec la récupération VERLIS" / "... KDM" / "... ECOLE": the text of
// an unexpected error escaping one of the import windows.
QString unexpectedFailureText(const QString &importName);

} // namespace tlm::imports
