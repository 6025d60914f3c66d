#include "imports/ImportCommon.h"

namespace tlm::imports {

QString unexpectedFailureText(const QString &importName)
{
    return QStringLiteral("Problème avec la récupération ") + importName;
}

} // namespace tlm::imports
