/*
 * Runs the program's start sequence against a prepared office folder. It covers velu::Main with
 * its instance lock, the choice between login and supervisor start, the opening of the master and
 * project databases, copying the template through KopiereDatei, switching projects through
 * CallShowHoai, first-start setup and the German Qt texts. Each test builds a Buero, sets App()
 * state such as the login provider, migration callback or settings, and records or answers message
 * boxes through MessageBoxScript. It then checks return codes, App() accessors, the files left on
 * disk and the texts shown. Most table-driven tests build a fresh Buero for each case, so no case
 * depends on state left by another.
 */
#include "Deklarationen.h"
#include "StartupFakes.h"

#include "core/AppState.h"
#include "core/ErsterStart.h"
#include "core/LoginProvider.h"
#include "core/Migration.h"
#include "core/Startup.h"
#include "platform/archive/OfficeEntry.h"
#include "platform/forms/MessageBox.h"
#include "platform/outside/IniUmgebung.h"
#include "platform/outside/ProjektListe.h"
#include "platform/settings/SettingsStore.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_velu;
using velu::App;
using velu::forms::MessageBoxScript;

namespace {

// Login provider that writes each call's two counts into the caller's list. It then refuses, or
// reports a fixed user with rights 12, so a test can see whether the start asked the login at all
// and with which arguments.
struct FakeLogin : velu::LoginProvider {
    bool annehmen;
    // Not owned: the list must stay alive as long as Login can still be called through App().
    QStringList* log;
    FakeLogin(bool a, QStringList* l) : annehmen(a), log(l) {}
    bool Login(velu::db::Database&, int mb, int mp, QString& benutzer, int32_t& rechte) override {
        *log << QString("Login %1 %2").arg(mb).arg(mp);
        if (!annehmen) return false;
        benutzer = "MEIER";
        rechte = 12;
        return true;
    }
};

// One start through velu::Main for a given office folder. It records the window callbacks in order
// and keeps the lock that Main hands back, so a second StartLauf can collide with it.
struct StartLauf {
    QStringList log;
    std::unique_ptr<QLockFile> lock;
    velu::StartErgebnis Run(const QString& buero) {
        velu::StartOptionen opt;
        opt.bueroOrdner = buero;
        // A path that does not exist, so nothing can be taken from delivered program data; the
        // start has to use what the Buero already placed in the office folder.
        opt.programmDaten = buero + "/gibtsnicht";
        opt.zeigeHauptfenster = [this] { log << "Hauptfenster"; };
        opt.zeigeSplash = [this] { log << "Splash"; };
        // Main fills lock by reference on a successful start; the lock is held until this
        // StartLauf dies or lock is reset.
        return velu::Main(opt, lock);
    }
};

} // namespace

// Each case pairs the rights stored in the master database with the rights the start must set.
// With no stored value the rights become 0. Without a login, the start must not call the provider,
// must show the main window before the splash, open project 1, show no message and set VAT to 19.
TEST(Startup, SwitchesOffWorkAsSupervisorWithTheStoredRights) {
    struct Case {
        std::optional<int> gespeichert;
        int erwartet;
    };
    for (const Case& c : {Case{8191, 8191}, Case{5, 5}, Case{std::nullopt, 0}}) {
        // The first two Buero arguments are the user and password counts also used in the login
        // test; 1 or 0 users with password 0 must still take the supervisor path.
        Buero b(c.gespeichert ? 1 : 0, 0, c.gespeichert);
        QStringList loginLog;
        App().SetLogin(std::make_shared<FakeLogin>(true, &loginLog));
        StartLauf lauf;
        MessageBoxScript script;
        ASSERT_EQ(lauf.Run(b.buero), velu::StartErgebnis::Laeuft);
        EXPECT_EQ(App().AktBenutzer(), "SUPERVISOR");
        EXPECT_EQ(App().AktRechte(), c.erwartet);
        EXPECT_TRUE(loginLog.isEmpty());
        // The order matters: the main window callback runs before the splash callback.
        EXPECT_EQ(lauf.log, (QStringList{"Hauptfenster", "Splash"}));
        EXPECT_EQ(ArtVon(App().ProjektDB()), "Projekt 1");
        EXPECT_EQ(App().ProjektDBPfad(), b.ProjektDB("00000001"));
        EXPECT_TRUE(script.Shown().empty());
        EXPECT_EQ(App().MwStSatz(), velu::Currency::FromUnits(19));
    }
}

// Each case lists the user and password counts, whether the login accepts, and the single log line
// the provider must record.
TEST(Startup, UsersOrPasswordsInUseAskTheLogin) {
    struct Case {
        int benutzer, passwort;
        bool annehmen;
        QString flags;
    };
    // The rows differ only in counts, so the expected log line shows which two values the start
    // passes to Login for each setup.
    for (const Case& c :
         {Case{2, 0, true, "Login 1 0"}, Case{1, -1, true, "Login 0 -1"}, Case{3, -1, false, "Login 1 -1"}}) {
        Buero b(c.benutzer, c.passwort, 8191);
        QStringList loginLog;
        App().SetLogin(std::make_shared<FakeLogin>(c.annehmen, &loginLog));
        StartLauf lauf;
        const auto r = lauf.Run(b.buero);
        EXPECT_EQ(loginLog, QStringList{c.flags});
        if (c.annehmen) {
            EXPECT_EQ(r, velu::StartErgebnis::Laeuft);
            EXPECT_EQ(App().AktBenutzer(), "MEIER");
            EXPECT_EQ(App().AktRechte(), 12);
        } else {
            // A refused login ends the start with LoginAbgelehnt before either window callback
            // runs.
            EXPECT_EQ(r, velu::StartErgebnis::LoginAbgelehnt);
            EXPECT_TRUE(lauf.log.isEmpty());
        }
    }
}

