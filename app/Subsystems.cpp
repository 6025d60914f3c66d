#include "app/Subsystems.h"

#include "activities/ActList_frm.h"
#include "imports/Verlis_frm.h"
#include "people/PeopleWindows.h"
#include "reports/ImpCahierV1_frm.h"
#include "reports/ImpCahierV2_frm.h"
#include "reports/ImpList_frm.h"
#include "statistics/StatWindows.h"
#include "visits/VisitWindows.h"
#include "yearchange/ChangAnnCommand.h"

namespace tlm::app {

void registerSubsystems(frame::TFrameRegistry &frame)
{
    people::registerPeopleWindows(frame);
    visits::registerVisitWindows(frame);
    activities::registerActivityWindows(frame);
    reports::registerCahierV1(frame);
    reports::registerCahierV2(frame);
    reports::registerRegisters(frame);
    statistics::registerStatistics(frame);
    yearchange::registerYearChange(frame);
    imports::registerVerlis(frame);
}

} // namespace tlm::app
