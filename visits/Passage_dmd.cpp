/*
 * Loads one visit's F_PASSAG row by its number and keeps three keyed child-row sets (F_PASAR,
 * F_LIAIEL, F_PASMOT), each in its own transaction, beside any families registered through
 * addFamily. createVisit or openVisit sets the visit number and opens the row and the children;
 * only then do the write methods, which raise ETelmora on failure, have a row to act on. commitAll
 * commits every active transaction with retaining; rollbackAll cancels and rolls back all of them,
 * then reloads the visit, its children and each family. Time checks, person reads and pick lists
 * run apart from this state, the lookups through IBtrnLookup. closeAll ends everything, the lookup
 * transaction included.
 */
#include "visits/Passage_dmd.h"

#include "core/Main_dmd.h"
#include "platform/base/Clock.h"
#include "platform/db/ETelmora.h"
#include "platform/db/FbStatement.h"

namespace tlm::visits {

using db::FbDataSet;
using db::FbStatement;

namespace {

// Shared by the insert and modify texts, so PNUM is both inserted and rewritten by the update.
const QString kPassagColumns =
    QStringLiteral("PNUM,PDA,PHA,PHD,PELEREG,PDIVCOD,PNAT,PAU,PSY,PSD,POBS,PVMT,DESTID,IMIFIF,IMIFME,PERSNUM,PERSCAT,"
                   "MEFLCF,MEFLCM,UAARNE,PORDRE,PNP,PMOTE");

// Formats each comma-separated column through prefix's %1 and joins the results: "PNUM,PDA" with
// ":%1" and "," gives ":PNUM,:PDA", and with "%1=:%1" it gives "PNUM=:PNUM,PDA=:PDA".
QString joined(const QString &columns, const QString &prefix, const QString &sep)
{
    QStringList out;
    for (const QString &c : columns.split(QLatin1Char(',')))
        out << prefix.arg(c);
    return out.join(sep);
}

// Runs a block of writes; any failure becomes ETelmora with the block's text
// and the failure as its cause.
template <typename F>
auto guarded(const QString &failure, F work)
{
    try {
        return work();
    } catch (...) {
        // catch (...) also takes exceptions not derived from std::exception, so callers only ever
        // see ETelmora, whatever failed inside.
        throw ETelmora::fromCurrent(failure);
    }
}

} // namespace

// ------------------------------------------------------------ child rows

TChildRows::TChildRows(db::FbDatabase *db, const QString &table, const QString &keyField, const QString &fixedField,
                       const QString &fixedValue)
    : IBtrn(db), IBdts(db, &IBtrn), m_table(table), m_key(keyField), m_fixedField(fixedField), m_fixedValue(fixedValue)
{
    // The statement texts are built from the constant names given by the
    // module, never from entries.
    QString where = QStringLiteral("PNUM=:PNUM");
    // For PasMot this builds cols "PNUM,MOTID,MOTTY", where "PNUM=:PNUM and MOTTY='*'" and
    // delWhere "PNUM=:OLD_PNUM and MOTID=:OLD_MOTID and MOTTY=:OLD_MOTTY". The fixed value is
    // literal in the select but bound as a parameter in the insert.
    QString cols = QStringLiteral("PNUM,") + keyField;
    QString vals = QStringLiteral(":PNUM,:") + keyField;
    QString delWhere = QStringLiteral("PNUM=:OLD_PNUM and %1=:OLD_%1").arg(keyField);
    if (!fixedField.isEmpty()) {
        where += QStringLiteral(" and %1='%2'").arg(fixedField, fixedValue);
        cols += QLatin1Char(',') + fixedField;
        vals += QStringLiteral(",:") + fixedField;
        delWhere += QStringLiteral(" and %1=:OLD_%1").arg(fixedField);
    }
    IBdts.setSelectSql(QStringLiteral("select %1 from %2 where %3").arg(cols, table, where));
    IBdts.setInsertSql(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols, vals));
    IBdts.setDeleteSql(QStringLiteral("delete from %1 where %2").arg(table, delWhere));
    // The update changes nothing: sync only appends or deletes rows and never edits one.
    IBdts.setModifySql(QStringLiteral("update %1 set PNUM=PNUM where %2").arg(table, delWhere));
}