// SupervisorLogin(true) accepts, naming SUPERVISOR with the rights stored in the master database
// (77 here, from the Buero). SupervisorLogin(false) refuses.
TEST(Startup, SupervisorStandInLogsInOrRefuses) {
    Buero b(2, 0, 77);
    int32_t rechte = 0;
    QString name;
    // Login takes *App().StammDB(), so the master database has to be open before the provider is
    // asked.
    EXPECT_TRUE(velu::OpenStammDB());
    EXPECT_TRUE(velu::SupervisorLogin(true).Login(*App().StammDB(), 1, 0, name, rechte));
    EXPECT_EQ(name, "SUPERVISOR");
    EXPECT_EQ(rechte, 77);
    EXPECT_FALSE(velu::SupervisorLogin(false).Login(*App().StammDB(), 1, 0, name, rechte));
}

// With the master database removed, Main must return StammDBFehler after exactly one message
// naming the path and error number, and must not show a window.
TEST(Startup, MasterDatabaseMissingEndsWithTheMessage) {
    Buero b;
    QFile::remove(b.sys + "/VELUDAT32.MDB");
    StartLauf lauf;
    MessageBoxScript script;
    EXPECT_EQ(lauf.Run(b.buero), velu::StartErgebnis::StammDBFehler);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.LastText().startsWith("Es ist ein Fehler beim öffnen von " + b.sys +
                                             "/VELUDAT32.MDB aufgetreten \n"));
    EXPECT_TRUE(script.LastText().contains("\nFehlernummer 3024"));
    EXPECT_TRUE(lauf.log.isEmpty());
}

// Each case says whether the new project database is absent, whether an old VELUPRO.MDB lies
// beside it, and whether the migration must be offered. Only absent-new plus present-old offers
// it.
TEST(Startup, MigrationOfferedOnlyWhenTheProjectDatabaseWasMissing) {
    struct Case {
        bool neueDB, alteDB;
        bool angeboten;
    };
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        Buero b;
        b.umgebung->nummer = "00000003";
        b.Liste("00000003");
        // neueDB true leaves the project database missing, so OpenProjektDB has to make it from
        // the template; false puts a finished one in place first.
        if (!c.neueDB) MachLeereDB(b.ProjektDB("00000003"), "Projekt 3");
        if (c.alteDB) MachLeereDB(b.Ordner("00000003") + "/VELUPRO.MDB", "Alt");
        QStringList angebote;
        // The callback gets the old path and then the new one, recorded in that order for the
        // comparison below.
        App().SetMigration([&](const QString& alt, const QString& neu) { angebote << alt << neu; });
        MessageBoxScript script;
        EXPECT_EQ(velu::OpenProjektDB(), velu::ProjektOeffnung::Offen);
        if (c.angeboten)
            EXPECT_EQ(angebote,
                      (QStringList{b.Ordner("00000003") + "/VELUPRO.MDB", b.ProjektDB("00000003")}));
        else
            EXPECT_TRUE(angebote.isEmpty());
        // ArtVon reads back the label a database was made with: a template copy shows "Vorlage",
        // an existing database its own label.
        EXPECT_EQ(ArtVon(App().ProjektDB()), c.neueDB ? "Vorlage" : "Projekt 3");
        EXPECT_TRUE(script.Shown().empty());
    }
}

