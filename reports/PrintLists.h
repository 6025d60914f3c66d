#pragma once
// What the registers, notices and pupils' files share: the division choice
// and its wording, the heading block of the establishment, the name join, and
// the base of their data modules (one read-committed transaction, the
// division list, the heading, queries read into report rows).

#include "platform/db/FbDatabase.h"
#include "platform/db/FbQuery.h"
#include "platform/report/PageModel.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportDefinition.h"

#include <QDate>
#include <QObject>
#include <QVariantMap>

namespace tlm::core {
class TdmdMain;
}

namespace tlm::reports {

// The division choice of a print window.
struct DivisionChoice
{
    enum Mode {
        All,        // "Toutes les divisions"
        ByDivision, // "Par division": one division, or without division when blank
        Filter      // "Filtre sur les divisions": the divisions that begin with the text
    };
    Mode mode = All;
    QString division; // ByDivision
    QString filter;   // Filter

    // "Par division" without a division, or a blank filter: the visits or
    // pupils without a division.
    bool withoutDivision() const;
    // The condition added to a statement, on the division column given
    // (qualified): empty, "and X is null", "and X=:Div" or "and X starting
    // with :Filtre"; bindDivision() gives the parameters their values.
    QString condition(const QString &column) const;
    void bindDivision(db::FbQuery &q) const;
    // "(toutes les divisions)", "(sans division)", "(division 3A)" (the word
    // as given) or "(divisions "3...")".
    QString parenthesis(const QString &divisionWord = QStringLiteral("division")) const;
};

// Name and first name with trailing blanks removed, joined by one space.
QString joinName(const QVariant &nom, const QVariant &prenom);
// A date read from the database (DATE of dialect 1 comes as a timestamp).
QDate dateOf(const QVariant &v);
// Text with trailing blanks removed.
QString rtrim(const QVariant &v);

// The establishment's heading block: name, abbreviation, address, town.
struct HeadingBlock
{
    QString name, sigle, address, town; // UAADNP, UAASIG, UAAADR, UAALDS
};
// Adds the heading block to a page header, at the left (one line per value,
// bold italic, centred in `widthMm`), and the title lines at the right.
void addHeading(report::Band &band, const HeadingBlock &h, double pageWidthMm, const QStringList &titleLines,
                double widthMm = 70);

// Ruled column headings and detail cells of a list.
struct ListColumn
{
    QString title; // "\n" between stacked lines
    QString field;
    double widthMm;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int angle = 0;
};
// The headings in a band (ruled boxes of height `heightMm` starting at `top`).
void addColumnHeadings(report::Band &band, const QList<ListColumn> &columns, double top, double heightMm,
                       const report::FontSpec &font);
// The cells of a detail line (ruled, growing with wrapped text).
void addColumnCells(report::Band &band, const QList<ListColumn> &columns, double heightMm, const report::FontSpec &font,
                    bool wrap = true);
double columnsWidth(const QList<ListColumn> &columns);

// A document prepared by a data module: its rows, its definition and the
// message shown instead of it when it has no row (empty: printed anyway).
struct PreparedList
{
    report::Rows rows;
    report::ReportDefinition definition;
    QString emptyMessage;

    bool skipped() const { return rows.empty() && !emptyMessage.isEmpty(); }
    report::PageModel layout() const;
};

// Groups the rows by establishment, the column headings in the group header.
report::Group establishmentGroup(const QList<ListColumn> &columns, const report::FontSpec &font,
                                 double headingHeightMm = 8);

// The base of the data modules of the establishment's documents (registers,
// notices, pupils' files, statistics).
class TdmdImpList : public QObject
{
    Q_OBJECT
public:
    TdmdImpList(core::TdmdMain *main, const QString &etab, QObject *parent = nullptr);
    ~TdmdImpList() override;

    db::FbTransaction IBtrnImp;
    db::FbQuery IBqryDiv;  // the establishment's divisions
    db::FbQuery IBqryUaa;  // the heading block
    db::FbQuery IBqryList; // the document being prepared

    QString etab() const { return m_etab; }
    // The division codes; ETelmora "Impossible d'établir la liste des divisions".
    QStringList divisions();
    HeadingBlock heading();
    // Runs a statement with its parameters (NoEtab set) and reads every row,
    // each field under its name, text trimmed at the right.
    report::Rows select(const QString &sql, const QVariantMap &params, const DivisionChoice *choice = nullptr);
    void closeAll();

private:
    QString m_etab;
};

} // namespace tlm::reports