// The number is kept for the rows that sync appends, so open must come before sync.
void TChildRows::open(int pnum)
{
    m_pnum = pnum;
    IBdts.close();
    IBdts.setParam(QStringLiteral("PNUM"), pnum);
    IBdts.open();
}

void TChildRows::close()
{
    IBdts.close();
}

// Keys go through keyText, so integer and text keys of the same value compare equal with the keys
// callers pass to sync.
QSet<QString> TChildRows::keys() const
{
    QSet<QString> out;
    for (int r = 0; r < IBdts.recordCount(); ++r)
        out.insert(keyText(IBdts.valueAt(r, IBdts.fieldIndex(m_key))));
    return out;
}

// Walks only the domain: a selected key with no row gets appended, an unselected key with a row
// gets deleted. Stored rows whose key is outside the domain are never touched, and keys in
// selected but not in the domain are ignored.
void TChildRows::sync(const QList<QVariant> &domain, const QSet<QString> &selected)
{
    for (const QVariant &key : domain) {
        const QString k = keyText(key);
        const bool present = has(k);
        const bool wanted = selected.contains(k);
        if (wanted && !present) {
            IBdts.append();
            IBdts.setValue(QStringLiteral("PNUM"), m_pnum);
            IBdts.setValue(m_key, key);
            if (!m_fixedField.isEmpty())
                IBdts.setValue(m_fixedField, m_fixedValue);
            IBdts.post();
        } else if (!wanted && present) {
            // locate makes the matching row current, since deleteRecord acts on the current row.
            IBdts.locate(m_key, key);
            IBdts.deleteRecord();
        }
    }
}

// Writes the appends and deletes made by sync to the database.
void TChildRows::apply()
{
    IBdts.applyUpdates();
}

// ------------------------------------------------------------ module

TdmdPassage::TdmdPassage(core::TdmdMain *main, const QString &etab, int userMifId, QObject *parent)
    : QObject(parent), IBtrnPassag(&main->IBTelmora), IBdtsPassag(&main->IBTelmora, &IBtrnPassag),
      PasAR(&main->IBTelmora, QStringLiteral("F_PASAR"), QStringLiteral("ARID")),
      LiaiEl(&main->IBTelmora, QStringLiteral("F_LIAIEL"), QStringLiteral("LIAIID")),
      PasMot(&main->IBTelmora, QStringLiteral("F_PASMOT"), QStringLiteral("MOTID"), QStringLiteral("MOTTY"),
             QStringLiteral("*")),
      IBtrnLookup(&main->IBTelmora), m_main(main), m_etab(etab), m_userMifId(userMifId)
{
    // The visit is selected by its number (not the whole table).
    IBdtsPassag.setSelectSql(QStringLiteral("select * from F_PASSAG where PNUM=:PNUM"));
    // The insert binds every column of kPassagColumns, and the modify rewrites them all for the
    // row found by its old number.
    IBdtsPassag.setInsertSql(
        QStringLiteral("insert into F_PASSAG (%1) values (%2)")
            .arg(kPassagColumns, joined(kPassagColumns, QStringLiteral(":%1"), QStringLiteral(","))));
    IBdtsPassag.setModifySql(QStringLiteral("update F_PASSAG set %1 where PNUM=:OLD_PNUM")
                                 .arg(joined(kPassagColumns, QStringLiteral("%1=:%1"), QStringLiteral(","))));
    IBdtsPassag.setDeleteSql(QStringLiteral("delete from F_PASSAG where PNUM=:OLD_PNUM"));
    IBdtsPassag.setRefreshSql(QStringLiteral("select * from F_PASSAG where PNUM=:PNUM"));
}

// Exceptions from closing are swallowed so that none leaves the destructor.
TdmdPassage::~TdmdPassage()
{
    try {
        closeAll();
    } catch (...) {
    }
}

