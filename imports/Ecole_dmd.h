#pragma once
// The ECOLE import without a window: a delimited text file of a primary
// school, one pupil a line, read column by column as the nurse mapped them,
// creates or updates the school, its pupils, their divisions and guardians in
// one transaction. The rules of the file (field extraction, dates, sex and
// regime codings) live here too, for the window's preview and checks.

#include "platform/db/FbDatabase.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::imports {

// The items a column can hold, in the order of their captions.
enum class EcoleItem : int {
    Code,
    Nom,
    Prenom,
    DateNais,
    CommuneNais,
    Sexe,
    Regime,
    Division,
    RespNom,
    RespPrenom,
    RespAdresse,
    RespCodePostal,
    RespCommune,
    RespTelDomicile,
    RespTelTravail,
    EtabNom,
    EtabAdresse,
    EtabCommune,
};
inline constexpr int kEcoleItemCount = 18;
inline constexpr int kEcoleRequiredCount = 4; // Code, Nom, Prenom, DateNais

// How the file codes its values, as chosen in the window.
struct EcoleCodings
{
    QChar separator = QLatin1Char('|');
    QString dateFormat = QStringLiteral("JJ/MM/AAAA");
    QString female = QStringLiteral("F");
    QString male = QStringLiteral("M");
    QString dayPupil = QStringLiteral("Externe");
    QString halfBoarder = QStringLiteral("Demi-pensionnaire");
};

// What the window follows while the import runs; every member may be empty.
struct EcoleObserver
{
    // An optional item a line lacks: "La rubrique \"…\" ne sera pas prise en compte."
    std::function<void(const QString &text)> warning;
    // "Récupération : " followed by the school's name.
    std::function<void(const QString &text)> school;
    // The pupil being imported ("NOM Prénom"), empty after each line.
    std::function<void(const QString &text)> status;
    // One line done (1 to the line count); answering true cancels.
    std::function<bool(int line)> lineDone;
};

enum class EcoleResult {
    Done,
    Cancelled, // stopped by the observer: everything rolled back
};

class TdmdECOLE
{
public:
    explicit TdmdECOLE(core::TdmdMain *main);
    ~TdmdECOLE();
    TdmdECOLE(const TdmdECOLE &) = delete;
    TdmdECOLE &operator=(const TdmdECOLE &) = delete;

    static QString itemCaption(EcoleItem item);
    static QStringList separators();
    static QStringList dateFormats();
    static QStringList femaleCodings();
    static QStringList maleCodings();
    static QStringList dayPupilCodings();
    static QStringList halfBoarderCodings();

    // The file name as typed, without one pair of surrounding double quotes.
    static QString stripQuotes(const QString &name);
    // The lines of the file: UTF-8 (its byte order mark dropped) when valid,
    // else Windows-1252; split on CR LF, LF or CR. ETelmora "Impossible
    // d'ouvrir le fichier d'export" + the name when it cannot be read.
    static QStringList loadLines(const QString &path);

    // Field n (from 0) of the line; ETelmora "La rubrique \"<caption>\" ne
    // sera pas prise en compte." when the line has fewer fields.
    static QString extractField(const QString &line, QChar separator, int n, const QString &caption);
    // The date by the format; ETelmora "Format de date de naissance incorrect".
    static QDate convertDate(const QString &text, const QString &format);
    // "F"/"M" (empty for a blank value); ETelmora "Codage du sexe incorrect".
    static QString codeSex(const QString &value, const QString &female, const QString &male);
    // "0"/"2" (empty for a blank value); ETelmora "Codage du régime incorrect".
    static QString codeRegime(const QString &value, const QString &dayPupil, const QString &halfBoarder);

    // Imports the lines, the school from the first one; the n-th item of
    // `columns` is read from the n-th field. All or nothing: on a failure the
    // transaction is rolled back and ETelmora carries the message to show.
    EcoleResult execute(const QStringList &lines, const QList<EcoleItem> &columns, const EcoleCodings &codings,
                        const EcoleObserver &observer = {});

    db::FbTransaction IBtrnECOLE;

private:
    core::TdmdMain *m_main;
    db::FbDatabase *m_db;
};

} // namespace tlm::imports
