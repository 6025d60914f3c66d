/*
 * Keeps a configurable list of one establishment's people on a single list transaction: IBdtsList
 * shows the people chosen by selectText, IBqryCount counts them and IBqryAccident lists one
 * person's accidents. Per-person counts (visits, accidents, earlier years' visits) are computed in
 * bulk into m_ind and served to the dataset by its calculated-field handler. Sorts on those counts
 * join a work table that fillWorkTable writes from m_ind in the list's transaction. Each change of
 * sort, filter, refresh or saved entry ends in reopenAt, which runs the select again and puts the
 * cursor back on a given id; entries go through beginEntry, then saveEntryRows or cancelEntry.
 */
#include "people/PersonList_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/db/FbError.h"
#include "platform/db/SaveOrRollBack.h"
#include "platform/ui/ProgressWindow.h"

#include <QApplication>

#include <memory>

namespace tlm::people {

using db::FbStatement;

TdmdPersonList::TdmdPersonList(core::TdmdMain *main, const QString &etab, PersonListConfig config, QObject *parent)
    : QObject(parent), IBtrnList(&main->IBTelmora), IBdtsList(&main->IBTelmora, &IBtrnList),
      IBqryCount(&main->IBTelmora, &IBtrnList), IBqryAccident(&main->IBTelmora, &IBtrnList), m_main(main), m_etab(etab),
      m_cfg(std::move(config))
{
    // Calculated values are read from the indicators computed for the whole
    // establishment; positioning never computes anything.
    IBdtsList.setCalcFieldsHandler([this](db::FbRecord &rec) {
        // An id missing from m_ind gets a default-constructed PersonIndicators from QHash::value.
        const int id = rec.value(m_cfg.idField).toInt();
        fillCalculated(rec, m_ind.value(id));
    });
    // NATURE is declared once here; its handler is set anew by each openAccidents.
    IBqryAccident.addCalculatedField(QStringLiteral("NATURE"), db::FbFieldType::VarChar, 35);
}

TdmdPersonList::~TdmdPersonList()
{
    // Errors during closing are swallowed so that destruction never throws.
    try {
        close();
    } catch (...) {
    }
}

QString TdmdPersonList::condition() const
{
    // With alias "E" and people who left hidden, this gives "E.UAARNE=:NoEtab and E.PRESENT<>'N'".
    QString c = m_cfg.alias + QStringLiteral(".UAARNE=:NoEtab");
    if (!m_showLeft)
        c += QStringLiteral(" and ") + m_cfg.alias + QStringLiteral(".PRESENT<>'N'");
    return c;
}

QString TdmdPersonList::selectText(int sort) const
{
    // sort must be a valid index into m_cfg.sorts; the left outer join keeps people with no work
    // table row, whose T columns are then null.
    const PersonSort &s = m_cfg.sorts.at(sort);
    QString from = m_cfg.table + QLatin1Char(' ') + m_cfg.alias;
    if (s.onWorkTable)
        from += QStringLiteral(" left outer join ") + m_cfg.workTable + QStringLiteral(" T on ") + m_cfg.alias +
                QLatin1Char('.') + m_cfg.idField + QStringLiteral("=T.") + m_cfg.idField;
    return QStringLiteral("select ") + m_cfg.alias + QStringLiteral(".* from ") + from + QStringLiteral(" where ") +
           condition() + QStringLiteral(" order by ") + s.order;
}

// The text ends in a where clause, so callers may only append more conditions with "and" or a
// group by.
QString TdmdPersonList::membersJoin(const QString &alias, const QString &column) const
{
    // Joins a table (alias) to the people of this establishment on column.
    return QStringLiteral(" join ") + m_cfg.table + QStringLiteral(" X on X.") + m_cfg.idField + QLatin1Char('=') +
           alias + QLatin1Char('.') + column + QStringLiteral(" where X.UAARNE=:NoEtab");
}

void TdmdPersonList::runGrouped(const QString &sql, const std::function<void(FbStatement &)> &row)
{
    // Each call uses its own statement on the list transaction with NoEtab bound, and calls row
    // once per result row.
    FbStatement st(&m_main->IBTelmora, &IBtrnList);
    st.setSql(sql);
    st.setParam(QStringLiteral("NoEtab"), m_etab);
    st.execute();
    while (st.next())
        row(st);
}

void TdmdPersonList::computeIndicators()
{
    // Built in a local hash and moved into m_ind only after every query succeeded, so a failure
    // leaves the previous indicators in place; computeOwnIndicators gets the hash before the move.
    QHash<int, PersonIndicators> ind;
    // Visits and accidents in one pass over the visits: a visit has one
    // accident at most (F_ACC is keyed by PNUM).
    runGrouped(QStringLiteral("select P.PERSNUM, COUNT(*), COUNT(A.PNUM) from F_PASSAG P"
                              " left outer join F_ACC A on A.PNUM=P.PNUM") +
                   membersJoin("P", "PERSNUM") + QStringLiteral(" and P.PNAT<>'E' group by P.PERSNUM"),
               [&](FbStatement &st) {
                   PersonIndicators &i = ind[st.value(0).toInt()];
                   i.histo = st.value(1).toInt();
                   i.accident = st.value(2).toInt();
               });
    // A person found only by this query keeps histo and accident at 0.
    runGrouped(QStringLiteral("select H.PERSNUM, COUNT(*) from H_PASSAG H") + membersJoin("H", "PERSNUM") +
                   QStringLiteral(" group by H.PERSNUM"),
               [&](FbStatement &st) { ind[st.value(0).toInt()].annprec = st.value(1).toInt(); });
    computeOwnIndicators(ind);
    m_ind = std::move(ind);
    // The open dataset reads its calculated fields again from the new m_ind.
    if (IBdtsList.isOpen())
        IBdtsList.invalidateCalculated();
}

void TdmdPersonList::prepareWorkTable()
{
    db::FbDatabase &db = m_main->IBTelmora;
    try {
        // An existing table is only emptied of this establishment's rows; commitRetaining keeps
        // the transaction going.
        if (db.relationExists(m_cfg.workTable, &IBtrnList)) {
            emptyWorkTable();
            IBtrnList.commitRetaining();
            return;
        }
        try {
            for (const QString &ddl : m_cfg.workTableDdl)
                db.executeImmediate(ddl, &IBtrnList);
            IBtrnList.commitRetaining();
        } catch (const db::FbError &e) {
            // The text of an "already exists" error is treated like an existing table: roll back,
            // empty it, commit; any other error is rethrown.
            if (!e.text().trimmed().endsWith(QStringLiteral("Table ") + m_cfg.workTable +
                                             QStringLiteral(" already exists")))
                throw;
            if (IBtrnList.inTransaction())
                IBtrnList.rollback();
            emptyWorkTable();
            IBtrnList.commitRetaining();
        }
    } catch (...) {
        // Any failure leaves no pending work in the list transaction before the error is passed
        // on.
        if (IBtrnList.inTransaction())
            IBtrnList.rollback();
        throw;
    }
}

void TdmdPersonList::open()
{
    try {
        // The indicators are computed before opening so the first calculated fields read them;
        // ETelmora passes through unchanged and any other failure becomes openFailure.
        prepareWorkTable();
        IBdtsList.close();
        IBdtsList.setSelectSql(selectText(m_sort));
        IBdtsList.setParam(QStringLiteral("NoEtab"), m_etab);
        computeIndicators();
        IBdtsList.open();
        recount();
    } catch (const ETelmora &) {
        throw;
    } catch (...) {
        throw ETelmora(m_cfg.openFailure);
    }
}

void TdmdPersonList::close()
{
    // Without a connection only the queries and the dataset are closed; otherwise the work table
    // is emptied, ignoring errors, and the transaction committed.
    IBqryAccident.close();
    IBqryCount.close();
    if (IBdtsList.isOpen())
        IBdtsList.close();
    if (m_main->IBTelmora.isConnected()) {
        try {
            emptyWorkTable();
        } catch (...) {
        }
        if (IBtrnList.inTransaction())
            IBtrnList.commit();
    }
}

int TdmdPersonList::currentId() const
{
    // 0 stands for "no current person" to every caller.
    if (!IBdtsList.isOpen() || IBdtsList.isEmpty())
        return 0;
    return IBdtsList.value(m_cfg.idField).toInt();
}

void TdmdPersonList::cancelEntry()
{
    // A pending edit is cancelled; after an insert the cursor returns to the person current when
    // beginEntry ran.
    if (IBdtsList.state() != db::FbDataSetState::Browse)
        IBdtsList.cancel();
    if (m_inserting)
        locatePerson(m_previousId);
    m_inserting = false;
}

void TdmdPersonList::abandonChanges(int reopenId)
{
    // Best effort: errors are logged with qWarning and never thrown, so a refusal's own message is
    // the one the caller sees.
    try {
        if (IBdtsList.isOpen() && IBdtsList.state() != db::FbDataSetState::Browse)
            IBdtsList.cancel();
        if (IBdtsList.isOpen())
            IBdtsList.cancelUpdates();
        if (IBtrnList.inTransaction())
            IBtrnList.rollback();
        reopenAfterRollback(reopenId);
    } catch (const std::exception &e) {
        qWarning("Abandon d'une saisie : %s", e.what());
    }
}

void TdmdPersonList::saveRows(const std::function<void()> &work, int reopenId, const QString &failure)
{
    // reopenAfterRollback(reopenId) is what saveOrRollBack is given to run after a rollback.
    db::saveOrRollBack(
        IBtrnList, {&IBdtsList}, work, [this, reopenId] { reopenAfterRollback(reopenId); }, failure);
}

void TdmdPersonList::reopenAfterRollback(int id)
{
    // The work table's rows are written in the list's transaction and made
    // lasting by its next commit: a rollback may have taken them away.
    if (m_cfg.sorts.at(m_sort).onWorkTable && workTableRows() == 0)
        fillWorkTable(QStringLiteral("Mise à jour du tri ..."));
    reopenAt(id);
}

void TdmdPersonList::deleteCurrentRow(const QString &failure)
{
    // The list is reopened at whatever person the dataset is on after the deletion, read before
    // reopenAt closes it.
    saveRows([this] { IBdtsList.deleteRecord(); }, 0, failure);
    reopenAt(currentId());
}

void TdmdPersonList::beginEntry(bool inserting)
{
    // Kept so cancelEntry and a refusal can return to this person.
    m_previousId = currentId();
    m_inserting = inserting;
    if (inserting)
        IBdtsList.insert();
    else
        IBdtsList.edit();
}

void TdmdPersonList::saveEntryRows(const std::optional<PersonRefusal> &refusal, const std::function<void()> &write,
                                   const QString &failure)
{
    // A refused entry is undone completely and the list reread before the refusal message is
    // thrown.
    if (refusal) {
        abandonChanges(m_previousId);
        m_inserting = false;
        throw ETelmora(refusal->message);
    }
    int id = 0;
    // Nothing of the entry stays on failure: the list is read again as it is in the database.
    try {
        saveRows(
            [&] {
                write();
                // The id is read right after write, so a newly inserted person's id is known for
                // the reopen.
                id = IBdtsList.value(m_cfg.idField).toInt();
            },
            m_previousId, failure);
    } catch (...) {
        m_inserting = false;
        throw;
    }
    m_inserting = false;
    reopenAt(id);
    // Emptied after a save so the next sort on the work table finds no rows and rebuilds it.
    emptyWorkTable();
}

QVector<PersonSort> TdmdPersonList::countSorts(const QString &byName, const QString &nameField)
{
    // Each sort orders by one descending count, then by byName for equal counts, e.g. "T.ACCIDENT
    // desc," followed by byName.
    return {
        {true, QStringLiteral("T.ACCIDENT desc,") + byName, nameField,
         QStringLiteral("Liste triée par nombre décroissant d'accidents pour l'année en cours"),
         QStringLiteral("Echec du tri par nombre d'accidents pour l'année en cours")},
        {true, QStringLiteral("T.HISTO desc,") + byName, nameField,
         QStringLiteral("Liste triée par nombre décroissant de passages pour l'année en cours"),
         QStringLiteral("Echec du tri par nombre de passages pour l'année en cours")},
        {true, QStringLiteral("T.ANNPREC desc,") + byName, nameField,
         QStringLiteral("Liste triée par nombre décroissant de passages des années précédentes"),
         QStringLiteral("Echec du tri par nombre de passages des années précédentes")},
    };
}

void TdmdPersonList::bindCounts(db::FbStatement &st, const PersonIndicators &ind)
{
    // The parameter names match the work table columns the sorts order on.
    st.setParam(QStringLiteral("HISTO"), ind.histo);
    st.setParam(QStringLiteral("ACCIDENT"), ind.accident);
    st.setParam(QStringLiteral("ANNPREC"), ind.annprec);
}

void TdmdPersonList::fillCounts(db::FbRecord &rec, const PersonIndicators &ind)
{
    rec.setValue(QStringLiteral("ACCIDENT"), ind.accident);
    rec.setValue(QStringLiteral("HISTO"), ind.histo);
    rec.setValue(QStringLiteral("ANNPREC"), ind.annprec);
}

void TdmdPersonList::reopenAt(int id)
{
    // Controls are disabled during the reopen and enabled again on success or failure; an id of 0
    // or not found puts the cursor on the first row.
    IBdtsList.disableControls();
    try {
        IBdtsList.close();
        IBdtsList.setSelectSql(selectText(m_sort));
        IBdtsList.setParam(QStringLiteral("NoEtab"), m_etab);
        IBdtsList.open();
        if (id == 0 || !IBdtsList.locate(m_cfg.idField, id))
            IBdtsList.first();
    } catch (...) {
        IBdtsList.enableControls();
        throw;
    }
    IBdtsList.enableControls();
    recount();
}

void TdmdPersonList::recount()
{
    IBqryCount.close();
    // The same condition as the list, so m_count matches the rows shown.
    IBqryCount.setSql(QStringLiteral("select COUNT(*) from ") + m_cfg.table + QLatin1Char(' ') + m_cfg.alias +
                      QStringLiteral(" where ") + condition());
    IBqryCount.setParam(QStringLiteral("NoEtab"), m_etab);
    IBqryCount.open();
    m_count = IBqryCount.value(0).toInt();
}

void TdmdPersonList::emptyWorkTable()
{
    // Without a connection nothing is done and no error is raised; any failure becomes
    // emptyFailure.
    if (!m_main->IBTelmora.isConnected())
        return;
    try {
        FbStatement st(&m_main->IBTelmora, &IBtrnList);
        st.setSql(QStringLiteral("delete from ") + m_cfg.workTable + QStringLiteral(" where UAARNE=:NoEtab"));
        st.setParam(QStringLiteral("NoEtab"), m_etab);
        st.execute();
    } catch (...) {
        throw ETelmora(m_cfg.emptyFailure);
    }
}

int TdmdPersonList::workTableRows()
{
    FbStatement st(&m_main->IBTelmora, &IBtrnList);
    st.setSql(QStringLiteral("select COUNT(*) from ") + m_cfg.workTable + QStringLiteral(" where UAARNE=:NoEtab"));
    st.setParam(QStringLiteral("NoEtab"), m_etab);
    return st.executeScalar().toInt();
}

void TdmdPersonList::fillWorkTable(const QString &caption)
{
    m_lastFillCaption = caption;
    std::unique_ptr<ui::ProgressWindow> progress;
    // A progress window is shown only when showProgress is set and the program runs a
    // QApplication; its maximum is m_count from the last recount.
    if (showProgress && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        progress = std::make_unique<ui::ProgressWindow>();
        progress->setTitle(caption);
        progress->setMessage(QStringLiteral("Prise en compte des élèves ayant quitté l'établissement"));
        progress->setWindowTitle(caption);
        progress->setMaximum(m_count);
        progress->start();
    }
    try {
        // The indicators are those of the last opening or refresh: a sort
        // orders what the list shows.
        FbStatement st(&m_main->IBTelmora, &IBtrnList);
        st.setSql(m_cfg.workInsert);
        // Every person of the list (the people who left are counted only when shown).
        FbStatement ids(&m_main->IBTelmora, &IBtrnList);
        ids.setSql(QStringLiteral("select ") + m_cfg.alias + QLatin1Char('.') + m_cfg.idField +
                   QStringLiteral(" from ") + m_cfg.table + QLatin1Char(' ') + m_cfg.alias + QStringLiteral(" where ") +
                   condition());
        ids.setParam(QStringLiteral("NoEtab"), m_etab);
        ids.execute();
        // Every id is read before the first insert, so the select is finished before the inserts
        // run on the same transaction.
        QList<int> all;
        while (ids.next())
            all << ids.value(0).toInt();
        for (int id : std::as_const(all)) {
            // Each listed person gets a row, with zero counts when absent from m_ind; UAARNE is
            // bound after bindWorkRow.
            bindWorkRow(st, id, m_ind.value(id));
            st.setParam(QStringLiteral("UAARNE"), m_etab);
            st.execute();
            if (progress) {
                progress->step();
                progress->processEvents();
            }
        }
    } catch (...) {
        // The progress window is closed before any error is rethrown as fillFailure.
        if (progress)
            progress->finish();
        throw ETelmora(m_cfg.fillFailure);
    }
    if (progress)
        progress->finish();
}

void TdmdPersonList::setSort(int sort)
{
    // An index outside the sorts is refused before anything changes.
    if (sort < 0 || sort >= m_cfg.sorts.size())
        throw ETelmora(m_cfg.sortFailure);
    const int id = currentId();
    try {
        // One row holds all three counts, so moving from one count sort to another reuses existing
        // rows; m_sort changes only after the fill succeeds, and any failure becomes that sort's
        // failure message.
        if (m_cfg.sorts.at(sort).onWorkTable && workTableRows() == 0)
            fillWorkTable(QStringLiteral("Préparation du tri ..."));
        m_sort = sort;
        reopenAt(id);
    } catch (...) {
        throw ETelmora(m_cfg.sorts.at(sort).failure);
    }
}

void TdmdPersonList::setShowLeft(bool on)
{
    const int id = currentId();
    try {
        m_showLeft = on;
        // Showing or hiding people who left changes who is listed, so a work table sort needs its
        // rows rebuilt.
        if (m_cfg.sorts.at(m_sort).onWorkTable) {
            emptyWorkTable();
            fillWorkTable(QStringLiteral("Mise à jour du tri ..."));
        }
        reopenAt(id);
    } catch (...) {
        throw ETelmora(m_cfg.leftFailure);
    }
}

void TdmdPersonList::refresh()
{
    const int id = currentId();
    // The work table is emptied even when the current sort does not use it, so a later sort
    // rebuilds it with the new indicators.
    emptyWorkTable();
    computeIndicators();
    if (m_cfg.sorts.at(m_sort).onWorkTable)
        fillWorkTable(QStringLiteral("Mise à jour du tri ..."));
    reopenAt(id);
}

std::optional<PersonRefusal> checkWidths(const db::FbQuery &set, const QList<EntryText> &texts)
{
    for (const EntryText &t : texts) {
        // A column not found or with width 0 is not checked, and trailing spaces do not count:
        // with width 30, a 31 character text is refused with the label and 30.
        const int index = set.fieldIndex(t.column);
        const int width = index >= 0 ? set.field(index).width : 0;
        if (width > 0 && core::TrimRight(t.text).size() > width)
            return PersonRefusal{
                QStringLiteral("Le champ \"%1\" ne peut pas dépasser %2 caractères").arg(t.label).arg(width), t.field};
    }
    return std::nullopt;
}

int TdmdPersonList::searchBoxLength() const
{
    const QString field = m_cfg.sorts.at(m_sort).searchField;
    // The short length applies only when configured and the current sort searches on that field.
    return !m_cfg.shortSearchField.isEmpty() && field == m_cfg.shortSearchField ? m_cfg.shortSearchLength
                                                                                : m_cfg.searchLength;
}

QString TdmdPersonList::searchBoxText(const QString &typed) const
{
    // section drops the alias, "E.NOM" giving "NOM"; first names stay as typed unless they are
    // kept upper-case, and everything is cut to the box length.
    const QString field = m_cfg.sorts.at(m_sort).searchField.section(QLatin1Char('.'), 1);
    const bool asTyped = field == m_cfg.firstNameField && !m_cfg.upperFirstNames;
    return (asTyped ? typed : core::UpperCopy(typed)).left(searchBoxLength());
}

QString TdmdPersonList::currentSearchValue() const
{
    // Empty when there is no current person.
    if (!currentId())
        return QString();
    const QString field = m_cfg.sorts.at(m_sort).searchField.section(QLatin1Char('.'), 1);
    return searchBoxText(IBdtsList.text(field).trimmed());
}

int TdmdPersonList::search(const QString &text)
{
    int found = 0;
    try {
        const PersonSort &s = m_cfg.sorts.at(m_sort);
        QString from = m_cfg.table + QLatin1Char(' ') + m_cfg.alias;
        // Uses the same join as selectText, so the first id found is the first matching person in
        // the list's order.
        if (s.onWorkTable)
            from += QStringLiteral(" left outer join ") + m_cfg.workTable + QStringLiteral(" T on ") + m_cfg.alias +
                    QLatin1Char('.') + m_cfg.idField + QStringLiteral("=T.") + m_cfg.idField;
        FbStatement st(&m_main->IBTelmora, &IBtrnList);
        st.setSql(QStringLiteral("select ") + m_cfg.alias + QLatin1Char('.') + m_cfg.idField +
                  QStringLiteral(" from ") + from + QStringLiteral(" where ") + condition() + QStringLiteral(" and ") +
                  s.searchField + QStringLiteral(" starting with :Param order by ") + s.order);
        st.setParam(QStringLiteral("NoEtab"), m_etab);
        st.setParam(QStringLiteral("Param"), searchBoxText(text));
        st.execute();
        if (st.next())
            found = st.value(0).toInt();
    } catch (...) {
        // Any search failure becomes searchFailure; the cursor is moved outside the try, so a
        // failed locate is not reported as a search failure, and 0 found leaves it in place.
        throw ETelmora(m_cfg.searchFailure);
    }
    if (found)
        locatePerson(found);
    return found;
}

bool TdmdPersonList::locatePerson(int id)
{
    // A closed list cannot be positioned.
    if (!IBdtsList.isOpen())
        return false;
    return IBdtsList.locate(m_cfg.idField, id);
}

void TdmdPersonList::openAccidents(int id)
{
    try {
        IBqryAccident.close();
        IBqryAccident.setSql(QStringLiteral(
            "select A.PNUM,A.ACCNAT,A.ACCDATE,A.ACCHEURE,P.PERSNUM from F_ACC A join F_PASSAG P on A.PNUM=P.PNUM\n"
            "where P.PERSNUM=:PERSNUM and P.PNAT <> 'E'\n"
            "order by A.ACCDATE desc, A.ACCHEURE desc"));
        IBqryAccident.setParam(QStringLiteral("PERSNUM"), id);
        // The natures are read fresh on each call and captured by value; codes are trimmed, and an
        // unknown code shows "Non précisée". Any failure gives one fixed message.
        QHash<QString, QString> natures;
        FbStatement st(&m_main->IBTelmora, &IBtrnList);
        st.setSql(QStringLiteral("select TABCOD, TABLIL from F_TABNI where TABNAT='AN'"));
        st.execute();
        while (st.next())
            natures.insert(st.value(0).toString().trimmed(), st.value(1).toString().trimmed());
        IBqryAccident.setCalcFieldsHandler([natures](db::FbRecord &rec) {
            const QString code = rec.value(QStringLiteral("ACCNAT")).toString().trimmed();
            rec.setValue(QStringLiteral("NATURE"), natures.value(code, QStringLiteral("Non précisée")));
        });
        IBqryAccident.open();
    } catch (...) {
        throw ETelmora(QStringLiteral("Problème lors de l'ouverture de la fiche accident"));
    }
}

} // namespace tlm::people
