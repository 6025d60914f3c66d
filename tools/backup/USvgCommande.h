// The backup tool's command line (MODE, APPLI, TACHE, HOST) and the
// process-wide mode that tells where the parameter files are looked for.
#pragma once

#include <QString>
#include <QStringList>

namespace svg {

enum : int {
    kModeReseau = 0,
    kModeLocal = 2
};
// The process-wide mode (local by default); the backup and restore windows
// disable the default place in network mode.
int Mode();
void SetMode(int mode);

enum : int {
    tcAucune = 0,
    tcSauvegarde = 1,
    tcRestauration = 2,
    tcOptimisation = 3
};

struct TSvgCommande
{
    int Mode = kModeLocal;
    QString Appli; // application filter, upper-cased; empty: every application
    QString Host;  // server filter of the optimisation
    int Tache = tcAucune;
    // A task for one application runs without showing the catalogue's errors.
    bool Silent() const { return Tache != tcAucune && !Appli.isEmpty(); }
};

// Each argument (program name excluded) is upper-cased without accents and
// cut at its first "="; unknown keys and values change nothing, a later
// argument overrides an earlier one.
TSvgCommande ParseCommande(const QStringList &arguments);

} // namespace svg