// Ranges are tried in order (accident type, then follow-up, then certificate), and every other
// number counts as a need.
MotifKind TdmdPassage::motifKind(int motid)
{
    if ((motid >= 1 && motid <= 8) || motid == 32)
        return MotifKind::AccidentType;
    if ((motid >= 13 && motid <= 16) || motid == 31)
        return MotifKind::FollowUp;
    if (motid == CertificateMotif)
        return MotifKind::Certificate;
    return MotifKind::Need;
}

bool TdmdPassage::isCertificateLiaison(int liaiid)
{
    return liaiid == 3 || liaiid == 4 || liaiid == 9 || liaiid == 10 || liaiid == 11;
}

// ------------------------------------------------------------ times

bool TdmdPassage::isValidTime(const QString &text)
{
    // Accepts exactly "HH:MM" with hours 00–23 and minutes 00–59: "07:45" passes, "7:45" fails on
    // length and "24:00" on the hour.
    if (text.size() != 5 || text.at(2) != QLatin1Char(':'))
        return false;
    for (int i : {0, 1, 3, 4})
        if (!text.at(i).isDigit())
            return false;
    return text.left(2).toInt() <= 23 && text.mid(3, 2).toInt() <= 59;
}

// Only colons and spaces, so an untouched "  :  " and an empty string both count as blank.
bool TdmdPassage::isBlankTime(const QString &text)
{
    for (QChar c : text)
        if (c != QLatin1Char(':') && c != QLatin1Char(' '))
            return false;
    return true;
}

// Exact only within the same hour or the next one (23 to 00 included): 10:50 to 11:05 gives
// 5+60-50 = 15. Any wider gap returns 16, just past the 15-minute limit, and a same-hour reversal
// gives a negative value, e.g. 10:40 to 10:30 gives -10.
int TdmdPassage::duration(const QString &from, const QString &to)
{
    const int h1 = from.left(2).toInt(), m1 = from.mid(3, 2).toInt();
    const int h2 = to.left(2).toInt(), m2 = to.mid(3, 2).toInt();
    if (h1 == h2)
        return m2 - m1;
    if (h2 == h1 + 1 || (h1 == 23 && h2 == 0))
        return m2 + 60 - m1;
    return 16;
}

