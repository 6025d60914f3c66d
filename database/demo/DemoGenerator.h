#pragma once
// Fills a copy of the empty main database with a realistic collège: French
// names, divisions 6A to 3D, guardians and contacts, staff, two nurses and a
// doctor, a school year of visits with their reasons, care, orientations,
// liaisons, accidents, exemptions, screenings, notices, medical sheets,
// vaccinations, activities, and the history of previous years.
//
// The content depends only on the options (seed included); the password
// salts of the demo logins are random as always. Everything is written in one
// transaction with prepared statements reused.

#include "platform/db/FbDatabase.h"

#include <QDate>
#include <QString>

namespace tlm::demo {

struct DemoOptions
{
    int pupils = 600;
    int visits = 4000;
    int staff = 60;
    int historyYears = 3;
    quint32 seed = 1;
    int schoolYear = 0; // first calendar year; 0: the school year of `today`
    QDate today = QDate::currentDate();
    QString nursePassword = QStringLiteral("demo");
};

struct DemoCounts
{
    int pupils = 0, staff = 0, visits = 0, accidents = 0, exemptions = 0, screenings = 0;
    int notices = 0, sheets = 0, vaccinations = 0, activities = 0, historyVisits = 0;
    int schoolYear = 0;
};

// Writes the demo into the attached database `db` (a fresh copy of the
// image) in its default transaction, committed at the end. Throws
// tlm::db::FbError on a database failure.
DemoCounts generateDemo(tlm::db::FbDatabase &db, const DemoOptions &options);

} // namespace tlm::demo
