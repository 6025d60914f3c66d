#pragma once
// The one way a data module saves: the work (post, statements), the cached
// updates applied, the transaction committed retaining its context. Any
// failure rolls everything back: the edit and the cached updates of the
// datasets are cancelled, the transaction rolled back, the module reopens its
// datasets, and ETelmora is raised with the given French text and the failure
// as its cause.

#include "platform/db/ETelmora.h"

#include <QList>
#include <QString>

#include <functional>

namespace tlm::db {

class FbDataSet;
class FbTransaction;

void saveOrRollBack(FbTransaction &transaction, const QList<FbDataSet *> &datasets, const std::function<void()> &work,
                    const std::function<void()> &reopen, const QString &failure);

} // namespace tlm::db