TimeCheck TdmdPassage::checkTimes(const TimeEntries &e, const QDate &today, const QTime &nowTime,
                                  const std::function<ui::MsgButton(const QString &)> &ask)
{
    // r starts from the entered nature and departure; the questions below may change them, and the
    // caller reads the changed values from r.
    TimeCheck r;
    r.nature = e.nature;
    r.departure = e.departure;
    // Each refusal returns r with ok false, the message and the field to focus.
    const auto refuse = [&r](const QString &msg, VisitField f) {
        r.ok = false;
        r.message = msg;
        r.focus = f;
        return r;
    };
    if (e.dateBlank)
        return refuse(QStringLiteral("Date du passage obligatoire"), VisitField::Date);
    if (!e.date.isValid())
        return refuse(QStringLiteral("Date du passage incorrecte"), VisitField::Date);
    if (e.date > today)
        return refuse(QStringLiteral("La date du passage doit être inférieure ou égale à la date du jour"),
                      VisitField::Date);
    if (isBlankTime(e.arrival))
        return refuse(QStringLiteral("Heure d'arrivée obligatoire"), VisitField::Arrival);
    if (!isValidTime(e.arrival))
        return refuse(QStringLiteral("Heure d'arrivée incorrecte"), VisitField::Arrival);
    // Outside visits ("H") carry no departure, so whatever was typed for it is neither checked nor
    // required.
    const bool outside = e.nature == QLatin1Char('H');
    const bool noDeparture = outside || isBlankTime(e.departure);
    if (!noDeparture && !isValidTime(e.departure))
        return refuse(QStringLiteral("Heure de départ incorrecte"), VisitField::Departure);
    // Natures A, P and S need a departure.
    if (QStringLiteral("APS").contains(e.nature) && noDeparture)
        return refuse(QStringLiteral("Heure de départ obligatoire"), VisitField::Departure);

    const QString now = timeText(nowTime);
    // A cancelled question stops the check with focus on the departure and no message.
    const auto stopAtDeparture = [&r] {
        r.ok = false;
        r.focus = VisitField::Departure;
        return r;
    };
    if (r.nature == QLatin1Char('P')) {
        const int d = duration(e.arrival, r.departure);
        const int n = duration(e.arrival, now);
        // Example: new visit, arrival 10:00, departure 10:05, now 10:20. d = 5 and n = 20, so the
        // user is asked whether this is a temporary stay; "yes" turns it into S and sets the
        // departure to 10:20.
        if (d < 15 && n > 14 && e.isNew) {
            const ui::MsgButton a = ask(QStringLiteral("Ce passage est ouvert depuis plus de 15 minutes. S'agit-il "
                                                       "d'un séjour temporaire ?\rSi oui, l'heure de départ sera : ") +
                                        now);
            if (a == ui::mbCancel)
                return stopAtDeparture();
            if (a == ui::mbYes) {
                r.nature = QLatin1Char('S');
                r.departure = now;
            }
        } else if (d >= 15) {
            const ui::MsgButton a = ask(QStringLiteral(
                "La durée du passage est supérieure à 15 minutes. \rS'agit-il d'un séjour temporaire ?"));
            if (a == ui::mbCancel)
                return stopAtDeparture();
            if (a == ui::mbYes)
                r.nature = QLatin1Char('S');
        }
    }
    // Also reached when P was switched to S above. After the first question the departure is now,
    // more than 14 minutes after arrival, so this step does not fire again.
    if (r.nature == QLatin1Char('S') && duration(e.arrival, r.departure) < 15) {
        const ui::MsgButton a =
            ask(QStringLiteral(
                    "Il s'agit d'un séjour temporaire : \rvoulez-vous que l'heure de départ du passage soit : ") +
                now);
        if (a == ui::mbCancel)
            return stopAtDeparture();
        if (a == ui::mbYes)
            r.departure = now;
        // Still under 15 minutes after the question, whatever the answer, so the stay is refused.
        if (duration(e.arrival, r.departure) < 15)
            return refuse(QStringLiteral("Durée du passage trop courte pour un séjour temporaire"),
                          VisitField::Departure);
    }
    // Both times are valid "HH:MM" by now, so comparing the strings orders them as times. Natures
    // A, E, H and S skip this check.
    if (!outside && !isBlankTime(r.departure) && e.arrival > r.departure && !QStringLiteral("AEHS").contains(r.nature))
        return refuse(QStringLiteral("L'heure d'arrivée doit être inférieure ou égale à l'heure de départ"),
                      VisitField::Arrival);
    return r;
}

// Right-trims each label and joins with '+'; a blank current text is replaced rather than
// extended. "" with "Toux ", "Fièvre" gives "Toux+Fièvre". The result is cut to 60 characters.
QString TdmdPassage::appendLabels(const QString &current, const QStringList &labels)
{
    QString text = current;
    for (const QString &l : labels) {
        QString label = l;
        while (label.endsWith(QLatin1Char(' ')))
            label.chop(1);
        text = text.trimmed().isEmpty() ? label : text + QLatin1Char('+') + label;
    }
    return text.left(60);
}

// Appends the row with four flags set to "N" and leaves it unposted for the caller.
void TdmdPassage::startScreening(FbDataSet &screening, int pnum)
{
    screening.append();
    screening.setValue(QStringLiteral("PNUM"), pnum);
    for (const char *f : {"DEPSM", "DEPCS", "DEPI", "DEPVM"})
        screening.setValue(QString::fromLatin1(f), QStringLiteral("N"));
}

// ------------------------------------------------------------ person, lists

