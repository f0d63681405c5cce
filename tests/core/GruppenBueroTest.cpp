// An office that a group shares: a set-group-ID office folder (2775) of one group, two clerks of that group
// under their own accounts with umask 002, each in a process of his own starting the program on it. Each
// saves in every database and data file the other's program made.
#include "StartupFakes.h"

#include "core/Startup.h"
#include "platform/forms/MessageBox.h"
#include "platform/outside/Prodat.h"
#include "platform/settings/SettingsStore.h"

#include <QLockFile>

#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_velu;
using velu::App;

namespace {

// Two accounts of one group, made for the test and removed after it.
struct Konten {
    const std::string gruppe = "velug" + std::to_string(::getpid());
    const std::string a = "velua" + std::to_string(::getpid()), b = "velub" + std::to_string(::getpid());
    gid_t gid = 0;
    uid_t uidA = 0, uidB = 0;
    bool ok = false;

    Konten() {
        if (std::system(("groupadd " + gruppe).c_str()) != 0) return;
        for (const std::string& n : {a, b})
            if (std::system(("useradd -M -N -s /usr/sbin/nologin -g " + gruppe + " " + n).c_str()) != 0)
                return;
        const group* g = ::getgrnam(gruppe.c_str());
        if (!g) return;
        gid = g->gr_gid;
        for (auto [name, uid] : {std::pair{&a, &uidA}, std::pair{&b, &uidB}}) {
            const passwd* p = ::getpwnam(name->c_str());
            if (!p) return;
            *uid = p->pw_uid;
        }
        ok = uidA != uidB;
    }
    ~Konten() {
        for (const std::string& n : {a, b})
            (void)std::system(("userdel " + n + " 2>/dev/null").c_str());
        (void)std::system(("groupdel " + gruppe + " 2>/dev/null").c_str());
    }
};

struct Gruppenbuero {
    QTemporaryDir tmp;
    QString daten = tmp.path() + "/programm/data", buero = tmp.path() + "/buero";
    Konten konten;

    QString Ordner(const char* nr) const { return buero + "/Projekte/" + nr + ".PRO"; }

    // One clerk's program in a process of its own, under his account: his start on the office, then arbeit.
    // Returns what failed, empty when every step worked without a message.
    std::string Sachbearbeiter(uid_t uid, const std::function<std::string()>& arbeit) {
        int rohr[2];
        if (::pipe(rohr) != 0) return "pipe";
        const pid_t kind = ::fork();
        if (kind != 0) {
            ::close(rohr[1]);
            std::string out;
            char buf[512];
            for (ssize_t n; (n = ::read(rohr[0], buf, sizeof buf)) > 0;)
                out.append(buf, static_cast<size_t>(n));
            ::close(rohr[0]);
            int status = -1;
            ::waitpid(kind, &status, 0);
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "Abbruch: " + out;
        }
        ::alarm(120);
        const gid_t gid = konten.gid;
        const QString heim = tmp.path() + "/heim" + QString::number(uid);
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        ::umask(002);
        std::string fehler;
        {
            velu::forms::MessageBoxScript boxen;
            App().Reset();
            App().SetEinstellungen(std::make_shared<velu::settings::SettingsStore>(heim + "/velunta.ini"));
            velu::StartOptionen opt;
            opt.bueroOrdner = buero;
            opt.programmDaten = daten;
            opt.laufzeitOrdner = heim;
            std::unique_ptr<QLockFile> lock;
            if (velu::Main(opt, lock) != velu::StartErgebnis::Laeuft)
                fehler = "kein Start";
            else
                try {
                    fehler = arbeit();
                } catch (const std::exception& e) {
                    fehler = e.what();
                }
            for (const auto& b : boxen.Shown())
                fehler += " | " + b.text.toStdString();
            App().Reset();
        }
        (void)!::write(rohr[1], fehler.data(), fehler.size());
        ::_exit(0);
    }
};

// Switches to project nr as the project chooser does; empty when it opened.
std::string Wechsle(const char* nr) {
    if (App().Umgebung().AktProjekt().nummer == nr && App().ProjektDB()) return {};
    App().Umgebung().SetAktProjekt(nr, nr);
    return velu::OpenProjektDB() == velu::ProjektOeffnung::Offen ? "" : std::string("nicht offen: ") + nr;
}

// The register, payments and project data of project nr, as the register, the payment tab and the
// project-data mask store them.
std::string SpeichereImProjekt(const Gruppenbuero& g, const char* nr, const char* wer) {
    if (std::string f = Wechsle(nr); !f.empty()) return f;
    velu::db::Database& db = *App().ProjektDB();
    db.Execute("INSERT INTO BeReList (ReBezeichnung) VALUES (?)",
               velu::db::Params().Add(std::string("Rechnung ") + wer));
    db.Execute("INSERT INTO Zahlung (LfNrBeReList, Bemerkung) VALUES (?, ?)",
               velu::db::Params().Add(db.LastInsertId()).Add(std::string("Zahlung ") + wer));
    QString fehler;
    if (!velu::outside::SchreibeProdatFelder(g.Ordner(nr) + "/Prodat", {{4, QString("Bauherr ") + wer}},
                                             &fehler))
        return fehler.toStdString();
    return {};
}

// A clerk's work: a password and a print template in the master database (stamm), the register, payments and
// project data of each of projekte, then the new project neu made and opened.
std::string Arbeit(const Gruppenbuero& g, const char* wer, bool stamm, std::vector<const char*> projekte,
                   QString neu) {
    if (stamm) {
        velu::db::Database& db = *App().StammDB();
        if (velu::SetNewPasswort(db, velu::SupervisorName, QString("Kennwort ") + wer) != 1)
            return "Kennwort";
        db.Execute("INSERT INTO DruckVorlagen (Dokumentart, Bezeichnung) VALUES (1, ?)",
                   velu::db::Params().Add(std::string("Vorlage ") + wer));
    }
    for (const char* nr : projekte)
        if (std::string f = SpeichereImProjekt(g, nr, wer); !f.empty()) return f;
    if (neu.isEmpty()) return {};
    QString fehler;
    if (!velu::outside::ProjektListe(g.buero + "/Projekte/")
             .ProjektAnlegen(neu, QString("Projekt von ") + wer, &fehler))
        return fehler.toStdString();
    return Wechsle(neu.toUtf8().constData());
}

} // namespace

