/*
 * Bundles a fresh installation, a main data module connected to its test database and one
 * establishment, plus helpers that add pupils, staff, visits and history rows to that
 * establishment. The constructor adds the establishment before connecting, so each helper can
 * write with rne straight away. The helpers go through the test database and return whatever int
 * its add call gives back, which the tests use as the new person's or visit's id.
 */
#pragma once
// A fresh installation with a main data module connected to its database and
// one establishment, for the people tests.

#include "core/CoreFixture.h"
#include "core/Main_dmd.h"

namespace tlm::peopletest {

struct People
{
    // Declared before dmd, so it is constructed first and destroyed last: the database exists
    // before the module connects to it and outlives that module.
    coretest::Installation inst;
    core::TdmdMain dmd;
    // Establishment code given to every row the helpers create.
    QString rne = QStringLiteral("0330001A");

    People()
    {
        inst.tdb.addEtab(rne, QStringLiteral("Collège Test"));
        dmd.setDatabaseName(inst.tdb.databasePath());
        dmd.Connect();
    }
    test::TestDatabase &tdb() { return inst.tdb; }

    // Defaults give a present pupil ("O") in division 6A; passing "N" as present makes a pupil who
    // left.
    int pupil(const QString &nom, const QString &prenom, const QString &present = QStringLiteral("O"),
              const QString &division = QStringLiteral("6A"))
    {
        test::TestDatabase::Pupil p;
        p.nom = nom;
        p.prenom = prenom;
        p.rne = rne;
        p.present = present;
        p.division = division;
        return tdb().addPupil(p);
    }
    int staff(const QString &nom, const QString &prenom, const QString &present = QStringLiteral("O"))
    {
        test::TestDatabase::Staff s;
        s.nom = nom;
        s.prenom = prenom;
        s.rne = rne;
        s.present = present;
        return tdb().addStaff(s);
    }
    // Defaults give a pupil visit of nature "P" in category "E" with nothing to see again.
    int visit(int person, const QString &nature = QStringLiteral("P"), bool accident = false,
              const QStringList &aRevoir = {}, const QString &cat = QStringLiteral("E"))
    {
        test::TestDatabase::Visit v;
        v.persnum = person;
        v.perscat = cat;
        v.rne = rne;
        v.nature = nature;
        v.aRevoir = aRevoir;
        // Only when asked does the visit get an Accident, and then an empty one; otherwise the
        // field is left as the Visit default.
        if (accident)
            v.accident = test::TestDatabase::Accident{};
        return tdb().addVisit(v);
    }
    void history(int person, int pnum)
    {
        // Writes straight into H_PASSAG as a pupil ("E") visit of nature "P" for the year 2024,
        // then commits so the row is visible outside the open transaction.
        tdb().db().execute(QStringLiteral("insert into H_PASSAG (PNUM,PERSNUM,PERSCAT,PNAT,UAARNE,ANNEE) "
                                          "values (?,?,'E','P',?,'2024')"),
                           {pnum, person, rne});
        tdb().commit();
    }
};

} // namespace tlm::peopletest
