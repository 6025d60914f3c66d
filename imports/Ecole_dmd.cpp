/*
 * Imports a school's pupil export into the database inside the single transaction IBtrnECOLE.
 * loadLines reads the file into lines. execute maps each item to a field position through columns
 * and decodes values with the chosen codings. The first line gives the school row in F_UAA, then
 * every line gives a pupil (F_ELE), its division (F_DIV) and its guardian (F_ERE). Observer
 * callbacks report progress and can cancel the import; cancelling or any failure rolls back
 * everything. The static lists give the choices offered for separators, date formats and codings.
 */
#include "imports/Ecole_dmd.h"

#include "core/ETelmora.h"
#include "core/Main_dmd.h"
#include "platform/db/FbError.h"
#include "platform/base/TextFile.h"
#include "platform/ui/TwoDigitYear.h"

#include <QFile>
#include <QRegularExpression>

namespace tlm::imports {

namespace {

// Thrown only when lineDone asks to stop, so the outer handler can tell a cancellation from a
// failure.
struct Cancelled
{};

// The text of the failure in flight: our own message, or the engine's.
QString currentFailureText()
{
    // Rethrows the exception in flight, so it may be called only inside a catch handler. The more
    // specific types come first so their text wins over what(); an exception of any other type
    // escapes from here.
    try {
        throw;
    } catch (const ETelmora &e) {
        return e.message();
    } catch (const db::FbError &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

// Upper case of the letters a to z only, as the codings compare.
QString asciiUpper(const QString &text)
{
    // Letters outside a to z are left as they are. Example: "fém" becomes "FéM", which equals the
    // result for "Fém", whereas "FÉM" does not match either.
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

} // namespace

// The transaction is built on the main module's IBTelmora connection, the same one m_db runs the
// statements on.
TdmdECOLE::TdmdECOLE(core::TdmdMain *main) : IBtrnECOLE(&main->IBTelmora), m_main(main), m_db(&main->IBTelmora) {}

TdmdECOLE::~TdmdECOLE()
{
    // A transaction still open when the module goes away is undone. The exception is swallowed
    // because a destructor must not throw.
    if (IBtrnECOLE.inTransaction()) {
        try {
            IBtrnECOLE.rollback();
        } catch (const std::exception &) {
            // The connection is gone: nothing left to undo.
        }
    }
}

QString TdmdECOLE::itemCaption(EcoleItem item)
{
    static const QStringList captions{
        QStringLiteral("Code de l'établissement"),
        QStringLiteral("Nom de l'élève"),
        QStringLiteral("Prénom de l'élève"),
        QStringLiteral("Date de naissance de l'élève"),
        QStringLiteral("Commune de naissance de l'élève"),
        QStringLiteral("Sexe de l'élève"),
        QStringLiteral("Régime de l'élève"),
        QStringLiteral("Division de l'élève"),
        QStringLiteral("Nom du responsable"),
        QStringLiteral("Prénom du responsable"),
        QStringLiteral("Adresse du responsable"),
        QStringLiteral("Code postal du responsable"),
        QStringLiteral("Commune du responsable"),
        QStringLiteral("Téléphone domicile du responsable"),
        QStringLiteral("Téléphone travail du responsable"),
        QStringLiteral("Dénomination principale de l'établissement"),
        QStringLiteral("Adresse de l'établissement"),
        QStringLiteral("Commune de l'établissement"),
    };
    // Indexed by the numeric value of the item, so this list must follow EcoleItem's numbering; an
    // index outside the list gives an empty caption.
    return captions.value(int(item));
}

QStringList TdmdECOLE::separators()
{
    return {QStringLiteral("|"), QStringLiteral(";")};
}

QStringList TdmdECOLE::dateFormats()
{
    return {QStringLiteral("JJ/MM/AAAA"), QStringLiteral("JJ-MM-AAAA"), QStringLiteral("JJMMAAAA"),
            QStringLiteral("JJ/MM/AA"),   QStringLiteral("JJ-MM-AA"),   QStringLiteral("JJMMAA"),
            QStringLiteral("AAAA/MM/JJ"), QStringLiteral("AAAA-MM-JJ"), QStringLiteral("AAAAMMJJ")};
}

// These are the choices offered to the user. The digits appear in the female, male and regime
// lists alike, because the user picks the digit each export actually uses.
QStringList TdmdECOLE::femaleCodings()
{
    return {QStringLiteral("F"),    QStringLiteral("F."),      QStringLiteral("Fém"),
            QStringLiteral("Fém."), QStringLiteral("Féminin"), QStringLiteral("Fille"),
            QStringLiteral("0"),    QStringLiteral("1"),       QStringLiteral("2")};
}

QStringList TdmdECOLE::maleCodings()
{
    return {QStringLiteral("M"),        QStringLiteral("M."), QStringLiteral("Mas"), QStringLiteral("Mas."),
            QStringLiteral("Masculin"), QStringLiteral("G"),  QStringLiteral("G."),  QStringLiteral("Garçon"),
            QStringLiteral("0"),        QStringLiteral("1"),  QStringLiteral("2")};
}

QStringList TdmdECOLE::dayPupilCodings()
{
    return {QStringLiteral("Externe"), QStringLiteral("Ext"), QStringLiteral("Ext."),
            QStringLiteral("0"),       QStringLiteral("1"),   QStringLiteral("2")};
}

QStringList TdmdECOLE::halfBoarderCodings()
{
    return {QStringLiteral("Demi-pensionnaire"),
            QStringLiteral("Demi-pension"),
            QStringLiteral("Demi-pens"),
            QStringLiteral("Demi-pens."),
            QStringLiteral("1/2 pensionnaire"),
            QStringLiteral("1/2 pension"),
            QStringLiteral("1/2 pens"),
            QStringLiteral("1/2 pens."),
            QStringLiteral("0"),
            QStringLiteral("1"),
            QStringLiteral("2")};
}

QString TdmdECOLE::stripQuotes(const QString &name)
{
    // Removes the quotes only when both ends carry one and there are at least two characters; a
    // lone quote character is returned unchanged.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2);
    return name;
}

QStringList TdmdECOLE::loadLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ETelmora(QStringLiteral("Impossible d'ouvrir le fichier d'export") + path);
    const QString text = base::decodeText(f.readAll());
    // \r\n is tried first, so a CRLF counts as one break, not two. Example: "a\r\nb\r\n" splits
    // into "a", "b" and "", and the trailing empty string is then dropped; empty lines in the
    // middle are kept.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // The break ending the last line opens no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString TdmdECOLE::extractField(const QString &line, QChar separator, int n, const QString &caption)
{
    // No quoting: field n runs to the next separator, the last to the line's end.
    const QStringList fields = line.split(separator);
    // Example: "A|B" with n = 2 has only two fields, so it throws the message that the item will
    // be left out, which the item lambda in execute turns into a warning for optional items.
    if (n < 0 || n >= fields.size())
        throw ETelmora(QStringLiteral("La rubrique \"") + caption + QStringLiteral("\" ne sera pas prise en compte."));
    return fields[n];
}

// Every format is first rewritten as day/month/year and then parsed by ui::parseShortDate, which
// alone judges whether the date is valid. For the dash formats, characters 2 and 5 are replaced
// when the text is long enough.
QDate TdmdECOLE::convertDate(const QString &text, const QString &format)
{
    QString dmy;
    auto slash = QLatin1Char('/');
    if (format == QLatin1String("JJ/MM/AAAA") || format == QLatin1String("JJ/MM/AA")) {
        dmy = text;
    } else if (format == QLatin1String("JJ-MM-AAAA") || format == QLatin1String("JJ-MM-AA")) {
        dmy = text;
        if (dmy.size() >= 6) {
            dmy[2] = slash;
            dmy[5] = slash;
        }
    } else if (format == QLatin1String("JJMMAAAA")) {
        dmy = text.mid(0, 2) + slash + text.mid(2, 2) + slash + text.mid(4, 4);
    } else if (format == QLatin1String("JJMMAA")) {
        dmy = text.mid(0, 2) + slash + text.mid(2, 2) + slash + text.mid(4, 2);
    } else if (format == QLatin1String("AAAA/MM/JJ") || format == QLatin1String("AAAA-MM-JJ")) {
        // Example: "2012-03-25" gives mid(8,2) "25", mid(5,2) "03" and mid(0,4) "2012", that is
        // "25/03/2012". The slash and dash forms share the same positions.
        dmy = text.mid(8, 2) + slash + text.mid(5, 2) + slash + text.mid(0, 4);
    } else if (format == QLatin1String("AAAAMMJJ")) {
        // Example: "20120325" gives "25" from 6, "03" from 4 and "2012" from 0.
        dmy = text.mid(6, 2) + slash + text.mid(4, 2) + slash + text.mid(0, 4);
    }
    const QDate date = ui::parseShortDate(dmy);
    if (!date.isValid())
        throw ETelmora(QStringLiteral("Format de date de naissance incorrect"));
    return date;
}

QString TdmdECOLE::codeSex(const QString &value, const QString &female, const QString &male)
{
    // A blank value stores no sex instead of failing. When the female and male codings are equal,
    // female wins because it is tested first.
    if (core::IsBlank(value))
        return {};
    if (asciiUpper(value) == asciiUpper(female))
        return QStringLiteral("F");
    if (asciiUpper(value) == asciiUpper(male))
        return QStringLiteral("M");
    throw ETelmora(QStringLiteral("Codage du sexe incorrect"));
}

QString TdmdECOLE::codeRegime(const QString &value, const QString &dayPupil, const QString &halfBoarder)
{
    // The day-pupil coding maps to "0" and the half-boarder coding to "2"; any other non-blank
    // value fails the line.
    if (core::IsBlank(value))
        return {};
    if (asciiUpper(value) == asciiUpper(dayPupil))
        return QStringLiteral("0");
    if (asciiUpper(value) == asciiUpper(halfBoarder))
        return QStringLiteral("2");
    throw ETelmora(QStringLiteral("Codage du régime incorrect"));
}

EcoleResult TdmdECOLE::execute(const QStringList &lines, const QList<EcoleItem> &columns, const EcoleCodings &codings,
                               const EcoleObserver &observer)
{
    // An empty file is refused before any statement runs.
    if (lines.isEmpty())
        throw ETelmora(QStringLiteral("Le fichier d'export est vide."));

    // The item's field in the line, cut to its length; empty when the item is
    // not mapped. A line lacking an optional item's field: warning, empty.
    auto item = [&](const QString &line, EcoleItem it, bool required, int length = 0) -> QString {
        // The item's index in columns is its field position. Example: with columns [Code, Nom,
        // Prenom], Nom is field 1. A missing field fails a required item; for an optional item it
        // becomes a warning and an empty value.
        const int n = columns.indexOf(it);
        if (n < 0)
            return {};
        QString value;
        try {
            value = extractField(line, codings.separator, n, itemCaption(it));
        } catch (const ETelmora &e) {
            if (required)
                throw;
            if (observer.warning)
                observer.warning(e.message());
            return {};
        }
        return length > 0 ? value.left(length) : value;
    };
    auto schoolCode = [&](const QString &line) {
        // The code is upper-cased in full Unicode, then must be exactly 8 characters. A blank code
        // gets the mandatory-code message, any other wrong length the incorrect-code message.
        const QString code = item(line, EcoleItem::Code, true).toUpper();
        if (code.size() != 8)
            throw ETelmora(core::IsBlank(code) ? QStringLiteral("Le code de l'établissement est obligatoire")
                                               : QStringLiteral("Le code de l'établissement est incorrect"));
        return code;
    };

    // Everything below runs in one transaction. A cancellation rolls back and reports Cancelled;
    // any other failure rolls back and is rethrown.
    try {
        // The school, from the first line.
        const QString first = lines.first();
        // The school row comes from the first line only, with its name, address and town cut to
        // 30, 30 and 20 characters.
        const QString school = schoolCode(first);
        const QString uaadnp = item(first, EcoleItem::EtabNom, false, 30);
        const QString uaaadr = item(first, EcoleItem::EtabAdresse, false, 30);
        const QString uaalds = item(first, EcoleItem::EtabCommune, false, 20);
        if (observer.school)
            observer.school(QStringLiteral("Récupération : ") + uaadnp);
        try {
            const auto known =
                m_db->selectRows(QStringLiteral("select UAAID from F_UAA where UAARNE=?"), {school}, &IBtrnECOLE);
            // A new school gets a fresh id from NewEtabId. For a known school its pupils are all
            // marked absent first, and the pupils found in the file are set back to 'O' below, so
            // pupils missing from the file stay absent.
            if (known.isEmpty()) {
                m_db->execute(
                    QStringLiteral("insert into F_UAA (UAARNE,UAADNP,UAAADR,UAALDS,UAAID) values (?,?,?,?,?)"),
                    {school, uaadnp, uaaadr, uaalds, m_main->NewEtabId()}, &IBtrnECOLE);
            } else {
                m_db->execute(QStringLiteral("update F_UAA set UAADNP=?, UAAADR=?, UAALDS=? where UAARNE=?"),
                              {uaadnp, uaaadr, uaalds, school}, &IBtrnECOLE);
                m_db->execute(QStringLiteral("update F_ELE set PRESENT='N' where UAARNE=? and PRESENT='O'"), {school},
                              &IBtrnECOLE);
            }
        } catch (const std::exception &) {
            // The engine's or our own text follows the message, and the original exception is kept
            // nested.
            throw ETelmora(QStringLiteral("Impossible de récupérer l'établissement ") + uaadnp +
                               QStringLiteral(":\r\r") + currentFailureText(),
                           std::current_exception());
        }

        // The pupils, every line in file order.
        for (int i = 0; i < lines.size(); ++i) {
            // The loop starts at 0, so the first line gives a pupil as well as the school. Each
            // pupil is stored under the code of its own line.
            const QString &line = lines[i];
            const QString code = schoolCode(line);
            // The blank checks run after the cut to length, on the value that will be stored.
            const QString nom = item(line, EcoleItem::Nom, true, 25);
            if (core::IsBlank(nom))
                throw ETelmora(QStringLiteral("Le nom de l'élève est obligatoire"));
            const QString prenom = item(line, EcoleItem::Prenom, true, 25);
            if (core::IsBlank(prenom))
                throw ETelmora(QStringLiteral("Le prénom de l'élève est obligatoire"));
            const QString dateText = item(line, EcoleItem::DateNais, true);
            if (core::IsBlank(dateText))
                throw ETelmora(QStringLiteral("La date de naissance de l'élève est obligatoire"));
            const QString lieu = item(line, EcoleItem::CommuneNais, false, 27);
            const QString sexe = item(line, EcoleItem::Sexe, false);
            const QString regime = item(line, EcoleItem::Regime, false);
            const QString division = item(line, EcoleItem::Division, false, 5);
            const QString erenom = item(line, EcoleItem::RespNom, false, 25);
            const QString erepre = item(line, EcoleItem::RespPrenom, false, 25);
            const QString ereadr = item(line, EcoleItem::RespAdresse, false, 25);
            const QString erecld = item(line, EcoleItem::RespCodePostal, false, 5);
            const QString erelcom = item(line, EcoleItem::RespCommune, false, 27);
            const QString erepp1 = item(line, EcoleItem::RespTelDomicile, false, 13);
            const QString ereep1 = item(line, EcoleItem::RespTelTravail, false, 13);
            // Example: "DUPONT" and "Marie-Claire" give "DUPONT Marie-Claire", 19 characters,
            // which fits within the 20-character cut.
            const QString erenp1 = (erenom + QLatin1Char(' ') + erepre).left(20);

            try {
                // A bad date, sex or regime coding throws inside this try, so the failure is
                // reported with the school code of the line.
                const QDate birth = convertDate(dateText, codings.dateFormat);
                const QString sex = codeSex(sexe, codings.female, codings.male);
                const QString reg = codeRegime(regime, codings.dayPupil, codings.halfBoarder);
                if (observer.status)
                    observer.status(nom + QLatin1Char(' ') + prenom);
                // An existing pupil is recognised by its school, name, first name and birth date
                // together.
                const auto found = m_db->selectRows(
                    QStringLiteral("select ELEID, ERENO from F_ELE where UAARNE=? and ELENOM=? and ELEPRE=? "
                                   "and ELEDATNAIS=?"),
                    {code, nom, prenom, birth}, &IBtrnECOLE);
                // Adds the division to F_DIV only when the school does not have it yet, so
                // repeated lines never duplicate it.
                auto addDivision = [&] {
                    const int n = m_db->selectValue(QStringLiteral("select count(*) from F_DIV where DIVCOD=? and "
                                                                   "UAARNE=?"),
                                                    {division, code}, &IBtrnECOLE)
                                      .toInt();
                    if (n == 0)
                        m_db->execute(QStringLiteral("insert into F_DIV (DIVCOD,UAARNE) values (?,?)"),
                                      {division, code}, &IBtrnECOLE);
                };
                auto insertGuardian = [&](int ereno) {
                    m_db->execute(QStringLiteral("insert into F_ERE (ERENO,ERENOM,EREPRE,EREADR,ERECLD,ERELCOM,ERENP1,"
                                                 "EREPP1,EREEP1,UAARNE) values (?,?,?,?,?,?,?,?,?,?)"),
                                  {ereno, erenom, erepre, ereadr, erecld, erelcom, erenp1, erepp1, ereep1, code},
                                  &IBtrnECOLE);
                };
                if (found.isEmpty()) {
                    // A new pupil takes NewPersonId for its own id and NewGeneralId for its
                    // guardian's number.
                    const int eleid = m_main->NewPersonId();
                    // CHAR(5): the five last digits of the identifier.
                    const QString elenoet = QString::number(eleid % 100000);
                    const int ereno = m_main->NewGeneralId();
                    m_db->execute(QStringLiteral("insert into F_ELE (ELENOM,ELEPRE,ELEDATNAIS,ELELNAIS,ELESEXE,ELEREG,"
                                                 "DIVCOD,ELEID,ELENOET,ERENO,UAARNE,PRESENT) values "
                                                 "(?,?,?,?,?,?,?,?,?,?,?,'O')"),
                                  {nom, prenom, birth, lieu, sex, reg, division, eleid, elenoet, ereno, code},
                                  &IBtrnECOLE);
                    addDivision();
                    insertGuardian(ereno);
                } else {
                    const int eleid = found.first().value(0).toInt();
                    const QVariant ereno = found.first().value(1);
                    // A pupil without a guardian (null or 0) gets a new guardian number and a new
                    // F_ERE row; otherwise its existing guardian row is updated in place.
                    if (ereno.isNull() || ereno.toInt() == 0) {
                        const int newEreno = m_main->NewGeneralId();
                        m_db->execute(QStringLiteral("update F_ELE set ELELNAIS=?,ELESEXE=?,ELEREG=?,DIVCOD=?,ERENO=?,"
                                                     "PRESENT='O' where ELEID=?"),
                                      {lieu, sex, reg, division, newEreno, eleid}, &IBtrnECOLE);
                        addDivision();
                        insertGuardian(newEreno);
                    } else {
                        m_db->execute(QStringLiteral("update F_ELE set ELELNAIS=?,ELESEXE=?,ELEREG=?,DIVCOD=?,"
                                                     "PRESENT='O' where ELEID=?"),
                                      {lieu, sex, reg, division, eleid}, &IBtrnECOLE);
                        addDivision();
                        m_db->execute(QStringLiteral("update F_ERE set ERENOM=?,EREPRE=?,EREADR=?,ERECLD=?,ERELCOM=?,"
                                                     "ERENP1=?,EREPP1=?,EREEP1=? where ERENO=? and UAARNE=?"),
                                      {erenom, erepre, ereadr, erecld, erelcom, erenp1, erepp1, ereep1, ereno, code},
                                      &IBtrnECOLE);
                    }
                }
            } catch (const std::exception &) {
                throw ETelmora(QStringLiteral("Impossible de récupérer les données pour l'école ") + code +
                                   QStringLiteral("\r\r") + currentFailureText(),
                               std::current_exception());
            }
            // The status text is cleared after each line. lineDone receives the count of lines
            // done so far (1 after the first line), and a true result cancels the whole import.
            if (observer.status)
                observer.status(QString());
            if (observer.lineDone && observer.lineDone(i + 1))
                throw Cancelled{};
        }
        // Commits only when a transaction is open on IBtrnECOLE.
        if (IBtrnECOLE.inTransaction())
            IBtrnECOLE.commit();
    } catch (const Cancelled &) {
        // A cancellation rolls back without checking inTransaction first, unlike the failure path
        // below.
        IBtrnECOLE.rollback();
        return EcoleResult::Cancelled;
    } catch (...) {
        // Any other failure is undone, then rethrown unchanged so the caller can show its message.
        if (IBtrnECOLE.inTransaction())
            IBtrnECOLE.rollback();
        throw;
    }
    // Reached only after every line went through and the commit was made.
    return EcoleResult::Done;
}

} // namespace tlm::imports