VisitPerson TdmdPassage::readPerson(int personId, QChar kind)
{
    VisitPerson p;
    // Kind 'E' reads F_ELE; any other kind reads F_IND. When no row matches, p is returned as
    // constructed.
    FbStatement st(&m_main->IBTelmora, &IBtrnLookup);
    const bool pupil = kind == QLatin1Char('E');
    st.setSql(pupil ? QStringLiteral("select * from F_ELE where ELEID=:ID")
                    : QStringLiteral("select * from F_IND where INDID=:ID"));
    st.setParam(QStringLiteral("ID"), personId);
    st.execute();
    if (!st.next())
        return p;
    const auto t = [&st](const char *f) { return st.value(QString::fromLatin1(f)).toString().trimmed(); };
    if (pupil) {
        p.nom = t("ELENOM");
        p.prenom = t("ELEPRE");
        p.division = t("DIVCOD");
        p.naissance = st.value(QStringLiteral("ELEDATNAIS")).toDate();
        p.sexe = t("ELESEXE");
        p.regime = t("ELEREG");
        p.mefLcf = t("MEFLCF");
        p.mefLcm = t("MEFLCM");
        // The regime label is looked up only for a non-empty code and stays empty when F_TABN has
        // no match.
        if (!p.regime.isEmpty()) {
            FbStatement rg(&m_main->IBTelmora, &IBtrnLookup);
            rg.setSql(QStringLiteral("select TABLIL from F_TABN where TABNAT='RG' and TABCOD=:COD"));
            rg.setParam(QStringLiteral("COD"), p.regime);
            rg.execute();
            if (rg.next())
                p.regimeLabel = rg.value(0).toString().trimmed();
        }
    } else {
        p.nom = t("AINOMU");
        p.prenom = t("AIPREN");
        p.naissance = st.value(QStringLiteral("AINADD")).toDate();
        // AISEXE "1" gives "M"; any other value, null included, gives "F".
        p.sexe = t("AISEXE") == QLatin1String("1") ? QStringLiteral("M") : QStringLiteral("F");
    }
    // found depends only on a non-empty surname, so a row with a blank name counts as not found.
    p.found = !p.nom.isEmpty();
    return p;
}

QString TdmdPassage::nurseName(int mifid)
{
    return healthStaff(mifid).first;
}

// Returns "NAME FIRST" trimmed (so a missing first name leaves just the name) and the profession
// label, which is empty when the left join finds no F_PRO row. An unknown id gives two empty
// strings.
std::pair<QString, QString> TdmdPassage::healthStaff(int mifid)
{
    FbStatement st(&m_main->IBTelmora, &IBtrnLookup);
    st.setSql(QStringLiteral("select M.MIFNOM, M.MIFPRE, P.PROLI from F_MIF M left join F_PRO P on P.PROID=M.PROID "
                             "where M.MIFID=:ID"));
    st.setParam(QStringLiteral("ID"), mifid);
    st.execute();
    if (!st.next())
        return {};
    return {(st.value(0).toString().trimmed() + QLatin1Char(' ') + st.value(1).toString().trimmed()).trimmed(),
            st.value(2).toString().trimmed()};
}

// The first column becomes the id and the second, trimmed, the label; every lookup shares
// IBtrnLookup.
QList<PickItem> TdmdPassage::pick(const QString &sql, const QVariantList &params)
{
    FbStatement st(&m_main->IBTelmora, &IBtrnLookup);
    st.setSql(sql);
    st.execute(params);
    QList<PickItem> out;
    while (st.next())
        out.append({st.value(0), st.value(1).toString().trimmed()});
    return out;
}

QList<PickItem> TdmdPassage::destinations()
{
    return pick(QStringLiteral("select DESTID, DESTL from F_DEST where FSELEC is null order by DESTL"));
}

QList<PickItem> TdmdPassage::liaisons()
{
    return pick(QStringLiteral("select LIAIID, LIAILIB from F_LIAI where FSELEC is null order by LIAILIB"));
}

