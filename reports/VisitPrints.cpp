/*
 * Builds and prints the visit window's documents: the confidential notes, the full visit document
 * and its notice. visitDocumentRecord reads the visit with one joined statement and, for the full
 * document, its liaisons and needs as child sets; visitDocumentDefinition places fields under the
 * same names. The full definition's summary and footer read fields that only a record built
 * without the notice flag holds, so both are built with the same flag. Database failures come out
 * as ETelmora.
 */
#include "reports/VisitPrints.h"

#include "core/Main_dmd.h"
#include "platform/db/ETelmora.h"
#include "platform/db/FbStatement.h"
#include "platform/db/FbDatabase.h"

namespace tlm::reports {

using namespace report;

namespace {

const FontSpec kTitle{QStringLiteral("Arial"), 14, true};
const FontSpec kLabel{QStringLiteral("Arial"), 10, true};
const FontSpec kText{QStringLiteral("Arial"), 10};

// A "label : value" line of the identity block and the visit's fields.
void labelled(Band &band, double x, double y, const QString &tag, const QString &label, const QString &field,
              double labelWidth = 32, double valueWidth = 60)
{
    // The label takes labelWidth mm and the value the next valueWidth mm, both 5 mm high.
    band.add(textElement(QStringLiteral("lbl") + tag, QRectF(x, y, labelWidth, 5), label, kLabel));
    band.add(fieldElement(tag, QRectF(x + labelWidth, y, valueWidth, 5), field, kText));
}

// Every row of a statement, CHAR values trimmed.
QList<QVariantList> rows(core::TdmdMain &main, db::FbTransaction &tr, const QString &sql, const QVariantList &params)
{
    // Each call runs its own statement on the caller's transaction; the parameters bind to the "?"
    // markers in order.
    db::FbStatement st(&main.IBTelmora, &tr);
    st.setSql(sql);
    st.execute(params);
    QList<QVariantList> out;
    while (st.next()) {
        QVariantList r;
        for (int i = 0; i < st.fieldCount(); ++i) {
            QVariant v = st.value(i);
            if (v.typeId() == QMetaType::QString)
                v = v.toString().trimmed();
            r << v;
        }
        out << r;
    }
    return out;
}

QString natureLabel(const QString &pnat)
{
    static const QHash<QString, QString> labels{{QStringLiteral("P"), QStringLiteral("Passage")},
                                                {QStringLiteral("S"), QStringLiteral("Séjour temporaire")},
                                                {QStringLiteral("A"), QStringLiteral("Elève présent la nuit")},
                                                {QStringLiteral("H"), QStringLiteral("Hors présence")},
                                                {QStringLiteral("E"), QStringLiteral("Passage erroné")}};
    // A code not in the table, or an empty one, gives an empty label.
    return labels.value(pnat);
}

} // namespace

// ------------------------------------------------------------ notes

ReportDefinition confidentialNotesDefinition()
{
    ReportDefinition def;
    def.name = QStringLiteral("NotesConfidentielles");
    // 34 mm holds the title and the name and visit lines below it; the notes then run in the
    // detail, wrapping and stretching to their length.
    def.title.heightMm = 34;
    def.title.add(textElement(QStringLiteral("Titre"), QRectF(0, 0, 197, 8), QStringLiteral("NOTES CONFIDENTIELLES"),
                              kTitle, Qt::AlignHCenter | Qt::AlignTop));
    def.title.add(fieldElement(QStringLiteral("NOM"), QRectF(0, 14, 197, 6), QStringLiteral("NOM"), kLabel));
    def.title.add(fieldElement(QStringLiteral("PASSAGE"), QRectF(0, 22, 197, 6), QStringLiteral("PASSAGE"), kText));
    def.detail.heightMm = 6;
    Element notes = fieldElement(QStringLiteral("NOTES"), QRectF(0, 0, 197, 5), QStringLiteral("NOTES"), kText);
    notes.wordWrap = true;
    notes.stretch = true;
    def.detail.add(notes);
    return def;
}

PrintResult printConfidentialNotes(ReportPrinter &printer, const QString &name, const QDate &date,
                                   const QString &arrival, const QString &notes)
{
    Record r;
    r.set(QStringLiteral("NOM"), name);
    // An invalid date leaves the date part empty; the arrival text is used as given.
    r.set(QStringLiteral("PASSAGE"), QStringLiteral("Passage du ") + date.toString(QStringLiteral("dd/MM/yyyy")) +
                                         QStringLiteral(" à ") + arrival);
    r.set(QStringLiteral("NOTES"), notes);
    // A single record, so the detail prints once.
    return printer.print(layoutReport(confidentialNotesDefinition(), Rows{r}));
}

// ------------------------------------------------------------ visit document

double addVisitIdentity(Band &t, double y)
{
    // Two columns, at 0 and 100 mm, four rows 6 mm apart, then a rule 1 mm below; the return
    // value, y + 28, is where the next line starts.
    labelled(t, 0, y, QStringLiteral("NOM"), QStringLiteral("Nom :"), QStringLiteral("NOM"));
    labelled(t, 100, y, QStringLiteral("PRENOMS"), QStringLiteral("Prénoms :"), QStringLiteral("PRENOMS"), 25);
    y += 6;
    labelled(t, 0, y, QStringLiteral("PDA"), QStringLiteral("Date :"), QStringLiteral("PDA"));
    labelled(t, 100, y, QStringLiteral("PDIVCOD"), QStringLiteral("Division :"), QStringLiteral("PDIVCOD"), 25);
    y += 6;
    labelled(t, 0, y, QStringLiteral("PHA"), QStringLiteral("Arrivée :"), QStringLiteral("PHA"));
    labelled(t, 100, y, QStringLiteral("REGIME"), QStringLiteral("Régime :"), QStringLiteral("REGIME"), 25);
    y += 6;
    labelled(t, 0, y, QStringLiteral("PHD"), QStringLiteral("Départ :"), QStringLiteral("PHD"));
    labelled(t, 100, y, QStringLiteral("INFIRMIER"), QStringLiteral("Infirmier(e) :"), QStringLiteral("INFIRMIER"), 25);
    y += 6;
    t.add(lineElement(QStringLiteral("Trait"), QRectF(0, y + 1, 197, 0)));
    return y + 4;
}

ReportDefinition visitDocumentDefinition(bool notice)
{
    ReportDefinition def;
    def.name = notice ? QStringLiteral("AvisPassage") : QStringLiteral("Passage");
    Band &t = def.title;
    t.add(textElement(QStringLiteral("Titre"), QRectF(0, 0, 197, 8), QStringLiteral("PASSAGE"), kTitle,
                      Qt::AlignHCenter | Qt::AlignTop));
    double y = 10;
    if (notice) {
        // The establishment, shown on the notice only.
        t.add(fieldElement(QStringLiteral("UAADNP"), QRectF(0, y, 197, 5), QStringLiteral("UAADNP"), kLabel,
                           Qt::AlignHCenter | Qt::AlignTop));
        t.add(fieldElement(QStringLiteral("UAALDS"), QRectF(0, y + 5, 197, 5), QStringLiteral("UAALDS"), kText,
                           Qt::AlignHCenter | Qt::AlignTop));
        y += 12;
    }
    y = addVisitIdentity(t, y + 4);
    labelled(t, 0, y, QStringLiteral("NATURE"), QStringLiteral("Nature séjour :"), QStringLiteral("NATURE"));
    y += 6;
    labelled(t, 0, y, QStringLiteral("PAU"), QStringLiteral("Appel urgent :"), QStringLiteral("PAU"));
    y += 6;
    labelled(t, 0, y, QStringLiteral("ORIENTATION"), QStringLiteral("Orientation :"), QStringLiteral("ORIENTATION"), 32,
             160);
    y += 8;
    // Heights traced: without the notice the identity starts at 14 mm and ends at 42 mm, and the
    // nature, urgent call and orientation lines bring the title to 62 mm; the notice's
    // establishment lines add 12 mm, giving 74 mm.
    t.heightMm = y;
    // The notice stops at the title: it has no summary or footer and reads none of their fields.
    if (notice)
        return def;

    // The detail part and the confidential footer of the whole document.
    Band &s = def.summary;
    double sy = 0;
    // Each list is a label and a sub-list over the record's child set of the same name, its detail
    // a 5 mm line per row between empty bands; the next item starts 8 mm lower.
    const auto list = [&](const QString &set, const QString &title, const QString &field) {
        s.add(textElement(QStringLiteral("lbl") + set, QRectF(0, sy, 40, 5), title, kLabel));
        Element sub;
        sub.tag = set;
        sub.kind = ElementKind::SubList;
        sub.childSet = set;
        sub.rectMm = QRectF(40, sy, 157, 5);
        Band detail;
        detail.heightMm = 5;
        detail.add(fieldElement(set + QStringLiteral("_L"), QRectF(0, 0, 157, 5), field, kText));
        sub.subBands = {Band{}, detail, Band{}};
        s.add(sub);
        sy += 8;
    };
    list(QStringLiteral("LIAISONS"), QStringLiteral("Liaisons :"), QStringLiteral("LIAILIB"));
    list(QStringLiteral("BESOINS"), QStringLiteral("Besoin(s) :"), QStringLiteral("MOTLIB"));
    labelled(s, 0, sy, QStringLiteral("PMOTE"), QStringLiteral("Observations :"), QStringLiteral("PMOTE"), 40, 157);
    sy += 8;
    s.heightMm = sy;
    // Symptoms, care and observations sit in the page footer band, 6 mm apart within its 20 mm.
    Band &f = def.pageFooter;
    f.heightMm = 20;
    labelled(f, 0, 0, QStringLiteral("PSY"), QStringLiteral("Symptômes :"), QStringLiteral("PSY"), 40, 157);
    labelled(f, 0, 6, QStringLiteral("PSD"), QStringLiteral("Soins donnés :"), QStringLiteral("PSD"), 40, 157);
    labelled(f, 0, 12, QStringLiteral("POBS"), QStringLiteral("Observations :"), QStringLiteral("POBS"), 40, 157);
    return def;
}

Record visitDocumentRecord(core::TdmdMain &main, int pnum, bool notice)
{
    // A transaction local to this call; the record is read through the overload below and the
    // transaction is destroyed when it returns.
    db::FbTransaction tr(&main.IBTelmora);
    return visitDocumentRecord(main, tr, pnum, notice);
}

Record visitDocumentRecord(core::TdmdMain &main, db::FbTransaction &tr, int pnum, bool notice)
{
    Record r;
    try {
        // The visit with its person (in the visit's establishment), boarding
        // status, orientation, nurse and establishment, in one statement.
        const auto visit =
            rows(main, tr,
                 QStringLiteral("select P.PDA, P.PHA, P.PHD, P.PDIVCOD, R.TABLIL, P.PNAT, P.PAU, D.DESTL, M.MIFNOM, "
                                "M.MIFPRE, P.PERSNUM, E.ELENOM, E.ELEPRE, I.INDID, I.AINOMU, I.AIPREN, U.UAADNP, "
                                "U.UAALDS, P.PMOTE, P.PSY, P.PSD, P.POBS, P.PERSCAT "
                                "from F_PASSAG P "
                                "left join F_ELE E on E.ELEID = P.PERSNUM and E.UAARNE = P.UAARNE "
                                "left join F_IND I on I.INDID = P.PERSNUM and I.UAARNE = P.UAARNE "
                                "left join F_TABN R on R.TABNAT = 'RG' and R.TABCOD = P.PELEREG "
                                "left join F_DEST D on D.DESTID = P.DESTID "
                                "left join F_MIF M on M.MIFID = P.IMIFIF "
                                "left join F_UAA U on U.UAARNE = P.UAARNE "
                                "where P.PNUM = ?"),
                 {pnum});
        // A visit number with no row is reported under the same message as any other database
        // failure.
        if (visit.isEmpty())
            throw ETelmora(QStringLiteral("Problème dans le fichier des passages"));
        // Columns are used by position, so the select list must keep its order: 0–9 visit,
        // boarding, orientation and nurse, 10 the person number, 11–12 the pupil's names, 13–15
        // the staff row, 16–17 the establishment, 18–22 the texts and category.
        const QVariantList v = visit.first();
        // The staff member when one is found, the pupil otherwise.
        const bool staff = !v[13].isNull();
        // A staff row found by INDID wins over a pupil row with the same number in the
        // establishment.
        r.set(QStringLiteral("NOM"), staff ? v[14] : v[11]);
        r.set(QStringLiteral("PRENOMS"), staff ? v[15] : v[12]);
        r.set(QStringLiteral("PERSNUM"), v[10]);
        r.set(QStringLiteral("PERSCAT"), v[22]);
        r.set(QStringLiteral("PDA"), v[0]);
        r.set(QStringLiteral("PHA"), v[1]);
        r.set(QStringLiteral("PHD"), v[2]);
        r.set(QStringLiteral("PDIVCOD"), v[3]);
        r.set(QStringLiteral("REGIME"), v[4]);
        r.set(QStringLiteral("PNAT"), v[5]);
        r.set(QStringLiteral("NATURE"), natureLabel(v[5].toString()));
        // "O" reads Oui and "N" Non; any other value, null included, prints empty.
        r.set(QStringLiteral("PAU"), v[6].toString() == QLatin1String("O")   ? QStringLiteral("Oui")
                                     : v[6].toString() == QLatin1String("N") ? QStringLiteral("Non")
                                                                             : QString());
        r.set(QStringLiteral("ORIENTATION"), v[7]);
        // Empty only when both parts are null; a single null part still leaves the space, as "NAME
        // " or " FIRST".
        r.set(QStringLiteral("INFIRMIER"),
              v[8].isNull() && v[9].isNull() ? QString() : v[8].toString() + QLatin1Char(' ') + v[9].toString());
        r.set(QStringLiteral("UAADNP"), v[16]);
        r.set(QStringLiteral("UAALDS"), v[17]);
        if (!notice) {
            // Liaison labels in alphabetical order, one child record each.
            auto &liaisons = r.addChildSet(QStringLiteral("LIAISONS"));
            for (const QVariantList &l :
                 rows(main, tr,
                      QStringLiteral("select I.LIAILIB from F_LIAIEL L join F_LIAI I on I.LIAIID=L.LIAIID "
                                     "where L.PNUM=? order by I.LIAILIB"),
                      {pnum}))
                liaisons.push_back(Record{{QStringLiteral("LIAILIB"), l[0]}});
            auto &besoins = r.addChildSet(QStringLiteral("BESOINS"));
            // Only reasons of type '*' are listed, each reason id once; no order is asked for, and
            // only the label is kept.
            for (const QVariantList &l :
                 rows(main, tr,
                      QStringLiteral("select distinct M.MOTID, F.MOTLIB from F_PASMOT M join F_MOTIF F on "
                                     "F.MOTID=M.MOTID where M.PNUM=? and M.MOTTY='*'"),
                      {pnum}))
                besoins.push_back(Record{{QStringLiteral("MOTLIB"), l[1]}});
            // These texts are read only for the full document, matching its summary and footer.
            r.set(QStringLiteral("PMOTE"), v[18]);
            r.set(QStringLiteral("PSY"), v[19]);
            r.set(QStringLiteral("PSD"), v[20]);
            r.set(QStringLiteral("POBS"), v[21]);
        }
    } catch (const ETelmora &) {
        // An ETelmora already raised keeps its own message; anything else is wrapped with this one
        // by ETelmora::fromCurrent.
        throw;
    } catch (...) {
        throw ETelmora::fromCurrent(QStringLiteral("Problème dans le fichier des passages"));
    }
    return r;
}

PrintResult printVisitNotice(core::TdmdMain &main, ReportPrinter &printer, int pnum)
{
    // The notice reads through its own transaction and fills only the title fields.
    const Record r = visitDocumentRecord(main, pnum, true);
    return printer.print(layoutReport(visitDocumentDefinition(true), Rows{r}));
}

} // namespace tlm::reports
