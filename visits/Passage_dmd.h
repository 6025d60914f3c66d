#pragma once
// The data of one visit: its F_PASSAG row and its families of child rows
// (people to see again, liaisons, reasons), each family in its own
// transaction, the pick lists and labels of the visit window, the person
// visited, and the rules of a visit (defaults, read-only rule, times and
// durations). No widget here: the visit window shows what this module says.

#include "platform/db/FbDataSet.h"
#include "platform/db/FbDatabase.h"
#include "platform/ui/MessageService.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTime>

#include <functional>
#include <memory>
#include <vector>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::visits {

// A family of child rows of the visit: the rows of one table keyed by the
// visit number and one more column, optionally restricted to a fixed value of
// a third column (F_PASMOT's MOTTY "*"). One transaction per family.
class TChildRows
{
public:
    TChildRows(db::FbDatabase *db, const QString &table, const QString &keyField, const QString &fixedField = {},
               const QString &fixedValue = {});

    db::FbTransaction IBtrn;
    db::FbDataSet IBdts;

    QString table() const { return m_table; }
    void open(int pnum);
    void close();
    // The keys present, as trimmed text.
    QSet<QString> keys() const;
    bool has(const QVariant &key) const { return keys().contains(keyText(key)); }
    // Makes the rows whose key lies in `domain` match `selected`: a row is
    // inserted only when selected and missing, deleted only when unselected
    // and present; rows outside the domain are left alone. Cached: apply()
    // writes.
    void sync(const QList<QVariant> &domain, const QSet<QString> &selected);
    void apply();
    static QString keyText(const QVariant &key) { return key.toString().trimmed(); }

private:
    QString m_table, m_key, m_fixedField, m_fixedValue;
    int m_pnum = 0;
};

// One entry of a pick list: the stored id or code and its label.
struct PickItem
{
    QVariant id;
    QString label;
};

// The kinds of reason of F_PASMOT, told apart by MOTID.
enum class MotifKind {
    AccidentType,
    FollowUp,
    Certificate,
    Need
};

// The visited person as the window's header shows it.
struct VisitPerson
{
    bool found = false;
    QString nom, prenom, division, sexe, regime, regimeLabel, mefLcf, mefLcm;
    QDate naissance;
    QString fullName() const { return (nom + QLatin1Char(' ') + prenom).trimmed(); }
};

// The date and time entries checked before a save, and what the check decided.
struct TimeEntries
{
    QDate date;             // invalid when blank or not a date
    bool dateBlank = false; // nothing typed
    QString arrival;        // as typed, "hh:mm" with blanks for missing digits
    QString departure;
    QChar nature;
    bool isNew = false;
};
enum class VisitField {
    None,
    Date,
    Arrival,
    Departure
};
struct TimeCheck
{
    bool ok = true;
    QString message;                     // refusal shown in an error box (empty: stopped silently)
    VisitField focus = VisitField::None; // field to focus on a refusal or a Cancel
    QChar nature;                        // nature after the questions
    QString departure;                   // departure after the questions
};

class TdmdPassage : public QObject
{
    Q_OBJECT
public:
    TdmdPassage(core::TdmdMain *main, const QString &etab, int userMifId, QObject *parent = nullptr);
    ~TdmdPassage() override;

    static constexpr int CertificateMotif = 33;
    static MotifKind motifKind(int motid);
    // Liaisons that satisfy the medical-certificate rule (doctors, school life).
    static bool isCertificateLiaison(int liaiid);

    // ---- times
    // "hh:mm" with hours 00-23 and minutes 00-59, every digit given.
    static bool isValidTime(const QString &text);
    static bool isBlankTime(const QString &text);
    // Minutes from `from` to the later time `to` as the visit rules count
    // them: same hour, the difference of the minutes (negative when earlier);
    // the next hour (23 then 00 included), the minutes over the hour; any
    // other case 16, standing for "more than 15 minutes".
    static int duration(const QString &from, const QString &to);
    // The checks of the date and the times before a save, in their order;
    // `ask` puts a Yes/No/Cancel question (No focused) and returns the answer.
    static TimeCheck checkTimes(const TimeEntries &entries, const QDate &today, const QTime &now,
                                const std::function<ui::MsgButton(const QString &)> &ask);
    static QString timeText(const QTime &t) { return t.toString(QStringLiteral("hh:mm")); }
    // Labels picked from a list appended to a one-line text: "+" between
    // items, trailing blanks removed, the whole cut to 60 characters.
    static QString appendLabels(const QString &current, const QStringList &labels);