TEST(GruppenBuero, ClerksOfOneGroupSaveInEverythingTheOthersProgramMade) {
    if (::geteuid() != 0) {
        if (std::getenv("CI")) FAIL() << "CI runs the tests as root";
        GTEST_SKIP() << "two clerks' accounts need root";
    }
    app();
    Gruppenbuero g;
    ASSERT_TRUE(g.konten.ok) << "groupadd/useradd";
    // The delivered databases readable by all, writable by their owner only, as a package installs them.
    QDir().mkpath(g.daten);
    MachStammDB(g.daten + "/VELUDAT32.MDB", 0, 0, 8191);
    MachLeereDB(g.daten + "/VELUVOR32.MDB", "Vorlage");
    for (const char* n : {"/VELUDAT32.MDB", "/VELUVOR32.MDB"})
        ASSERT_EQ(::chmod((g.daten + n).toUtf8().constData(), 0644), 0);
    ASSERT_EQ(::chmod(g.tmp.path().toUtf8().constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(g.buero));
    ASSERT_EQ(::chown(g.buero.toUtf8().constData(), 0, g.konten.gid), 0);
    ASSERT_EQ(::chmod(g.buero.toUtf8().constData(), 02775), 0);
    for (uid_t uid : {g.konten.uidA, g.konten.uidB}) {
        const QString heim = g.tmp.path() + "/heim" + QString::number(uid);
        ASSERT_TRUE(QDir().mkpath(heim));
        ASSERT_EQ(::chown(heim.toUtf8().constData(), uid, g.konten.gid), 0);
    }

    // A's first start makes the office and project 1; he makes project 2. B saves in all of it and makes
    // project 3; A saves in B's project and again in his own.
    const uid_t a = g.konten.uidA, b = g.konten.uidB;
    EXPECT_EQ(g.Sachbearbeiter(a, [&] { return Arbeit(g, "A", false, {}, "2"); }), "");
    EXPECT_EQ(g.Sachbearbeiter(b, [&] { return Arbeit(g, "B", true, {"00000001", "00000002"}, "3"); }), "");
    EXPECT_EQ(g.Sachbearbeiter(a, [&] { return Arbeit(g, "A", true, {"00000003", "00000001"}, {}); }), "");

    // Every file and folder the programs made: the group's, with the mode the umask gives.
    for (const QString& p : {g.buero + "/STD_SYS/VELUDAT32.MDB", g.buero + "/STD_SYS/VELUVOR32.MDB",
                             g.buero + "/Projekte/Projekte.mdb", g.Ordner("00000001") + "/Velupro32.mdb",
                             g.Ordner("00000002") + "/Velupro32.mdb", g.Ordner("00000003") + "/Velupro32.mdb",
                             g.Ordner("00000003") + "/Prodat", g.buero + "/STD_SYS", g.Ordner("00000003")}) {
        SCOPED_TRACE(p.toStdString());
        struct stat st {};
        ASSERT_EQ(::stat(p.toUtf8().constData(), &st), 0);
        EXPECT_EQ(st.st_gid, g.konten.gid);
        EXPECT_EQ(st.st_mode & 07777, S_ISDIR(st.st_mode) ? 02775u : 0664u);
    }
}
