/*
 * Runs the program's start-up against the process-wide state from App(). Main checks the office
 * folder the clerk named, creates it, takes the single-instance lock, sets up a first office when
 * umgebung.ini is missing, then sets the VAT rate and paths, recovers after a crash, opens the
 * master database, signs the user in and opens the current project's database. SysPfad is set
 * before recovery and the master path use it. OpenProjektDB creates a missing project database
 * from the template through KopiereDatei and may pass it to the migration. CallShowHoai lets the
 * user choose another project when the current one did not open.
 */
#include "core/Startup.h"

#include "core/StartupRecovery.h"

#include "core/AppState.h"
#include "core/Benutzer.h"
#include "core/DatabaseSetup.h"
#include "core/ErsterStart.h"
#include "core/LogIn.h"
#include "core/LoginProvider.h"
#include "core/Migration.h"
#include "core/MwSt.h"
#include "platform/archive/OfficeEntry.h"
#include "platform/archive/WorkFolder.h"
#include "platform/archive/WorkLock.h"
#include "platform/archive/ZipArchive.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryDef.h"
#include "platform/db/Recordset.h"
#include "platform/forms/MessageBox.h"
#include "platform/outside/AussenProgramme.h"
#include "platform/outside/IniUmgebung.h"
#include "platform/outside/ProjektListe.h"
#include "platform/outside/ProjektUmgebung.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velu {

using forms::MsgBox;
using forms::MsgButtons;
using forms::MsgIcon;

