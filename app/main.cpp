/*
 * Starts the desktop program: it refuses to run without a display, builds the application object,
 * registers the forms with the shared form registry, and fills the start options with callbacks
 * that velu::Main calls. Main decides from the outcome whether the event loop runs or the process
 * exits at once. After the loop, the main window is torn down before the shared application state.
 */
#include "core/Anwendung.h"
#include "core/AppState.h"
#include "app/DatensicherungFormen.h"
#include "core/MDIVelunta.h"
#include "core/MwSt.h"
#include "core/Splash.h"
#include "core/Startup.h"
#include "documents/CRModul.h"
#include "documents/DokumentDruckAufruf.h"
#include "documents/PrintFormKO.h"
#include "expenses/Aufwand.h"
#include "masterdata/HOAITAFEL.h"
#include "register/BerAuswahl.h"
#include "ui/GitterDatumsWahl.h"

#include <QApplication>
#include <QLockFile>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    // Any one of the three variables lets the program go on, so a set QT_QPA_PLATFORM alone is
    // enough; with none of them set it exits with 1 before any Qt object exists.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "Velunta32: Kein Bildschirm vorhanden (DISPLAY ist nicht gesetzt).\n");
        return 1;
    }
    // The application object must exist before the Qt calls below and before App() is used for
    // registration.
    velu::Anwendung app(argc, argv);
    QApplication::setApplicationDisplayName("Velunta 4.0");
    if (!velu::DeutscheOberflaeche())
        std::fprintf(stderr, "Velunta32: Die deutschen Texte von Qt fehlen (Paket qt6-translations-l10n).\n");
    // The splash and help windows must not keep the program alive after the main window.
    QApplication::setQuitOnLastWindowClosed(false);

    // The one access to the report engine; it outlives every form that prints.
    velu::CRModul crModul;
    // Forms are registered before Main runs, so the start sequence can already open them.
    velu::PrintFormKO::Registrieren(velu::App().Formen(), crModul);
    velu::reg::RegisterBerAuswahl(velu::App().Formen(), velu::DokumentDruckAufruf::Fabrik(crModul));
    velu::masterdata::RegistriereStammdaten(velu::App().Formen());
    velu::expenses::RegisterAufwand(velu::App().Formen());

    std::unique_ptr<velu::MDIVelunta> fenster;
    velu::StartOptionen opt;
    velu::BueroAusUmgebung(opt);
    opt.programmDaten = velu::ProgrammDatenOrdner();
    opt.leseMwSt = [] { return velu::LeseMwStSatz(velu::App().Einstellungen()); };
    // The window is created only when Main calls this; fenster is captured by reference, so main
    // keeps ownership. The code from Beendet ends app.exec() below with that same value.
    opt.zeigeHauptfenster = [&fenster] {
        fenster = std::make_unique<velu::MDIVelunta>();
        QObject::connect(fenster.get(), &velu::MDIVelunta::Beendet, qApp,
                         [](int code) { QApplication::exit(code); });
        fenster->show();
    };
    opt.zeigeSplash = [] { velu::ShowSplash(); };

    velu::RegistriereDatensicherung(velu::App().Formen());
    velu::RegistriereDatumsWahl();

    // Main may fill lock; because it is declared here, it stays held until main returns.
    std::unique_ptr<QLockFile> lock;
    // A second instance or a refused login exits with 0; an office or master-database failure
    // exits with 1.
    switch (velu::Main(opt, lock)) {
    case velu::StartErgebnis::Laeuft:
        break;
    case velu::StartErgebnis::ZweiteInstanz:
        return 0;
    case velu::StartErgebnis::LoginAbgelehnt:
        return 0;
    case velu::StartErgebnis::BueroFehler:
    case velu::StartErgebnis::StammDBFehler:
        return 1;
    }
    const int code = app.exec();
    // The window is destroyed before the shared state it was built on is reset, and both while app
    // still exists.
    fenster.reset();
    velu::App().Reset();
    return code;
}