    // A new screening row of the visit, in insert state: hearing and the
    // other items unset, reported to the doctor, nurse screening, health
    // advice and medical visit "N".
    static void startScreening(db::FbDataSet &screening, int pnum);

    // ---- the person
    VisitPerson readPerson(int personId, QChar kind);
    QString nurseName(int mifid);
    // Name and profession of a health professional (empty when unknown).
    std::pair<QString, QString> healthStaff(int mifid);

    // ---- pick lists (FSELEC null, by label) and labels (every row)
    QList<PickItem> destinations();
    QList<PickItem> liaisons();
    QList<PickItem> motifs(MotifKind kind);
    QList<PickItem> codes(const QString &tabnat);
    QString codeLabel(const QString &tabnat, const QString &code);
    QString destinationLabel(int destid);

    // ---- the visit
    // A new visit row with its defaults (cached until the save).
    int createVisit(int personId, QChar kind, const VisitPerson &person);
    // Selects the visit by number; false when it does not exist.
    bool openVisit(int pnum);
    bool isNew() const { return m_new; }
    int visitNumber() const { return m_pnum; }
    // Only the nurse who created a visit may change it.
    bool isReadOnlyFor(int userMifId) const;
    QVariant value(const QString &field) const { return IBdtsPassag.value(field); }
    QString text(const QString &field) const { return IBdtsPassag.text(field).trimmed(); }

    // ---- the save, step by step; each step throws ETelmora with its message
    struct VisitRow
    {
        QDate date;
        QString arrival, departure; // blank: unchanged / null
        QChar nature;
        int destid = 0; // 0: null
        bool urgent = false;
        QString pvmt;   // empty: null
        int doctor = 0; // IMIFME, 0: null
        QString pmote, psy, psd, pobs, pnp;
    };
    void writeVisit(const VisitRow &row);
    void writeToSeeAgain(const QList<QVariant> &domain, const QSet<QString> &selected);
    // Returns whether a liaison of the certificate rule is selected.
    bool writeLiaisons(const QList<QVariant> &domain, const QSet<QString> &selected);
    void writeNeeds(const QList<QVariant> &domain, const QSet<QString> &selected);
    void writeCertificate(bool checked);
    // Commits every family together, retaining their context.
    void commitAll();
    // Rolls every family back and reads the visit again (a new visit gets its
    // cached row back, with the same number), so that the nurse may try again.
    void rollbackAll();
    void closeAll();
    // Families of rows kept by the window's other pages, each in its own
    // transaction: committed, rolled back and closed with the visit's own;
    // `reopen` reads them again after a rollback.
    void addFamily(db::FbTransaction *trn, const QList<db::FbDataSet *> &sets, std::function<void()> reopen);

    db::FbTransaction IBtrnPassag;
    db::FbDataSet IBdtsPassag;
    TChildRows PasAR, LiaiEl, PasMot;
    db::FbTransaction IBtrnLookup; // pick lists, labels, person

    core::TdmdMain *main() const { return m_main; }
    QString etab() const { return m_etab; }
    int userMifId() const { return m_userMifId; }

    // The rows of a pick list statement: its key, then its trimmed label.
    QList<PickItem> pick(const QString &sql, const QVariantList &params = {});

private:
    void openChildren();
    void insertNewRow();
    core::TdmdMain *m_main;
    QString m_etab;
    int m_userMifId;
    int m_pnum = 0;
    bool m_new = false;
    QHash<QString, QVariant> m_newDefaults;
    struct Family
    {
        db::FbTransaction *trn;
        QList<db::FbDataSet *> sets;
        std::function<void()> reopen;
    };
    std::vector<Family> m_families;
    QList<db::FbTransaction *> transactions() const;
    QList<db::FbDataSet *> dataSets() const;
};

} // namespace tlm::visits
