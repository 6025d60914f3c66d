/*
 * Reads, without changing anything, the visits one person made in one establishment in earlier
 * school years, along with the details of the visit the screen is on. Every query runs in the
 * single read-only transaction IBtrnAnnPrec, which close() rolls back. years() lists the years,
 * openVisits() opens that person's visits, and openDetails() then loads the reasons, liaisons,
 * exemptions, opinions, BMI and screening rows keyed by the current visit's PNUM. weightTexts()
 * turns the weight and height into display lines.
 */
#include "medical/AnnPrec_dmd.h"

#include "core/Main_dmd.h"
#include "platform/db/ETelmora.h"

namespace tlm::medical {

namespace {

const QString kVisits =
    QStringLiteral("select * from H_PASSAG where PERSNUM=:PERSNUM and PERSCAT=:PERSCAT and UAARNE=:UAARNE");

// "32,5" or "32.5" as a number; nullopt when not one.
std::optional<double> number(const QString &text)
{
    // Example: " 32,5 " becomes "32.5" and then 32.5; empty or non-numeric text gives nullopt.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A number with at least `digits` integer digits and `decimals` decimals,
// comma as the separator ("#00.0" -> (2, 1)).
QString formatted(double v, int digits, int decimals)
{
    QString s = QString::number(v, 'f', decimals);
    const int point = s.indexOf(QLatin1Char('.'));
    const int intDigits = point < 0 ? int(s.size()) : point;
    // Example: 7.5 with (2, 1) gives "7.5", one integer digit, which is padded to "07.5" and shown
    // as "07,5".
    if (intDigits < digits)
        s.prepend(QString(digits - intDigits, QLatin1Char('0')));
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

} // namespace

TdmdAnnPrec::TdmdAnnPrec(core::TdmdMain *main, int person, QChar kind, const QString &etab, QObject *parent)
    : QObject(parent), IBtrnAnnPrec(&main->IBTelmora), IBqryAnnees(&main->IBTelmora, &IBtrnAnnPrec),
      IBqryPassages(&main->IBTelmora, &IBtrnAnnPrec), IBqryMotifs(&main->IBTelmora, &IBtrnAnnPrec),
      IBqryLiaisons(&main->IBTelmora, &IBtrnAnnPrec), IBqryDispenses(&main->IBTelmora, &IBtrnAnnPrec),
      IBqryAvis(&main->IBTelmora, &IBtrnAnnPrec), IBqryImc(&main->IBTelmora, &IBtrnAnnPrec),
      IBdtsDepistage(&main->IBTelmora, &IBtrnAnnPrec), m_main(main), m_person(person), m_kind(kind), m_etab(etab)
{
    db::FbTransactionParams p;
    // Read-only, so this screen cannot write to the previous years' data.
    p.readOnly = true;
    IBtrnAnnPrec.setParams(p);
    IBqryAnnees.setSql(QStringLiteral("select distinct ANNEE from H_PASSAG order by ANNEE"));
    IBqryMotifs.setSql(QStringLiteral("select M.MOTLIB from H_PASMOT H left join F_MOTIF M on M.MOTID = H.MOTID "
                                      "where H.PNUM = :PNUM order by M.MOTLIB"));
    IBqryLiaisons.setSql(QStringLiteral("select L.LIAILIB from H_LIAIEL H left join F_LIAI L on L.LIAIID = H.LIAIID "
                                        "where H.PNUM = :PNUM order by L.LIAILIB"));
    IBqryDispenses.setSql(QStringLiteral("select I.DISPL, H.DISPDD, H.DISPDF, T.TABLIL from H_DISPEL H "
                                         "left join F_IDISP I on I.DISPI = H.DISPI "
                                         "left join F_TABNI T on T.TABNAT = 'DI' and T.TABCOD = H.DISPMF "
                                         "where H.PNUM = :PNUM"));
    IBqryAvis.setSql(QStringLiteral("select A.AVISLIB, H.RETOUR, H.RAPPEL from H_PASAVI H "
                                    "left join F_AVIS A on A.AVISID = H.AVISID where H.PNUM = :PNUM"));
    IBqryImc.setSql(QStringLiteral("select IMCPOIDS, IMCTAILLE from H_IMC where PNUM = :PNUM"));
    IBdtsDepistage.setSelectSql(QStringLiteral("select * from H_DEPINF where PNUM = :PNUM"));
}

TdmdAnnPrec::~TdmdAnnPrec()
{
    close();
}

void TdmdAnnPrec::close()
{
    for (db::FbQuery *q : {&IBqryAnnees, &IBqryPassages, &IBqryMotifs, &IBqryLiaisons, &IBqryDispenses, &IBqryAvis,
                           &IBqryImc, static_cast<db::FbQuery *>(&IBdtsDepistage)})
        q->close();
    try {
        // Errors from the rollback are swallowed because close() also runs from the destructor.
        if (IBtrnAnnPrec.inTransaction())
            IBtrnAnnPrec.rollback();
    } catch (...) {
    }
}

QStringList TdmdAnnPrec::years()
{
    QStringList out;
    try {
        // Closing before opening makes each call read the years again.
        IBqryAnnees.close();
        IBqryAnnees.open();
        for (IBqryAnnees.first(); !IBqryAnnees.eof(); IBqryAnnees.next())
            out << IBqryAnnees.text(QStringLiteral("ANNEE")).trimmed();
    } catch (...) {
        throw ETelmora::fromCurrent(QStringLiteral("Aucune année disponible"));
    }
    return out;
}

void TdmdAnnPrec::openVisits(const QString &year)
{
    try {
        IBqryPassages.close();
        // The year is a parameter like the person.
        IBqryPassages.setSql(year.isEmpty() ? kVisits + QStringLiteral(" order by PDA, PHA")
                                            : kVisits + QStringLiteral(" and ANNEE=:ANNEE order by PDA, PHA"));
        IBqryPassages.setParam(QStringLiteral("PERSNUM"), m_person);
        IBqryPassages.setParam(QStringLiteral("PERSCAT"), QString(m_kind));
        IBqryPassages.setParam(QStringLiteral("UAARNE"), m_etab);
        if (!year.isEmpty())
            IBqryPassages.setParam(QStringLiteral("ANNEE"), year);
        IBqryPassages.open();
    } catch (...) {
        throw ETelmora::fromCurrent(QStringLiteral("Impossible d'afficher les passages de l'année précédente !"));
    }
}

int TdmdAnnPrec::currentVisit() const
{
    // Gives 0 when no visit is open or there are none, and openDetails then binds PNUM 0.
    return IBqryPassages.isOpen() && !IBqryPassages.isEmpty() ? IBqryPassages.value(QStringLiteral("PNUM")).toInt() : 0;
}

void TdmdAnnPrec::openDetails()
{
    const int pnum = currentVisit();
    for (db::FbQuery *q : {&IBqryMotifs, &IBqryLiaisons, &IBqryDispenses, &IBqryAvis, &IBqryImc,
                           static_cast<db::FbQuery *>(&IBdtsDepistage)}) {
        // Each detail query is closed, bound to the same visit number and opened again, so they
        // always follow the current visit together.
        q->close();
        q->setParam(QStringLiteral("PNUM"), pnum);
        q->open();
    }
}

bool TdmdAnnPrec::hasNotes() const
{
    // Notes count only when the current visit's PNP field is not blank.
    return currentVisit() != 0 && !IBqryPassages.text(QStringLiteral("PNP")).trimmed().isEmpty();
}

QString TdmdAnnPrec::personName()
{
    // Pupils are looked up by id and establishment, other people by id alone.
    const QList<QVariantList> rows =
        isPupil()
            ? m_main->IBTelmora.selectRows(
                  QStringLiteral("select ELENOM, ELEPRE from F_ELE where ELEID=:PERSNUM and UAARNE=:UAARNE"),
                  {m_person, m_etab}, &IBtrnAnnPrec)
            : m_main->IBTelmora.selectRows(QStringLiteral("select AINOMU, AIPREN from F_IND where INDID=:PERSNUM"),
                                           {m_person}, &IBtrnAnnPrec);
    if (rows.isEmpty())
        return QString();
    // Gives the name, one space, then the first name, each trimmed, from the first row.
    return rows[0][0].toString().trimmed() + QLatin1Char(' ') + rows[0][1].toString().trimmed();
}

QList<visits::PickItem> TdmdAnnPrec::codes(const QString &tabnat)
{
    QList<visits::PickItem> out;
    const QList<QVariantList> rows = m_main->IBTelmora.selectRows(
        QStringLiteral("select TABCOD, TABLIL from F_TABNI where TABNAT=:TABNAT order by TABLIL"), {tabnat},
        &IBtrnAnnPrec);
    // Each entry of that nature is given as a trimmed code and label, ordered by label.
    for (const QVariantList &r : rows)
        out.append({r.value(0).toString().trimmed(), r.value(1).toString().trimmed()});
    return out;
}

TdmdAnnPrec::Weight TdmdAnnPrec::weightTexts(const QString &poids, const QString &taille)
{
    Weight w;
    const std::optional<double> p = number(poids), t = number(taille);
    if (p)
        w.poids = QStringLiteral("Poids = ") + formatted(*p, 2, 1) + QStringLiteral(" KG");
    if (t)
        w.taille = QStringLiteral("Taille = ") + formatted(*t, 1, 2) + QStringLiteral(" M");
    // The BMI is computed only when both values parsed and are positive, so there is no division
    // by zero. Example: 45 kg and 1,5 m give 45 / 2.25 = 20, shown as "20,00".
    if (p && t && *p > 0 && *t > 0)
        w.imc = QStringLiteral("I.M.C. = ") + formatted(*p / (*t * *t), 2, 2);
    return w;
}

} // namespace tlm::medical
