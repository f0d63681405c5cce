// The office folder wherever it lies: set up by a first start, then copied and moved, or written by an older
// version with absolute paths into itself and then moved.
#include "StartupFakes.h"
#include "WorkFolderNames.h"

#include "core/ErsterStart.h"
#include "core/Startup.h"
#include "platform/forms/MessageBox.h"
#include "platform/outside/ProjektListe.h"
#include "platform/settings/SettingsStore.h"

#include <QFile>
#include <QLockFile>
#include <QSettings>

#include <filesystem>
#include <functional>
#include <set>

using namespace testing_velu;
using velu::App;

namespace {

struct Buerowelt {
    QTemporaryDir tmp;
    QString daten = tmp.path() + "/programm/data";

    Buerowelt() {
        app();
        QDir().mkpath(daten);
        MachStammDB(daten + "/VELUDAT32.MDB", 0, 0, 8191);
        MachLeereDB(daten + "/VELUVOR32.MDB", "Vorlage");
    }
    ~Buerowelt() { App().Reset(); }

    // A start of the program on the office in buero; "" when it runs without a message, else what it said.
    std::string Start(const QString& buero) {
        App().Reset();
        App().SetEinstellungen(std::make_shared<velu::settings::SettingsStore>(tmp.path() + "/heim.ini"));
        velu::StartOptionen opt;
        opt.bueroOrdner = buero;
        opt.programmDaten = daten;
        opt.laufzeitOrdner = tmp.path();
        std::unique_ptr<QLockFile> lock;
        velu::forms::MessageBoxScript script;
        if (velu::Main(opt, lock) != velu::StartErgebnis::Laeuft)
            return "kein Start: " + script.LastText().toStdString();
        return script.LastText().toStdString();
    }
    // A first start on buero, the program ended again; false when it did not run without a message.
    bool Eingerichtet(const QString& buero) {
        const bool ok = Start(buero).empty();
        App().Reset();
        return ok;
    }
    // Marks the open databases, so a test can tell which office's files a start wrote.
    static void Markiere(const std::string& wer) {
        for (velu::db::Database* db : {App().StammDB(), App().ProjektDB()})
            db->Execute(
                "INSERT INTO _Meta (Key, Value) VALUES (?, ?)",
                velu::db::Params().Add(velu::db::Value("Geschrieben " + wer)).Add(velu::db::Value(wer)));
    }
    static std::set<std::string> Marken(const QString& datei) {
        std::set<std::string> out;
        auto db = velu::db::Database::Open(Fs(datei));
        auto rs = db->OpenRecordset("SELECT Value FROM _Meta WHERE Key LIKE 'Geschrieben %'");
        for (; !rs.EOF_(); rs.MoveNext())
            out.insert(rs.GetText("Value"));
        return out;
    }
    static QStringList Projekte(const QString& buero) {
        QStringList out;
        const auto liste = velu::outside::ProjektListe(buero + "/Projekte/").Liste();
        for (const auto& e : liste.value_or(std::vector<velu::outside::ProjektEintrag>{}))
            out << e.nummer;
        return out;
    }
};

void Kopiere(const QString& von, const QString& nach) {
    std::filesystem::copy(Fs(von), Fs(nach), std::filesystem::copy_options::recursive);
}

} // namespace

