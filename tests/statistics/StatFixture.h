#pragma once
// Shared by the statistics tests: an installation with one establishment, its
// divisions and a main data module connected to it, and readers of the
// charts' page model.

#include "core/CoreFixture.h"
#include "core/Main_dmd.h"
#include "platform/report/PageModel.h"

namespace tlm::stattest {

inline const QString kEtab = QStringLiteral("0690001A");
inline const QString kOtherEtab = QStringLiteral("0690002B");

struct StatInstallation : coretest::Installation
{
    core::TdmdMain main;

    StatInstallation()
    {
        tdb.addEtab(kEtab, QStringLiteral("Collège Jean Moulin"), QStringLiteral("CLG"));
        tdb.addEtab(kOtherEtab, QStringLiteral("Lycée Voisin"), QStringLiteral("LYC"));
        tdb.addDivision(kEtab, QStringLiteral("4B"));
        tdb.addDivision(kEtab, QStringLiteral("3A"));
        main.setDatabaseName(tdb.databasePath());
        main.Connect();
    }

    // A visit of the establishment on `day`; `perscat` "E" or "P".
    test::TestDatabase::Visit visit(const QDate &day, const QString &perscat = QStringLiteral("E"),
                                    const QString &division = QStringLiteral("3A"))
    {
        test::TestDatabase::Visit v;
        v.rne = kEtab;
        v.date = day;
        v.perscat = perscat;
        v.persnum = perscat == QLatin1String("E") ? 100 : 200;
        v.division = perscat == QLatin1String("E") ? division : QString();
        return v;
    }
};

// Bars of one page of a chart, from the top: label -> value mark.
struct Bar
{
    QString label;
    QString mark;
};

inline QList<Bar> bars(const report::Page &page)
{
    QList<Bar> out;
    const auto labels = page.find(QStringLiteral("chart.label"));
    const auto values = page.find(QStringLiteral("chart.value"));
    for (size_t i = 0; i < labels.size(); ++i)
        out << Bar{labels[i]->text, i < values.size() ? values[i]->text : QString()};
    return out;
}

inline QString markOf(const report::Page &page, const QString &label)
{
    for (const Bar &b : bars(page))
        if (b.label == label)
            return b.mark;
    return QStringLiteral("<absent>");
}

inline QStringList texts(const report::Page &page, const QString &tag)
{
    QStringList out;
    for (const report::PageItem *i : page.find(tag))
        out << i->text;
    return out;
}

// The percentages of the legend lines ("Label  12,5 %").
inline QList<double> legendPercents(const report::Page &page)
{
    QList<double> out;
    for (const report::PageItem *i : page.find(QStringLiteral("chart.legend"))) {
        const QString t = i->text;
        const int end = t.lastIndexOf(QStringLiteral(" %"));
        const int start = t.lastIndexOf(QLatin1Char(' '), end - 1);
        out << t.mid(start + 1, end - start - 1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }
    return out;
}

// Every item of every page inside the page and no text clipped.
inline bool everythingReadable(const report::PageModel &m, QString *why)
{
    const QRectF paper(QPointF(0, 0), m.pageSize);
    for (const report::Page &p : m.pages)
        for (const report::PageItem &i : p.items) {
            if (!paper.contains(i.rect) && i.rect.width() > 0) {
                *why = QStringLiteral("%1 off the page").arg(i.tag);
                return false;
            }
            if (i.kind == report::ItemKind::Text && i.clip && !i.text.isEmpty()) {
                *why = QStringLiteral("%1 clipped: %2").arg(i.tag, i.text);
                return false;
            }
        }
    return true;
}

} // namespace tlm::stattest