// Kinds are not stored in F_MOTIF, so rows are filtered here through motifKind.
QList<PickItem> TdmdPassage::motifs(MotifKind kind)
{
    QList<PickItem> out;
    for (const PickItem &i :
         pick(QStringLiteral("select MOTID, MOTLIB from F_MOTIF where FSELEC is null order by MOTLIB")))
        if (motifKind(i.id.toInt()) == kind)
            out.append(i);
    return out;
}

QList<PickItem> TdmdPassage::codes(const QString &tabnat)
{
    QList<PickItem> out;
    for (PickItem i : pick(QStringLiteral("select TABCOD, TABLIL from F_TABNI where TABNAT=? and FSELEC is null "
                                          "order by TABLIL"),
                           {tabnat})) {
        // Ids are turned into trimmed text.
        i.id = i.id.toString().trimmed();
        out.append(i);
    }
    return out;
}

QString TdmdPassage::codeLabel(const QString &tabnat, const QString &code)
{
    const QList<PickItem> l =
        pick(QStringLiteral("select TABCOD, TABLIL from F_TABNI where TABNAT=? and TABCOD=?"), {tabnat, code});
    return l.isEmpty() ? QString() : l.first().label;
}

QString TdmdPassage::destinationLabel(int destid)
{
    const QList<PickItem> l = pick(QStringLiteral("select DESTID, DESTL from F_DEST where DESTID=?"), {destid});
    return l.isEmpty() ? QString() : l.first().label;
}

// ------------------------------------------------------------ the visit

int TdmdPassage::createVisit(int personId, QChar kind, const VisitPerson &person)
{
    try {
        // The defaults are kept in m_newDefaults so that rollbackAll can insert the same row again
        // after a rollback removes it.
        const int pnum = m_main->NewVisitId();
        const QString now = timeText(base::Clock::time());
        m_newDefaults.clear();
        m_newDefaults.insert(QStringLiteral("PNUM"), pnum);
        m_newDefaults.insert(QStringLiteral("PERSNUM"), personId);
        m_newDefaults.insert(QStringLiteral("PERSCAT"), QString(kind));
        m_newDefaults.insert(QStringLiteral("UAARNE"), m_etab);
        m_newDefaults.insert(QStringLiteral("IMIFIF"), m_userMifId);
        m_newDefaults.insert(QStringLiteral("PDA"), base::Clock::today());
        m_newDefaults.insert(QStringLiteral("PHA"), now);
        // Arrival and departure both start at the current time, so a new visit begins with a
        // duration of 0.
        m_newDefaults.insert(QStringLiteral("PHD"), now);
        m_newDefaults.insert(QStringLiteral("PNAT"), QStringLiteral("P"));
        m_newDefaults.insert(QStringLiteral("PAU"), QStringLiteral("N"));
        m_newDefaults.insert(QStringLiteral("DESTID"), 1);
        // Only pupils copy their regime, division and MEF codes onto the visit.
        if (kind == QLatin1Char('E')) {
            m_newDefaults.insert(QStringLiteral("PELEREG"), person.regime);
            m_newDefaults.insert(QStringLiteral("PDIVCOD"), person.division);
            m_newDefaults.insert(QStringLiteral("MEFLCF"), person.mefLcf);
            m_newDefaults.insert(QStringLiteral("MEFLCM"), person.mefLcm);
        }
        m_pnum = pnum;
        m_new = true;
        // Reopening with the new number leaves the set empty before insertNewRow appends the row.
        IBdtsPassag.close();
        IBdtsPassag.setParam(QStringLiteral("PNUM"), pnum);
        IBdtsPassag.open();
        insertNewRow();
        openChildren();
        return pnum;
    } catch (...) {
        throw ETelmora::fromCurrent(QStringLiteral("Impossible d'ouvrir un nouveau passage"));
    }
}

void TdmdPassage::insertNewRow()
{
    // Appends, fills every default and posts in one step, as used both by createVisit and by
    // rollbackAll.
    IBdtsPassag.append();
    for (auto it = m_newDefaults.cbegin(); it != m_newDefaults.cend(); ++it)
        IBdtsPassag.setValue(it.key(), it.value());
    IBdtsPassag.post();
}

