/*
 * Lays out and prints three single-record documents: the accident sheet, the one-off exemption
 * form and the confidential notice to the parents. For each one, a definition function places
 * elements top down in the detail band through Writer, and a record function fills the fields
 * those elements name. A print function then lays both out and sends them to a ReportPrinter.
 * Writer keeps the current y, so the order of its calls is the order on the page. Identity
 * describes the name-and-division block shared by all three.
 */
#include "reports/PagePrints.h"

namespace tlm::reports {

using namespace report;

namespace {

const FontSpec kTitle{QStringLiteral("Arial"), 14, true};
const FontSpec kHeading{QStringLiteral("Arial"), 11, true};
const FontSpec kLabel{QStringLiteral("Arial"), 10, true};
const FontSpec kText{QStringLiteral("Arial"), 10};
// Usable width in mm; a width of 0 passed to Writer means up to this right edge.
constexpr double kWidth = 197;
// Default step in mm from one line to the next.
constexpr double kLine = 6;
// Room between a box's top rule and the caption written inside it.
constexpr double kBoxInset = 1.5;

QString day(const QDate &d)
{
    // An invalid date gives an empty string, so unset certificate or end-of-care dates print
    // blank.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Where a document names its pupil or person: the name (NOM) after its label,
// or alone in the heading font, then the division (DIVISION) after its label,
// on the name's line or below it. Leaves the writer on the line that follows.
struct Identity
{
    QString nameLabel = {}; // empty: the name alone, as a heading over the width
    double nameLabelWidth = 0;
    double nameWidth = 0;       // 0: up to the right margin
    double lineStep = 0;        // from the name's line to the next; 0: the division on the name's line
    QString divisionLabel = {}; // empty: no division line (staff)
    // Left edge of the division label; 0 puts it under the name's label.
    double divisionX = 0;
    double divisionLabelWidth = 0;
    double divisionWidth = 0; // 0: up to the right margin
    double afterDivision = 0;
};

// Lays out a document from the top down in one band.
struct Writer
{
    // Every element goes into this band, held by reference, so the band must outlive the Writer.
    Band &band;
    // Top of the current line in mm from the top of the band; each element is placed at this y.
    double y = 0;

    void text(const QString &tag, double x, const QString &text, const FontSpec &font = kLabel, double w = 0,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
    {
        // Every text line is 5 mm high; with a width of 0 it runs to the right edge, e.g. x 105
        // gives 92 mm.
        band.add(textElement(tag, QRectF(x, y, w > 0 ? w : kWidth - x, 5), text, font, align));
    }
    void field(const QString &field, double x, double w = 0, const FontSpec &font = kText)
    {
        band.add(fieldElement(field, QRectF(x, y, w > 0 ? w : kWidth - x, 5), field, font));
    }
    // "label" then the field's value after it, on one line.
    void labelled(const QString &label, const QString &fieldName, double x = 0, double labelWidth = 50,
                  double valueWidth = 0)
    {
        // The label's tag is "lbl" plus the field name, e.g. "lblNOM" for the identity name.
        text(QStringLiteral("lbl") + fieldName, x, label, kLabel, labelWidth);
        field(fieldName, x + labelWidth, valueWidth);
    }
    void next(double step = kLine) { y += step; }
    // A ruled box from the current line, its caption inside, under the top
    // rule and clear of the sides.
    void box(const QString &tag, double x, double w, double h, const QString &captionTag, const QString &caption,
             Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop)
    {
        band.add(boxElement(tag, QRectF(x, y, w, h)));
        // The caption is inset 2 mm on each side, hence the width w - 4.
        band.add(textElement(captionTag, QRectF(x + 2, y + kBoxInset, w - 4, 5), caption, kLabel, align));
    }
    // Labelled fields one under the other, then `after` below the last.
    void labelledLines(std::initializer_list<std::pair<QString, const char *>> lines, double x, double labelWidth,
                       double after)
    {
        // Counts down so that only the last line steps by `after`. For example, three lines with
        // an after of 8 move y by 6, 6 and 8.
        int left = int(lines.size());
        for (const auto &[label, fieldName] : lines) {
            labelled(label, QLatin1String(fieldName), x, labelWidth);
            next(--left ? kLine : after);
        }
    }
    void identity(const Identity &id);
};

void Writer::identity(const Identity &id)
{
    // With no label, the name alone is 7 mm high in the heading font across the full width.
    if (id.nameLabel.isEmpty())
        band.add(fieldElement(QStringLiteral("NOM"), QRectF(0, y, kWidth, 7), QStringLiteral("NOM"), kHeading));
    else
        labelled(id.nameLabel, QStringLiteral("NOM"), 0, id.nameLabelWidth, id.nameWidth);
    // A lineStep of 0 leaves y unchanged, so the division goes on the name's line, as in the
    // notice at x 130.
    next(id.lineStep);
    // An empty division label ends the block right after the name's step.
    if (id.divisionLabel.isEmpty())
        return;
    labelled(id.divisionLabel, QStringLiteral("DIVISION"), id.divisionX, id.divisionLabelWidth, id.divisionWidth);
    next(id.afterDivision);
}

// The values of the identity block.
void setIdentity(Record &r, const QString &name, const QString &division)
{
    r.set(QStringLiteral("NOM"), name);
    r.set(QStringLiteral("DIVISION"), division);
}

} // namespace

// ------------------------------------------------------------ accident sheet

ReportDefinition accidentSheetDefinition(const AccidentSheet &s)
{
    ReportDefinition def;
    def.name = QStringLiteral("FicheAccident");
    Writer w{def.detail};
    // The name is printed alone as a heading, 8 mm above the division line; staff sheets get no
    // division line.
    w.identity({.lineStep = 8,
                .divisionLabel = s.staff ? QString() : QStringLiteral("Division : "),
                .divisionLabelWidth = 25,
                .afterDivision = kLine});
    w.labelled(QStringLiteral("Accident ") + s.kindHeading, QStringLiteral("ACCDATE"), 0, 60);
    w.next(8);
    w.labelledLines({{QStringLiteral("Heure : "), "ACCHEURE"},
                     {QStringLiteral("Lieu : "), "LIEU"},
                     {QStringLiteral("Nature : "), "NATURE"}},
                    0, 25, 8);
    w.text(QStringLiteral("lblLesions"), 0, QStringLiteral("Lésions"), kHeading);
    w.next();
    w.labelledLines({{QStringLiteral("Siège : "), "SIEGE"},
                     {QStringLiteral("Nature : "), "LESION"},
                     {QStringLiteral("Situation : "), "SITUATION"}},
                    10, 25, 8);
    // Certificate and care dates appear only on a declared accident's sheet.
    if (s.declared) {
        w.labelledLines({{QStringLiteral("Certificat initial : "), "ACCDCI"},
                         {QStringLiteral("Certificat final : "), "ACCDCF"},
                         {QStringLiteral("Fin présumée des soins : "), "ACCDPFS"},
                         {QStringLiteral("Fin des soins : "), "ACCDFS"}},
                        0, 50, 8);
    }
    w.labelled(QStringLiteral("Personne impliquée : "), QStringLiteral("PERSONNE"), 0, 45);
    w.next(8);
    // Circumstances appear only when s.work is set.
    if (s.work) {
        w.text(QStringLiteral("lblCirconstances"), 0, QStringLiteral("Circonstances détaillées"), kHeading);
        w.next();
        w.labelledLines(
            {{QStringLiteral("Principale : "), "PRINCIPALE"}, {QStringLiteral("Secondaire : "), "SECONDAIRE"}}, 10, 25,
            8);
    }
    w.text(QStringLiteral("lblObservations"), 0, QStringLiteral("Observations :"));
    w.next();
    Element obs = fieldElement(QStringLiteral("ACCOBS"), QRectF(0, w.y, kWidth, 5), QStringLiteral("ACCOBS"), kText);
    obs.wordWrap = true;
    obs.stretch = true;
    w.band.add(obs);
    w.next();
    // The band ends at the final y, so its height is the sum of every step taken above.
    w.band.heightMm = w.y;
    return def;
}

Record accidentSheetRecord(const AccidentSheet &s)
{
    Record r;
    setIdentity(r, s.name, s.division);
    // Dates are converted to text here, so an invalid date gives an empty field.
    r.set(QStringLiteral("ACCDATE"), day(s.date));
    r.set(QStringLiteral("ACCHEURE"), s.time);
    r.set(QStringLiteral("LIEU"), s.place);
    r.set(QStringLiteral("NATURE"), s.nature);
    r.set(QStringLiteral("SIEGE"), s.seat);
    r.set(QStringLiteral("LESION"), s.lesion);
    r.set(QStringLiteral("SITUATION"), s.situation);
    r.set(QStringLiteral("ACCDCI"), day(s.initialCertificate));
    r.set(QStringLiteral("ACCDCF"), day(s.finalCertificate));
    r.set(QStringLiteral("ACCDPFS"), day(s.presumedEnd));
    r.set(QStringLiteral("ACCDFS"), day(s.endOfCare));
    // Trimmed so that a missing part leaves no stray space; two empty parts give an empty field.
    r.set(QStringLiteral("PERSONNE"), (s.involvedName + QLatin1Char(' ') + s.involvedFirstNames).trimmed());
    r.set(QStringLiteral("PRINCIPALE"), s.mainCircumstance);
    r.set(QStringLiteral("SECONDAIRE"), s.secondaryCircumstance);
    r.set(QStringLiteral("ACCOBS"), s.observations);
    return r;
}

PrintResult printAccidentSheet(ReportPrinter &printer, const AccidentSheet &s)
{
    // Laid out over a single record.
    return printer.print(layoutReport(accidentSheetDefinition(s), Rows{accidentSheetRecord(s)}));
}

// ------------------------------------------------------------ exemption form

ReportDefinition exemptionFormDefinition()
{
    ReportDefinition def;
    def.name = QStringLiteral("DispensePonctuelle");
    Writer w{def.detail};
    w.text(QStringLiteral("Titre"), 0, QStringLiteral("DISPENSE PONCTUELLE ETABLIE PAR L'INFIRMIER(ERE)"), kTitle,
           kWidth, Qt::AlignHCenter | Qt::AlignTop);
    w.next(14);
    // The 32-mm stamp box spans y 14 to 46, while the three texts at x 105 run beside it.
    w.box(QStringLiteral("Cachet"), 0, 85, 32, QStringLiteral("lblCachet"), QStringLiteral("CACHET DE L'ETABLISSEMENT"));
    w.text(QStringLiteral("lblInfirmier"), 105, QStringLiteral("L'INFIRMIER(ERE) DE L'ETABLISSEMENT"), kLabel, 92);
    w.next(10);
    w.text(QStringLiteral("lblA"), 105, QStringLiteral("à"), kLabel, 92);
    w.next(10);
    w.text(QStringLiteral("lblM"), 105, QStringLiteral("M"), kLabel, 92);
    w.next(20);
    // By this point y is 14 + 10 + 10 + 20 = 54 mm, past the bottom of the stamp box at 46.
    w.identity({.nameLabel = QStringLiteral("Suite au passage à l'infirmerie de l'élève :"),
                .nameLabelWidth = 85,
                .lineStep = 8,
                .divisionLabel = QStringLiteral("Classe :"),
                .divisionLabelWidth = 85,
                .afterDivision = 12});
    w.text(QStringLiteral("lblDispense"), 0, QStringLiteral("Dispense ponctuelle : "), kLabel, 50);
    // The exemption label and both yes/no fields share one line, at x 0, 55 and 110.
    w.labelled(QStringLiteral("ATELIER"), QStringLiteral("ATELIER"), 55, 25, 20);
    w.labelled(QStringLiteral("EPS"), QStringLiteral("EPS"), 110, 15, 20);
    w.next(10);
    w.labelled(QStringLiteral("LE :"), QStringLiteral("DEBUT"), 0, 15, 40);
    w.next(12);
    w.text(QStringLiteral("lblObservation"), 0, QStringLiteral("OBSERVATION EVENTUELLE :"));
    // Leaves 30 mm blank under the observation label.
    w.next(30);
    w.labelled(QStringLiteral("Le :"), QStringLiteral("IMPRIME"), 0, 15, 40);
    w.text(QStringLiteral("lblNomInfirmier"), 105, QStringLiteral("NOM DE L'INFIRMIER(ERE)"), kLabel, 92);
    w.next();
    w.field(QStringLiteral("INFIRMIER"), 105, 92);
    w.next(10);
    w.text(QStringLiteral("lblSignature"), 105, QStringLiteral("SIGNATURE"), kLabel, 92);
    w.next(25);
    w.band.heightMm = w.y;
    return def;
}

Record exemptionFormRecord(const ExemptionFormData &d)
{
    const auto yesNo = [](bool on) { return on ? QStringLiteral("OUI") : QStringLiteral("NON"); };
    Record r;
    setIdentity(r, d.name, d.division);
    r.set(QStringLiteral("ATELIER"), yesNo(d.atelier));
    r.set(QStringLiteral("EPS"), yesNo(d.eps));
    r.set(QStringLiteral("DEBUT"), day(d.start));
    r.set(QStringLiteral("IMPRIME"), day(d.printed));
    r.set(QStringLiteral("INFIRMIER"), d.nurse);
    return r;
}

PrintResult printExemptionForm(ReportPrinter &printer, const ExemptionFormData &d)
{
    return printer.print(layoutReport(exemptionFormDefinition(), Rows{exemptionFormRecord(d)}));
}

// ------------------------------------------------------------ notice to the parents

NoticeSettings NoticeSettings::current()
{
    // An unset variable and an empty one both fall back to the built-in text.
    const auto value = [](const char *name, const char *fallback) {
        const QString v = qEnvironmentVariable(name);
        return v.isEmpty() ? QString::fromUtf8(fallback) : v;
    };
    return {value("TELMORA_AVIS_ADMINISTRATION", kDefaultNoticeAdministration),
            value("TELMORA_AVIS_ACADEMIE", kDefaultNoticeAcademie), value("TELMORA_AVIS_TITRE", kDefaultNoticeTitle)};
}

ReportDefinition parentNoticeDefinition(const NoticeSettings &settings)
{
    ReportDefinition def;
    def.name = QStringLiteral("AvisParents");
    Writer w{def.detail};
    w.text(QStringLiteral("Administration"), 0, settings.administration, kLabel, 100);
    w.next();
    w.text(QStringLiteral("lblAcademie"), 0, QStringLiteral("ACADEMIE :"), kLabel, 25);
    w.text(QStringLiteral("Academie"), 25, settings.academie, kText, 75);
    w.next();
    w.text(QStringLiteral("lblMission"), 0, QStringLiteral("Mission de promotion de la santé en faveur des élèves"),
           kText, 100);
    w.next(10);
    w.text(QStringLiteral("TitreInfirmier"), 0, settings.title, kLabel, 100);
    w.next();
    w.text(QStringLiteral("lblA"), 110, QStringLiteral("à"), kLabel, 87);
    w.next(8);
    w.text(QStringLiteral("lblM"), 110, QStringLiteral("M"), kLabel, 87);
    w.next(12);
    w.text(QStringLiteral("Titre"), 0, QStringLiteral("FICHE CONFIDENTIELLE AUX PARENTS"), kTitle, kWidth,
           Qt::AlignHCenter | Qt::AlignTop);
    w.next(12);
    // The establishment under its stamp.
    w.box(QStringLiteral("Cachet"), 0, 90, 36, QStringLiteral("lblCachet"), QStringLiteral("CACHET DE L'ETABLISSEMENT"));
    w.next(kBoxInset + 5);
    w.text(QStringLiteral("lblEcole"), 2, QStringLiteral("OU DE L'ECOLE"), kLabel, 86);
    w.next(7);
    for (const char *f : {"UAADNP", "UAASIG", "UAAADR", "UAALDS"}) {
        w.field(QString::fromLatin1(f), 2, 86);
        w.next(5);
    }
    // The steps since the box top are 6.5 + 7 + 4 × 5 + 6.5 = 40 mm, so the next text starts 4 mm
    // below the 36-mm box.
    w.next(8 - kBoxInset);
    w.text(QStringLiteral("lblSuite"), 0, QStringLiteral("Suite au dépistage infirmier"), kText, 60);
    w.next();
    // The name label and value run from x 0 to 125 and the division starts at 130. With lineStep
    // left at 0, both stay on one line, then y moves 10 mm.
    w.identity({.nameLabel = QStringLiteral("de :"),
                .nameLabelWidth = 15,
                .nameWidth = 110,
                .divisionLabel = QStringLiteral("Classe :"),
                .divisionX = 130,
                .divisionLabelWidth = 20,
                .divisionWidth = 47,
                .afterDivision = 10});
    w.text(QStringLiteral("lblConstate"), 0, QStringLiteral("j'ai constaté :"), kText, 60);
    w.next(8);
    // Six rules 8 mm apart, each drawn 5 mm below the top of its line.
    for (int i = 0; i < 6; ++i) {
        w.band.add(lineElement(QStringLiteral("Ligne%1").arg(i + 1), QRectF(0, w.y + 5, kWidth, 0)));
        w.next(8);
    }
    w.next(4);
    w.text(QStringLiteral("lblConseil"), 0,
           QStringLiteral("Je vous conseille de consulter le médecin de votre choix et vous remercie de bien vouloir "
                          "me faire"),
           kText);
    w.next(5);
    w.text(QStringLiteral("lblReponse"), 0, QStringLiteral("parvenir sa réponse."), kText);
    w.next(10);
    w.text(QStringLiteral("lblFait"), 0, QStringLiteral("Fait à"), kText, 60);
    // Same line as "Fait à", 70 mm in.
    w.labelled(QStringLiteral("le : "), QStringLiteral("IMPRIME"), 70, 10, 40);
    w.text(QStringLiteral("lblNomInfirmier"), 120, QStringLiteral("NOM ET CACHET DE L'INFIRMIER(ERE)"), kLabel, 77);
    w.next();
    w.field(QStringLiteral("INFIRMIER"), 120, 77);
    w.next(8);
    w.text(QStringLiteral("lblSignature"), 120, QStringLiteral("SIGNATURE"), kLabel, 77);
    w.next(20);
    w.box(QStringLiteral("BoiteReponse"), 0, kWidth, 40, QStringLiteral("lblBoiteReponse"),
          QStringLiteral("REPONSE DE LA FAMILLE OU DU MEDECIN"), Qt::AlignHCenter | Qt::AlignTop);
    // The box is 40 mm high, so stepping 44 mm leaves 4 mm before the next text.
    w.next(44);
    w.text(QStringLiteral("lblCorrespondance"), 0,
           QStringLiteral("Correspondance à faire parvenir à l'infirmier(ère) :"), kLabel);
    w.next(5);
    w.text(QStringLiteral("lblPoste"), 0, QStringLiteral("-     soit par la poste"), kText);
    w.next(5);
    w.text(QStringLiteral("lblPli"), 0,
           QStringLiteral("-     soit par l'intermédiaire de l'établissement ou de l'école, sous pli cacheté"), kText);
    w.next(6);
    w.band.heightMm = w.y;
    return def;
}

Record parentNoticeRecord(const ParentNoticeData &d)
{
    Record r;
    r.set(QStringLiteral("UAADNP"), d.etabName);
    r.set(QStringLiteral("UAASIG"), d.etabSign);
    r.set(QStringLiteral("UAAADR"), d.etabAddress);
    r.set(QStringLiteral("UAALDS"), d.etabLocality);
    setIdentity(r, d.name, d.division);
    r.set(QStringLiteral("IMPRIME"), day(d.printed));
    r.set(QStringLiteral("INFIRMIER"), d.nurse);
    return r;
}

PrintResult printParentNotice(ReportPrinter &printer, const ParentNoticeData &d)
{
    // The settings are read from the environment again at each print.
    return printer.print(layoutReport(parentNoticeDefinition(NoticeSettings::current()), Rows{parentNoticeRecord(d)}));
}

} // namespace tlm::reports
