/*
 * Holds the process-wide mode, local until SetMode changes it, and parses the command line into a
 * TSvgCommande.
 */
#include "tools/backup/USvgCommande.h"

#include "maintlib/UTools.h"

namespace svg {

namespace {
int g_mode = kModeLocal;
}

int Mode()
{
    return g_mode;
}

void SetMode(int mode)
{
    g_mode = mode;
}

TSvgCommande ParseCommande(const QStringList &arguments)
{
    TSvgCommande c;
    for (const QString &argument : arguments) {
        // Example: "tache=svg" becomes "TACHE=SVG", giving key "TACHE" and value "SVG", hence
        // tcSauvegarde.
        QString value = maint::UpperNoAccent(argument);
        const QString key = maint::SplitFirst(value, '=');
        if (key == "MODE") {
            if (value == "RESEAU")
                c.Mode = kModeReseau;
            else if (value == "LOCAL")
                c.Mode = kModeLocal;
        } else if (key == "APPLI") {
            // APPLI and HOST take their value as given, even an empty one, unlike MODE and TACHE,
            // which ignore unknown values.
            c.Appli = value;
        } else if (key == "TACHE") {
            if (value == "SVG")
                c.Tache = tcSauvegarde;
            else if (value == "RST")
                c.Tache = tcRestauration;
            else if (value == "OPT")
                c.Tache = tcOptimisation;
        } else if (key == "HOST") {
            c.Host = value;
        }
    }
    return c;
}

} // namespace svg