bool TdmdPassage::openVisit(int pnum)
{
    // m_pnum is set even when no row is found; false is then returned before the children are
    // opened.
    m_pnum = pnum;
    m_new = false;
    IBdtsPassag.close();
    IBdtsPassag.setParam(QStringLiteral("PNUM"), pnum);
    IBdtsPassag.open();
    if (IBdtsPassag.isEmpty())
        return false;
    openChildren();
    return true;
}

void TdmdPassage::openChildren()
{
    for (TChildRows *c : {&PasAR, &LiaiEl, &PasMot})
        c->open(m_pnum);
}

// Compares the visit's IMIFIF with the given user, so it needs an open visit row.
bool TdmdPassage::isReadOnlyFor(int userMifId) const
{
    return IBdtsPassag.value(QStringLiteral("IMIFIF")).toInt() != userMifId;
}

void TdmdPassage::writeVisit(const VisitRow &row)
{
    guarded(QStringLiteral("Impossible de mettre à jour le passage"), [&] {
        // Blank or whitespace-only texts are stored as null, not as empty strings.
        const auto nullIfEmpty = [](const QString &s) { return s.trimmed().isEmpty() ? QVariant() : QVariant(s); };
        const bool outside = row.nature == QLatin1Char('H');
        IBdtsPassag.edit();
        IBdtsPassag.setValue(QStringLiteral("PDA"), row.date);
        // A blank arrival leaves the stored PHA unchanged.
        if (!isBlankTime(row.arrival))
            IBdtsPassag.setValue(QStringLiteral("PHA"), row.arrival);
        IBdtsPassag.setValue(QStringLiteral("PHD"),
                             outside || isBlankTime(row.departure) ? QVariant() : QVariant(row.departure));
        IBdtsPassag.setValue(QStringLiteral("PNAT"), QString(row.nature));
        // Outside visits and a destination of 0 store null, as does a doctor of 0 two lines below.
        IBdtsPassag.setValue(QStringLiteral("DESTID"), outside || row.destid == 0 ? QVariant() : QVariant(row.destid));
        IBdtsPassag.setValue(QStringLiteral("PAU"), row.urgent ? QStringLiteral("O") : QStringLiteral("N"));
        IBdtsPassag.setValue(QStringLiteral("PVMT"), nullIfEmpty(row.pvmt));
        IBdtsPassag.setValue(QStringLiteral("IMIFME"), row.doctor ? QVariant(row.doctor) : QVariant());
        IBdtsPassag.setValue(QStringLiteral("PMOTE"), nullIfEmpty(row.pmote));
        IBdtsPassag.setValue(QStringLiteral("PSY"), nullIfEmpty(row.psy));
        IBdtsPassag.setValue(QStringLiteral("PSD"), nullIfEmpty(row.psd));
        IBdtsPassag.setValue(QStringLiteral("POBS"), nullIfEmpty(row.pobs));
        IBdtsPassag.setValue(QStringLiteral("PNP"), nullIfEmpty(row.pnp));
        IBdtsPassag.post();
        IBdtsPassag.applyUpdates();
    });
}

void TdmdPassage::writeToSeeAgain(const QList<QVariant> &domain, const QSet<QString> &selected)
{
    guarded(QStringLiteral("Impossible de mettre à jour les personnes à revoir"), [&] {
        PasAR.sync(domain, selected);
        PasAR.apply();
    });
}

bool TdmdPassage::writeLiaisons(const QList<QVariant> &domain, const QSet<QString> &selected)
{
    guarded(QStringLiteral("Impossible de mettre à jour les liaisons"), [&] {
        LiaiEl.sync(domain, selected);
        LiaiEl.apply();
    });
    // Looks at every selected key, including keys outside the domain that sync ignored, and
    // reports whether any is a certificate liaison.
    for (const QString &k : selected)
        if (isCertificateLiaison(k.toInt()))
            return true;
    return false;
}

