/*
 * Prepares an office data folder on its first start, and running it again over an existing office
 * changes only what is missing. RichteBueroEin creates the STD_SYS and Projekte folders and copies
 * the two shipped databases into STD_SYS. It then creates the project list and adds a demo project
 * when the list is empty. Last, it writes the paths into umgebung.ini. Each step returns at its
 * first failure without undoing the steps before it, and sets the reason in fehler when that
 * pointer is given.
 */
#include "core/ErsterStart.h"

#include "core/Startup.h"
#include "platform/outside/IniUmgebung.h"
#include "platform/outside/ProjektListe.h"

#include <QDir>
#include <QFileInfo>

namespace velu {

namespace {
// Always returns false, so a caller can report and fail in one return statement.
bool Fehler(QString* out, const QString& text) {
    if (out) *out = text;
    return false;
}

// An existing target is kept as it is, so a repeated first start never overwrites a database
// already in use. A missing shipped source fails with its full path.
bool Liefere(const QString& name, const QString& programmDaten, const QString& sys, QString* fehler,
             const std::function<void(const char*)>& zwischenDenSchritten) {
    const QString ziel = sys + "/" + name;
    if (QFileInfo::exists(ziel)) return true;
    const QString quelle = programmDaten + "/" + name;
    if (!QFileInfo::exists(quelle))
        return Fehler(fehler, "Die mitgelieferte Datenbank " + quelle + " wurde nicht gefunden.");
    return KopiereDatei(quelle, ziel, fehler, zwischenDenSchritten);
}
} // namespace

bool RichteBueroEin(const QString& buero, const QString& programmDaten, QString* fehler,
                    const std::function<void(const char* schritt)>& zwischenDenSchritten) {
    const QString sys = buero + "/STD_SYS";
    const QString projekte = buero + "/Projekte/";
    if (!QDir().mkpath(sys) || !QDir().mkpath(projekte))
        return Fehler(fehler, "Der Datenordner " + buero + " konnte nicht angelegt werden.");
    if (!Liefere("VELUDAT32.MDB", programmDaten, sys, fehler, zwischenDenSchritten)) return false;
    if (!Liefere("VELUVOR32.MDB", programmDaten, sys, fehler, zwischenDenSchritten)) return false;

    outside::ProjektListe liste(projekte);
    liste.zwischenDenSchritten = zwischenDenSchritten;
    if (!liste.Anlegen(fehler)) return false;
    auto eintraege = liste.Liste(fehler);
    if (!eintraege) return false;
    // The demo project is made only when the list has no entry, so an office that already has
    // projects keeps them unchanged.
    if (eintraege->empty()) {
        QString nummer = DemoProjektNummer;
        QString warum;
        if (!liste.ProjektAnlegen(nummer, DemoProjektName, &warum)) {
            // A co-worker's first start at the same moment may have made the first project meanwhile.
            eintraege = liste.Liste(fehler);
            if (!eintraege) return false;
            // The first failure reason is reported only if a second read still finds the list
            // empty.
            if (eintraege->empty()) return Fehler(fehler, warum);
        }
    }

    // Stored relative to the office, so the folder can be copied or moved. Each clerk starts on the first
    // project of the list until he chooses another.
    outside::IniUmgebung ini(buero + "/umgebung.ini");
    // The && chain stops at the first setting that fails, so the settings after it are not
    // written.
    const bool ok = ini.SetProjekteOrdner(projekte) && ini.SetPfad("VELUDATEN", sys + "/VELUDAT32.MDB") &&
                    ini.SetPfad("VELUVORLAGE", sys + "/VELUVOR32.MDB") &&
                    ini.SetPfad("STDBRIEF", sys + "/SERIENBRIEFE.MDB") &&
                    ini.SetPfad("ADRESSMDB", sys + "/ZADRESS32.MDB");
    if (!ok) return Fehler(fehler, "Die Datei " + ini.IniDatei() + " konnte nicht geschrieben werden.");
    return true;
}

} // namespace velu
