#include "people/PeopleWindows.h"

#include "core/Main_frm.h"
#include "people/Eleve_frm.h"
#include "people/PersMed_frm.h"
#include "people/Personnel_frm.h"

namespace tlm::people {

void registerPeopleWindows(core::TfrmMain &main)
{
    core::TfrmMain *m = &main;
    main.registerChildFactory(core::ChildKind::PupilList, [m](const core::ChildRequest &r) -> core::TChildWindow * {
        return TfrmEleve::create(m->dmd(), r.etab);
    });
    main.registerChildFactory(core::ChildKind::StaffList, [m](const core::ChildRequest &r) -> core::TChildWindow * {
        return TfrmPersonnel::create(m->dmd(), r.etab);
    });
    main.registerChildFactory(core::ChildKind::PersMed, [m](const core::ChildRequest &) -> core::TChildWindow * {
        return TfrmPersMed::create(m->dmd());
    });
}

} // namespace tlm::people
