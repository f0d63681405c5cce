/*
 * Tests restoring backups through the restore dialog (DaSiin), the number dialog (DaSiinPro) and
 * the engine (Datensicherung), all working on the temporary office the DaSiTest fixture builds.
 * Each test first gets an archive. It comes from the engine's own backup (CallSicherung), from
 * WriteArchive with hand-picked members, or from zip bytes written directly. The test then changes
 * the data, restores, and compares the boxes MessageBoxScript recorded with snapshots or raw bytes
 * of the office and the system folder. The engine's replaceable steps inject full disks,
 * concurrent co-workers and vanishing files at chosen points: schreiben, freierPlatz,
 * nachDemEntpacken, nachDerFrage, zwischenDenSchritten and ohneAustausch. A refused restore must
 * leave the data exactly as it was, and a successful one must bring back what the backup held.
 */
#include "AltProjekt.h"
#include "DaSiFixture.h"
#include "Deklarationen.h"
#include "WorkFolderNames.h"

#include "core/DaSiin.h"
#include "core/DaSiinPro.h"
#include "core/Datensicherung.h"
#include "core/Migration.h"
#include "platform/archive/ZipArchive.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/ToolBand.h"
#include "platform/outside/Adressbuch.h"
#include "platform/outside/ProjektListe.h"
#include "platform/outside/Serienbriefe.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>

#include "platform/settings/SettingsStore.h"

#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dasi_test;
using velu::forms::MessageBoxScript;
using velu::forms::MsgButtons;
using velu::forms::MsgResult;