// Project 1 is opened first, then the template is removed and project 3 is requested. The failed
// copy must set gesperrt and show one message. It must leave nothing in project 3's folder and
// keep project 1's handle and path.
TEST(Startup, FailedTemplateCopyIsReportedAndLeavesNoFile) {
    Buero b;
    ASSERT_EQ(velu::OpenProjektDB(), velu::ProjektOeffnung::Offen);
    // Handle of the open project 1, compared at the end to show that a failed open keeps the
    // previous project.
    auto vorher = App().ProjektDBHandle();
    QFile::remove(b.sys + "/VELUVOR32.MDB");
    b.umgebung->nummer = "00000003";
    b.Liste("00000003");
    MessageBoxScript script;
    bool gesperrt = false;
    // Overload with an out flag; its return value is not checked here, only the flag and the side
    // effects.
    velu::OpenProjektDB(gesperrt);
    EXPECT_TRUE(gesperrt);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_TRUE(script.LastText().contains("konnte nicht aus der Vorlage"));
    EXPECT_FALSE(QFileInfo::exists(b.ProjektDB("00000003")));
    // QDir::System also lists broken links and special files, so the empty list shows no staged
    // copy or dangling name was left.
    EXPECT_EQ(QDir(b.Ordner("00000003")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              QStringList{});
    EXPECT_EQ(App().ProjektDBHandle(), vorher);
    EXPECT_EQ(App().ProjektDBPfad(), b.ProjektDB("00000001"));
}

// A 4096-byte file of 'x' stands where project 2's database belongs. Opening it must fail with a
// "beschädigt" message and leave ProjektDB null. TestOpenDB then succeeds on that file, showing
// the failed open holds nothing.
TEST(Startup, DamagedProjectDatabaseIsNotHeldByAnotherUser) {
    Buero b;
    QFile f(b.ProjektDB("00000002"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
    f.close();
    b.umgebung->nummer = "00000002";
    MessageBoxScript script;
    EXPECT_EQ(velu::OpenProjektDB(), velu::ProjektOeffnung::Fehler);
    EXPECT_TRUE(script.LastText().contains("beschädigt"));
    EXPECT_EQ(App().ProjektDB(), nullptr);
    EXPECT_TRUE(velu::TestOpenDB(b.ProjektDB("00000002")));
    EXPECT_TRUE(velu::TestOpenDB(b.ProjektDB("00000009")));
    // Without a current project nothing is created.
    b.umgebung->nummer.clear();
    // With the number cleared, the start refuses with its own text and makes no folder named from
    // an empty or zero-padded number.
    EXPECT_EQ(velu::OpenProjektDB(), velu::ProjektOeffnung::Fehler);
    EXPECT_EQ(script.LastText(), "Es ist kein Projekt ausgewählt.");
    EXPECT_FALSE(QDir(b.projekte + ".PRO").exists());
    EXPECT_FALSE(QDir(b.projekte + "00000000.PRO").exists());
    EXPECT_FALSE(velu::TestOpenDB(b.ProjektDB("00000001")));
}

// KopiereDatei reports a missing source, a missing target folder and a source that is a directory,
// each in its own text. No failure leaves a file behind, and a valid copy leaves exactly the
// source and the target.
TEST(Startup, KopiereDateiLeavesNothingOnFailure) {
    QTemporaryDir tmp;
    QString fehler;
    // The error string is optional; the successful call further down passes none.
    EXPECT_FALSE(velu::KopiereDatei(tmp.path() + "/fehlt", tmp.path() + "/ziel", &fehler));
    EXPECT_EQ(fehler, "Die Datei '" + tmp.path() + "/fehlt' fehlt.");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 0);
    // Both the source and the target folder are missing here, and the message names the folder, so
    // the folder is checked before the source.
    EXPECT_FALSE(velu::KopiereDatei(tmp.path() + "/fehlt", tmp.path() + "/kein/ordner/ziel", &fehler));
    EXPECT_EQ(fehler, "Der Ordner '" + tmp.path() + "/kein/ordner' fehlt.");
    EXPECT_FALSE(velu::KopiereDatei(tmp.path(), tmp.path() + "/ziel", &fehler));
    EXPECT_EQ(fehler, "Die Datei '" + tmp.path() + "' ist keine gewöhnliche Datei.");
    QFile q(tmp.path() + "/quelle");
    ASSERT_TRUE(q.open(QIODevice::WriteOnly));
    q.write("abc");
    q.close();
    EXPECT_TRUE(velu::KopiereDatei(tmp.path() + "/quelle", tmp.path() + "/ziel"));
    // Only the two names remain, so the staged work file is gone after a successful copy.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), (QStringList{"quelle", "ziel"}));
}

// A co-worker's link at the staged name or at the target, planted between the copy's steps, or a target
// folder that is a link: the file outside the office keeps its bytes and mode, no link takes the target.
TEST(Startup, KopiereDateiNeverWritesThroughALink) {
    namespace fs = std::filesystem;
    QTemporaryDir tmp;
    const fs::path root = tmp.path().toStdString();
    const fs::path buero = root / "buero", aussen = root / "aussen", privat = aussen / "privat.txt";
    const fs::path ziel = buero / "Velupro32.mdb";
    // Found again on every call to arbeit; stays empty when no hook looks for it.
    fs::path kopie; // the running copy's work name, found by its marker
    // Scans the office folder for the running copy's marker file, for example
    // "Velupro32.mdb.kopie-Ab12.arbeit". It strips ".arbeit" to get the work name
    // "Velupro32.mdb.kopie-Ab12", and returns the empty path if no marker is found.
    auto arbeit = [&] {
        for (const auto& e : fs::directory_iterator(buero))
            if (const std::string n = e.path().filename().string();
                n.starts_with("Velupro32.mdb.kopie-") && n.ends_with(".arbeit"))
                kopie = buero / n.substr(0, n.size() - std::strlen(".arbeit"));
        return kopie;
    };
    fs::create_directories(buero);
    fs::create_directories(aussen);
    const QString vorlage = QString::fromStdString((root / "VELUVOR32.MDB").string());
    {
        QFile q(vorlage);
        ASSERT_TRUE(q.open(QIODevice::WriteOnly));
        q.write("vorlage");
    }
    // Reads through whatever stands at the path, following links. It yields "<fehlt>" when the
    // file cannot be opened, such as a dangling link or no entry.
    auto inhalt = [](const fs::path& p) {
        QFile f(QString::fromStdString(p.string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
    };
    // Builds a step hook for KopiereDatei that runs tu only when the copy reports the step named
    // wann, such as "anlegen" or "umbenennen".
    auto beiSchritt = [](const char* wann, std::function<void()> tu) {
        return [wann, tu](const char* schritt) {
            if (std::string(schritt) == wann) tu();
        };
    };
    // Expected error text for a target that is a link, built by the same LinkText the copy uses.
    const QString verweis = QString::fromStdString(velu::archive::LinkText(ziel));
    struct Case {
        const char* name;
        std::function<void()> vorher;
        std::function<void(const char*)> zwischen;
        QString fehler;    // empty: copied
        QByteArray danach; // what the target holds afterwards, read through whatever stands there
    };
    // Each case has optional setup before the copy, an optional hook during it, the expected error
    // (empty means the copy succeeds) and the bytes read at the target afterwards.
    const Case cases[] = {
        {"link at the target", [&] { fs::create_symlink(privat, ziel); }, {}, verweis, "nur meins"},
        {"dangling link at the target",
         [&] { fs::create_symlink(aussen / "neu.mdb", ziel); },
         {},
         verweis,
         "<fehlt>"},
        {"link at the staged name before it is made",
         {},
         beiSchritt("anlegen", [&] { fs::create_symlink(privat, arbeit()); }),
         "'<kopie>' ist eine Verknüpfung. Daten des Programms werden nicht über Verknüpfungen gelesen oder "
         "geschrieben; bitte ersetzen Sie die Verknüpfung durch den Ordner oder die Datei selbst.",
         "<fehlt>"},
        {"link at the target before the rename",
         {},
         beiSchritt("umbenennen", [&] { fs::create_symlink(privat, ziel); }),
         verweis,
         "nur meins"},
        {"staged copy replaced by a link before the rename",
         {},
         beiSchritt("umbenennen",
                    [&] {
                        // Moves the real staged copy out of the office folder and puts a link
                        // under its name, so a rename would carry a link onto the target.
                        fs::rename(arbeit(), root / "beiseite");
                        fs::create_symlink(privat, kopie);
                    }),
         "Die Kopie '<kopie>' wurde während des Kopierens verschoben oder durch etwas anderes ersetzt. Es "
         "wurde nichts "
         "angelegt; bitte prüfen Sie den Ordner '" +
             QString::fromStdString(buero.string()) + "'.",
         "<fehlt>"},
        {"database made by another clerk meanwhile is kept",
         {},
         beiSchritt("umbenennen", [&] { std::ofstream(ziel) << "von nebenan"; }),
         {},
         "von nebenan"},
        {"a dead copy's leftover",
         [&] { std::ofstream(buero / "Velupro32.mdb.kopie-Xy12Ab") << "halb"; },
         {},
         {},
         "vorlage"},
    };
    // Before each case the outside file gets fresh contents and mode 0600, so any write or chmod
    // through a link shows in the checks below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so a case whose hook never calls arbeit substitutes an empty work name into the
        // expected text.
        kopie.clear();
        { std::ofstream(privat) << "nur meins"; }
        fs::permissions(privat, fs::perms::owner_read | fs::perms::owner_write);
        if (c.vorher) c.vorher();
        QString fehler;
        const bool ok =
            velu::KopiereDatei(vorlage, QString::fromStdString(ziel.string()), &fehler, c.zwischen);
        // The copy reports success exactly when the case expects no error text.
        EXPECT_EQ(ok, c.fehler.isEmpty());
        // The placeholder stands for the work name found during this run, which differs for each
        // run.
        EXPECT_EQ(fehler, QString(c.fehler).replace("<kopie>", QString::fromStdString(kopie.string())));
        // The file outside the office keeps its bytes and its mode in every case, and the dangling
        // link's target is never created.
        EXPECT_EQ(inhalt(privat), "nur meins");
        EXPECT_EQ(fs::status(privat).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(fs::exists(aussen / "neu.mdb"));
        EXPECT_EQ(inhalt(ziel), c.danach);
        // Apart from the cases where a link was already at the target, a refused copy must not
        // leave a link there.
        if (!c.fehler.isEmpty() && c.fehler != verweis) {
            EXPECT_FALSE(fs::is_symlink(ziel));
        }
        // Afterwards the office folder holds only the target, or the planted link at the work
        // name. A dead copy's leftover (where kopie stays empty) must therefore have been removed.
        // The && binds tighter than ||.
        for (const auto& e : fs::directory_iterator(buero))
            EXPECT_TRUE(e.path() == ziel || e.path() == kopie && fs::is_symlink(kopie))
                << "left: " << e.path();
        // Clears the office folder and the moved-aside copy for the next case; an empty kopie is
        // skipped.
        for (const fs::path& p : {ziel, kopie, root / "beiseite"})
            if (!p.empty()) fs::remove(p);
    }

    // A target folder that is a link is not the office's: nothing is copied into it.
    fs::create_directory_symlink(aussen, root / "verweis");
    // When the target folder is itself a link, the copy must refuse with that link's text and
    // create neither the target nor a staged name in the folder it points to.
    QString fehler;
    EXPECT_FALSE(velu::KopiereDatei(
        vorlage, QString::fromStdString((root / "verweis/Velupro32.mdb").string()), &fehler));
    EXPECT_EQ(fehler, QString::fromStdString(velu::archive::LinkText(root / "verweis")));
    EXPECT_FALSE(fs::exists(aussen / "Velupro32.mdb"));
    EXPECT_FALSE(fs::exists(aussen / "Velupro32.mdb.kopie"));
}

// CallShowHoai takes scripted choices from b.protokoll.wahl, where nullopt means cancel. Choosing
// a project held elsewhere shows one message and offers the choice again. gewechselt and the
// number in force change only when a different project actually opened; otherwise the handle stays
// the same.
TEST(Startup, ProjectSwitchKeepsThePreviousProjectUnlessTheNewOneOpened) {
    struct Case {
        const char* name;
        std::vector<std::optional<QString>> wahl;
        bool sperreZiel;
        bool gewechselt;
        QString projekt; // number in force afterwards
        QStringList aufrufe;
        int meldungen;
    };
    const Case cases[] = {
        {"gleiches Projekt", {QString("00000001")}, false, false, "00000001", {"ShowHoai 00000001"}, 0},
        {"abgebrochen", {std::nullopt}, false, false, "00000001", {"ShowHoai 00000001"}, 0},
        {"anderes Projekt", {QString("00000002")}, false, true, "00000002", {"ShowHoai 00000001"}, 0},
        {"gesperrt, dann abgebrochen",
         {QString("00000002"), std::nullopt},
         true,
         false,
         "00000001",
         {"ShowHoai 00000001", "ShowHoai 00000001"},
         1},
        {"gesperrt, dann neu angelegt",
         {QString("00000002"), QString("00000003")},
         true,
         true,
         "00000003",
         {"ShowHoai 00000001", "ShowHoai 00000001"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buero b;
        b.Liste("00000003");
        ASSERT_EQ(velu::OpenProjektDB(), velu::ProjektOeffnung::Offen);
        auto vorher = App().ProjektDBHandle();
        std::unique_ptr<velu::db::Database> fremd;
        // An open Database on project 2's file keeps that project in use while the switch is
        // attempted.
        if (c.sperreZiel) fremd = velu::db::Database::Open(Fs(b.ProjektDB("00000002")));
        b.protokoll.wahl = c.wahl;
        MessageBoxScript script;
        bool gewechselt = false;
        velu::CallShowHoai(gewechselt);
        EXPECT_EQ(gewechselt, c.gewechselt);
        EXPECT_EQ(b.umgebung->nummer, c.projekt);
        EXPECT_EQ(App().ProjektDBPfad(), b.ProjektDB(c.projekt));
        if (!c.gewechselt) {
            EXPECT_EQ(App().ProjektDBHandle(), vorher);
        }
        // Each ShowHoai log line carries the number in force when the dialog opens; every call
        // shows 00000001, so the number only changes after a successful open.
        QStringList aufrufe = b.protokoll.log.filter("ShowHoai");
        EXPECT_EQ(aufrufe, c.aufrufe);
        EXPECT_TRUE(b.protokoll.log.contains("PxEntry 51"));
        ASSERT_EQ(int(script.Shown().size()), c.meldungen);
        if (c.meldungen) {
            EXPECT_EQ(script.LastText(), "Diese HOAI- Berechnung in Projekt Nr :00000002 wird\n"
                                         "momentan von einem anderen Benutzer bearbeitet.\n\n"
                                         "Die Berechnung kan daher nicht geöffner werden");
        }
    }
}

// With ohneProgramme set, neither call does anything or logs anything. With it cleared,
// CallShowProdat logs the entry call first, then ShowProdat.
TEST(Startup, MissingProjectProgramDoesNothing) {
    Buero b;
    b.protokoll.ohneProgramme = true;
    bool gewechselt = false;
    velu::CallShowHoai(gewechselt);
    velu::CallShowProdat();
    EXPECT_FALSE(gewechselt);
    EXPECT_TRUE(b.protokoll.log.isEmpty());
    b.protokoll.ohneProgramme = false;
    velu::CallShowProdat();
    EXPECT_EQ(b.protokoll.log, (QStringList{"PxEntry 51", "ShowProdat 1"}));
}

// With project 1 held at start, Main still runs and shows the window, then the splash. It then
// opens the project program's dialog once with the old number and opens the chosen project 2
// without a message.
TEST(Startup, ProjectHeldAtStartShowsTheWindowThenTheProjectProgram) {
    Buero b;
    auto fremd = velu::db::Database::Open(Fs(b.ProjektDB("00000001")));
    ASSERT_TRUE(fremd);
    b.protokoll.wahl = {QString("00000002")};
    StartLauf lauf;
    MessageBoxScript script;
    ASSERT_EQ(lauf.Run(b.buero), velu::StartErgebnis::Laeuft);
    EXPECT_EQ(lauf.log, (QStringList{"Hauptfenster", "Splash"}));
    EXPECT_EQ(b.protokoll.log.filter("ShowHoai"), QStringList{"ShowHoai 00000001"});
    EXPECT_EQ(ArtVon(App().ProjektDB()), "Projekt 2");
    EXPECT_TRUE(script.Shown().empty());
}

// A clerk without the right to create projects whose project is in use at start gets the program's project
// dialog with nothing but the choice.
TEST(Startup, ProjectHeldAtStartOffersAClerkWithoutTheProjectRightOnlyTheChoice) {
    // The same rights value with its lowest bit cleared and set; only that bit must decide whether
    // the dialog offers Anlegen.
    for (int rechte : {8191 & ~1, 8191}) {
        SCOPED_TRACE(rechte);
        Buero b(0, 0, rechte);
        App().SetEinstellungen(std::make_shared<velu::settings::SettingsStore>(b.tmp.path() + "/heim.ini"));
        App().SetUmgebung(App().NeueUmgebung(b.buero));
        // No project program is set, so a held project at start has to fall back to the program's
        // own ProjektAuswahl dialog.
        App().SetProgramme(nullptr);
        auto fremd = velu::db::Database::Open(Fs(b.ProjektDB("00000001")));
        // Starts as the opposite of the expected result, so the check further down fails unless
        // the timer callback really ran and set it.
        bool anlegen = rechte & 1 ? false : true;
        // A zero-delay timer fires inside the modal dialog's event loop. It checks that the active
        // modal widget is ProjektAuswahl, records whether Anlegen exists, selects row 1 and clicks
        // Auswaehlen.
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            ASSERT_TRUE(d && d->objectName() == "ProjektAuswahl");
            anlegen = d->findChild<QPushButton*>("Anlegen") != nullptr;
            // Row 1 is the second row, expected to be project 2, as the later check on ArtVon
            // confirms.
            d->findChild<QTableWidget*>("Projekte")->selectRow(1);
            d->findChild<QPushButton*>("Auswaehlen")->click();
        });
        StartLauf lauf;
        MessageBoxScript script;
        ASSERT_EQ(lauf.Run(b.buero), velu::StartErgebnis::Laeuft);
        EXPECT_EQ(anlegen, (rechte & 1) != 0);
        EXPECT_EQ(ArtVon(App().ProjektDB()), "Projekt 2");
        EXPECT_TRUE(script.Shown().empty()) << script.LastText().toStdString();
    }
}

// While the first start holds its lock, a second one ends with ZweiteInstanz without a window or
// message. Once that lock is released, the same StartLauf starts normally.
TEST(Startup, SecondInstanceEnds) {
    Buero b;
    StartLauf erste, zweite;
    ASSERT_EQ(erste.Run(b.buero), velu::StartErgebnis::Laeuft);
    MessageBoxScript script;
    EXPECT_EQ(zweite.Run(b.buero), velu::StartErgebnis::ZweiteInstanz);
    EXPECT_TRUE(zweite.log.isEmpty());
    EXPECT_TRUE(script.Shown().empty());
    erste.lock.reset();
    EXPECT_EQ(zweite.Run(b.buero), velu::StartErgebnis::Laeuft);
}

// From delivered program data holding a master database and a template, the first start must build
// STD_SYS and Projekte with a single Demoprojekt numbered 00000001. A second run over the folder
// already made must give the same result, without a second project.
TEST(Startup, FirstStartSetsUpTheOfficeFolder) {
    app();
    App().Reset();
    QTemporaryDir tmp;
    const QString daten = tmp.path() + "/programm/data";
    const QString buero = tmp.path() + "/buero";
    QDir().mkpath(daten);
    MachStammDB(daten + "/VELUDAT32.MDB", 0, 0, 8191);
    MachLeereDB(daten + "/VELUVOR32.MDB", "Vorlage");

    for (int lauf = 0; lauf < 2; ++lauf) {
        // Reset before each run, so the second start sees only the files the first one wrote, not
        // its in-memory state.
        App().Reset();
        velu::StartOptionen opt;
        opt.bueroOrdner = buero;
        opt.programmDaten = daten;
        std::unique_ptr<QLockFile> lock;
        MessageBoxScript script;
        ASSERT_EQ(velu::Main(opt, lock), velu::StartErgebnis::Laeuft) << script.LastText().toStdString();
        EXPECT_EQ(App().StammDBPfad(), buero + "/STD_SYS/VELUDAT32.MDB");
        EXPECT_EQ(App().ProjektDBPfad(), buero + "/Projekte/00000001.PRO/Velupro32.mdb");
        EXPECT_EQ(ArtVon(App().ProjektDB()), "Vorlage");
        EXPECT_EQ(App().AktRechte(), 8191);
        EXPECT_EQ(App().Umgebung().AktProjekt().name, "Demoprojekt");
        // Exactly one entry after both runs, so the second start did not add Demoprojekt again.
        auto liste = velu::outside::ProjektListe(buero + "/Projekte/").Liste();
        ASSERT_TRUE(liste);
        ASSERT_EQ(liste->size(), 1u);
        EXPECT_EQ(liste->front().nummer, "00000001");
        EXPECT_EQ(velu::outside::LeseProdatFeld(buero + "/Projekte/00000001.PRO/Prodat", 0), "Demoprojekt");
    }
    App().Reset();
}

// Without delivered program data the first start ends with BueroFehler, names the missing master
// database and writes no umgebung.ini into the office folder.
TEST(Startup, FirstStartWithoutDeliveredDataSaysWhy) {
    app();
    App().Reset();
    QTemporaryDir tmp;
    velu::StartOptionen opt;
    opt.bueroOrdner = tmp.path() + "/buero";
    opt.programmDaten = tmp.path() + "/leer";
    std::unique_ptr<QLockFile> lock;
    MessageBoxScript script;
    EXPECT_EQ(velu::Main(opt, lock), velu::StartErgebnis::BueroFehler);
    EXPECT_TRUE(script.LastText().contains("VELUDAT32.MDB wurde nicht gefunden"));
    EXPECT_FALSE(QFileInfo::exists(opt.bueroOrdner + "/umgebung.ini"));
    App().Reset();
}

// The old VELUPRO.MDB is not a database. Answering No makes the project database from the template
// after one message. Answering Yes makes the migration fail with a second message, returns Fehler
// and leaves no project database.
TEST(Startup, MigrationAsksAndAFailedOneLeavesNoProjectDatabase) {
    using velu::forms::MsgResult;
    struct Case {
        MsgResult antwort;
        velu::ProjektOeffnung erwartet;
        size_t meldungen;
    };
    for (const Case& c : {Case{MsgResult::No, velu::ProjektOeffnung::Offen, 1},
                          Case{MsgResult::Yes, velu::ProjektOeffnung::Fehler, 2}}) {
        Buero b;
        b.umgebung->nummer = "00000003";
        b.Liste("00000003");
        QDir().mkpath(b.Ordner("00000003"));
        QFile alt(b.Ordner("00000003") + "/VELUPRO.MDB");
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write(QByteArray(4096, 'q')); // not a database: taking it over fails
        alt.close();
        // The given answer is returned to the first message box the code shows.
        MessageBoxScript script({c.antwort});
        EXPECT_EQ(velu::OpenProjektDB(), c.erwartet);
        ASSERT_EQ(script.Shown().size(), c.meldungen);
        // In both cases the first message is the migration question.
        EXPECT_EQ(script.Shown()[0].text, QString::fromStdString(velu::Migration::FrageText()));
        EXPECT_EQ(QFileInfo::exists(b.ProjektDB("00000003")), c.erwartet == velu::ProjektOeffnung::Offen);
    }
}

// A master database placed where project 2's database belongs must be refused with the
// open-failure text, and ProjektDB stays null.
TEST(Startup, AFileOfAnotherKindIsRefusedAsDamaged) {
    Buero b;
    QFile::remove(b.ProjektDB("00000002"));
    MachStammDB(b.ProjektDB("00000002"), 0, 0, 8191); // a master database where a project database belongs
    b.umgebung->nummer = "00000002";
    MessageBoxScript script;
    EXPECT_EQ(velu::OpenProjektDB(), velu::ProjektOeffnung::Fehler);
    EXPECT_TRUE(script.LastText().startsWith("Die Projektdatenbank " + b.ProjektDB("00000002") +
                                             " konnte nicht geöffnet werden."));
    EXPECT_EQ(App().ProjektDB(), nullptr);
}

// A master or project database whose tables the program declares otherwise, or with a trigger or stored
// query of the office's own, is not opened, named as the restore names it, and stays as it was; the
// program's own older layout opens.
TEST(Startup, TablesDeclaredOtherwiseAreNotOpened) {
    // Each entry from Deklarationen names a database file, a change that Umbauen applies to it,
    // and a reason text. An empty reason means the file must open; otherwise it must be refused
    // with exactly that reason.
    for (const auto& d : velu_test::Deklarationen()) {
        SCOPED_TRACE(d.was);
        Buero b;
        // Entries for Velupro32.mdb alter project 1's database; all others alter a file in
        // STD_SYS.
        const bool projekt = std::string(d.datei) == "Velupro32.mdb";
        const QString datei = projekt ? b.ProjektDB("00000001") : b.sys + "/" + d.datei;
        velu_test::Umbauen(datei.toStdString(), d);
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Bytes taken before the open attempt are compared after Reset, so neither an opened nor a
        // refused file may have been rewritten.
        const QByteArray vorher = f.readAll();
        f.close();
        MessageBoxScript script;
        const bool offen =
            projekt ? velu::OpenProjektDB() == velu::ProjektOeffnung::Offen : velu::OpenStammDB();
        EXPECT_EQ(offen, d.warum.empty());
        // Opening must also be reflected in App(): the matching database pointer is set exactly
        // when the open succeeded.
        EXPECT_EQ(offen, (projekt ? App().ProjektDB() : App().StammDB()) != nullptr);
        const QString warum = QString::fromStdString(d.warum);
        if (d.warum.empty())
            EXPECT_TRUE(script.Shown().empty());
        else if (projekt)
            EXPECT_EQ(script.LastText().toStdString(),
                      ("Die Projektdatenbank " + datei + " konnte nicht geöffnet werden.\nDie Datei " +
                       datei + " ist keine Projektdatenbank. " + warum)
                          .toStdString());
        else
            EXPECT_EQ(script.LastText().toStdString(),
                      ("Es ist ein Fehler beim öffnen von " + datei + " aufgetreten \nDie Datei " + datei +
                       " ist keine Stammdatenbank. " + warum + "\nFehlernummer 3343")
                          .toStdString());
        // Reset closes the databases before the file is read again.
        App().Reset();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), vorher);
    }
}

// With the default locale set to C, DeutscheOberflaeche must install Qt's German catalogue. The
// line-edit menu must then show the translated Undo and the calendar must show German month names.
// A second call must not install another translator, and removing the translator must restore
// English.
TEST(Startup, QtTextsAndCalendarsInGermanWhateverTheSystemSays) {
    testApp();
    const QLocale vorher;
    QLocale::setDefault(QLocale::c()); // as the system gives it under LANG=C.UTF-8
    const QString englisch = QCoreApplication::translate("QLineEdit", "&Undo");
    ASSERT_TRUE(velu::DeutscheOberflaeche()) << "Qt's German catalogue (qt6-translations-l10n) is missing";
    // The installed catalogue decides the wording; it must be a translation.
    const QString rueckgaengig = QCoreApplication::translate("QLineEdit", "&Undo");
    EXPECT_NE(rueckgaengig, englisch);
    {
        QLineEdit feld;
        std::unique_ptr<QMenu> menue(feld.createStandardContextMenu());
        ASSERT_FALSE(menue->actions().isEmpty());
        // section cuts the text at the tab, dropping the shortcut that follows it.
        EXPECT_EQ(menue->actions().front()->text().section('\t', 0, 0), rueckgaengig);

        QCalendarWidget kalender;
        kalender.setCurrentPage(2026, 12);
        // Qt's internal object name for the calendar's month button.
        auto* monat = kalender.findChild<QToolButton*>("qt_calendar_monthbutton");
        ASSERT_TRUE(monat);
        EXPECT_EQ(monat->text(), "Dezember");
        EXPECT_EQ(kalender.locale().language(), QLocale::German); // and with it the names of the days
    }
    // A second call installs nothing twice.
    EXPECT_TRUE(velu::DeutscheOberflaeche());
    // Translators are created as children of qApp, so counting them shows that the second call
    // added none.
    EXPECT_EQ(qApp->findChildren<QTranslator*>().size(), 1);

    // Removed and deleted so that later tests see English texts again, as the final check
    // confirms.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QLocale::setDefault(vorher);
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), englisch);
}