TEST(BueroOrt, ACopiedOrMovedOfficeWorksOnItsOwnDatabases) {
    Buerowelt w;
    const QString original = w.tmp.path() + "/original", kopie = w.tmp.path() + "/kopie",
                  verschoben = w.tmp.path() + "/platte2/buero";
    ASSERT_TRUE(w.Eingerichtet(original));
    QFile ini(original + "/umgebung.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains(original.toUtf8())) << "no path of the office in its own settings";
    Kopiere(original, kopie);

    ASSERT_EQ(w.Start(kopie), "");
    EXPECT_EQ(App().StammDBPfad(), kopie + "/STD_SYS/VELUDAT32.MDB");
    EXPECT_EQ(App().ProjektDBPfad(), kopie + "/Projekte/00000001.PRO/Velupro32.mdb");
    Buerowelt::Markiere("Kopie");
    QString nr = "2";
    ASSERT_TRUE(
        velu::outside::ProjektListe(App().Umgebung().ProjekteOrdner()).ProjektAnlegen(nr, "Nur Kopie"));
    ASSERT_EQ(w.Start(original), "");
    Buerowelt::Markiere("Original");
    App().Reset();

    QDir().mkpath(w.tmp.path() + "/platte2");
    ASSERT_TRUE(QDir().rename(original, verschoben));
    ASSERT_EQ(w.Start(verschoben), "");
    EXPECT_EQ(App().ProjektDBPfad(), verschoben + "/Projekte/00000001.PRO/Velupro32.mdb");
    App().Reset();

    for (const auto& [buero, marke] :
         {std::pair{kopie, std::string("Kopie")}, std::pair{verschoben, std::string("Original")}}) {
        SCOPED_TRACE(buero.toStdString());
        const std::set<std::string> soll{marke};
        EXPECT_EQ(Buerowelt::Marken(buero + "/STD_SYS/VELUDAT32.MDB"), soll);
        EXPECT_EQ(Buerowelt::Marken(buero + "/Projekte/00000001.PRO/Velupro32.mdb"), soll);
    }
    EXPECT_EQ(Buerowelt::Projekte(kopie), (QStringList{"00000001", "00000002"}));
    EXPECT_EQ(Buerowelt::Projekte(verschoben), QStringList{"00000001"});
}

// An office an older version set up names itself by absolute paths; its address book was put outside.
TEST(BueroOrt, AnOfficeWithAbsolutePathsIntoItselfStillStartsAfterAMove) {
    Buerowelt w;
    const QString alt = w.tmp.path() + "/alt", neu = w.tmp.path() + "/neu",
                  adressen = w.tmp.path() + "/Adressen/ZADRESS32.MDB";
    ASSERT_TRUE(w.Eingerichtet(alt));
    {
        QSettings s(alt + "/umgebung.ini", QSettings::IniFormat);
        s.clear();
        s.setValue("Umgebung/ProjekteOrdner", alt + "/Projekte/");
        s.setValue("Umgebung/AktProjekt", "00000001");
        s.setValue("Umgebung/AktProjektName", "Demoprojekt");
        for (const char* n :
             {"VELUDATEN/VELUDAT32.MDB", "VELUVORLAGE/VELUVOR32.MDB", "STDBRIEF/SERIENBRIEFE.MDB"}) {
            const QStringList t = QString(n).split('/');
            s.setValue("Pfade/" + t[0], alt + "/STD_SYS/" + t[1]);
        }
        s.setValue("Pfade/ADRESSMDB", adressen);
    }
    ASSERT_TRUE(QDir().rename(alt, neu));
    ASSERT_EQ(w.Start(neu), "");
    EXPECT_EQ(App().StammDBPfad(), neu + "/STD_SYS/VELUDAT32.MDB");
    EXPECT_EQ(App().ProjektDBPfad(), neu + "/Projekte/00000001.PRO/Velupro32.mdb");
    EXPECT_EQ(App().Umgebung().PfadVonEinstellung("VELUVORLAGE", ""), neu + "/STD_SYS/VELUVOR32.MDB");
    EXPECT_EQ(App().Umgebung().PfadVonEinstellung("ADRESSMDB", ""), adressen);
}

// Three clerks starting for the first time at the same moment on a new office: each start's copies and
// project list go under names of its own, and whoever finds what another put in place meanwhile uses it.
TEST(BueroOrt, ThreeFirstStartsAtOnceSetUpOneOfficeThatAllThreeUse) {
    Buerowelt w;
    for (const std::string wann : {"anlegen", "umbenennen", "einsetzen", "eintragen"}) {
        SCOPED_TRACE(wann);
        const QString buero = w.tmp.path() + "/buero-" + QString::fromStdString(wann);
        std::vector<QString> fehler(3);
        // The next clerk's first start runs whole while this one waits between two steps.
        std::function<bool(size_t)> start = [&](size_t i) {
            bool weiter = i + 1 < fehler.size();
            return velu::RichteBueroEin(buero, w.daten, &fehler[i], [&, i](const char* schritt) {
                if (weiter && schritt == wann) {
                    weiter = false;
                    start(i + 1);
                }
            });
        };
        start(0);
        EXPECT_EQ(QStringList(fehler.begin(), fehler.end()).join('|').toStdString(), "||");
        EXPECT_EQ(Buerowelt::Projekte(buero), QStringList{"00000001"});
        EXPECT_EQ(velu::test::SortedNames(Fs(buero + "/STD_SYS")),
                  (std::vector<std::string>{"VELUDAT32.MDB", "VELUVOR32.MDB"}));
        EXPECT_EQ(velu::test::SortedNames(Fs(buero + "/Projekte")),
                  (std::vector<std::string>{"00000001.PRO", "Projekte.mdb", "Projekte.mdb.lck"}));
        EXPECT_EQ(w.Start(buero), "");
        EXPECT_EQ(App().ProjektDBPfad(), buero + "/Projekte/00000001.PRO/Velupro32.mdb");
    }
}

// A start never makes a new office silently in place of the one the clerk named in VELUNTA_HOME.
TEST(BueroOrt, ANamedOfficeThatCannotBeUsedOrIsMissingIsNotMadeSilently) {
    Buerowelt w;
    auto start = [&](const QByteArray& name, velu::forms::MessageBoxScript& script) {
        qputenv("VELUNTA_HOME", name);
        App().Reset();
        App().SetEinstellungen(std::make_shared<velu::settings::SettingsStore>(w.tmp.path() + "/heim.ini"));
        velu::StartOptionen opt;
        velu::BueroAusUmgebung(opt);
        opt.programmDaten = w.daten;
        opt.laufzeitOrdner = w.tmp.path();
        opt.fstab = w.daten + "/fstab";
        std::unique_ptr<QLockFile> lock;
        const velu::StartErgebnis e = velu::Main(opt, lock);
        qunsetenv("VELUNTA_HOME");
        return e;
    };
    const std::vector<std::string> nurProgramm{"programm"};

    // A Latin-1 name from an old server: refused, nothing made beside it.
    {
        velu::forms::MessageBoxScript script;
        EXPECT_EQ(start(QFile::encodeName(w.tmp.path()) + "/B\xFCro", script),
                  velu::StartErgebnis::BueroFehler);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.LastText(),
                  "Der Datenordner '" + w.tmp.path() +
                      "/B\\xFCro' aus VELUNTA_HOME hat einen Namen, der kein "
                      "gültiges UTF-8 ist (in der Schreibweise älterer Systeme '" +
                      w.tmp.path() +
                      "/Büro'). Das Programm kann ihn so nicht verwenden; es wurde kein Datenordner angelegt "
                      "oder geöffnet. Bitte benennen Sie den Ordner um und setzen Sie VELUNTA_HOME auf den "
                      "neuen Namen.");
        EXPECT_EQ(velu::test::SortedNames(Fs(w.tmp.path())), nurProgramm);
    }
    // A folder that is not there (a share not mounted): made only when the clerk agrees.
    const QString fehlt = w.tmp.path() + "/Freigabe/Büro";
    const QString frage =
        "Der Datenordner " + fehlt +
        " aus VELUNTA_HOME ist nicht vorhanden. Ist vielleicht das Laufwerk oder die Freigabe "
        "des Büros nicht verbunden?\n\nSoll der Ordner neu angelegt werden? Er erhält ein "
        "neues, leeres Büro mit einem Demoprojekt.";
    {
        velu::forms::MessageBoxScript script({velu::forms::MsgResult::No});
        EXPECT_EQ(start(fehlt.toUtf8(), script), velu::StartErgebnis::BueroFehler);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].text, frage);
        EXPECT_EQ(script.Shown()[0].buttons, velu::forms::MsgButtons::YesNo);
        EXPECT_EQ(script.Shown()[0].defaultButton, 1);
        EXPECT_EQ(velu::test::SortedNames(Fs(w.tmp.path())), nurProgramm);
    }
    {
        velu::forms::MessageBoxScript script({velu::forms::MsgResult::Yes});
        EXPECT_EQ(start(fehlt.toUtf8(), script), velu::StartErgebnis::Laeuft);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].text, frage);
        EXPECT_EQ(App().ProjektDBPfad(), fehlt + "/Projekte/00000001.PRO/Velupro32.mdb");
    }
    // The empty mount point of a share not mounted now: asked as well.
    const QString punkt = w.tmp.path() + "/mnt/Büro Freigabe";
    ASSERT_TRUE(QDir().mkpath(punkt));
    {
        QFile fstab(w.daten + "/fstab");
        ASSERT_TRUE(fstab.open(QIODevice::WriteOnly));
        fstab.write("# Büro\n//server/buero " + QString(punkt).replace(" ", "\\040").toUtf8() +
                    " cifs noauto,user 0 0\n");
    }
    {
        velu::forms::MessageBoxScript script({velu::forms::MsgResult::No});
        EXPECT_EQ(start(punkt.toUtf8(), script), velu::StartErgebnis::BueroFehler);
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.LastText(),
                  "Der Datenordner " + punkt +
                      " aus VELUNTA_HOME ist leer: das Laufwerk oder die Freigabe, die dort "
                      "eingehängt wird, ist nicht verbunden.\n\nSoll dort trotzdem ein neues, "
                      "leeres Büro mit einem Demoprojekt angelegt werden? Sobald die Freigabe "
                      "verbunden ist, ist es nicht mehr zu sehen.");
        EXPECT_TRUE(
            QDir(punkt).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    }
    // The office made there, and an existing empty folder fstab does not name, start without a word.
    const QString leer = w.tmp.path() + "/leer";
    ASSERT_TRUE(QDir().mkpath(leer));
    for (const QString& buero : {fehlt, leer}) {
        velu::forms::MessageBoxScript script;
        EXPECT_EQ(start(buero.toUtf8(), script), velu::StartErgebnis::Laeuft);
        EXPECT_EQ(script.Shown().size(), 0u) << script.LastText().toStdString();
        EXPECT_EQ(App().ProjektDBPfad(), buero + "/Projekte/00000001.PRO/Velupro32.mdb");
    }
}
