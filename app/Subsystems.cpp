/*
 * Gives the frame registry to each subsystem's registration function in turn, so the frame knows
 * every window and command. The main program calls it before starting the frame, and the
 * whole-program tests use the same single list.
 */
#include "app/Subsystems.h"

#include "activities/ActList_frm.h"
#include "imports/Ecole_frm.h"
#include "imports/Kdm_frm.h"
#include "imports/Verlis_frm.h"
#include "medical/MedicalWindows.h"
#include "people/PeopleWindows.h"
#include "reports/ImpCahierV1_frm.h"
#include "reports/ImpCahierV2_frm.h"
#include "reports/ImpList_frm.h"
#include "statistics/StatWindows.h"
#include "visits/VisitWindows.h"
#include "yearchange/ChangAnnCommand.h"

namespace tlm::app {

// The registry is only passed through; each call adds its entries to the same frame, and nothing
// is kept here.
void registerSubsystems(frame::TFrameRegistry &frame)
{
    people::registerPeopleWindows(frame);
    visits::registerVisitWindows(frame);
    medical::registerMedicalWindows(frame);
    activities::registerActivityWindows(frame);
    reports::registerCahierV1(frame);
    reports::registerCahierV2(frame);
    reports::registerRegisters(frame);
    statistics::registerStatistics(frame);
    imports::registerVerlis(frame);
    imports::registerKdm(frame);
    imports::registerEcole(frame);
    yearchange::registerYearChange(frame);
}

} // namespace tlm::app