// A project database stored under another case of its name is opened as the project's own; no empty one is
// made from the template beside it.
TEST(Startup, ProjectDatabaseFoundWhateverTheCaseOfItsName) {
    // The database is stored under each case variant, with an old VELUPRO.MDB beside it. The
    // existing database must open under its own spelling, and the migration must not be offered.
    for (const char* name : {"VELUPRO32.MDB", "velupro32.mdb", "Velupro32.MDB"}) {
        SCOPED_TRACE(name);
        Buero b;
        b.umgebung->nummer = "00000003";
        MachLeereDB(b.Ordner("00000003") + "/" + name, "Projekt 3");
        MachLeereDB(b.Ordner("00000003") + "/VELUPRO.MDB", "Alt");
        bool angeboten = false;
        App().SetMigration([&](const QString&, const QString&) { angeboten = true; });
        MessageBoxScript script;
        EXPECT_EQ(velu::OpenProjektDB(), velu::ProjektOeffnung::Offen);
        EXPECT_EQ(ArtVon(App().ProjektDB()), "Projekt 3");
        EXPECT_EQ(App().ProjektDBPfad(), b.Ordner("00000003") + "/" + name);
        EXPECT_FALSE(angeboten);
        EXPECT_TRUE(script.Shown().empty());
        // Without QDir::CaseSensitive the filter matches any case, so two means the found database
        // plus the old one, with no template copy beside them.
        EXPECT_EQ(QDir(b.Ordner("00000003")).entryList({"*.mdb"}, QDir::Files).size(), 2)
            << QDir(b.Ordner("00000003")).entryList().join(",").toStdString();
    }
}