namespace {
// Paths pass between QString and std::filesystem through UTF-8 std::string.
std::filesystem::path Fs(const QString& p) {
    return std::filesystem::path(p.toStdString());
}
QString Qs(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// Caption for messages; empty while no main window exists.
QString HauptCaption() {
    QWidget* w = App().Hauptfenster();
    return w ? w->windowTitle() : QString();
}
} // namespace

// A non-empty VELU_DATA_DIR wins, cleaned of doubled and trailing slashes; otherwise the data
// folder beside the executable is used.
QString ProgrammDatenOrdner() {
    const QString env = qEnvironmentVariable("VELU_DATA_DIR");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
}

bool KopiereDatei(const QString& von, const QString& nach, QString* fehler,
                  const std::function<void(const char* schritt)>& zwischenDenSchritten) {
    // name is the target's bare file name; every later step addresses it relative to the opened
    // folder descriptor d, never through the full path.
    const std::filesystem::path ziel = Fs(nach);
    const std::string name = ziel.filename().string();
    // Stores the message only when the caller asked for one and always yields false, so each
    // failure path can return it directly.
    auto scheitert = [&](const std::string& text) {
        if (fehler) *fehler = QString::fromStdString(text);
        return false;
    };
    auto schreibfehler = [&](const std::string& datei, int err) {
        return scheitert("Die Datei '" + datei +
                         "' kann nicht geschrieben werden: " + archive::WriteErrorText(err));
    };
    // Read errors name the source: ENOENT as missing, EINVAL (also passed below for a source that
    // is no regular file) as not a plain file.
    auto lesefehler = [&](int err) {
        const std::string datei = "Die Datei '" + von.toStdString() + "' ";
        if (err == ENOENT) return scheitert(datei + "fehlt.");
        if (err == EINVAL) return scheitert(datei + "ist keine gewöhnliche Datei.");
        return scheitert(datei + "kann nicht gelesen werden: " + archive::WriteErrorText(err));
    };
    auto schritt = [&](const char* s) {
        if (zwischenDenSchritten) zwischenDenSchritten(s);
    };
    // The folder is opened once and everything below goes relative to it: a co-worker's link at either name
    // is never written through, and the copy never lands in a folder swapped in meanwhile.
    const archive::UniqueFd ordner = archive::OpenFolder(ziel.parent_path());
    if (!ordner) {
        // errno is saved first, because IsLink may change it; a link in place of the folder is
        // reported before a missing or unwritable one.
        const int err = errno;
        if (archive::IsLink(ziel.parent_path())) return scheitert(archive::LinkText(ziel.parent_path()));
        if (err == ENOENT) return scheitert("Der Ordner '" + ziel.parent_path().string() + "' fehlt.");
        return schreibfehler(nach.toStdString(), err);
    }
    const int d = ordner.Get();
    // What stands at the target (a database another clerk made meanwhile) is kept; a link is refused.
    auto stehtSchon = [&]() {
        // A regular file at the target counts as success and is left untouched; any other kind of
        // entry, such as a folder, is reported as an EEXIST write error.
        const auto st = archive::EntryAt(d, name);
        if (st && S_ISLNK(st->st_mode)) return scheitert(archive::LinkText(ziel));
        if (st && S_ISREG(st->st_mode)) return true;
        return schreibfehler(nach.toStdString(), EEXIST);
    };
    // A target already present is never overwritten, so a repeated or concurrent creation ends
    // here with true when it finds a regular file.
    if (archive::EntryAt(d, name)) return stehtSchon();

    // Each copy works under a name of its own, held by its work marker while it runs: clerks starting at
    // the same moment never share one, and only a dead copy's leftover is removed.
    const std::string praefix = name + ".kopie-";
    // Leftovers of dead copies are cleared before this copy takes its own work name with the same
    // prefix.
    archive::RemoveAbandonedWork(ziel.parent_path(), praefix);
    const auto arbeit = archive::WorkLock::TakeNew(ziel.parent_path(), praefix);
    // errno from TakeNew says why no work name could be held.
    if (!arbeit) return schreibfehler(nach.toStdString(), errno);
    const std::string kopie = arbeit->Item().filename().string();
    schritt("anlegen");
    // The template may be delivered through a link; it is only read, and only when it is a plain file.
    const archive::UniqueFd quelle(::open(Fs(von).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat qst {};
    // A source that opened but is no regular file is reported as EINVAL; a failed open reports its
    // own errno.
    if (!quelle || ::fstat(quelle.Get(), &qst) != 0 || !S_ISREG(qst.st_mode))
        return lesefehler(quelle ? EINVAL : errno);
    ::fcntl(quelle.Get(), F_SETFL, ::fcntl(quelle.Get(), F_GETFL) & ~O_NONBLOCK);
    // A database the office shares is made as any other file: 0666 less the clerk's umask, in the folder's
    // group, so the co-workers the umask lets write can save in it; never the delivered file's mode.
    archive::UniqueFd aus = archive::CreateFileAt(d, kopie, 0666);
    if (!aus) {
        const int err = errno;
        // When creation fails and a link now stands at the work name, the link is reported instead
        // of the bare errno.
        const auto st = archive::EntryAt(d, kopie);
        if (st && S_ISLNK(st->st_mode)) return scheitert(archive::LinkText(ziel.parent_path() / kopie));
        return schreibfehler((ziel.parent_path() / kopie).string(), err);
    }
    // Records the identity of the file this copy created, so istUnsere can tell whether a name
    // still refers to it and not to something put there meanwhile.
    struct stat unsere {};
    ::fstat(aus.Get(), &unsere);
    auto istUnsere = [&](const std::string& n) {
        const auto st = archive::EntryAt(d, n);
        return st && archive::SameEntry(*st, unsere);
    };
    // Removes the work file only while it is still this copy's own, then passes the given result
    // through.
    auto verwirf = [&](bool ok) {
        if (istUnsere(kopie)) ::unlinkat(d, kopie.c_str(), 0);
        return ok;
    };
    char puffer[65536];
    for (;;) {
        const ssize_t n = ::read(quelle.Get(), puffer, sizeof puffer);
        // A read interrupted by a signal is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return verwirf(lesefehler(errno));
        if (n == 0) break;
        // write may take fewer bytes than offered; the loop goes on from fertig, e.g. 65536 read,
        // 40000 written, then the remaining 25536.
        for (ssize_t fertig = 0; fertig < n;) {
            const ssize_t w = ::write(aus.Get(), puffer + fertig, static_cast<size_t>(n - fertig));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return verwirf(schreibfehler(nach.toStdString(), errno));
            fertig += w;
        }
    }
    // The data is made durable before the rename publishes it; EINVAL, from a file system that
    // cannot sync, is tolerated.
    if (::fsync(aus.Get()) != 0 && errno != EINVAL) return verwirf(schreibfehler(nach.toStdString(), errno));
    schritt("umbenennen");
    // Checked again just before the rename: when the work name no longer refers to our file,
    // nothing is renamed and nothing is removed, as that entry is not ours.
    if (!istUnsere(kopie))
        return scheitert(
            "Die Kopie '" + (ziel.parent_path() / kopie).string() +
            "' wurde während des Kopierens verschoben oder durch etwas anderes ersetzt. Es wurde "
            "nichts angelegt; bitte prüfen Sie den Ordner '" +
            ziel.parent_path().string() + "'.");
    // An EEXIST here means another clerk's file took the name first: the work copy is dropped and
    // the entry there is judged as at the start.
    if (archive::RenameFree(d, kopie, name) != 0) {
        const int err = errno;
        verwirf(false);
        return err == EEXIST ? stehtSchon() : schreibfehler(nach.toStdString(), err);
    }
    ::fsync(d);
    return true;
}

// Signs in as the supervisor without a dialog, and only when annehmen_ is set; the password filled
// in beside the rights is not used.
bool SupervisorLogin::Login(db::Database& stammDB, int, int, QString& benutzer, int32_t& rechte) {
    if (!annehmen_) return false;
    benutzer = SupervisorName;
    std::string passwort;
    rechte = 0;
    GetAkPasswort(stammDB, benutzer, rechte, passwort);
    return true;
}

bool DialogLogin::Login(db::Database& stammDB, int mitBenutzer, int mitPasswort, QString& benutzer,
                        int32_t& rechte) {
    // The dialog asks for user name and password as the master database's flags require; no result
    // means cancelled or refused, and Login returns false.
    auto r =
        RunLogin(stammDB, App().Hauptfenster(), mitBenutzer != 0, mitPasswort != 0, &App().Einstellungen());
    if (!r) return false;
    benutzer = r->benutzer;
    rechte = r->rechte;
    return true;
}

bool OpenStammDB() {
    AppState& app = App();
    const QString pfad = app.StammDBPfad();
    std::string err;
    std::shared_ptr<db::Database> db =
        DatabaseSetup::OpenChecked(Fs(pfad), DbKind::Stamm, db::OpenMode::Shared, &err);
    if (!db) {
        // The error numbers of the original database engine: file not found, unrecognised format.
        const int nummer = QFileInfo::exists(pfad) ? 3343 : 3024;
        MsgBox(nullptr, "Es ist ein Fehler beim öffnen von " + pfad + " aufgetreten " + "\n" +
                            QString::fromStdString(err) + "\n" + "Fehlernummer " + QString::number(nummer));
        return false;
    }
    // The handle is installed only after a successful open, so a failure leaves the previous
    // master database in place.
    app.SetStammDB(std::move(db));
    return true;
}

bool TestOpenDB(const QString& pfad) {
    // Any state other than Free, including Missing and Damaged, counts as not openable.
    return db::Database::TestOpen(Fs(pfad)) != db::LockState::Free;
}

ProjektOeffnung OpenProjektDB() {
    AppState& app = App();
    outside::ProjektUmgebung& u = app.Umgebung();
    QWidget* owner = app.Hauptfenster();
    if (u.AktProjekt().nummer.isEmpty()) {
        MsgBox(owner, "Es ist kein Projekt ausgewählt.", MsgButtons::OK, MsgIcon::Exclamation);
        return ProjektOeffnung::Fehler;
    }
    // The number becomes a folder name: a hand-edited one never reaches a path outside the projects folder.
    const QString ordner = u.ProjektOrdner();
    // Both a malformed number and an empty folder name stop the opening before any path is built
    // from them.
    if (!outside::IstProjektNummer(u.AktProjekt().nummer) || ordner.isEmpty()) {
        MsgBox(owner,
               outside::UngueltigeProjektNummer(u.AktProjekt().nummer) + "\nDas Projekt wird nicht geöffnet.",
               MsgButtons::OK, MsgIcon::Critical);
        return ProjektOeffnung::Fehler;
    }
    // A database stored under another case of its name is the project's own, not one to create beside it.
    const QString pfad =
        Qs(db::Database::ResolvePath((ordner + QStringLiteral("/Velupro32.mdb")).toStdString()));

    // A project folder or database that is a link is not the office's: nothing is made or opened through it.
    for (QString p : {ordner, pfad}) {
        // A trailing slash would make the check follow a link to a folder; chopping it tests the
        // entry itself, while size > 1 keeps a bare root intact.
        while (p.size() > 1 && p.endsWith('/'))
            p.chop(1);
        if (archive::IsLink(Fs(p))) {
            MsgBox(owner,
                   "Die Projektdatenbank " + pfad + " kann nicht geöffnet werden." + "\n" +
                       QString::fromStdString(archive::LinkText(Fs(p))),
                   MsgButtons::OK, MsgIcon::Critical);
            return ProjektOeffnung::Fehler;
        }
    }

    // From here on the project database is created first, and the migration from the older
    // database runs only right after that creation.
    if (!u.DateiExistiert(pfad)) {
        // Only a listed project gets its database on first opening; a number the list does not show (its
        // project went with a restore of older data) would become a project nobody can find.
        QString fehler;
        // An unreadable list gives no value and fills fehler, which the message below then shows.
        const auto liste = outside::ProjektListe(u.ProjekteOrdner()).Liste(&fehler);
        const QString nummer = u.AktProjekt().nummer;
        const bool gelistet =
            liste && std::any_of(liste->begin(), liste->end(),
                                 [&](const outside::ProjektEintrag& e) { return e.nummer == nummer; });
        if (!gelistet) {
            MsgBox(owner,
                   liste
                       ? "Das Projekt " + nummer + " steht nicht in der Projektliste; seine Datenbank wird " +
                             "nicht neu angelegt. Bitte wählen Sie ein Projekt aus der Liste."
                       : "Die Projektliste konnte nicht gelesen werden; die Datenbank des Projekts " +
                             nummer + " wird daher nicht angelegt.\n" + fehler,
                   MsgButtons::OK, MsgIcon::Exclamation);
            return ProjektOeffnung::Fehler;
        }
        // The template comes from the VELUVORLAGE setting, else from VELUVOR32.MDB in the system
        // folder.
        const QString vorlage = u.PfadVonEinstellung("VELUVORLAGE", app.SysPfad() + "/VELUVOR32.MDB");
        // The folder is made first because KopiereDatei reports a missing target folder as an
        // error.
        if (!QDir().mkpath(ordner) || !KopiereDatei(vorlage, pfad, &fehler)) {
            MsgBox(owner,
                   "Die Projektdatenbank " + pfad + " konnte nicht aus der Vorlage " + vorlage +
                       " angelegt werden." + "\n" + fehler,
                   MsgButtons::OK, MsgIcon::Critical);
            return ProjektOeffnung::Fehler;
        }
        const QString alt =
            Qs(db::Database::ResolvePath((ordner + QStringLiteral("/VELUPRO.MDB")).toStdString()));
        if (u.DateiExistiert(alt)) {
            // A migration hook set on the application replaces the interactive migration below.
            if (app.Migration()) {
                app.Migration()(alt, pfad);
            } else {
                // The first callback asks a Yes/No question and returns true only for Yes; the
                // second reports a failure.
                Migration::UpdateAltDaten(
                    Fs(alt), Fs(pfad),
                    [owner](const std::string& text) {
                        return MsgBox(owner, QString::fromStdString(text), MsgButtons::YesNo,
                                      MsgIcon::Question,
                                      QString::fromUtf8(Migration::Titel)) == forms::MsgResult::Yes;
                    },
                    [owner](const std::string& text) {
                        MsgBox(owner, QString::fromStdString(text), MsgButtons::OK, MsgIcon::Critical,
                               QString::fromUtf8(Migration::Titel));
                    });
            }
            // A failed migration removes the new database and has said why; the next start tries again.
            if (!u.DateiExistiert(pfad)) return ProjektOeffnung::Fehler;
        }
    }

    // Locked returns without a message; the caller decides what to tell the user.
    switch (db::Database::TestOpen(Fs(pfad))) {
    case db::LockState::Free:
        break;
    case db::LockState::Locked:
        return ProjektOeffnung::Gesperrt;
    case db::LockState::Missing:
        MsgBox(owner, "Die Projektdatenbank " + pfad + " wurde nicht gefunden.", MsgButtons::OK,
               MsgIcon::Critical);
        return ProjektOeffnung::Fehler;
    case db::LockState::Damaged:
        MsgBox(owner, "Die Projektdatenbank " + pfad + " ist beschädigt und kann nicht geöffnet werden.",
               MsgButtons::OK, MsgIcon::Critical);
        return ProjektOeffnung::Fehler;
    }

    std::string err;
    std::shared_ptr<db::Database> db =
        DatabaseSetup::OpenChecked(Fs(pfad), DbKind::Projekt, db::OpenMode::Shared, &err);
    if (!db) {
        MsgBox(owner,
               "Die Projektdatenbank " + pfad + " konnte nicht geöffnet werden." + "\n" +
                   QString::fromStdString(err),
               MsgButtons::OK, MsgIcon::Critical);
        return ProjektOeffnung::Fehler;
    }
    // Handle and path are replaced together and only here, after every check and the open
    // succeeded.
    app.SetProjekt(std::move(db), pfad);
    return ProjektOeffnung::Offen;
}

void OpenProjektDB(bool& gesperrt) {
    // Every result other than Offen counts as gesperrt, including failures already reported.
    gesperrt = OpenProjektDB() != ProjektOeffnung::Offen;
}

void CallShowHoai(bool& gewechselt) {
    AppState& app = App();
    auto prog = app.Programme().CreateProjektVerwaltung();
    if (!prog) return;
    prog->SetPxEntry(51);
    outside::ProjektUmgebung& u = app.Umgebung();
    const outside::ProjektInfo vorher = u.AktProjekt();
    QString nr = vorher.nummer;
    int abbruch = 0;
    bool offen = false;
    // Each round offers the chooser again from the project in force; a locked choice gets a
    // message, another failure was reported by OpenProjektDB, and both return to the chooser.
    for (;;) {
        const int ergebnis = prog->ShowHoai(nr, QString(), 0, 0, abbruch);
        // Cancelling or a zero result ends the choosing without a switch.
        if (abbruch != 0 || ergebnis == 0) break;
        const outside::ProjektInfo neu = u.AktProjekt();
        // Choosing the project already in force means there is nothing to switch.
        if (neu.nummer == nr) break;
        const ProjektOeffnung r = OpenProjektDB();
        if (r == ProjektOeffnung::Offen) {
            // gewechselt is only ever set to true here, so the caller must start it at false.
            gewechselt = true;
            offen = true;
            break;
        }
        if (r == ProjektOeffnung::Gesperrt)
            MsgBox(app.Hauptfenster(),
                   "Diese HOAI- Berechnung in Projekt Nr :" + neu.nummer + " wird" + "\n" +
                       "momentan von einem anderen Benutzer bearbeitet." + "\n" + "\n" +
                       "Die Berechnung kan daher nicht geöffner werden",
                   MsgButtons::OK, MsgIcon::Critical, HauptCaption());
        nr = vorher.nummer;
    }
    // The project program made its choice current already; a switch that did not happen takes it back, so
    // the environment names the project whose database is in force.
    if (!offen && u.AktProjekt().nummer != vorher.nummer) u.SetAktProjekt(vorher.nummer, vorher.name);
}

void CallShowProdat() {
    auto prog = App().Programme().CreateProjektVerwaltung();
    if (!prog) return;
    prog->SetPxEntry(51);
    prog->ShowProdat(1);
}

namespace {

// Whether the folder is an empty mount point that fstab lists while nothing is mounted there: the office's
// share not connected.
bool LeererEinhaengepunkt(const QString& ordner, const QString& fstab) {
    const QDir dir(ordner);
    // Any entry, hidden or system ones included, means the folder is in use and not an empty mount
    // point.
    if (!dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) return false;
    struct stat selbst {};
    struct stat oben {};
    const QByteArray pfad = QFile::encodeName(dir.canonicalPath());
    // A mounted file system has another device than its parent; the same st_dev means nothing is
    // mounted there now.
    if (::stat(pfad.constData(), &selbst) != 0 || ::stat((pfad + "/..").constData(), &oben) != 0 ||
        selbst.st_dev != oben.st_dev)
        return false;
    QFile f(fstab);
    if (!f.open(QIODevice::ReadOnly)) return false;
    while (!f.atEnd()) {
        // Each line is split on runs of blanks; the second field is the mount point, and comment
        // or short lines are skipped.
        const QList<QByteArray> felder = f.readLine().simplified().split(' ');
        if (felder.size() < 2 || felder[0].startsWith('#')) continue;
        // Blanks in the mount point stand as octal escapes ("\040").
        QByteArray punkt;
        for (qsizetype i = 0; i < felder[1].size(); ++i) {
            // An escape needs three digits after the backslash, e.g. "a\040b" becomes "a b"
            // because octal 040 is a blank; anything else is copied as it stands.
            if (felder[1][i] == '\\' && i + 3 < felder[1].size()) {
                bool ok = false;
                const int c = felder[1].mid(i + 1, 3).toInt(&ok, 8);
                if (ok) {
                    punkt += char(c);
                    i += 3;
                    continue;
                }
            }
            punkt += felder[1][i];
        }
        // The listed mount point is cleaned before comparison with the folder's canonical path.
        if (QDir::cleanPath(QFile::decodeName(punkt)) == dir.canonicalPath()) return true;
    }
    return false;
}

// Takes the single-instance lock. Several clerks share the office folder, so the lock lies where only this
// user's processes on this computer reach it; a lock that cannot be made (no runtime folder, a full disk)
// is no second instance.
StartErgebnis EinzelnStarten(const StartOptionen& opt, std::unique_ptr<QLockFile>& lock) {
    const QString ordner = opt.laufzeitOrdner.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                               : opt.laufzeitOrdner;
    // Without a runtime folder the program runs with no lock and lock stays empty.
    if (ordner.isEmpty()) return StartErgebnis::Laeuft;
    // The name carries a key of the office folder, so one user may run the program for different
    // offices at once.
    const QString name = "Velunta32-" + outside::BueroSchluessel(opt.bueroOrdner) + ".lock";
    lock = std::make_unique<QLockFile>(ordner + "/" + name);
    // The lock lives as long as the program; only a dead owner makes it stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) return StartErgebnis::Laeuft;
    // Only LockFailedError means another process holds the lock; any other error drops the lock
    // and starts anyway.
    const bool gehalten = lock->error() == QLockFile::LockFailedError;
    lock.reset();
    return gehalten ? StartErgebnis::ZweiteInstanz : StartErgebnis::Laeuft;
}

} // namespace

void BueroAusUmgebung(StartOptionen& opt) {
    opt.bueroOrdner = outside::BueroOrdner();
    opt.bueroBenannt = outside::BueroBenannt();
    opt.bueroNameFehler = outside::BueroNameFehler();
}

StartErgebnis Main(const StartOptionen& opt, std::unique_ptr<QLockFile>& lock) {
    AppState& app = App();
    // Never a new office silently in place of the one the clerk named: a share not mounted leaves its
    // folder missing, and a name in an older encoding would make one beside it.
    if (!opt.bueroNameFehler.isEmpty()) {
        MsgBox(nullptr, opt.bueroNameFehler, MsgButtons::OK, MsgIcon::Critical);
        return StartErgebnis::BueroFehler;
    }
    if (opt.bueroBenannt) {
        QString frage;
        // A question is asked only for a missing folder or an empty one whose share is not
        // mounted; an existing folder in use needs no consent.
        if (!QFileInfo::exists(opt.bueroOrdner))
            frage =
                "Der Datenordner " + opt.bueroOrdner +
                " aus VELUNTA_HOME ist nicht vorhanden. Ist vielleicht das Laufwerk oder die Freigabe des "
                "Büros nicht verbunden?\n\nSoll der Ordner neu angelegt werden? Er erhält ein neues, leeres "
                "Büro mit einem Demoprojekt.";
        else if (LeererEinhaengepunkt(opt.bueroOrdner, opt.fstab))
            frage =
                "Der Datenordner " + opt.bueroOrdner +
                " aus VELUNTA_HOME ist leer: das Laufwerk oder die Freigabe, die dort eingehängt wird, ist "
                "nicht verbunden.\n\nSoll dort trotzdem ein neues, leeres Büro mit einem Demoprojekt "
                "angelegt werden? Sobald die Freigabe verbunden ist, ist es nicht mehr zu sehen.";
        // Refusing or closing the question ends the start; with no question asked the start goes
        // on.
        if (!frage.isEmpty() &&
            MsgBox(nullptr, frage, MsgButtons::YesNo, MsgIcon::Question, {}, 1) != forms::MsgResult::Yes)
            return StartErgebnis::BueroFehler;
    }
    // mkpath also succeeds for a folder that already exists.
    if (!QDir().mkpath(opt.bueroOrdner)) {
        MsgBox(nullptr, "Der Datenordner " + opt.bueroOrdner + " konnte nicht angelegt werden.",
               MsgButtons::OK, MsgIcon::Critical);
        return StartErgebnis::BueroFehler;
    }
    // Only a lock held by another process ends the start here; every other outcome goes on.
    if (EinzelnStarten(opt, lock) == StartErgebnis::ZweiteInstanz) return StartErgebnis::ZweiteInstanz;

    // The environment is built only once; an existing one is kept as it is.
    if (!app.HatUmgebung()) {
        const QString ini = opt.bueroOrdner + QStringLiteral("/umgebung.ini");
        // umgebung.ini is written last by RichteBueroEin, so its absence means a first or
        // interrupted setup that is completed now.
        if (!QFileInfo::exists(ini)) {
            QString fehler;
            if (!RichteBueroEin(opt.bueroOrdner, opt.programmDaten, &fehler)) {
                MsgBox(nullptr,
                       "Der Datenordner konnte nicht eingerichtet werden." + QStringLiteral("\n") + fehler,
                       MsgButtons::OK, MsgIcon::Critical);
                return StartErgebnis::BueroFehler;
            }
        }
        app.SetUmgebung(app.NeueUmgebung(opt.bueroOrdner));
    }

    // A missing reader or an unreadable rate falls back to the standard VAT rate.
    std::optional<Currency> mwst = opt.leseMwSt ? opt.leseMwSt() : std::nullopt;
    app.SetMwStSatz(mwst.value_or(StandardMwStSatz()));

    // SysPfad is set here and used right after by recovery and for the master database path, so
    // this call must come first.
    app.SetPfade(opt.programmDaten + QStringLiteral("/reports/HOAI"),
                 opt.bueroOrdner + QStringLiteral("/STD_SYS"), QStringLiteral("qrc:/help/index.html"));

    // Recovery runs before the master database is opened.
    RecoverAfterCrash(app.Umgebung(), app.SysPfad(), &app.Einstellungen());
    // The VELUDATEN setting names the master database, else VELUDAT32.MDB in the system folder.
    app.SetStammDBPfad(app.Umgebung().PfadVonEinstellung("VELUDATEN", app.SysPfad() + "/VELUDAT32.MDB"));
    if (!OpenStammDB()) return StartErgebnis::StammDBFehler;

    int mitBenutzer = 0, mitPasswort = 0;
    try {
        // Reading the flags may throw a database error, which is reported and ends the start.
        mitBenutzer = IsMitBenutzer(*app.StammDB()) ? 1 : 0;
        mitPasswort = IsMitPasswort(*app.StammDB());
    } catch (const db::DbError& e) {
        MsgBox(nullptr, MeldungBenutzerUnlesbar + "\n" + QString::fromUtf8(e.what()), MsgButtons::OK,
               MsgIcon::Critical);
        return StartErgebnis::StammDBFehler;
    }
    // Any flag set requires a login; otherwise the supervisor is taken without asking.
    if (mitBenutzer != 0 || mitPasswort != 0) {
        QString benutzer;
        int32_t rechte = 0;
        if (!app.Login().Login(*app.StammDB(), mitBenutzer, mitPasswort, benutzer, rechte))
            return StartErgebnis::LoginAbgelehnt;
        app.SetBenutzer(benutzer, rechte);
    } else {
        int32_t rechte = 0;
        std::string passwort;
        try {
            GetAkPasswort(*app.StammDB(), SupervisorName, rechte, passwort);
        } catch (const db::DbError& e) {
            // The program still starts as before, but says why it has no rights.
            rechte = 0;
            MsgBox(nullptr,
                   MeldungBenutzerUnlesbar + "\n" + QString::fromUtf8(e.what()) + "\n" +
                       "Das Programm startet als SUPERVISOR ohne Rechte.",
                   MsgButtons::OK, MsgIcon::Critical);
        }
        app.SetBenutzer(SupervisorName, rechte);
    }

    bool gesperrt = false;
    // A project that did not open does not end the start; the main window still comes up.
    OpenProjektDB(gesperrt);
    if (opt.zeigeHauptfenster) opt.zeigeHauptfenster();
    // gesperrt also covers reported failures, so the chooser appears for them too.
    if (gesperrt) {
        bool gewechselt = false;
        CallShowHoai(gewechselt);
    }
    // Both display callbacks are optional and are skipped when empty.
    if (opt.zeigeSplash) opt.zeigeSplash();
    return StartErgebnis::Laeuft;
}

bool DeutscheOberflaeche() {
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    // The default locale is set even when no application exists yet.
    QLocale::setDefault(deutsch);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    const QString name = QStringLiteral("qtbase_de");
    // A translator made by an earlier call is found by its object name and reused instead of
    // loading another.
    auto* qt = app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly);
    if (!qt) {
        qt = new QTranslator(app);
        qt->setObjectName(name);
        if (!qt->load(deutsch, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            // A failed load is deleted, so a later call tries again.
            delete qt;
            return false;
        }
    }
    QCoreApplication::installTranslator(qt);
    return true;
}

} // namespace velu