void TdmdPassage::writeNeeds(const QList<QVariant> &domain, const QSet<QString> &selected)
{
    guarded(QStringLiteral("Problème lors de la validation des besoins"), [&] {
        PasMot.sync(domain, selected);
        PasMot.apply();
    });
}

void TdmdPassage::writeCertificate(bool checked)
{
    guarded(QStringLiteral("Problème lors de la validation du certificat médical"), [&] {
        // The domain holds only CertificateMotif, so the other PasMot rows are left as they are.
        PasMot.sync({CertificateMotif}, checked ? QSet<QString>{QString::number(CertificateMotif)} : QSet<QString>{});
        PasMot.apply();
    });
}

// Registered families join commitAll, rollbackAll and closeAll; their reopen callback runs after
// each rollback.
void TdmdPassage::addFamily(db::FbTransaction *trn, const QList<FbDataSet *> &sets, std::function<void()> reopen)
{
    m_families.push_back({trn, sets, std::move(reopen)});
}

QList<db::FbTransaction *> TdmdPassage::transactions() const
{
    // The method is const but returns writable pointers, hence the const_cast. The order is the
    // visit, the three child sets, then the families in registration order.
    QList<db::FbTransaction *> out{
        const_cast<db::FbTransaction *>(&IBtrnPassag), const_cast<db::FbTransaction *>(&PasAR.IBtrn),
        const_cast<db::FbTransaction *>(&LiaiEl.IBtrn), const_cast<db::FbTransaction *>(&PasMot.IBtrn)};
    for (const Family &f : m_families)
        out << f.trn;
    return out;
}

QList<FbDataSet *> TdmdPassage::dataSets() const
{
    QList<FbDataSet *> out{const_cast<FbDataSet *>(&IBdtsPassag), const_cast<FbDataSet *>(&PasAR.IBdts),
                           const_cast<FbDataSet *>(&LiaiEl.IBdts), const_cast<FbDataSet *>(&PasMot.IBdts)};
    for (const Family &f : m_families)
        out << f.sets;
    return out;
}

void TdmdPassage::commitAll()
{
    // commitRetaining keeps the data sets open, and inactive transactions are skipped.
    for (db::FbTransaction *t : transactions())
        if (t->inTransaction())
            t->commitRetaining();
    // Once committed, the visit no longer counts as new, so a later rollback will not insert its
    // row again.
    m_new = false;
}

void TdmdPassage::rollbackAll()
{
    // Pending edits and cached updates are dropped before the transactions roll back.
    for (FbDataSet *d : dataSets())
        if (d->isOpen()) {
            if (d->state() != db::FbDataSetState::Browse)
                d->cancel();
            d->cancelUpdates();
        }
    for (db::FbTransaction *t : transactions())
        if (t->inTransaction())
            t->rollback();
    // No visit has been opened yet, so there is nothing to reload.
    if (m_pnum == 0)
        return;
    IBdtsPassag.close();
    IBdtsPassag.setParam(QStringLiteral("PNUM"), m_pnum);
    IBdtsPassag.open();
    // A rollback of a new visit removes its inserted row; the defaults are inserted again so the
    // window still has a row to edit.
    if (m_new && IBdtsPassag.isEmpty())
        insertNewRow();
    openChildren();
    for (const Family &f : m_families)
        if (f.reopen)
            f.reopen();
}

// Nothing is committed here: edits, updates and every active transaction, the lookup one included,
// are dropped before the sets close.
void TdmdPassage::closeAll()
{
    const QList<FbDataSet *> sets = dataSets();
    for (FbDataSet *d : sets)
        if (d->isOpen()) {
            if (d->state() != db::FbDataSetState::Browse)
                d->cancel();
            d->cancelUpdates();
        }
    QList<db::FbTransaction *> all = transactions();
    all << &IBtrnLookup;
    for (db::FbTransaction *t : all)
        if (t->inTransaction())
            t->rollback();
    for (FbDataSet *d : sets)
        d->close();
}

} // namespace tlm::visits