// The office folder is shared: a lock there left by a clerk on another computer, or a name there that cannot
// hold a lock, ends no start. Only the same user on this computer is a second instance, and the lock lies
// in that user's runtime folder.
TEST(Startup, OnlyTheSameUserOnThisComputerIsASecondInstance) {
    // plant prepares the office or runtime folder; zweite is the result expected from a second
    // start while the first runs.
    struct Case {
        const char* name;
        std::function<void(const QString& buero, const QString& laufzeit)> plant;
        velu::StartErgebnis zweite; // a second start while the first runs
    };
    const Case cases[] = {
        {"lock of another computer in the office folder",
         [](const QString& buero, const QString&) {
             // A lock-file body naming a process, a program and another host, left in the shared
             // office folder; it must not stop the start.
             QFile f(buero + "/Velunta32.lock");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("4242\nvelunta32\nkanzlei-pc2\n");
         },
         velu::StartErgebnis::ZweiteInstanz},
        {"a folder in place of the office's old lock",
         [](const QString& buero, const QString&) { ASSERT_TRUE(QDir().mkpath(buero + "/Velunta32.lock")); },
         velu::StartErgebnis::ZweiteInstanz},
        {"no runtime folder to hold the lock",
         [](const QString&, const QString& laufzeit) { QDir(laufzeit).removeRecursively(); },
         velu::StartErgebnis::Laeuft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buero b;
        QTemporaryDir laufzeit;
        c.plant(b.buero, laufzeit.path());
        auto start = [&](std::unique_ptr<QLockFile>& lock) {
            velu::StartOptionen opt;
            opt.bueroOrdner = b.buero;
            opt.programmDaten = b.buero + "/gibtsnicht";
            opt.laufzeitOrdner = laufzeit.path();
            return velu::Main(opt, lock);
        };
        MessageBoxScript script;
        std::unique_ptr<QLockFile> erste, zweite;
        ASSERT_EQ(start(erste), velu::StartErgebnis::Laeuft);
        EXPECT_TRUE(script.Shown().empty());
        // Where a second instance is detected, the first start's lock must lie in the runtime
        // folder under a "Velunta32-" name.
        if (c.zweite == velu::StartErgebnis::ZweiteInstanz) {
            ASSERT_TRUE(erste);
            EXPECT_TRUE(erste->fileName().startsWith(laufzeit.path() + "/Velunta32-"));
        }
        EXPECT_EQ(start(zweite), c.zweite);
        EXPECT_TRUE(script.Shown().empty());
    }
}

// A project folder planted as a link is not opened: nothing is created through it, and the message names it.
TEST(Startup, ProjectFolderThatIsALinkIsRefusedAndNothingIsCreatedThroughIt) {
    // Project 1's folder is replaced by a link to an outside folder. Opening must fail with one
    // message naming the link, and nothing may appear in the outside folder.
    Buero b;
    QTemporaryDir aussen;
    QDir(b.Ordner("00000001")).removeRecursively();
    ASSERT_TRUE(QFile::link(aussen.path(), b.Ordner("00000001")));
    MessageBoxScript script;
    EXPECT_EQ(velu::OpenProjektDB(), velu::ProjektOeffnung::Fehler);
    EXPECT_TRUE(
        QDir(aussen.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text,
              "Die Projektdatenbank " + b.ProjektDB("00000001") + " kann nicht geöffnet werden.\n'" +
                  b.Ordner("00000001") +
                  "' ist eine Verknüpfung. Daten des Programms werden nicht über Verknüpfungen gelesen oder "
                  "geschrieben; bitte ersetzen Sie die Verknüpfung durch den Ordner oder die Datei selbst.");
}

// A current project whose number is no project number (a hand-edited row of the list, or the clerk's
// settings) is refused, naming it, even when the list shows it: nothing is made outside the projects folder.
TEST(Startup, AProjectNumberThatIsNoneIsRefusedAndNothingIsMade) {
    // Numbers with path parts, a slash, nine digits or nothing. Each is entered into the project
    // list first, to show that being listed does not make a number valid.
    for (const QString nr : {"../../escape/x", "a/b", "123456789", ""}) {
        SCOPED_TRACE(nr.toStdString());
        Buero b;
        auto db = velu::db::Database::Open((b.projekte + "Projekte.mdb").toStdString());
        db->Execute("INSERT INTO PROJEKT (PrNr, PRBZ) VALUES (?, 'boese')",
                    velu::db::Params().Add(nr.toStdString()));
        db.reset();
        b.umgebung->nummer = nr;
        // Snapshot of the projects folder; the later comparison shows that no entry was added.
        const QStringList vorher = QDir(b.projekte).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        MessageBoxScript script;
        EXPECT_EQ(velu::OpenProjektDB(), velu::ProjektOeffnung::Fehler);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.LastText(), nr.isEmpty() ? "Es ist kein Projekt ausgewählt."
                                                  : "Die Projektnummer „" + nr +
                                                        "“ ist ungültig: eine Projektnummer besteht aus 1 "
                                                        "bis 8 Ziffern.\nDas Projekt wird nicht geöffnet.");
        EXPECT_EQ(App().ProjektDB(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(b.tmp.path() + "/escape"));
        EXPECT_EQ(QDir(b.projekte).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), vorher);
    }
}

// Two processes of one user on this computer: while the other one holds the lock, the start ends silently;
// once that process is killed (its lock file left behind), the next start runs.
TEST(Startup, SecondProcessOfTheSameUserEndsSilentlyUntilTheFirstIsGone) {
    // A first start finds the lock path and then releases it. A child process takes that lock and
    // reports back through a pipe. While the child lives, Main must end with ZweiteInstanz and
    // hand out no lock. After the child is killed, its lock file remains but the next start runs.
    Buero b;
    QTemporaryDir laufzeit;
    velu::StartOptionen opt;
    opt.bueroOrdner = b.buero;
    opt.programmDaten = b.buero + "/gibtsnicht";
    opt.laufzeitOrdner = laufzeit.path();
    std::unique_ptr<QLockFile> lock;
    ASSERT_EQ(velu::Main(opt, lock), velu::StartErgebnis::Laeuft);
    const QString pfad = lock->fileName();
    lock.reset();
    int bereit[2];
    ASSERT_EQ(::pipe(bereit), 0);
    const pid_t erste = ::fork();
    if (erste == 0) {
        QLockFile l(pfad);
        // A stale time of 0 stops age from making the lock stale, so only the owner's death can
        // free it.
        l.setStaleLockTime(0);
        const char c = l.tryLock(0) ? 'y' : 'n';
        (void)!::write(bereit[1], &c, 1);
        // The child never returns into the test framework; it waits until it is killed.
        for (;;)
            ::pause();
    }
    char c = 0;
    // Blocks until the child has tried the lock, so the parent's start only begins once the lock
    // is held.
    ASSERT_EQ(::read(bereit[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    MessageBoxScript script;
    EXPECT_EQ(velu::Main(opt, lock), velu::StartErgebnis::ZweiteInstanz);
    EXPECT_FALSE(lock);
    ::kill(erste, SIGKILL);
    ::waitpid(erste, nullptr, 0);
    EXPECT_EQ(velu::Main(opt, lock), velu::StartErgebnis::Laeuft);
    EXPECT_TRUE(script.Shown().empty());
    // Both pipe ends are closed; the child's copies died with it.
    for (int fd : bereit)
        ::close(fd);
}
