#pragma once
// Makes the main window open the people windows: pupils and staff lists (one
// per establishment) and the health staff list (one for the program).

namespace tlm::core {
class TfrmMain;
}

namespace tlm::people {

void registerPeopleWindows(core::TfrmMain &main);

} // namespace tlm::people
