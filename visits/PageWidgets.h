#pragma once
// Small widget helpers shared by the accident, exemption, screening and
// notice pages: named widgets, pick lists in combo boxes with an empty
// entry, grids over datasets.

#include "visits/Passage_dmd.h"

#include <QComboBox>
#include <QString>
#include <QVariant>

class QTableView;
class QGroupBox;
class QLayout;

namespace tlm::db {
class FbQuery;
class FbTableModel;
} // namespace tlm::db

namespace tlm::visits {

template <typename W>
W *named(const char *name, W *w)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A pick list whose first entry is empty (nothing chosen).
QComboBox *pickCombo(const char *name, const QList<PickItem> &items);
void fillCombo(QComboBox *c, const QList<PickItem> &items);
// The chosen id (null when the empty entry is chosen).
QVariant comboValue(const QComboBox *c);
// Chooses the entry of an id (the empty entry for null or an unknown id).
void setComboValue(QComboBox *c, const QVariant &id);

// A read-only grid over a query, one row selected at a time.
QTableView *dataGrid(const char *name, db::FbTableModel *model);

QGroupBox *groupOf(const QString &title, QLayout *layout);

} // namespace tlm::visits