namespace {

// Start of the message for an archive that cannot be read at all; tests compare with startsWith
// because a cause may follow it.
const QString Unlesbar = "Die Datensicherung konnte nicht erfolgreich zurückgelesen werden.";

// Fixture helpers shared by every test below; the fields u, archiv, projekt, root and sys and the
// helpers Liste(), Sys() and Vorgabe() come from DaSiTest.
class RestoreTest : public DaSiTest {
public:
    // Writes data set nummer to archiv: in these tests 1 is the current project, 2 all projects, 3
    // the tables, 4 the serial letters and 5 the address book. The empty script records every box,
    // so a failed backup reports its last message.
    void Backup(int nummer) {
        MessageBoxScript script;
        velu::Datensicherung engine(u, Sys());
        ASSERT_TRUE(engine.CallSicherung(nummer, archiv)) << script.LastText().toStdString();
    }
    // The creation stamp as the archive's info gives it, the same text the questions quote; it
    // dereferences the info, so call it only while archiv holds a readable archive.
    QString Datum() const {
        return QString::fromStdString(velu::archive::ReadInfo(archiv.toStdString())->created);
    }
    // The row of the project list for nummer, "" when there is none.
    std::string Eintrag(const std::string& nummer) {
        // Opens the project list afresh on each call so that rows a restore just wrote or left out
        // are seen.
        auto db = velu::db::Database::Open(Liste());
        const velu::db::Value nr = nummer;
        auto rs = db->OpenRecordset("SELECT PRBZ FROM PROJEKT WHERE PrNr = ?", velu::db::Params().Add(nr));
        // The "=" prefix keeps a row with an empty name apart from no row at all.
        return rs.Empty() ? "" : "=" + rs.GetText("PRBZ");
    }
    // Changes made after a backup: a row in project 7's database and a new project 9 folder. A
    // restore of all projects must take both back, which the snapshot comparisons check.
    void Veraendern() {
        auto db = velu::db::Database::Open(projekt / "Velupro32.mdb");
        db->Execute("INSERT INTO Daten (Text) VALUES ('nach der Sicherung')");
        // Several loops remove 00000009.PRO at the end of each case, so that every call here
        // starts from the same folder set.
        MakeDb(root / "office/Projekte/00000009.PRO/Velupro32.mdb", "Projekt", 1);
    }
    fs::path Office() const { return root / "office"; }
};

// Drives DaSiinPro as a user would: new number and name, then OK.
std::function<void(velu::DaSiinPro&)> Eingabe(QString nummer, QString name) {
    // Captured by value because the returned function is called later, inside the dialog, after
    // the arguments are gone. XtraText1_0 is the number field and XtraText1_1 the name field.
    return [=](velu::DaSiinPro& d) {
        d.findChild<QLineEdit*>("XtraText1_0")->setText(nummer);
        d.findChild<QLineEdit*>("XtraText1_1")->setText(name);
        d.Band().Click("OK");
    };
}

// Restores project 7's backup under the new number 44. The number dialog must show the backup's
// own number and name, and two boxes must follow: the confirmation and the report. Afterwards
// project 44 is a copy of 7 and both are registered.
TEST_F(RestoreTest, ProjectRestoredUnderNewNumberAndRegistered) {
    Backup(1);
    velu::DaSiin form(u, Sys());
    EXPECT_EQ(form.windowTitle(), "Datensicherung zurücklesen");
    // Only mode 1 gets the archive; any other mode returns an empty path.
    form.SetDateiDialog([&](QWidget*, int modus) { return modus == 1 ? archiv : QString(); });
    QString gezeigt;
    form.SetProjektDialog([&](velu::DaSiinPro& d) {
        // Records what the number dialog shows before the fields are filled in.
        gezeigt =
            d.findChild<QLabel*>("LabelNummer")->text() + "/" + d.findChild<QLabel*>("LabelName")->text();
        Eingabe("44", "Kopie Kita")(d);
    });
    // Answers in the order the boxes come: OK to the confirmation, OK to the report.
    MessageBoxScript script({MsgResult::OK, MsgResult::OK});
    // LW chooses the archive through the file dialog, and OK then starts the restore.
    form.Band().Click("LW");
    form.Band().Click("OK");
    // The backup's number shows padded to eight digits, as the descriptor stores it.
    EXPECT_EQ(gezeigt, "00000007/Neubau Kita");
    ASSERT_EQ(script.Shown().size(), 2u);
    const auto& frage = script.Shown()[0];
    // The confirmation names the target number padded to eight digits, "44" → "00000044", and
    // quotes the archive's stamp as Datum() reads it.
    EXPECT_EQ(frage.text,
              "Sie wollen das Projekt 00000044 mit der Datensicherung vom " + Datum() +
                  "\nüberschreiben. Alle nach der Sicherung gemachten Änderungen werden gelöscht\n\n"
                  "Sind Sie da wirklich sicher");
    EXPECT_EQ(frage.title, "Zurückschreiben von Projekt 00000044");
    EXPECT_EQ(frage.buttons, MsgButtons::OKCancel);
    EXPECT_EQ(frage.defaultButton, 1);
    EXPECT_EQ(script.Shown()[1].text, "Die Datensicherung wurde erfolgreich zurückgelesen.");

    const fs::path neu = root / "office/Projekte/00000044.PRO";
    // The archive came from project 7, so the new folder must hold the same database rows and the
    // same Prodat bytes.
    EXPECT_EQ(Dump(neu / "Velupro32.mdb"), Dump(projekt / "Velupro32.mdb"));
    EXPECT_EQ(ReadFile(neu / "Prodat"), ReadFile(projekt / "Prodat"));
    EXPECT_EQ(Eintrag("00000044"), "=Kopie Kita");
    // The source project's row stays as it was.
    EXPECT_EQ(Eintrag("00000007"), "=Neubau Kita");
}

// A project whose name holds a line break (stored before the fields kept them out), a degree sign or a
// percent sign is backed up with a description that reads back whole, and restored under its whole name
// after the question that names the backup's date; the archive of an older program, which wrote every name
// as it was, still reads.
TEST_F(RestoreTest, AProjectNameReadsBackWholeFromItsBackup) {
    // Each case is a project name and either the descriptor this program must write for it or one
    // an older program wrote.
    struct Fall {
        const char* name;
        const char* alt; // the description an older program wrote; empty: this program backs up
        const char* beschreibung;
    } faelle[] = {
        {"Kita Nord\nBauteil B", "", "PROJEKT°00000007°°Kita Nord%0ABauteil B"},
        {"Kita Nord\r\nBauteil B", "", "PROJEKT°00000007°°Kita Nord%0D%0ABauteil B"},
        {"Kühlhaus -18°C, 50 %", "", "PROJEKT°00000007°°Kühlhaus -18%C2%B0C, 50 %25"},
        {"Neubau Kita", "", "PROJEKT°00000007°Neubau Kita"},
        {"Anbau 20%-Zuschlag %0A", "PROJEKT°00000007°Anbau 20%-Zuschlag %0A", ""},
    };
    // Each case restores under its own new number: ++neu gives 44 to 48, so no case meets an
    // earlier case's project.
    int neu = 43;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const QString name = QString::fromUtf8(f.name);
        const QString nummer = QString::number(++neu);
        if (*f.alt) {
            // For the older program's archive the project's database is copied under another name
            // and packed as Velupro32.mdb, with the descriptor written by hand.
            const fs::path db = root / "alt.mdb";
            fs::copy_file(projekt / "Velupro32.mdb", db, fs::copy_options::overwrite_existing);
            ASSERT_EQ(velu::archive::WriteArchive(archiv.toStdString(), {f.alt, "05.12.2026 17:30:00"},
                                                  {{"Velupro32.mdb", db}}),
                      "");
        } else {
            // The backup takes its description from u.name, so setting it here decides what the
            // descriptor holds.
            u.name = name;
            Backup(1);
            EXPECT_EQ(velu::archive::ReadInfo(archiv.toStdString())->descriptor, f.beschreibung);
        }
        // Both routes must leave a stamp of the form dd.mm.yyyy hh:mm:ss, because the question
        // quotes it.
        ASSERT_TRUE(Datum().contains(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$")))
            << Datum().toStdString();
        velu::DaSiin form(u, Sys());
        form.SetDateiDialog([&](QWidget*, int modus) { return modus == 1 ? archiv : QString(); });
        QString gezeigt;
        form.SetProjektDialog([&](velu::DaSiinPro& d) {
            gezeigt = d.findChild<QLabel*>("LabelName")->text();
            d.findChild<QLineEdit*>("XtraText1_0")->setText(nummer);
            d.Band().Click("OK");
        });
        MessageBoxScript script({MsgResult::OK, MsgResult::OK});
        form.Band().Click("LW");
        form.Band().Click("OK");
        // The number dialog shows the decoded name, line breaks and signs included.
        EXPECT_EQ(gezeigt, name);
        ASSERT_EQ(script.Shown().size(), 2u) << script.LastText().toStdString();
        // "000000" plus the two-digit number gives the eight-digit form, for example "000000" +
        // "44" → "00000044".
        EXPECT_TRUE(script.Shown()[0].text.startsWith("Sie wollen das Projekt 000000" + nummer +
                                                      " mit der Datensicherung vom " + Datum() +
                                                      "\nüberschreiben."))
            << script.Shown()[0].text.toStdString();
        EXPECT_EQ(script.Shown()[1].text, "Die Datensicherung wurde erfolgreich zurückgelesen.");
        // The list row for the new number holds the whole decoded name.
        EXPECT_EQ(Eintrag("000000" + nummer.toStdString()), "=" + name.toStdString());
    }
}

// Backs up the current project through the backup dialog into the default file, with no file
// dialog, and restores it over project 7 from the restore dialog, which offers that same file.
TEST_F(RestoreTest, CurrentProjectBackedUpAndRestoredThroughTheDialogsTools) {
    const std::string vorher = Dump(projekt / "Velupro32.mdb");
    {
        velu::DaSiOut aus(u, Sys());
        // Both dialogs must use the default path here, so any call of the file dialog fails the
        // test.
        aus.SetDateiDialog([](QWidget*, int) -> QString {
            ADD_FAILURE() << "file dialog not expected";
            return {};
        });
        // Option1_0 selects the current project as the data set.
        aus.findChild<QRadioButton*>("Option1_0")->setChecked(true);
        MessageBoxScript script;
        aus.Band().Click("OK");
        ASSERT_TRUE(fs::exists(Vorgabe())) << script.LastText().toStdString();
        // The current project's descriptor is the plain form, since "Neubau Kita" needs no
        // encoding.
        EXPECT_EQ(velu::archive::ReadInfo(Vorgabe().string())->descriptor, "PROJEKT°00000007°Neubau Kita");
    }
    Veraendern();
    ASSERT_NE(Dump(projekt / "Velupro32.mdb"), vorher);

    velu::DaSiin ein(u, Sys());
    // The restore dialog shows the default archive path in Label3 before anything is chosen.
    EXPECT_EQ(ein.findChild<QLabel*>("Label3")->text().toStdString(), Vorgabe().string());
    ein.SetDateiDialog([](QWidget*, int) -> QString {
        ADD_FAILURE() << "file dialog not expected";
        return {};
    });
    // Number 7 already exists, so the number dialog asks whether to overwrite it; Yes answers that
    // question.
    ein.SetProjektDialog(Eingabe("7", "Neubau Kita"));
    // Overwrite the existing project, confirm, and the archiver's report.
    MessageBoxScript script({MsgResult::Yes, MsgResult::OK, MsgResult::OK});
    ein.Band().Click("OK");
    // Three boxes: the overwrite question, the confirmation, the report.
    ASSERT_EQ(script.Shown().size(), 3u) << script.LastText().toStdString();
    EXPECT_TRUE(
        script.Shown()[1].text.startsWith("Sie wollen das Projekt 00000007 mit der Datensicherung vom "));
    // The project database is back to its state before Veraendern.
    EXPECT_EQ(Dump(projekt / "Velupro32.mdb"), vorher);
    EXPECT_EQ(Eintrag("00000007"), "=Neubau Kita");
}

// Backs up all projects, changes them, restores through the engine alone and requires the office
// to equal its state before the backup. This also removes project 9, which Veraendern added.
TEST_F(RestoreTest, AllProjectsComeBackAsBackedUp) {
    const std::string vorher = Snapshot(Office());
    Backup(2);
    Veraendern();
    ASSERT_NE(Snapshot(Office()), vorher);
    MessageBoxScript script({MsgResult::OK, MsgResult::OK});
    velu::Datensicherung engine(u, Sys());
    // An all-projects restore needs no number, so no project chooser is passed.
    ASSERT_TRUE(engine.SicherungBack(archiv, "Datensicherung zurücklesen", {}))
        << script.LastText().toStdString();
    EXPECT_EQ(script.Shown()[0].text,
              "Sie wollen die gesamten Projete mit der Datensicherung vom " + Datum() +
                  "\nüberschreiben. Alle nach der Sicherung gemachten Änderungen werden "
                  "gelöscht\n\nSind Sie da wirklich sicher");
    // The question's title names all projects instead of one number.
    EXPECT_EQ(script.Shown()[0].title, "Zurückschreiben aller Projekte");
    EXPECT_EQ(Snapshot(Office()), vorher);
}

// Each case prepares a bad archive or a hindrance, runs the engine's restore and requires it to
// fail with its message, leave the office as the snapshot shows, and leave nothing at root/x.
TEST_F(RestoreTest, FailuresLeaveTheDataAsItWas) {
    struct Case {
        const char* name;
        std::function<void(RestoreTest&)> prepare; // makes the archive and whatever else the case needs
        QString message;                           // start of the message shown last
    };
    const std::vector<Case> cases = {
        {"corrupt archive",
         [](RestoreTest& t) { std::ofstream(t.archiv.toStdString(), std::ios::binary) << "PK\3\4kaputt"; },
         Unlesbar},
        {"entry leaving the folder",
         [](RestoreTest& t) {
             // The member zz/x is renamed in place to ../x, which has the same length, so all
             // offsets stay valid. Both copies of the name are replaced: the one in the local
             // header and the one in the central directory.
             std::ofstream(t.root / "x") << "boese";
             // Our writer refuses such names, so the entry is renamed in the finished file.
             velu::archive::WriteArchive(t.archiv.toStdString(), {"ALLEPROJEKE", "01.01.2026 00:00:00"},
                                         {{"Projekte.mdb", t.Liste()}, {"zz/x", t.root / "x"}});
             std::string bytes = ReadFile(t.archiv.toStdString());
             for (size_t at; (at = bytes.find("zz/x")) != std::string::npos;)
                 bytes.replace(at, 4, "../x");
             std::ofstream(t.archiv.toStdString(), std::ios::binary) << bytes;
             // The source file is removed, so if root/x exists after the restore, the restore must
             // have written it.
             fs::remove(t.root / "x");
         },
         "Die Datensicherung konnte nicht zurückgelesen werden."},
        {"damaged database",
         [](RestoreTest& t) {
             std::ofstream(t.root / "kaputt.mdb") << "keine Datenbank";
             // A member at the project database's place whose content is text, not a database.
             velu::archive::WriteArchive(
                 t.archiv.toStdString(), {"ALLEPROJEKE", "01.01.2026 00:00:00"},
                 {{"Projekte.mdb", t.Liste()}, {"00000007.PRO/Velupro32.mdb", t.root / "kaputt.mdb"}});
         },
         "Die Datensicherung konnte nicht zurückgelesen werden."},
        {"database in use", [](RestoreTest& t) { t.Backup(2); },
         "Die Datensicherung konnte nicht zurückgelesen werden."},
        {"failure after unpacking", [](RestoreTest& t) { t.Backup(2); },
         "Die Datensicherung konnte nicht zurückgelesen werden.\nTestfehler"},
        {"foreign descriptor",
         [](RestoreTest& t) {
             velu::archive::WriteArchive(t.archiv.toStdString(), {"IRGENDWAS", "x"},
                                         {{"Prodat", t.projekt / "Prodat"}});
         },
         "Die angegebene Datei ist keine gültige Datensicherung"},
    };
    for (const auto& c : cases) {
        // Each case starts without the previous case's archive.
        fs::remove(archiv.toStdString());
        c.prepare(*this);
        // Veraendern runs before the snapshot, so the refused restore is measured against the
        // changed data, not the backed-up data.
        Veraendern();
        const std::string vorher = Snapshot(Office());
        std::unique_ptr<velu::db::Database> belegt;
        // An open connection to project 7's database for the whole restore.
        if (std::string(c.name) == "database in use")
            belegt = velu::db::Database::Open(projekt / "Velupro32.mdb");
        velu::Datensicherung engine(u, Sys());
        if (std::string(c.name) == "failure after unpacking")
            engine.nachDemEntpacken = [](const QString&) { return std::string("Testfehler"); };
        MessageBoxScript script({MsgResult::OK, MsgResult::OK});
        EXPECT_FALSE(engine.SicherungBack(archiv, "Datensicherung zurücklesen", {})) << c.name;
        EXPECT_TRUE(script.LastText().startsWith(c.message))
            << c.name << ": " << script.LastText().toStdString();
        // The connection is closed before the office is compared.
        belegt.reset();
        EXPECT_EQ(Snapshot(Office()), vorher) << c.name;
        EXPECT_FALSE(fs::exists(root / "x")) << c.name;
        // Removes project 9 so the next case's Veraendern makes it anew.
        fs::remove_all(root / "office/Projekte/00000009.PRO");
    }
}

// Three ways a restore under number 44 can stop early: Cancel at the final confirmation, a failure
// after unpacking, and EXIT in the number dialog. None may register number 44 or change the
// office.
TEST_F(RestoreTest, RegistrationOnlyAfterASuccessfulRestore) {
    Backup(1);
    const std::string vorher = Snapshot(Office());
    {
        // Cancel at the final confirmation.
        velu::DaSiin form(u, Sys());
        form.SetDateiDialog([&](QWidget*, int) { return archiv; });
        form.SetProjektDialog(Eingabe("44", "Kopie"));
        // Only the confirmation is asked; Cancel ends it with that one box.
        MessageBoxScript script({MsgResult::Cancel});
        form.Band().Click("OK");
        EXPECT_EQ(script.Shown().size(), 1u);
    }
    {
        // A failure after unpacking.
        velu::DaSiin form(u, Sys());
        form.SetDateiDialog([&](QWidget*, int) { return archiv; });
        form.SetProjektDialog(Eingabe("44", "Kopie"));
        // Engine() gives the form's own engine, so the step is replaced before OK starts the
        // restore.
        form.Engine().nachDemEntpacken = [](const QString&) { return std::string("Testfehler"); };
        MessageBoxScript script({MsgResult::OK, MsgResult::OK});
        form.Band().Click("OK");
        EXPECT_TRUE(script.LastText().contains("Testfehler"));
    }
    {
        // EXIT of the project dialog.
        velu::DaSiin form(u, Sys());
        form.SetDateiDialog([&](QWidget*, int) { return archiv; });
        // Leaving the number dialog shows no box at all.
        form.SetProjektDialog([](velu::DaSiinPro& d) { d.Band().Click("EXIT"); });
        MessageBoxScript script;
        form.Band().Click("OK");
        EXPECT_TRUE(script.Shown().empty());
    }
    EXPECT_EQ(Eintrag("00000044"), "");
    EXPECT_EQ(Snapshot(Office()), vorher);
}

// DaSiinPro on its own, with project 7 already in the office. Yes keeps the target folder and
// closes the dialog; No leaves the dialog open with no target so another number can be typed;
// Cancel closes it and reports abbruch.
TEST_F(RestoreTest, ExistingProjectYesNoCancel) {
    struct Case {
        MsgResult answer;
        // visible is whether the dialog stays open; abbruch, ueberschreiben and hatZiel are what
        // GetZiel must report.
        bool visible, abbruch, ueberschreiben, hatZiel;
    };
    // The target is the existing project folder, with the number padded: "7" → "00000007.PRO".
    const QString folder = u.projekte + "00000007.PRO";
    for (const Case& c :
         {Case{MsgResult::Yes, false, false, true, true}, Case{MsgResult::No, true, false, false, false},
          Case{MsgResult::Cancel, false, true, false, false}}) {
        velu::DaSiinPro d(u);
        EXPECT_EQ(d.windowTitle(), "Projekt zurücklesen");
        bool fehler = true;
        // The descriptor's fourth field is the backup's date, which the question quotes. fehler
        // starts true, so the check proves the call clears it.
        d.MakeConections("PROJEKT°7°Neubau Kita°05.12.2026 17:30:00", fehler);
        ASSERT_FALSE(fehler);
        d.show();
        MessageBoxScript script({c.answer});
        d.Band().Click("OK");
        ASSERT_EQ(script.Shown().size(), 1u);
        EXPECT_EQ(script.Shown()[0].text, "Das Projekt 00000007 ist schon vorhanden. Soll es mit der "
                                          "\nDatensicherung vom 05.12.2026 17:30:00 "
                                          "überschrieben werden\nAlle nach der Sicherung gemachten "
                                          "Änderungen werden gelöscht\n\nSind Sie da "
                                          "wirklich sicher");
        EXPECT_EQ(script.Shown()[0].title, "Projekt zurücklesen");
        EXPECT_EQ(script.Shown()[0].buttons, MsgButtons::YesNoCancel);
        // The default button of the Yes/No/Cancel question is index 2.
        EXPECT_EQ(script.Shown()[0].defaultButton, 2);
        EXPECT_EQ(d.isVisible(), c.visible);
        bool abbruch = false, ueber = false;
        QString ziel;
        d.GetZiel(abbruch, ueber, ziel);
        EXPECT_EQ(abbruch, c.abbruch);
        EXPECT_EQ(ueber, c.ueberschreiben);
        EXPECT_EQ(ziel, c.hatZiel ? folder : QString());
        // The number is padded whatever the answer was.
        EXPECT_EQ(d.Nummer(), "00000007");
    }
}

// Only 1 to 8 digits give a target, padded to eight, as in "44" → "00000044.PRO". Letters, a path,
// an empty field or a space give no target; the dialog stays open and says why.
TEST_F(RestoreTest, ProjectNumberMustBeDigits) {
    const std::vector<std::pair<QString, QString>> cases = {{"44", u.projekte + "00000044.PRO"},
                                                            {"12345678", u.projekte + "12345678.PRO"},
                                                            {"4a", ""},
                                                            {"../../x", ""},
                                                            {"", ""},
                                                            {"4 4", ""}};
    for (const auto& [eingabe, ziel] : cases) {
        velu::DaSiinPro d(u);
        bool fehler = true;
        d.MakeConections("PROJEKT°7°Kita°05.12.2026", fehler);
        d.findChild<QLineEdit*>("XtraText1_0")->setText(eingabe);
        d.show();
        MessageBoxScript script;
        d.Band().Click("OK");
        // Both are set to true first, so GetZiel must set abbruch to false itself.
        bool abbruch = true, ueber = true;
        QString z;
        d.GetZiel(abbruch, ueber, z);
        EXPECT_EQ(z, ziel) << eingabe.toStdString();
        EXPECT_FALSE(abbruch);
        // The dialog closes only when a target was found.
        EXPECT_EQ(d.isVisible(), ziel.isEmpty()) << eingabe.toStdString();
        if (ziel.isEmpty()) {
            EXPECT_EQ(script.LastText(), "Die Projektnummer muss aus 1 bis 8 Ziffern bestehen.");
        }
    }
    // A descriptor without the date is no backup of a project.
    velu::DaSiinPro d(u);
    // Set to false first, so the call must set it for a descriptor without its date field.
    bool fehler = false;
    d.MakeConections("PROJEKT°7°Kita", fehler);
    EXPECT_TRUE(fehler);
}

// A tables archive with member names in any case. veludat32.mdb must replace sys/VELUDAT32.MDB,
// and Veluvor32.Mdb must go to the path configured under VELUVORLAGE, not to sys. No staged ".neu"
// copy and no ".alt" name may stay in sys afterwards.
TEST_F(RestoreTest, TablesGoToTheirConfiguredPathsWhateverTheCase) {
    const fs::path vorlage = root / "vorlagen/Vorlage.mdb";
    MakeDb(vorlage, "Vorlage", 1);
    // The template database is configured outside sys, so the test can tell the configured path
    // from the default one.
    u.pfade["VELUVORLAGE"] = QString::fromStdString(vorlage.string());
    MakeDb(root / "neu/a.mdb", "Stamm", 7);
    MakeDb(root / "neu/b.mdb", "Vorlage", 9);
    ASSERT_EQ(velu::archive::WriteArchive(
                  archiv.toStdString(), {"VELUDATEN°VELUVORLAGE", "01.01.2026 00:00:00"},
                  {{"veludat32.mdb", root / "neu/a.mdb"}, {"Veluvor32.Mdb", root / "neu/b.mdb"}}),
              "");
    MessageBoxScript script({MsgResult::OK, MsgResult::OK});
    velu::Datensicherung engine(u, Sys());
    ASSERT_TRUE(engine.SicherungBack(archiv, "Datensicherung zurücklesen", {}))
        << script.LastText().toStdString();
    EXPECT_EQ(script.Shown()[0].title, "Zurückschreiben der HOAI - Tabellen und Vorlagen");
    EXPECT_TRUE(script.Shown()[0].text.startsWith("Sie wollen Die HOAI - Tabellen und Vorlagen  mit der"));
    EXPECT_EQ(Dump(sys / "VELUDAT32.MDB"), Dump(root / "neu/a.mdb"));
    EXPECT_EQ(Dump(vorlage), Dump(root / "neu/b.mdb"));
    EXPECT_FALSE(fs::exists(sys / "VELUVOR32.MDB.neu"));
    for (const auto& e : fs::directory_iterator(sys))
        EXPECT_EQ(e.path().string().find(".alt"), std::string::npos) << e.path();
}

} // namespace

namespace {

// A project database packed in the master database's place is refused by its kind, and the system
// folder stays as it was.
TEST_F(RestoreTest, DatabaseOfTheWrongKindIsRefused) {
    MakeDb(root / "neu/a.mdb", "Projekt", 7); // a project database where the master database belongs
    MakeDb(root / "neu/b.mdb", "Vorlage", 9);
    ASSERT_EQ(velu::archive::WriteArchive(
                  archiv.toStdString(), {"VELUDATEN°VELUVORLAGE", "01.01.2026 00:00:00"},
                  {{"VELUDAT32.MDB", root / "neu/a.mdb"}, {"VELUVOR32.MDB", root / "neu/b.mdb"}}),
              "");
    const std::string vorher = Snapshot(sys);
    MessageBoxScript script({MsgResult::OK, MsgResult::OK});
    velu::Datensicherung engine(u, Sys());
    EXPECT_FALSE(engine.SicherungBack(archiv, "Datensicherung zurücklesen", {}));
    EXPECT_TRUE(script.LastText().contains("keine Datenbank dieses Programms"))
        << script.LastText().toStdString();
    EXPECT_EQ(Snapshot(sys), vorher);
}

} // namespace

namespace {

// Archives that lack what their data set needs, restored through the dialog as a user would: each is refused
// with its reason and leaves the office as it was, byte for byte.
TEST_F(RestoreTest, ArchiveLackingItsDataSetChangesNothing) {
    // Source files for the archives: a project database, a text, a non-database and a copy of the
    // project list.
    const fs::path quelle = root / "quelle";
    MakeDb(quelle / "projekt.mdb", "Projekt", 4);
    fs::create_directories(quelle);
    std::ofstream(quelle / "text") << "nur ein Text";
    std::ofstream(quelle / "kaputt") << "keine Datenbank";
    fs::copy_file(Liste(), quelle / "liste.mdb");
    struct Case {
        const char* name;
        std::string descriptor;
        // Each pair is a member name and the file under quelle packed under it.
        std::vector<std::pair<std::string, std::string>> entries; // name in the archive, file in quelle
        bool projektDialog;                                       // asked for the number first
        // frueh cases are refused with a single box, before any question.
        bool frueh;                                               // refused before any question
        QString message;                                          // contained in the last message
    };
    // The descriptor of project 7's backup. Project cases need Velupro32.mdb at the archive's top
    // level, and all-projects cases need Projekte.mdb.
    const std::string projekt = "PROJEKT°00000007°Neubau Kita";
    const QString ohneDb = "Die Datensicherung enthält die Datei Velupro32.mdb nicht.";
    const QString ohneListe = "Die Datensicherung enthält die Datei Projekte.mdb nicht.";
    const std::vector<Case> cases = {
        {"project, no entries", projekt, {}, false, true, ohneDb},
        {"project, a text file only", projekt, {{"liesmich.txt", "text"}}, false, true, ohneDb},
        {"project, Prodat only", projekt, {{"Prodat", "text"}}, false, true, ohneDb},
        {"project, database in a sub-folder",
         projekt,
         {{"x/Velupro32.mdb", "projekt.mdb"}},
         false,
         true,
         ohneDb},
        {"all projects, no entries", "ALLEPROJEKE", {}, false, true, ohneListe},
        {"all projects, no project list",
         "ALLEPROJEKE",
         {{"00000007.PRO/Velupro32.mdb", "projekt.mdb"}},
         false,
         true,
         ohneListe},
        {"all projects, a project folder without database or project data",
         "ALLEPROJEKE",
         {{"Projekte.mdb", "liste.mdb"},
          {"00000007.PRO/Velupro32.mdb", "projekt.mdb"},
          {"00000009.pro/liesmich.txt", "text"}},
         false,
         true,
         "Die Datensicherung enthält im Ordner 00000009.pro weder die Datei Velupro32.mdb noch Prodat."},
        {"all projects, the list is no project list",
         "ALLEPROJEKE",
         {{"Projekte.mdb", "projekt.mdb"}, {"00000007.PRO/Velupro32.mdb", "projekt.mdb"}},
         false,
         false,
         "Die Datenbank Projekte.mdb ist keine Projektliste."},
        {"project, damaged database in capitals",
         projekt,
         {{"VELUPRO32.MDB", "kaputt"}},
         true,
         false,
         "Die Datenbank VELUPRO32.MDB ist keine gültige Datenbank."},
        {"serial letters without their file",
         "SERIENBRIEFE",
         {{"Serienbriefe.txt", "text"}},
         false,
         true,
         "Die Datensicherung enthält die Datei SERIENBRIEFE.MDB nicht."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(archiv.toStdString());
        // An archive carrying the descriptor and no members.
        if (c.entries.empty()) {
            EmptyArchive(archiv.toStdString(), c.descriptor);
        } else {
            std::vector<velu::archive::ArchiveFile> files;
            for (const auto& [name, datei] : c.entries)
                files.push_back({name, quelle / datei});
            ASSERT_EQ(velu::archive::WriteArchive(archiv.toStdString(), {c.descriptor, "01.01.2026 00:00:00"},
                                                  files),
                      "");
        }
        // Raw bytes, stricter than a snapshot of rows.
        const std::string vorher = Bytes(Office());
        velu::DaSiin form(u, Sys());
        form.SetDateiDialog([&](QWidget*, int) { return archiv; });
        bool gefragt = false;
        form.SetProjektDialog([&](velu::DaSiinPro& d) {
            gefragt = true;
            Eingabe("7", "Neubau Kita")(d);
        });
        // Overwrite the project, confirm, then the report.
        MessageBoxScript script;
        // Only where the number dialog is reached does project 7's overwrite question come first
        // and need Yes.
        if (c.projektDialog) script.Answer(MsgResult::Yes);
        script.Answer(MsgResult::OK);
        script.Answer(MsgResult::OK);
        form.Band().Click("LW");
        form.Band().Click("OK");
        EXPECT_EQ(gefragt, c.projektDialog);
        EXPECT_TRUE(script.LastText().contains(c.message)) << script.LastText().toStdString();
        EXPECT_NE(script.LastText(), "Die Datensicherung wurde erfolgreich zurückgelesen.");
        // Early refusals show exactly one box, and it is the unreadable-archive message with its
        // cause.
        if (c.frueh) {
            EXPECT_EQ(script.Shown().size(), 1u);
            EXPECT_TRUE(script.LastText().startsWith(Unlesbar));
        }
        EXPECT_EQ(Bytes(Office()), vorher);
    }
}

} // namespace

namespace {

// A full disk while unpacking, a disk too small for the archive, and a write refused by the system: each is
// reported as a failed write with its cause and file, never as a damaged archive, and leaves the office and
// the system folder byte for byte as before.
TEST_F(RestoreTest, FullDiskIsReportedAsSuchAndChangesNothing) {
    // Three real archives kept as bytes, so each case can write its archive back before restoring.
    Backup(2);
    const std::string allProjects = ReadFile(archiv.toStdString());
    Backup(3);
    const std::string tables = ReadFile(archiv.toStdString());
    Backup(1);
    const std::string project = ReadFile(archiv.toStdString());
    struct Case {
        const char* name;
        // A reference to one of the three strings above, which live until the end of the test.
        const std::string& archive;
        std::function<void(velu::Datensicherung&)> prepare;
        QString message;
        // Data sets 2 and 3 restore without the number dialog's overwrite question, so their cases
        // set this to false.
        bool projekt = true; // asks whether the existing project may be overwritten
    };
    // Makes a prepare step that replaces the engine's write with one that counts bytes and returns
    // ENOSPC once the total would pass the limit. With a limit of 1000, writes of 600 and 600 give
    // 0 and then ENOSPC. The counter is shared, so every copy of the write function adds to the
    // same total.
    auto vollNach = [](size_t bytes) {
        return [bytes](velu::Datensicherung& e) {
            auto geschrieben = std::make_shared<size_t>(0);
            e.schreiben = [bytes, geschrieben](int fd, const char* data, size_t len) {
                if (*geschrieben + len > bytes) return ENOSPC;
                *geschrieben += len;
                // The write returns 0 when all len bytes went out, otherwise errno, as the
                // engine's step expects.
                return ::write(fd, data, len) == static_cast<ssize_t>(len) ? 0 : errno;
            };
        };
    };
    // The message for ENOSPC, which each full-disk case must contain.
    const QString voll = "kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr frei.";
    const std::vector<Case> cases = {
        {"project, disk full", project, vollNach(1000), voll},
        {"all projects, disk full", allProjects, vollNach(70000), voll, false},
        {"tables, disk full", tables, vollNach(1000), voll, false},
        {"project, too little free space", project,
         [](velu::Datensicherung& e) {
             // The free-space check sees 4096 bytes, less than the archive needs, so it refuses
             // before unpacking.
             e.freierPlatz = [](const fs::path&) { return std::uintmax_t{4096}; };
         },
         "Auf dem Datenträger ist nicht genug Platz frei: Das Zurücklesen braucht "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // trunc drops the previous case's archive before the bytes are written.
        std::ofstream(archiv.toStdString(), std::ios::binary | std::ios::trunc) << c.archive;
        Veraendern();
        // Office and system folder together, since a tables restore writes to sys.
        const std::string vorher = Bytes(Office()) + Bytes(sys);
        velu::DaSiin form(u, Sys());
        form.SetDateiDialog([&](QWidget*, int) { return archiv; });
        form.SetProjektDialog(Eingabe("7", "Neubau Kita"));
        c.prepare(form.Engine());
        MessageBoxScript script;
        if (c.projekt) script.Answer(MsgResult::Yes);
        script.Answer(MsgResult::OK);
        script.Answer(MsgResult::OK);
        form.Band().Click("LW");
        form.Band().Click("OK");
        EXPECT_TRUE(script.LastText().startsWith("Die Datensicherung konnte nicht zurückgelesen werden."))
            << script.LastText().toStdString();
        EXPECT_TRUE(script.LastText().contains(c.message)) << script.LastText().toStdString();
        // A refused write must never be reported as a damaged archive.
        EXPECT_FALSE(script.LastText().contains("beschädigt")) << script.LastText().toStdString();
        EXPECT_EQ(Bytes(Office()) + Bytes(sys), vorher);
        fs::remove_all(root / "office/Projekte/00000009.PRO");
    }
}

// A real write refused by the system (the process's file size limit) while unpacking.
TEST_F(RestoreTest, RefusedWriteIsNotADamagedArchive) {
    // The process's file size limit drops to 2048 bytes for the restore only, so writing the
    // project database fails with a real error from the system.
    Backup(1);
    Veraendern();
    const std::string vorher = Bytes(Office());
    velu::DaSiin form(u, Sys());
    form.SetDateiDialog([&](QWidget*, int) { return archiv; });
    form.SetProjektDialog(Eingabe("7", "Neubau Kita"));
    MessageBoxScript script({MsgResult::Yes, MsgResult::OK, MsgResult::OK});
    // The archive is chosen before the limit is lowered.
    form.Band().Click("LW");
    rlimit alt{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &alt), 0);
    // SIGXFSZ is ignored, so a write past the limit fails with EFBIG instead of ending the
    // process.
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit klein = alt;
    klein.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &klein), 0);
    form.Band().Click("OK");
    // The old limit and signal handling come back right after the restore.
    setrlimit(RLIMIT_FSIZE, &alt);
    std::signal(SIGXFSZ, signal);
    // The message for EFBIG names the file that could not be written.
    EXPECT_TRUE(
        script.LastText().contains("Velupro32.mdb' kann nicht geschrieben werden: Die Datei ist für den "
                                   "Datenträger zu groß."))
        << script.LastText().toStdString();
    EXPECT_EQ(Bytes(Office()), vorher);
}

// A restored folder keeps the mode and the group of the folder it replaces, so the other users of a shared
// office keep their access; in a folder whose set-group-ID bit hands its group on, the restored files get it
// too. A new folder gets the umask's default.
TEST_F(RestoreTest, RestoredFolderKeepsTheModeOfTheOneItReplaces) {
    // umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t maske = ::umask(0);
    ::umask(maske);
    struct Case {
        const char* name;
        int datensatz;
        fs::path ordner;
        std::optional<fs::perms> vorher; // nullopt: the folder does not exist yet
        QString nummer;
        // With 0, the restored folder must end up with the process's effective group.
        gid_t gruppe = 0; // the office's group (100, "users"), 0 where the folder keeps the process's
    };
    const fs::path projekte = root / "office/Projekte";
    const std::vector<Case> cases = {
        {"project shared with the group", 1, projekte / "00000007.PRO", fs::perms(0770), "7"},
        {"project readable by all", 1, projekte / "00000007.PRO", fs::perms(0755), "7"},
        {"new project number", 1, projekte / "00000044.PRO", std::nullopt, "44"},
        {"all projects", 2, projekte, fs::perms(0775), ""},
        {"project of the office group", 1, projekte / "00000007.PRO", fs::perms(02770), "7", 100},
        {"all projects of the office group", 2, projekte, fs::perms(02770), "", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Backup(c.datensatz);
        // Changes only the group (-1 leaves the owner), so a set-group-ID folder of group 100
        // exists before the restore.
        if (c.gruppe) ASSERT_EQ(::chown(c.ordner.c_str(), static_cast<uid_t>(-1), c.gruppe), 0);
        if (c.vorher) fs::permissions(c.ordner, *c.vorher);
        velu::DaSiin form(u, Sys());
        form.SetDateiDialog([&](QWidget*, int) { return archiv; });
        form.SetProjektDialog(Eingabe(c.nummer, "Kita"));
        MessageBoxScript script;
        // Only a data-set-1 restore over an existing folder asks to overwrite. Number 44 is new,
        // and all projects need no number.
        if (c.vorher && c.datensatz == 1) script.Answer(MsgResult::Yes);
        script.Answer(MsgResult::OK);
        script.Answer(MsgResult::OK);
        form.Band().Click("LW");
        form.Band().Click("OK");
        EXPECT_EQ(script.LastText(), "Die Datensicherung wurde erfolgreich zurückgelesen.");
        // nullopt cases expect the umask's default, for example 0777 & ~022 → 0755.
        const auto erwartet = c.vorher.value_or(fs::perms(0777 & ~maske));
        EXPECT_EQ(fs::status(c.ordner).permissions(), erwartet);
        struct stat st {};
        ASSERT_EQ(::stat(c.ordner.c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, c.gruppe ? c.gruppe : ::getegid());
        if (c.gruppe) {
            // In data set 1 the folder is the project itself; in data set 2 it is Projekte, so the
            // database lies one folder further down.
            const fs::path datenbank =
                c.ordner / (c.datensatz == 1 ? "Velupro32.mdb" : "00000007.PRO/Velupro32.mdb");
            ASSERT_EQ(::stat(datenbank.c_str(), &st), 0);
            EXPECT_EQ(st.st_gid, c.gruppe) << datenbank;
            // The group goes back to the process's own, so the next case starts from it.
            ASSERT_EQ(::chown(c.ordner.c_str(), static_cast<uid_t>(-1), ::getegid()), 0);
        }
    }
}

// The restore dialog offers the archive just written, also after the program was started again.
TEST_F(RestoreTest, RestoreOffersTheArchiveJustWritten) {
    // One settings file for all four dialogs, so the remembered archive path stands for a restart
    // of the program.
    velu::settings::SettingsStore store(QString::fromStdString((root / "einstellungen.ini").string()));
    const QString gewaehlt = QString::fromStdString((root / "Sicherungen/Montag.zip").string());
    fs::create_directories(root / "Sicherungen");
    {
        velu::DaSiOut aus(u, Sys(), &store);
        // The backup dialog's file dialog picks Montag.zip, and OK writes the backup there.
        aus.SetDateiDialog([&](QWidget*, int) { return gewaehlt; });
        MessageBoxScript script;
        aus.Band().Click("LW");
        aus.Band().Click("OK");
        ASSERT_TRUE(fs::exists(gewaehlt.toStdString())) << script.LastText().toStdString();
    }
    velu::DaSiin ein(u, Sys(), &store);
    // The restore dialog offers the archive the backup dialog just wrote, and so does the next
    // backup dialog.
    EXPECT_EQ(ein.findChild<QLabel*>("Label3")->text(), gewaehlt);
    velu::DaSiOut wieder(u, Sys(), &store);
    EXPECT_EQ(wieder.findChild<QLabel*>("Label3")->text(), gewaehlt);
    // An archive that is gone is not offered.
    fs::remove(gewaehlt.toStdString());
    velu::DaSiin danach(u, Sys(), &store);
    // Once the remembered archive is gone, the restore dialog falls back to the default path.
    EXPECT_EQ(danach.findChild<QLabel*>("Label3")->text().toStdString(), Vorgabe().string());
}

} // namespace

namespace {

// The next restore of a project first removes what a killed restore of it left beside the folder. The names
// older versions used are no swap's of this one: they may be the user's copies and stay.
TEST_F(RestoreTest, NextRestoreRemovesWhatAKilledOneLeft) {
    // Plants folders at four names beside project 7, plus a ".arbeit" file that names the ".alt"
    // folder. After the restore, ".neu", ".alt" and ".arbeit" are gone, while ".alt0" and
    // ".neu-Ab12Cd" stay.
    Backup(1);
    const fs::path projekte = root / "office/Projekte";
    for (const char* rest :
         {"00000007.PRO.neu", "00000007.PRO.alt", "00000007.PRO.alt0", "00000007.PRO.neu-Ab12Cd"}) {
        fs::create_directories(projekte / rest);
        std::ofstream(projekte / rest / "Velupro32.mdb") << "halb";
    }
    std::ofstream(projekte / "00000007.PRO.arbeit")
        << "alt=" << (projekte / "00000007.PRO.alt").string() << "\n";
    Veraendern();
    velu::DaSiin form(u, Sys());
    form.SetDateiDialog([&](QWidget*, int) { return archiv; });
    form.SetProjektDialog(Eingabe("7", "Neubau Kita"));
    MessageBoxScript script({MsgResult::Yes, MsgResult::OK, MsgResult::OK});
    form.Band().Click("LW");
    form.Band().Click("OK");
    EXPECT_EQ(script.LastText(), "Die Datensicherung wurde erfolgreich zurückgelesen.");
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(projekte))
        if (e.path().extension() != ".lck") namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    EXPECT_EQ(namen, (std::vector<std::string>{"00000007.PRO", "00000007.PRO.alt0", "00000007.PRO.neu-Ab12Cd",
                                               "00000009.PRO", "Projekte.mdb"}));
}

} // namespace

namespace {

// The second database of the tables cannot go in (its staged copy vanishes at a step of its swap) after the
// first went in: the restore fails, says the data is unchanged, and both databases are as before, byte for
// byte, also where the master database did not exist yet.
TEST_F(RestoreTest, TablesSecondSwapFailingPutsTheFirstBack) {
    // The master database gets a row after the tables backup, so a restore that went through would
    // change it. The loop requires that it does not.
    Backup(3);
    auto db = velu::db::Database::Open(sys / "VELUDAT32.MDB");
    db->Execute("INSERT INTO Daten (Text) VALUES ('nach der Sicherung')");
    db.reset();
    struct Case {
        // austausch uses the engine's exchange of two files; false sets ohneAustausch so that
        // renames are used instead.
        bool austausch;
        // The step name the engine passes to zwischenDenSchritten.
        const char* schritt; // the second time it comes, the second database's staged copy goes
        bool stammFehlt;
    };
    // Cases: exchange and renames at "bereit", renames at "beiseite", and exchange when the master
    // database does not exist before.
    for (const Case& c : {Case{true, "bereit", false}, Case{false, "bereit", false},
                          Case{false, "beiseite", false}, Case{true, "bereit", true}}) {
        SCOPED_TRACE(std::string(c.austausch ? "exchange, " : "renames, ") + c.schritt +
                     (c.stammFehlt ? ", no master database before" : ""));
        const fs::path weg = root / "weg.mdb";
        // Moves the master database away first, so "as before" means it must still be absent.
        if (c.stammFehlt) fs::rename(sys / "VELUDAT32.MDB", weg);
        const std::string vorher = Bytes(sys);
        MessageBoxScript script({MsgResult::OK, MsgResult::OK});
        velu::Datensicherung engine(u, Sys());
        engine.ohneAustausch = !c.austausch;
        int mal = 0;
        // Counts the chosen step. Its second occurrence belongs to the second database, whose
        // staged copy is then deleted after the first database is already in place.
        engine.zwischenDenSchritten = [&](const char* s) {
            if (std::string(s) == c.schritt && ++mal == 2) fs::remove(sys / "VELUVOR32.MDB.neu");
        };
        EXPECT_FALSE(engine.SicherungBack(archiv, "Datensicherung zurücklesen", {}));
        // Two occurrences prove the hook ran up to the second database.
        EXPECT_EQ(mal, 2);
        EXPECT_TRUE(script.LastText().endsWith("Die bisherigen Daten sind unverändert."))
            << script.LastText().toStdString();
        EXPECT_EQ(Bytes(sys), vorher);
        // Puts the master database back for the next case.
        if (c.stammFehlt) fs::rename(weg, sys / "VELUDAT32.MDB");
    }
}

} // namespace

namespace {

// Restores archiv as a user would through the engine (set up by vorher): a project goes over project 7,
// every question is answered OK. Returns the messages shown.
std::vector<MessageBoxScript::Entry>
Zuruecklesen(RestoreTest& t, bool* ok, const std::function<void(velu::Datensicherung&)>& vorher = {}) {
    // Three OKs cover the confirmation, the report and one more box.
    MessageBoxScript script({MsgResult::OK, MsgResult::OK, MsgResult::OK});
    velu::Datensicherung engine(t.u, t.Sys());
    if (vorher) vorher(engine);
    *ok = engine.SicherungBack(t.archiv, "Datensicherung zurücklesen", [&](const QString&) {
        velu::ProjektZiel z;
        z.ziel = QString::fromStdString(t.projekt.string());
        z.ueberschreiben = true;
        z.nummer = "00000007";
        z.name = "Neubau Kita";
        return std::optional(z);
    });
    return script.Shown();
}

} // namespace

namespace {

// "All projects" archives whose project list names projects they do not hold (only the list, or the list and
// one of its two projects): refused before anything changes, naming the missing project; no project is lost.
TEST_F(RestoreTest, AllProjectsArchiveMustHoldEveryListedProject) {
    // A project list that names projects 7 and 9, and one project database that can be packed as
    // either.
    const fs::path quelle = root / "quelle";
    fs::create_directories(quelle);
    fs::copy_file(Liste(), quelle / "Projekte.mdb");
    ASSERT_TRUE(velu::outside::ProjektListe(QString::fromStdString(quelle.string()) + "/")
                    .Eintragen("00000009", "Schule"));
    MakeDb(quelle / "projekt.mdb", "Projekt", 4);
    struct Case {
        const char* name;
        std::vector<velu::archive::ArchiveFile> files;
        QString fehlt;
    };
    const std::vector<Case> cases = {
        {"the list only", {{"Projekte.mdb", quelle / "Projekte.mdb"}}, "00000007"},
        {"the list and one project",
         {{"Projekte.mdb", quelle / "Projekte.mdb"}, {"00000007.PRO/Velupro32.mdb", quelle / "projekt.mdb"}},
         "00000009"},
    };
    // Project 9 also exists in the office, so refusing the second case keeps the office's own
    // project 9.
    Veraendern(); // project 9 exists in the office as well
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(velu::archive::WriteArchive(archiv.toStdString(), {"ALLEPROJEKE", "01.01.2026 00:00:00"},
                                              c.files),
                  "");
        const std::string vorher = Bytes(Office());
        bool ok = true;
        const auto shown = Zuruecklesen(*this, &ok);
        EXPECT_FALSE(ok);
        ASSERT_FALSE(shown.empty());
        // The message names the first listed project the archive lacks: 7 when it holds only the
        // list, 9 when it holds the list and project 7.
        EXPECT_TRUE(shown.back().text.contains("Die Datensicherung enthält das Projekt " + c.fehlt +
                                               " der Projektliste nicht"))
            << shown.back().text.toStdString();
        EXPECT_TRUE(shown.back().text.endsWith("Die bisherigen Daten sind unverändert."));
        EXPECT_EQ(Bytes(Office()), vorher);
    }
}

// An archive lying in the folder a restore replaces (the backup may be written there), also when reached
// through a link: refused before the question; the archive and the office stay as they were.
TEST_F(RestoreTest, ArchiveInsideTheReplacedFolderIsRefused) {
    const fs::path projekte = root / "office/Projekte";
    // A link to the Projekte folder, so an archive path through it lies in the replaced folder
    // while looking like it lies elsewhere.
    fs::create_directory_symlink(projekte, root / "verweis");
    struct Case {
        const char* name;
        int datensatz;
        fs::path archiv;
        fs::path ersetzt;
    };
    const std::vector<Case> cases = {
        {"project", 1, projekt / "sicherung.zip", projekt},
        {"all projects", 2, projekte / "alle.zip", projekte},
        {"all projects through a link", 2, root / "verweis/alle2.zip", projekte},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The backup is written inside the folder the restore would replace.
        archiv = QString::fromStdString(c.archiv.string());
        Backup(c.datensatz);
        const std::string vorher = Bytes(Office());
        bool ok = true;
        const auto shown = Zuruecklesen(*this, &ok);
        EXPECT_FALSE(ok);
        // A single box: the refusal comes before the confirmation.
        ASSERT_EQ(shown.size(), 1u) << shown.back().text.toStdString();
        EXPECT_TRUE(
            shown[0].text.contains("', das beim Zurücklesen ersetzt wird. Bitte kopieren Sie sie zuerst "
                                   "an einen anderen Ort."))
            << shown[0].text.toStdString();
        // The message names the real folder, also when the archive was reached through the link.
        EXPECT_TRUE(shown[0].text.contains(QString::fromStdString(c.ersetzt.string())));
        EXPECT_EQ(Bytes(Office()), vorher);
        // The archive is still readable afterwards.
        EXPECT_TRUE(velu::archive::ReadInfo(c.archiv));
    }
}

// Databases that say they are of the right kind but are laid out otherwise: an address book without the
// field AdrNr, serial letters without LFNR, a project whose BeReList is a view over an endless recursive
// query. Each is refused before anything changes, naming what is wrong.
TEST_F(RestoreTest, DatabaseOfTheRightKindButAnotherLayoutIsRefused) {
    const fs::path quelle = root / "quelle";
    fs::create_directories(quelle);
    {
        // A real address book whose AdrNr column is renamed, so the table exists but lacks the
        // field.
        ASSERT_TRUE(
            velu::outside::Adressbuch::Oeffnen(QString::fromStdString((quelle / "adressen").string())));
        auto db = velu::db::Database::Open(quelle / "adressen");
        db->Execute("ALTER TABLE Adressen RENAME COLUMN AdrNr TO Nr");
    }
    {
        ASSERT_TRUE(
            velu::outside::Serienbriefe::Oeffnen(QString::fromStdString((quelle / "briefe").string())));
        auto db = velu::db::Database::Open(quelle / "briefe");
        db->Execute("ALTER TABLE DruckVorlagen RENAME COLUMN LFNR TO Nr");
    }
    {
        MakeDb(quelle / "projekt", "Projekt", 2);
        auto db = velu::db::Database::Open(quelle / "projekt");
        db->Execute("DROP TABLE BeReList");
        // BeReList becomes a view over a recursive query with no end. Reading its rows would never
        // finish, so the restore must tell a view from a table without reading its rows.
        db->Execute("CREATE VIEW BeReList AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                    "SELECT n AS LfNr, 'x' AS ReBezeichnung FROM r");
    }
    struct Case {
        std::string descriptor, eintrag, datei;
        QString warum;
    };
    const std::vector<Case> cases = {
        {"ADRESSEN", "ZADRESS32.MDB", "adressen", "In der Tabelle Adressen fehlt das Feld AdrNr."},
        {"SERIENBRIEFE", "SERIENBRIEFE.MDB", "briefe", "In der Tabelle DruckVorlagen fehlt das Feld LFNR."},
        {"PROJEKT°00000007°Neubau Kita", "Velupro32.mdb", "projekt",
         "Die Tabelle BeReList ist keine Tabelle, sondern eine Abfrage."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.descriptor);
        ASSERT_EQ(velu::archive::WriteArchive(archiv.toStdString(), {c.descriptor, "01.01.2026 00:00:00"},
                                              {{c.eintrag, quelle / c.datei}}),
                  "");
        const std::string vorher = Bytes(Office()) + Bytes(sys);
        bool ok = true;
        // Each archive holds one member under the name the data set expects, so the check of its
        // layout decides the result.
        const auto shown = Zuruecklesen(*this, &ok);
        EXPECT_FALSE(ok);
        ASSERT_FALSE(shown.empty());
        // The message names the member as the archive writes it, then the reason.
        EXPECT_TRUE(shown.back().text.contains("Die Datenbank " + QString::fromStdString(c.eintrag) +
                                               " ist keine Datenbank dieses Programms. " + c.warum))
            << shown.back().text.toStdString();
        EXPECT_EQ(Bytes(Office()) + Bytes(sys), vorher);
    }
}

} // namespace

namespace {

// A zip made byte by byte whose members carry no data but state the given sizes (in zip64 fields).
std::string ZipMitGroessen(const std::vector<std::pair<std::string, std::uint64_t>>& glieder,
                           const std::string& deskriptor) {
    // Builds the archive in memory: local headers with names and no data, then the central
    // directory, then the end record with the program's info as zip comment.
    std::string daten, verzeichnis;
    // Appends v as bytes little-endian bytes, as zip stores its numbers; for example zahl(s,
    // 0x1234, 2) appends 0x34 then 0x12.
    auto zahl = [](std::string& s, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s += char((v >> (8 * i)) & 0xff);
    };
    for (const auto& [name, groesse] : glieder) {
        std::string extra;
        // The zip64 extra field: header id 1, 16 bytes of data, the stated uncompressed size, and
        // a compressed size of 0.
        zahl(extra, 1, 2), zahl(extra, 16, 2), zahl(extra, groesse, 8), zahl(extra, 0, 8);
        // Local and central headers share their fields; the central one adds "version made by".
        // Both sizes are 0xffffffff, which points the reader to the zip64 field.
        auto kopf = [&](std::string& s, std::uint32_t signatur, bool zentral) {
            zahl(s, signatur, 4);
            if (zentral) zahl(s, 45, 2);
            zahl(s, 45, 2), zahl(s, 0, 2), zahl(s, 0, 2), zahl(s, 0, 4), zahl(s, 0, 4);
            zahl(s, 0xffffffff, 4), zahl(s, 0xffffffff, 4), zahl(s, name.size(), 2), zahl(s, extra.size(), 2);
        };
        // The local header's offset, which the central directory entry records.
        const std::uint64_t ort = daten.size();
        kopf(daten, 0x04034b50, false);
        daten += name + extra;
        kopf(verzeichnis, 0x02014b50, true);
        // Comment length, disk number and internal attributes (6 bytes of zero), external
        // attributes, then the local header's offset.
        zahl(verzeichnis, 0, 6), zahl(verzeichnis, 0, 4), zahl(verzeichnis, ort, 4);
        verzeichnis += name + extra;
    }
    // The zip comment carries the program's mark, the descriptor and the stamp on separate lines.
    const std::string kommentar = "VELUDASI1\n" + deskriptor + "\n01.01.2026 00:00:00";
    std::string ende;
    // The end record, with one disk, the member count twice, the directory's size, and its offset,
    // which equals the data's length.
    zahl(ende, 0x06054b50, 4), zahl(ende, 0, 4), zahl(ende, glieder.size(), 2), zahl(ende, glieder.size(), 2);
    zahl(ende, verzeichnis.size(), 4), zahl(ende, daten.size(), 4), zahl(ende, kommentar.size(), 2);
    return daten + verzeichnis + ende + kommentar;
}

// Archives whose stated sizes wrap around in 64 bits (two members of 2^63 bytes sum to 0; a single-file set
// of 2^63 bytes, unpacked and then copied, needs twice that): refused before anything is unpacked, whatever
// the free space.
TEST_F(RestoreTest, StatedSizesThatCannotBeSummedAreRefused) {
    // 2^63. Two members of that size sum to 2^64, which wraps to 0 in 64 bits, so UncompressedSize
    // must give nullopt. Two members of 2^62 sum to 2^63, which still fits.
    const std::uint64_t halb = std::uint64_t{1} << 63;
    struct Case {
        const char* name;
        std::string zip;
        std::optional<std::uint64_t> summe; // as the archive gives it
    };
    const Case cases[] = {
        {"project",
         ZipMitGroessen({{"Velupro32.mdb", halb}, {"Prodat", halb}}, "PROJEKT°00000007°Neubau Kita"),
         std::nullopt},
        {"fee tables",
         ZipMitGroessen({{"VELUDAT32.MDB", halb / 2}, {"VELUVOR32.MDB", halb / 2}}, "VELUDATEN°VELUVORLAGE"),
         halb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(archiv.toStdString(), std::ios::binary | std::ios::trunc) << c.zip;
        EXPECT_EQ(velu::archive::UncompressedSize(archiv.toStdString()), c.summe);
        const std::string vorher = Bytes(Office()) + Bytes(sys);
        size_t geschrieben = 0;
        bool ok = true;
        const auto shown = Zuruecklesen(*this, &ok, [&](velu::Datensicherung& engine) {
            // Unlimited free space and a write that only counts, so only the size check can
            // refuse, and it must do so before a single byte is written.
            engine.freierPlatz = [](const fs::path&) { return std::numeric_limits<std::uintmax_t>::max(); };
            engine.schreiben = [&](int, const char*, size_t len) {
                geschrieben += len;
                return 0;
            };
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(geschrieben, 0u);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text.toStdString(),
                  ("Die Datensicherung konnte nicht zurückgelesen werden.\nDas Archiv '" + archiv +
                   "' gibt für seine Dateien Größen an, die sich nicht zusammenzählen "
                   "lassen. Es wird nicht zurückgelesen.\nDie bisherigen Daten sind "
                   "unverändert.")
                      .toStdString());
        EXPECT_EQ(Bytes(Office()) + Bytes(sys), vorher);
    }
}

// An archive whose project database holds 4 MB but states 1000 bytes (in its local and central headers):
// unpacking writes no more than the stated size, refuses the archive as damaged, and leaves the office as it
// was.
TEST_F(RestoreTest, EntryLongerThanStatedIsRefusedAtItsStatedSize) {
    // A member of 4 MiB (4 << 20 = 4194304 bytes) of 'x'.
    const fs::path gross = root / "gross";
    std::ofstream(gross, std::ios::binary) << std::string(4 << 20, 'x');
    ASSERT_EQ(velu::archive::WriteArchive(archiv.toStdString(),
                                          {"PROJEKT°00000007°Neubau Kita", "01.01.2026 00:00:00"},
                                          {{"Velupro32.mdb", gross}}),
              "");
    std::string bytes = ReadFile(archiv.toStdString());
    // Overwrites the 4-byte field at offset feld after the first occurrence of a header's
    // signature; the archive has one member, so that is its header.
    auto setze = [&](const char* kopf, size_t feld) {
        const size_t at = bytes.find(kopf, 0, 4);
        ASSERT_NE(at, std::string::npos);
        const std::string klein("\xe8\x03\0\0", 4); // 1000, little-endian
        bytes.replace(at + feld, 4, klein);
    };
    // Offset 22 of a local header and offset 24 of a central directory entry hold the uncompressed
    // size; both now say 1000.
    setze("PK\3\4", 22);
    setze("PK\1\2", 24);
    std::ofstream(archiv.toStdString(), std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(velu::archive::UncompressedSize(archiv.toStdString()), 1000u);

    Veraendern();
    const std::string vorher = Bytes(Office());
    size_t geschrieben = 0;
    bool ok = true;
    const auto shown = Zuruecklesen(*this, &ok, [&](velu::Datensicherung& engine) {
        // The write counts what reaches the disk and writes it for real.
        engine.schreiben = [&](int fd, const char* data, size_t len) {
            geschrieben += len;
            return ::write(fd, data, len) == static_cast<ssize_t>(len) ? 0 : errno;
        };
    });
    EXPECT_FALSE(ok);
    // The unpacking stops at the stated 1000 bytes instead of writing the whole 4 MiB.
    EXPECT_LE(geschrieben, 1000u);
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shown.back().text.contains(
        "Die Datei 'Velupro32.mdb' im Archiv ist beschädigt: Sie ist länger, als das Archiv angibt."))
        << shown.back().text.toStdString();
    EXPECT_TRUE(shown.back().text.endsWith("Die bisherigen Daten sind unverändert."));
    EXPECT_TRUE(Bytes(Office()) == vorher);
}

} // namespace

namespace {

// The first line of every failed restore's message.
const QString Nicht = "Die Datensicherung konnte nicht zurückgelesen werden.\n";
// The last line of a restore refused before anything changed.
const QString Unveraendert = "\nDie bisherigen Daten sind unverändert.";

// The permission bits in decimal, or "-" when nothing is there. lstat reports a link itself, not
// its target.
std::string Modus(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? std::to_string(st.st_mode & 07777) : "-";
}

// Archives whose stored queries are not the program's: an endless query that would hang every start, and one
// that writes a copy of the database to any path. Refused before anything changes; nothing is written
// outside the office.
TEST_F(RestoreTest, StoredQueriesOfAnArchiveMustBeTheProgramsOwn) {
    // Copies of the program's three databases, each with one stored query in _QueryDefs rewritten.
    const fs::path boese = root / "boese";
    const fs::path aussen = root / "aussen.mdb";
    fs::create_directories(boese);
    fs::copy_file(sys / "VELUDAT32.MDB", boese / "VELUDAT32.MDB");
    fs::copy_file(sys / "VELUVOR32.MDB", boese / "VELUVOR32.MDB");
    fs::copy_file(projekt / "Velupro32.mdb", boese / "Velupro32.mdb");
    auto aendern = [](const fs::path& db, const char* name, const std::string& sql) {
        velu::db::Database::Open(db)->Execute("UPDATE _QueryDefs SET SQL = ?1 WHERE Name = ?2",
                                              velu::db::Params().Add(sql).Add(std::string(name)));
    };
    // MitBenutzer becomes a count over an endless recursive query.
    aendern(
        boese / "VELUDAT32.MDB", "MitBenutzer",
        "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT count(*) AS Benutzer FROM r");
    // GetGrunddaten becomes VACUUM INTO, which in SQLite writes a copy of the database to the
    // given path.
    aendern(boese / "Velupro32.mdb", "GetGrunddaten", "VACUUM INTO '" + aussen.string() + "'");
    struct Case {
        const char* name;
        std::string descriptor;
        std::vector<velu::archive::ArchiveFile> files;
        QString warum;
    };
    const Case cases[] = {
        {"fee tables with an endless MitBenutzer",
         "VELUDATEN°VELUVORLAGE",
         {{"VELUDAT32.MDB", boese / "VELUDAT32.MDB"}, {"VELUVOR32.MDB", boese / "VELUVOR32.MDB"}},
         "Die Datenbank VELUDAT32.MDB ist keine Datenbank dieses Programms. Die gespeicherte Abfrage "
         "MitBenutzer stammt nicht von diesem Programm."},
        {"project with VACUUM INTO",
         "PROJEKT°00000007°Neubau Kita",
         {{"Velupro32.mdb", boese / "Velupro32.mdb"}, {"Prodat", projekt / "Prodat"}},
         "Die Datenbank Velupro32.mdb ist keine Datenbank dieses Programms. Die gespeicherte Abfrage "
         "GetGrunddaten stammt nicht von diesem Programm."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(
            velu::archive::WriteArchive(archiv.toStdString(), {c.descriptor, "01.01.2026 00:00:00"}, c.files),
            "");
        const std::string office = Bytes(Office()), system = Bytes(sys);
        bool ok = true;
        const auto shown = Zuruecklesen(*this, &ok);
        EXPECT_FALSE(ok);
        // The confirmation, then the refusal with its reason.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, Nicht + c.warum + Unveraendert);
        EXPECT_EQ(Bytes(Office()), office);
        EXPECT_EQ(Bytes(sys), system);
        // No copy outside the office proves the stored query was never run.
        EXPECT_FALSE(fs::exists(aussen));
    }
}

// Databases whose tables carry the program's names and fields but other declarations: no backup of them is
// written and no archive holding them is restored, each naming the table, and the office stays as it was.
// The program's own older layout is backed up and comes back.
TEST_F(RestoreTest, TablesDeclaredOtherwiseAreNeitherBackedUpNorRestored) {
    // For each changed declaration in Deklarationen, a backup must refuse the database and a
    // hand-made archive of it must be refused on restore. Where warum is empty, the program's own
    // older layout must back up and come back with the table's declaration holding d.nach.
    const fs::path original = root / "original";
    for (const auto& d : velu_test::Deklarationen()) {
        SCOPED_TRACE(d.was);
        const bool projektDb = std::string(d.datei) == "Velupro32.mdb";
        const fs::path datei = projektDb ? projekt / "Velupro32.mdb" : sys / d.datei;
        // The reason in the form the messages give it; empty where the layout is accepted.
        const QString warum =
            QString::fromStdString(d.warum.empty() ? ""
                                                   : "Die Datenbank " + std::string(d.datei) +
                                                         " ist keine Datenbank dieses Programms. " + d.warum);
        // Keeps the original so it can be put back before the restore, and the refusal is then
        // measured against unchanged data.
        fs::copy_file(datei, original, fs::copy_options::overwrite_existing);
        velu_test::Umbauen(datei, d);
        fs::remove(archiv.toStdString());
        {
            MessageBoxScript script;
            velu::Datensicherung engine(u, Sys());
            // Data set 1 for the project database, 3 for the tables; the backup succeeds exactly
            // when warum is empty.
            EXPECT_EQ(engine.CallSicherung(projektDb ? 1 : 3, archiv), warum.isEmpty())
                << script.LastText().toStdString();
            if (!warum.isEmpty()) {
                EXPECT_EQ(script.LastText(),
                          "Die Datensicherung konnte nicht erstellt werden.\nDas Archiv ließe sich "
                          "nicht zurücklesen: " +
                              warum);
                // A refused backup writes no archive at all.
                EXPECT_FALSE(fs::exists(archiv.toStdString()));
                const std::vector<velu::archive::ArchiveFile> dateien =
                    projektDb ? std::vector<velu::archive::ArchiveFile>{{"Velupro32.mdb", datei},
                                                                        {"Prodat", projekt / "Prodat"}}
                              : std::vector<velu::archive::ArchiveFile>{
                                    {"VELUDAT32.MDB", datei}, {"VELUVOR32.MDB", sys / "VELUVOR32.MDB"}};
                // Writes the archive the backup refused to write, with the changed database and
                // its partner, so the restore's check can be tested.
                ASSERT_EQ(velu::archive::WriteArchive(
                              archiv.toStdString(),
                              {projektDb ? "PROJEKT°00000007°Neubau Kita" : "VELUDATEN°VELUVORLAGE",
                               "01.01.2026 00:00:00"},
                              dateien),
                          "");
            }
        }
        fs::copy_file(original, datei, fs::copy_options::overwrite_existing);
        const std::string office = Bytes(Office()), system = Bytes(sys);
        bool ok = false;
        const auto shown = Zuruecklesen(*this, &ok);
        EXPECT_EQ(ok, warum.isEmpty());
        if (warum.isEmpty()) {
            // The restored table's declaration must contain d.nach, the text the accepted layout
            // leaves in it.
            auto db = velu::db::Database::Open(datei);
            EXPECT_NE(db->OpenRecordset("SELECT sql FROM sqlite_master WHERE name = ?",
                                        velu::db::Params().Add(std::string(d.tabelle)))
                          .GetText("sql")
                          .find(d.nach),
                      std::string::npos);
            // An accepted layout needs none of the refusal checks below.
            continue;
        }
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, Nicht + warum + Unveraendert);
        EXPECT_EQ(Bytes(Office()), office);
        EXPECT_EQ(Bytes(sys), system);
    }
}

// Single-file restores: a co-worker's link at the staged name, planted after the leftover check or after the
// staged copy got its mode, never has the database written, chmod'ed or put in place through it.
TEST_F(RestoreTest, LinkPlantedAtTheStagedNameIsNeverWrittenThrough) {
    // A file readable only by its owner, the target the planted links point at.
    const fs::path privat = root / "heim/privat.txt";
    std::ofstream(privat) << "nur meins";
    fs::permissions(privat, fs::perms::owner_read | fs::perms::owner_write);
    // The staged name of the master database during a tables restore.
    const fs::path neu = sys / "VELUDAT32.MDB.neu";
    Backup(3);
    velu::db::Database::Open(sys / "VELUDAT32.MDB")->Execute("INSERT INTO Daten (Text) VALUES ('danach')");
    const std::string stamm = Dump(sys / "VELUDAT32.MDB"), vorlage = Dump(sys / "VELUVOR32.MDB");
    struct Case {
        const char* name;
        std::function<void(velu::Datensicherung&)> pflanze;
        QString warum;
    };
    const Case cases[] = {
        {"after the leftover check",
         [&](velu::Datensicherung& e) {
             // After unpacking, a link to the private file is put at the staged name. The restore
             // must refuse to write through it and say something foreign lies there.
             e.nachDemEntpacken = [&](const QString&) {
                 fs::create_symlink(privat, neu);
                 return std::string();
             };
         },
         "Die Datei '" + QString::fromStdString(neu.string()) +
             "' kann nicht geschrieben werden: An ihrer Stelle liegt schon etwas, das nicht zu dieser "
             "Rücksicherung gehört."},
        {"between mode and swap",
         [&](velu::Datensicherung& e) {
             e.zwischenDenSchritten = [&](const char* schritt) {
                 // At the first "bereit" step the staged copy is moved aside and a link takes its
                 // name. The check on beiseite.mdb keeps this to once, since the step comes for
                 // each database.
                 if (std::string(schritt) != "bereit" || fs::exists(root / "beiseite.mdb")) return;
                 fs::rename(neu, root / "beiseite.mdb");
                 fs::create_symlink(privat, neu);
             };
         },
         "Die vorbereitete Kopie '" + QString::fromStdString((sys / "VELUDAT32.MDB").string()) +
             ".neu' wurde während des Zurücklesens verschoben oder durch etwas anderes ersetzt. Es wurde "
             "nichts übernommen; bitte prüfen Sie den Ordner '" +
             QString::fromStdString(sys.string()) + "'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = true;
        const auto shown = Zuruecklesen(*this, &ok, c.pflanze);
        EXPECT_FALSE(ok);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, Nicht + c.warum + Unveraendert);
        EXPECT_EQ(ReadFile(privat), "nur meins");
        // The private file keeps mode 0600.
        EXPECT_EQ(Modus(privat), "384"); // 0600
        EXPECT_FALSE(fs::is_symlink(sys / "VELUDAT32.MDB"));
        EXPECT_EQ(Dump(sys / "VELUDAT32.MDB"), stamm);
        EXPECT_EQ(Dump(sys / "VELUVOR32.MDB"), vorlage);
        // Removes the link and the moved copy, so the next case starts clean.
        fs::remove(neu);
        fs::remove(root / "beiseite.mdb");
    }
}

// A project restore whose staged folder is moved aside and replaced by a link while the archive unpacks:
// nothing lands outside the office, and the link never takes the project's place.
TEST_F(RestoreTest, StagedFolderReplacedByALinkWhileUnpackingRedirectsNothing) {
    Backup(1);
    const std::string vorher = Bytes(projekt);
    const fs::path aussen = root / "heim/aussen";
    fs::create_directories(aussen);
    const fs::path neu = root / "office/Projekte/00000007.PRO.neu";
    bool ok = true;
    const auto shown = Zuruecklesen(*this, &ok, [&](velu::Datensicherung& e) {
        // On the first write the staged project folder is moved aside and replaced by a link to a
        // folder outside the office. is_symlink keeps it to that once, and the real write then
        // goes on.
        e.schreiben = [&](int fd, const char* daten, std::size_t laenge) {
            if (!fs::is_symlink(neu)) {
                fs::rename(neu, root / "beiseite");
                fs::create_directory_symlink(aussen, neu);
            }
            return ::write(fd, daten, laenge) == static_cast<ssize_t>(laenge) ? 0 : errno;
        };
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, Nicht + "Die vorbereitete Kopie '" + QString::fromStdString(projekt.string()) +
                                 ".neu' wurde während des Zurücklesens verschoben oder durch etwas anderes "
                                 "ersetzt. Es wurde nichts übernommen; bitte prüfen Sie den Ordner '" +
                                 QString::fromStdString((root / "office/Projekte").string()) + "'." +
                                 Unveraendert);
    // Nothing was written into the folder outside the office.
    EXPECT_TRUE(fs::is_empty(aussen));
    EXPECT_FALSE(fs::is_symlink(projekt));
    EXPECT_EQ(Bytes(projekt), vorher);
}

// All-projects archives with lower-case folder names come back under the names the program opens; a
// project whose folder comes twice in different case is refused.
TEST_F(RestoreTest, LowerCaseProjectFoldersComeBackUnderTheNamesTheProgramOpens) {
    // An all-projects archive with lower-case names for the list, the folder and the database.
    const fs::path quelle = root / "quelle";
    fs::create_directories(quelle);
    fs::copy_file(Liste(), quelle / "projekte.mdb");
    fs::copy_file(projekt / "Velupro32.mdb", quelle / "projekt.mdb");
    const std::string projektDb = Dump(projekt / "Velupro32.mdb");
    ASSERT_EQ(velu::archive::WriteArchive(archiv.toStdString(), {"ALLEPROJEKE", "01.01.2026 00:00:00"},
                                          {{"projekte.mdb", quelle / "projekte.mdb"},
                                           {"00000007.pro/velupro32.mdb", quelle / "projekt.mdb"},
                                           {"00000007.pro/Prodat", projekt / "Prodat"}}),
              "");
    bool ok = false;
    auto shown = Zuruecklesen(*this, &ok);
    // The lower-case archive restores, and only 00000007.PRO remains, under the name the program
    // opens.
    ASSERT_TRUE(ok) << shown.back().text.toStdString();
    const fs::path projekte = root / "office/Projekte";
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(projekte))
        if (e.is_directory()) namen.push_back(e.path().filename().string());
    EXPECT_EQ(namen, std::vector<std::string>{"00000007.PRO"});
    // ResolvePath finds the database whatever case it was written in.
    EXPECT_EQ(Dump(velu::db::Database::ResolvePath((projekte / "00000007.PRO/Velupro32.mdb").string())),
              projektDb);

    // The same folder twice, once in lower case and once in capitals, with the same database.
    ASSERT_EQ(velu::archive::WriteArchive(archiv.toStdString(), {"ALLEPROJEKE", "01.01.2026 00:00:00"},
                                          {{"Projekte.mdb", quelle / "projekte.mdb"},
                                           {"00000007.pro/Velupro32.mdb", quelle / "projekt.mdb"},
                                           {"00000007.PRO/Velupro32.mdb", quelle / "projekt.mdb"}}),
              "");
    const std::string vorher = Bytes(Office());
    shown = Zuruecklesen(*this, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(shown.back().text, Nicht +
                                     "Die Datensicherung enthält den Projektordner 00000007.PRO zweimal in "
                                     "verschiedener Schreibung." +
                                     Unveraendert);
    EXPECT_EQ(Bytes(Office()), vorher);
}

// Files of a project folder that only look like databases (an old Access file, an empty file, a text) are
// the office's: backed up and restored as they are, and the restore checks only the program's own databases.
TEST_F(RestoreTest, ForeignMdbFilesComeBackAsFiles) {
    // Three files whose names end in .mdb but which are not the program's databases: an old-format
    // header padded with 'x', an empty file and a text.
    const std::map<std::string, std::string> fremde = {
        {"alt.mdb", std::string("\0\1\0\0Standard Jet DB\0", 19) + std::string(64, 'x')},
        {"leer.mdb", ""},
        {"notiz.MDB", "Anruf Bauherr Dienstag"},
    };
    for (const auto& [name, inhalt] : fremde)
        std::ofstream(projekt / name, std::ios::binary) << inhalt;
    // Both a project backup and an all-projects backup must bring them back unchanged.
    for (int satz : {1, 2}) {
        SCOPED_TRACE(satz);
        Backup(satz);
        for (const auto& [name, inhalt] : fremde)
            std::ofstream(projekt / name, std::ios::binary) << "geändert";
        bool ok = false;
        const auto shown = Zuruecklesen(*this, &ok);
        ASSERT_TRUE(ok) << shown.back().text.toStdString();
        for (const auto& [name, inhalt] : fremde)
            EXPECT_EQ(ReadFile(projekt / name), inhalt) << name;
    }
}

} // namespace

namespace {

// The program's own backups of every kind, from an office as offices are: hand-made copies beside the data,
// foreign files among it and a migrated project with its older database. Each comes back equal after the
// data changed: databases row for row, other files byte for byte.
TEST_F(RestoreTest, OwnBackupsOfEveryKindFromARealOfficeComeBackEqual) {
    const fs::path projekte = root / "office/Projekte";
    // The serial letters and the address book are configured under root, so data sets 4 and 5 have
    // their own folders.
    u.pfade["STDBRIEF"] = QString::fromStdString((root / "briefe/SERIENBRIEFE.MDB").string());
    u.pfade["ADRESSMDB"] = QString::fromStdString((root / "adressen/ZADRESS32.MDB").string());
    fs::create_directories(root / "briefe");
    fs::create_directories(root / "adressen");
    ASSERT_GT(velu::outside::Serienbriefe::Oeffnen(u.pfade["STDBRIEF"])->Neu("Einladung"), 0);
    velu::outside::Adresse a;
    a.name = QString::fromUtf8("Gemeinde Müllheim");
    ASSERT_TRUE(velu::outside::Adressbuch::Oeffnen(u.pfade["ADRESSMDB"])->Speichern(a));
    // Hand-made copies and foreign files.
    fs::copy(projekt, projekte / "00000007.PRO - Kopie", fs::copy_options::recursive);
    fs::create_directories(projekte / "00000008.PRO.alt");
    std::ofstream(projekte / "00000008.PRO.alt/Notiz.txt") << "Kopie";
    fs::copy_file(sys / "VELUDAT32.MDB", sys / "VELUDAT32 - Kopie.MDB");
    const std::map<fs::path, std::string> fremde = {
        {projekt / "notiz.MDB", "Anruf Bauherr Dienstag"},
        {projekt / "leer.mdb", ""},
        {projekt / "Plaene/alt.mdb", std::string("\0\1\0\0Standard Jet DB", 19)},
        {projekte / "Liesmich.txt", "Ablage der Projekte"},
    };
    fs::create_directories(projekt / "Plaene");
    for (const auto& [datei, inhalt] : fremde)
        std::ofstream(datei, std::ios::binary) << inhalt;
    // A project migrated from its older database, which stays beside the new one.
    const fs::path migriert = projekte / "00000009.PRO";
    fs::create_directories(migriert);
    // Project 9 is migrated from its older database, which stays beside the new one. The question
    // callback agrees, and any error fails the test.
    velu::MakeOldProject(migriert / "VELUPRO.MDB", true);
    ASSERT_TRUE(velu::DatabaseSetup::CreateProjektDB(migriert / "Velupro32.mdb"));
    ASSERT_EQ(velu::Migration::UpdateAltDaten(
                  migriert / "VELUPRO.MDB", migriert / "Velupro32.mdb",
                  [](const std::string&) { return true; }, [](const std::string& m) { ADD_FAILURE() << m; }),
              velu::Migration::Result::Migrated);
    ASSERT_TRUE(velu::outside::ProjektListe(u.projekte).Eintragen("00000009", "Altbau"));

    // Adds table Spaeter with a row; IF NOT EXISTS lets it run on a database that already has the
    // table.
    auto aendern = [&](const fs::path& db) {
        velu::db::Database::Open(db)->Execute(
            "CREATE TABLE IF NOT EXISTS Spaeter (x); INSERT INTO Spaeter VALUES (1)");
    };
    struct Case {
        int nummer;
        // The tree whose snapshot must come back.
        fs::path baum;                // what the data set holds
        std::function<void()> danach; // a change after the backup
    };
    // The cases run in order on one office, so each later backup holds what the earlier restores
    // put back.
    const Case cases[] = {
        {1, projekt,
         [&] {
             aendern(projekt / "Velupro32.mdb");
             std::ofstream(projekt / "notiz.MDB") << "geändert";
             // Removing a file after the backup checks that the restore brings it back.
             fs::remove(projekt / "Plaene/alt.mdb");
         }},
        {2, projekte,
         [&] {
             aendern(migriert / "Velupro32.mdb");
             fs::remove(migriert / "VELUPRO.MDB");
             fs::remove_all(projekte / "00000007.PRO - Kopie");
             std::ofstream(projekte / "Liesmich.txt") << "geändert";
         }},
        {3, sys, [&] { aendern(sys / "VELUDAT32.MDB"); }},
        {4, root / "briefe",
         [&] { velu::outside::Serienbriefe::Oeffnen(u.pfade["STDBRIEF"])->Neu("Nachtrag"); }},
        {5, root / "adressen",
         [&] {
             velu::outside::Adresse b;
             b.name = "Nachtrag";
             velu::outside::Adressbuch::Oeffnen(u.pfade["ADRESSMDB"])->Speichern(b);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nummer);
        Backup(c.nummer);
        const std::string vorher = Snapshot(c.baum);
        // The foreign files' bytes at backup time, which the restore must bring back.
        std::map<fs::path, std::string> bytes;
        for (const auto& [datei, inhalt] : fremde)
            bytes[datei] = ReadFile(datei);
        c.danach();
        ASSERT_NE(Snapshot(c.baum), vorher);
        bool ok = false;
        const auto shown = Zuruecklesen(*this, &ok);
        ASSERT_TRUE(ok) << shown.back().text.toStdString();
        EXPECT_EQ(Snapshot(c.baum), vorher);
        for (const auto& [datei, inhalt] : fremde)
            EXPECT_EQ(ReadFile(datei), bytes[datei]) << datei;
    }
    // The copy beside the master database is the office's, not a backup's.
    EXPECT_EQ(Dump(sys / "VELUDAT32 - Kopie.MDB").find("Spaeter"), std::string::npos);
}

} // namespace

namespace {

// An office folder whose set-group-ID bit hands its group on: the staged folder made in it inherits the bit
// and is still taken as the restore's own.
TEST_F(RestoreTest, ProjectComesBackIntoAFolderThatHandsOnItsGroup) {
    const fs::path projekte = root / "office/Projekte";
    // Projekte gets the set-group-ID bit, so every folder made in it, the staged folder included,
    // inherits the bit.
    fs::permissions(projekte, fs::perms(02775));
    Backup(1);
    const std::string vorher = Dump(projekt / "Velupro32.mdb");
    Veraendern();
    bool ok = false;
    const auto shown = Zuruecklesen(*this, &ok);
    ASSERT_TRUE(ok) << shown.back().text.toStdString();
    // The restore still accepts its staged folder and brings the database back.
    EXPECT_EQ(Dump(projekt / "Velupro32.mdb"), vorher);
}

// A new project folder a restore makes there hands the group on as well.
TEST_F(RestoreTest, NewProjectFolderInAFolderThatHandsOnItsGroupHandsItOn) {
    const mode_t maske = ::umask(0);
    ::umask(maske);
    fs::permissions(root / "office/Projekte", fs::perms(02775));
    Backup(1);
    velu::DaSiin form(u, Sys());
    form.SetDateiDialog([&](QWidget*, int) { return archiv; });
    form.SetProjektDialog(Eingabe("44", "Kita"));
    MessageBoxScript script({MsgResult::OK, MsgResult::OK});
    form.Band().Click("LW");
    form.Band().Click("OK");
    EXPECT_EQ(script.LastText(), "Die Datensicherung wurde erfolgreich zurückgelesen.");
    // The new project folder gets the bit as well as the umask's default; a umask of 022 gives
    // 02755.
    EXPECT_EQ(fs::status(root / "office/Projekte/00000044.PRO").permissions(), fs::perms(02777 & ~maske));
}

} // namespace

namespace {

// The names in a folder, lock files left out.
std::vector<std::string> namen(const fs::path& ordner) {
    // Sorted entries, so comparisons do not depend on the order the directory lists them.
    auto n = velu::test::SortedNames(ordner);
    std::erase_if(n, [](const std::string& s) { return s.ends_with(".lck"); });
    return n;
}

// A project restored under a number that was free when it was chosen: a co-worker who makes that project
// between the confirmation and the write keeps it (row and folder) and the restore is refused with nothing
// left behind; a co-worker who tries once the restore claimed the number is refused instead.
TEST_F(RestoreTest, NewNumberIsClaimedWhenTheRestoreWrites) {
    Backup(1);
    const fs::path projekte = root / "office/Projekte";
    // Restores the project under number nr. The chooser asks Checkpath for the target, as the
    // number dialog would, then sets the name; seam replaces engine steps first.
    auto zuruecklesen = [&](const QString& nr, const std::function<void(velu::Datensicherung&)>& seam) {
        MessageBoxScript script({MsgResult::OK, MsgResult::OK});
        velu::Datensicherung engine(u, Sys());
        seam(engine);
        const bool ok = engine.SicherungBack(archiv, "Datensicherung zurücklesen", [&](const QString&) {
            QString nummer = nr;
            auto z = velu::Datensicherung::Checkpath(u, nummer, Datum(), "Projekt zurücklesen");
            z.name = "Kopie Kita";
            return std::optional(z);
        });
        return std::pair(ok, script.LastText());
    };
    QString fehler;
    auto anlegen = [&](QString nr) {
        return velu::outside::ProjektListe(u.projekte).ProjektAnlegen(nr, "Schule", &fehler);
    };

    auto [ok, text] = zuruecklesen("44", [&](velu::Datensicherung& e) {
        // After the confirmation a co-worker makes project 44, so the restore meets a number that
        // has been taken in the meantime.
        e.nachDerFrage = [&] { EXPECT_TRUE(anlegen("44")) << fehler.toStdString(); };
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(text, Nicht +
                        "Ein Projekt mit der Nummer 00000044 gibt es inzwischen. Bitte wählen Sie eine "
                        "andere Nummer." +
                        Unveraendert);
    EXPECT_EQ(Eintrag("00000044"), "=Schule");
    // The co-worker's project keeps its folder, which holds only its Prodat with "Schule" in field
    // 0; the restore left nothing in it.
    EXPECT_EQ(namen(projekte / "00000044.PRO"), std::vector<std::string>{"Prodat"});
    EXPECT_EQ(
        velu::outside::LeseProdatFeld(QString::fromStdString((projekte / "00000044.PRO/Prodat").string()), 0),
        "Schule");

    std::tie(ok, text) = zuruecklesen("45", [&](velu::Datensicherung& e) {
        // Once unpacking is done, number 45 is claimed, so a co-worker's attempt to make it is
        // refused.
        e.nachDemEntpacken = [&](const QString&) {
            EXPECT_FALSE(anlegen("45"));
            EXPECT_EQ(fehler, "Ein Projekt mit der Nummer 00000045 gibt es schon.");
            return std::string();
        };
    });
    EXPECT_TRUE(ok) << text.toStdString();
    EXPECT_EQ(Eintrag("00000045"), "=Kopie Kita");
    EXPECT_EQ(Dump(projekte / "00000045.PRO/Velupro32.mdb"), Dump(projekt / "Velupro32.mdb"));
    // Projects 44 and 45 both stay, with no work folders beside them.
    EXPECT_EQ(namen(projekte),
              (std::vector<std::string>{"00000007.PRO", "00000044.PRO", "00000045.PRO", "Projekte.mdb"}));

    // A listed number without its folder is taken too: the question comes before anything is claimed.
    ASSERT_TRUE(velu::outside::ProjektListe(u.projekte).Eintragen("00000046", "Alt"));
    MessageBoxScript script({MsgResult::Cancel});
    QString nummer = "46";
    // Checkpath treats it as existing and asks before anything is claimed; Cancel sets abbruch.
    EXPECT_TRUE(velu::Datensicherung::Checkpath(u, nummer, "01.01.2026", "Projekt zurücklesen").abbruch);
    EXPECT_TRUE(script.LastText().startsWith("Das Projekt 00000046 ist schon vorhanden."))
        << script.LastText().toStdString();
}

} // namespace

namespace {

// The output of a command, nullopt when it failed.
std::optional<std::string> Befehl(const std::string& befehl) {
    // Runs the command with its error output dropped.
    FILE* p = ::popen((befehl + " 2>/dev/null").c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[256];
    while (const size_t n = std::fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    // A non-zero exit status counts as failure, so callers can use the result as a success test.
    if (::pclose(p) != 0) return std::nullopt;
    // Drops trailing line breaks, so a device path or a file system type compares directly.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// The whole test office on an exFAT volume through FUSE (a loop device, so root only): a volume that keeps
// no owners and modes, and shows every folder as 0777 whatever the program asked for.
class ExfatRestoreTest : public RestoreTest {
public:
    // Mounts an exFAT image over the fixture's folder before the fixture's own setup, so that
    // setup builds the office on the volume. Without root, /dev/fuse or the tools the test is
    // skipped, and under CI=true it fails instead.
    void SetUp() override {
        testApp();
        // The image lives in its own temporary folder, not on the volume it becomes.
        const std::string bild = abbild.path().toStdString() + "/exfat.img";
        const std::string ort = dir.path().toStdString();
        // The comma expression creates the empty file through a temporary stream, and resize_file
        // then gives it 64 MiB.
        fs::resize_file((std::ofstream(bild), bild), 64 << 20);
        std::optional<std::string> geraet;
        if (::geteuid() == 0 && ::access("/dev/fuse", W_OK) == 0 && Befehl("mkfs.exfat " + bild))
            geraet = Befehl("losetup -f --show " + bild);
        if (geraet && Befehl("mount.exfat-fuse " + *geraet + " " + ort)) {
            schleife = *geraet;
        } else {
            // A device attached but not mounted is detached again before skipping.
            if (geraet) Befehl("losetup -d " + *geraet);
            const char* ci = std::getenv("CI");
            if (ci && std::string(ci) == "true") FAIL() << "exFAT kann nicht eingehängt werden";
            GTEST_SKIP() << "exFAT through FUSE needs root, /dev/fuse, exfat-fuse and exfatprogs";
        }
        // The mounted folder must be the FUSE block file system, or the test would not be running
        // on exFAT.
        ASSERT_EQ(Befehl("stat -f -c %T " + ort), "fuseblk");
        RestoreTest::SetUp();
    }
    // The fixture's teardown runs first, while the volume is still mounted; then the volume is
    // unmounted and the loop device detached, only if the mount worked.
    void TearDown() override {
        RestoreTest::TearDown();
        if (schleife.empty()) return;
        Befehl("umount " + dir.path().toStdString());
        Befehl("losetup -d " + schleife);
    }
    QTemporaryDir abbild;
    // The loop device's path, empty when nothing was mounted.
    std::string schleife;
};

// On exFAT all projects and the fee tables come back as backed up; a restore refused after unpacking
// leaves no work folder of its own behind, and the next one works.
TEST_F(ExfatRestoreTest, RestoreWorksWithoutOwnersAndModesAndARefusedOneLeavesNothing) {
    // Every folder shows as 0777, which shows the volume keeps no modes.
    ASSERT_EQ(fs::status(projekt).permissions(), fs::perms::all);
    const fs::path projekte = root / "office/Projekte";
    // The names in Projekte and sys, lock files left out, used to spot leftover work folders.
    auto beide = [&] { return std::pair(namen(projekte), namen(sys)); };
    const auto vorher = beide();
    for (int satz : {velu::AlleProjekte, velu::HoaiTabellen}) {
        SCOPED_TRACE(satz);
        // Taken before the backup, so a successful restore must return to it.
        const std::string gesichert = Snapshot(projekte) + Snapshot(sys);
        Backup(satz);
        bool ok = true;
        auto shown = Zuruecklesen(*this, &ok, [](velu::Datensicherung& e) {
            // The check after unpacking fails, so the restore is refused after files were written
            // to the volume.
            e.nachDemEntpacken = [](const QString&) { return std::string("Prüfung gescheitert"); };
        });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(shown.back().text.startsWith(Nicht + "Prüfung gescheitert"))
            << shown.back().text.toStdString();
        // The refused restore left no name of its own in either folder.
        EXPECT_EQ(beide(), vorher);
        // Changes the data set so the next restore has something to undo: Veraendern for all
        // projects, an emptied table for the tables.
        if (satz == velu::AlleProjekte)
            Veraendern();
        else
            velu::db::Database::Open(sys / "VELUDAT32.MDB")->Execute("DELETE FROM Daten");
        shown = Zuruecklesen(*this, &ok);
        ASSERT_TRUE(ok) << shown.back().text.toStdString();
        EXPECT_EQ(shown.back().text, "Die Datensicherung wurde erfolgreich zurückgelesen.");
        // The second restore works and brings back what was backed up, with no extra names left.
        EXPECT_EQ(Snapshot(projekte) + Snapshot(sys), gesichert);
        EXPECT_EQ(beide(), vorher);
    }
}

} // namespace
