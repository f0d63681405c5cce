/*
 * Covers the project list kept in a shared folder. Project numbers are normalised to eight digits,
 * and each created project gets a "<number>.PRO" folder holding a fixed-length Prodat record. The
 * tests also cover the chooser dialog, two clerks racing for one number, rows with bad numbers put
 * in by hand, compacting a database file, the template editor's message when no master database is
 * found, the Prodat mask's layout, and names longer than their field. Each test works in its own
 * QTemporaryDir. Tests that build widgets call app() first.
 */
#include "platform/outside/ProjektListe.h"
#include "GridEnter.h"
#include "TestApp.h"
#include "platform/outside/DruckVorlagenEditor.h"
#include "platform/outside/IniUmgebung.h"
#include "platform/outside/ProjektAuswahl.h"
#include "platform/outside/Serienbriefe.h"
#include "platform/outside/StandInProgramme.h"

#include "platform/db/Database.h"
#include "platform/forms/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace velu::outside;

namespace {
// Every test that creates a widget or a message box calls this before doing so.
void app() {
    testApp();
}
} // namespace

// Surrounding spaces are dropped and the digits are padded to eight, so " 42 " becomes "00000042".
// Nine digits, an empty text, a letter or a sign give no value at all.
TEST(ProjektListe, NumbersAreOneToEightDigits) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c :
         {Case{"1", "00000001"}, Case{" 42 ", "00000042"}, Case{"12345678", "12345678"},
          Case{"123456789", nullptr}, Case{"", nullptr}, Case{"12a", nullptr}, Case{"-1", nullptr}}) {
        // The result is compared with a text when one is expected, and otherwise tested as false.
        auto r = NormProjektNummer(c.in);
        if (c.out)
            EXPECT_EQ(r, QString(c.out)) << c.in;
        else
            EXPECT_FALSE(r) << c.in;
    }
}

TEST(ProjektListe, CreatesProjectsWithFolderAndDataFile) {
    QTemporaryDir tmp;
    // The root ends in a slash. Project folders lie directly under it as "<eight digits>.PRO", as
    // the path built below shows.
    ProjektListe liste(tmp.path() + "/Projekte/");
    QString nr = "7";
    QString fehler;
    // The number is passed by reference and rewritten in place: "7" comes back as "00000007". The
    // name's surrounding spaces are not stored.
    ASSERT_TRUE(liste.ProjektAnlegen(nr, " Schule Nord ", &fehler)) << fehler.toStdString();
    EXPECT_EQ(nr, "00000007");
    const QString ordner = tmp.path() + "/Projekte/00000007.PRO";
    EXPECT_TRUE(QDir(ordner).exists());
    QFile prodat(ordner + "/Prodat");
    ASSERT_TRUE(prodat.open(QIODevice::ReadOnly));
    // A new Prodat is exactly one record of ProdatSatzLaenge bytes. Field 0 holds the trimmed name
    // and the other fields read empty.
    EXPECT_EQ(prodat.size(), ProdatSatzLaenge);
    EXPECT_EQ(LeseProdatFeld(ordner + "/Prodat", 0), "Schule Nord");
    EXPECT_EQ(LeseProdatFeld(ordner + "/Prodat", 1), "");

    struct Bad {
        const char* nummer;
        const char* name;
        const char* meldung;
    };
    // The four refusals are a number already taken, a number with a letter, an empty name and a
    // 31-character name. Each is checked only by a fragment of its German message.
    for (const Bad& b :
         {Bad{"7", "Doppelt", "gibt es schon"}, Bad{"x", "Name", "1 bis 8 Ziffern"},
          Bad{"8", "", "1 bis 30 Zeichen"}, Bad{"8", "0123456789012345678901234567890", "1 bis 30"}}) {
        QString n = b.nummer;
        EXPECT_FALSE(liste.ProjektAnlegen(n, b.name, &fehler)) << b.nummer;
        EXPECT_TRUE(fehler.contains(b.meldung)) << fehler.toStdString();
    }
    // Eintragen rewrites the name of an existing row and adds a row for a new number. Liste
    // returns the rows sorted by number, so 00000003 comes before 00000007.
    ASSERT_TRUE(liste.Eintragen("00000007", "Schule Nord, 2. BA"));
    ASSERT_TRUE(liste.Eintragen("00000003", "Halle"));
    auto alle = liste.Liste();
    ASSERT_TRUE(alle);
    ASSERT_EQ(alle->size(), 2u);
    EXPECT_EQ(alle->at(0).nummer, "00000003");
    EXPECT_EQ(alle->at(1).name, "Schule Nord, 2. BA");
    // The refused creations with number 8 left no folder behind.
    EXPECT_FALSE(QDir(tmp.path() + "/Projekte/00000008.PRO").exists());
}

TEST(ProjektListe, ProdatFieldsKeepTheOthers) {
    QTemporaryDir tmp;
    const QString p = tmp.path() + "/Prodat";
    // Fields written later leave the others as they were. A field number above 199 is ignored, and
    // the file keeps its one-record length. Reading from a file that does not exist gives an empty
    // text.
    ASSERT_TRUE(SchreibeProdat(p, "Vorhaben"));
    ASSERT_TRUE(SchreibeProdatFelder(p, {{4, "Bauherr Müller"}, {199, "Ende"}, {200, "ignoriert"}}));
    EXPECT_EQ(LeseProdatFeld(p, 0), "Vorhaben");
    EXPECT_EQ(LeseProdatFeld(p, 4), "Bauherr Müller");
    EXPECT_EQ(LeseProdatFeld(p, 199), "Ende");
    EXPECT_EQ(LeseProdatFeld(p, 200), "");
    EXPECT_EQ(QFileInfo(p).size(), ProdatSatzLaenge);
    EXPECT_EQ(LeseProdatFeld(tmp.path() + "/fehlt", 0), "");
}

TEST(ProjektListe, ChooserCreatesAndChooses) {
    app();
    QTemporaryDir tmp;
    ProjektListe liste(tmp.path() + "/P/");
    QString nr = "1";
    ASSERT_TRUE(liste.ProjektAnlegen(nr, "Erstes"));
    nr = "2";
    ASSERT_TRUE(liste.ProjektAnlegen(nr, "Zweites"));
    // The chooser opened with "00000002" as the current project starts on that row, which is row 1
    // in number order.
    ProjektAuswahl dlg(tmp.path() + "/P/", "00000002");
    auto* tabelle = dlg.findChild<QTableWidget*>("Projekte");
    ASSERT_EQ(tabelle->rowCount(), 2);
    EXPECT_EQ(tabelle->currentRow(), 1);
    // Records the message boxes raised while it lives, so their texts can be checked without a
    // user.
    velu::forms::MessageBoxScript script;
    dlg.findChild<QLineEdit*>("Nummer")->setText("x");
    dlg.findChild<QLineEdit*>("Bezeichnung")->setText("Drittes");
    // A refused creation returns false and shows the same sentence the list gives. The valid retry
    // adds a third row, and Auswaehlen accepts the dialog with that new project.
    EXPECT_FALSE(dlg.Anlegen());
    EXPECT_EQ(script.LastText(), "Die Projektnummer muss aus 1 bis 8 Ziffern bestehen.");
    dlg.findChild<QLineEdit*>("Nummer")->setText("3");
    EXPECT_TRUE(dlg.Anlegen());
    EXPECT_EQ(tabelle->rowCount(), 3);
    EXPECT_TRUE(dlg.Auswaehlen());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Gewaehlt().nummer, "00000003");
    EXPECT_EQ(dlg.Gewaehlt().name, "Drittes");
}

// Two clerks create a project of one number at the same moment: the second clerk's creation runs between
// the first one's check of the number and its row. One of them has the project, the other is told.
TEST(ProjektListe, OfTwoClerksCreatingOneNumberOnlyOneHasIt) {
    QTemporaryDir tmp;
    const QString ordner = tmp.path() + "/Projekte/";
    ProjektListe a(ordner), b(ordner);
    bool bHat = false;
    // The hook is called between the steps of a creation with the step's name. On "eintragen", b
    // creates 17 first, so a's own row finds the number taken.
    a.zwischenDenSchritten = [&](const char* schritt) {
        if (std::string(schritt) != "eintragen") return;
        QString nr = "17";
        bHat = b.ProjektAnlegen(nr, "Bürgerhaus");
    };
    QString nr = "17", fehler;
    // Only a fails, with the exact duplicate message. Both the list row and the Prodat keep b's
    // "Bürgerhaus".
    EXPECT_FALSE(a.ProjektAnlegen(nr, "Turnhalle", &fehler));
    EXPECT_EQ(fehler, "Ein Projekt mit der Nummer 00000017 gibt es schon.");
    EXPECT_TRUE(bHat);
    const auto liste = a.Liste();
    ASSERT_TRUE(liste);
    ASSERT_EQ(liste->size(), 1u);
    EXPECT_EQ(liste->front().name, "Bürgerhaus");
    EXPECT_EQ(LeseProdatFeld(ordner + "00000017.PRO/Prodat", 0), "Bürgerhaus");
}

// Rows a co-worker put into the shared list by hand, whose numbers are no project numbers: left out of the
// list and the chooser, each named; none becomes a folder, and a clerk starting without a project of his own
// gets the first sound one.
TEST(ProjektListe, RowsWhoseNumberIsNoProjectNumberAreRefused) {
    app();
    QTemporaryDir tmp;
    const QString buero = tmp.path() + "/buero";
    const QString ordner = buero + "/Projekte/";
    ProjektListe liste(ordner);
    QString nr = "1";
    ASSERT_TRUE(liste.ProjektAnlegen(nr, "Erstes"));
    // These are an empty number, a relative path leading out of the folder, nine digits, and a
    // slash.
    const QStringList falsch = {"", "../../escape/x", "123456789", "a/b"};
    {
        // The rows are written straight into the list's database, past the checks of
        // ProjektAnlegen. The scope closes that handle before the list is read.
        auto db = velu::db::Database::Open(liste.Datei().toStdString());
        for (const QString& f : falsch)
            db->Execute("INSERT INTO PROJEKT (PrNr, PRBZ) VALUES (?, 'boese')",
                        velu::db::Params().Add(f.toStdString()));
    }
    // The text has one line per refused row, in the order they were inserted, followed by one
    // closing line.
    const QString meldung =
        "Die Projektnummer „“ ist ungültig: eine Projektnummer besteht aus 1 bis 8 "
        "Ziffern.\nDie Projektnummer „../../escape/x“ ist ungültig: eine Projektnummer "
        "besteht aus 1 bis 8 Ziffern.\nDie Projektnummer „123456789“ ist ungültig: eine "
        "Projektnummer besteht aus 1 bis 8 Ziffern.\nDie Projektnummer „a/b“ ist ungültig: "
        "eine Projektnummer besteht aus 1 bis 8 Ziffern.\nDiese Zeilen der Projektliste "
        "werden übergangen.";
    QString abgewiesen;
    // The second out-parameter collects that text, while the returned rows hold only the valid
    // project.
    const auto zeilen = liste.Liste(nullptr, &abgewiesen);
    ASSERT_TRUE(zeilen);
    ASSERT_EQ(zeilen->size(), 1u);
    EXPECT_EQ(zeilen->front().nummer, "00000001");
    EXPECT_EQ(abgewiesen, meldung);
    // No folder path is built from any refused number.
    for (const QString& f : falsch)
        EXPECT_EQ(ProjektOrdnerVon(ordner, f), "") << f.toStdString();

    // With no project of its own in umgebung.ini, the environment takes the first valid row. A bad
    // number can still be set as the current project, but it then yields an empty folder.
    IniUmgebung u(buero + "/umgebung.ini");
    EXPECT_EQ(u.AktProjekt().nummer, "00000001");
    EXPECT_EQ(u.ProjektOrdner(), ordner + "00000001.PRO");
    ASSERT_TRUE(u.SetAktProjekt("../../escape/x", "boese"));
    EXPECT_EQ(u.ProjektOrdner(), "");

    velu::forms::MessageBoxScript script;
    // Opened on the bad current number, the chooser lists the one valid row and shows the refusal
    // text exactly once. No folder is created outside the temporary directory.
    ProjektAuswahl dlg(ordner, "../../escape/x");
    EXPECT_EQ(dlg.findChild<QTableWidget*>("Projekte")->rowCount(), 1);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.LastText(), meldung);
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/escape"));
}

TEST(Reorganisation, ChecksAndCompactsOrSaysWhy) {
    QTemporaryDir tmp;
    const QString gut = tmp.path() + "/gut.mdb";
    {
        auto db = velu::db::Database::Create(std::filesystem::path(gut.toStdString()));
        ASSERT_TRUE(db);
        db->Execute("CREATE TABLE t (x TEXT)");
        // Two hundred 500-character rows are written and then deleted. This leaves free space that
        // compacting gives back, so the file must shrink.
        for (int i = 0; i < 200; ++i)
            db->Execute("INSERT INTO t VALUES (?)", velu::db::Params().Add(std::string(500, 'a')));
        db->Execute("DELETE FROM t");
    }
    const auto vorher = QFileInfo(gut).size();
    // An empty result means success. Any non-empty text is a reason, as for garbage bytes or a
    // missing file; a missing file is also not created.
    EXPECT_EQ(ReorganisiereDatei(gut), "");
    EXPECT_LT(QFileInfo(gut).size(), vorher);

    const QString kaputt = tmp.path() + "/kaputt.mdb";
    QFile f(kaputt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'z'));
    f.close();
    EXPECT_FALSE(ReorganisiereDatei(kaputt).isEmpty());
    EXPECT_FALSE(ReorganisiereDatei(tmp.path() + "/fehlt.mdb").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/fehlt.mdb"));

    // Keeping a second handle open on the file makes the reorganisation report an error instead of
    // compacting.
    auto offen = velu::db::Database::Open(std::filesystem::path(gut.toStdString()));
    EXPECT_FALSE(ReorganisiereDatei(gut).isEmpty());
}

TEST(StandIns, WithoutAMasterDatabaseTheTemplateEditorSaysSo) {
    app();
    QTemporaryDir tmp;
    IniUmgebung u(tmp.path() + "/umgebung.ini");
    StandInProgramme p(u);
    velu::forms::MessageBoxScript script;
    // With a fresh environment there is no master database. The head-and-footer editor shows
    // StammDBNichtGefunden once instead of opening.
    p.CreateKopfUndFussProgramm()->ShowKopfUndFuss(1);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, StammDBNichtGefunden);
}

TEST(ProdatMaske, ShowsWholeLinesOfTheFieldLength) {
    app();
    QTemporaryDir tmp;
    IniUmgebung u(tmp.path() + "/umgebung.ini");
    ProjektListe liste(u.ProjekteOrdner());
    QString nr = "7";
    ASSERT_TRUE(liste.ProjektAnlegen(nr, "Neubau Kita Sonnenhof"));
    ASSERT_TRUE(u.SetAktProjekt(nr, "Neubau Kita Sonnenhof"));
    // A short line and a line as long as the field (40 characters) with capitals and umlauts.
    const QString voll = "Kindertagesstätte Große Wiese, 2. Ausbau";
    // The line is exactly ProdatFeldLaenge (40) characters long, so the check below tests the
    // widest value a field can hold.
    ASSERT_EQ(voll.size(), ProdatFeldLaenge);
    ASSERT_TRUE(SchreibeProdatFelder(u.ProjektOrdner() + "/Prodat", {{1, voll}, {4, "Stadt Überlingen"}}));

    StandInProgramme p(u);
    int geprueft = 0;
    // A zero-delay timer runs inside the modal loop of ShowProdat. Closing the dialog at its end
    // is what lets ShowProdat return.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        for (auto* e : w->findChildren<QLineEdit*>()) {
            ++geprueft;
            // An empty field is measured with the full 40-character line, so every field must fit
            // the longest value, not only the one it shows.
            const QString text = e->text().isEmpty() ? voll : e->text();
            // The line edit keeps a few pixels of its own inside the frame.
            EXPECT_LE(e->fontMetrics().horizontalAdvance(text) + 8, e->contentsRect().width())
                << e->objectName().toStdString() << ": " << text.toStdString();
        }
        for (auto* l : w->findChildren<QLabel*>())
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        // When VELU_SCREENSHOT names a file, the dialog is also saved there as an image.
        const QString datei = qEnvironmentVariable("VELU_SCREENSHOT");
        if (!datei.isEmpty()) EXPECT_TRUE(w->grab().save(datei));
        w->close();
    });
    p.CreateProjektVerwaltung()->ShowProdat(0);
    // Seven line edits were found and measured. A dialog that never opened would leave the count
    // at 0.
    EXPECT_EQ(geprueft, 7);
}

TEST(Namenslaenge, AProjectOrSerialLetterNameBeyondItsFieldIsRefusedNotCut) {
    app();
    QTemporaryDir tmp;
    velu::forms::MessageBoxScript script;
    {
        ProjektAuswahl dlg(tmp.path() + "/P/", "");
        dlg.show();
        auto* nummer = dlg.findChild<QLineEdit*>("Nummer");
        auto* name = dlg.findChild<QLineEdit*>("Bezeichnung");
        nummer->setFocus();
        velu::eingabe::Tasten(*nummer, "7");
        name->setFocus();
        // At 31 characters this is one over the 30 allowed. Every key is still taken, and a
        // tooltip states the length.
        const QString lang = "Kindertagesstätte Sonnenhof Ost"; // 31 characters
        velu::eingabe::Tasten(*name, lang);
        EXPECT_EQ(name->text(), lang) << "every typed character is taken";
        EXPECT_EQ(QToolTip::text(), "Der Text ist 31 Zeichen lang; höchstens 30 Zeichen sind möglich.");
        // Creation is refused and the typed text stays for correction. One Backspace brings it to
        // 30, and then creation succeeds.
        EXPECT_FALSE(dlg.Anlegen());
        EXPECT_EQ(script.LastText(), "Die Projektbezeichnung muss 1 bis 30 Zeichen lang sein.");
        EXPECT_EQ(name->text(), lang);
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/P/00000007"));
        velu::eingabe::Taste(*name, Qt::Key_Backspace);
        EXPECT_TRUE(dlg.Anlegen()) << script.LastText().toStdString();
    }
    auto briefe = Serienbriefe::Oeffnen(tmp.path() + "/SERIENBRIEFE.MDB");
    ASSERT_TRUE(briefe);
    const int64_t lfnr = briefe->Neu("Einladung");
    ASSERT_GT(lfnr, 0);
    DruckVorlagenEditor e(briefe->Datenbank());
    e.NurArt(Serienbriefe::Art, "Serienbriefe");
    ASSERT_TRUE(e.Waehle(Serienbriefe::Art, lfnr));
    e.show();
    auto* bez = e.findChild<QLineEdit*>("Bezeichnung");
    bez->setFocus();
    bez->selectAll();
    // "Einladung zum Richtfest " has 24 characters: 3 × 24 = 72, plus "Einladung" gives 81, one
    // over the 80 allowed. The stored name stays "Einladung" until the last character is removed.
    const QString lang = QString("Einladung zum Richtfest ").repeated(4).left(81);
    velu::eingabe::Tasten(*bez, lang);
    EXPECT_EQ(bez->text(), lang);
    const size_t vorher = script.Shown().size();
    EXPECT_FALSE(e.Speichern());
    ASSERT_EQ(script.Shown().size(), vorher + 1);
    EXPECT_EQ(script.LastText(),
              "Bezeichnung:\nDer Text ist 81 Zeichen lang; höchstens 80 Zeichen sind möglich.");
    EXPECT_EQ(bez->text(), lang);
    EXPECT_EQ(briefe->Briefe().at(0).name, "Einladung");
    velu::eingabe::Taste(*bez, Qt::Key_Backspace);
    EXPECT_TRUE(e.Speichern()) << script.LastText().toStdString();
    EXPECT_EQ(briefe->Briefe().at(0).name, lang.left(80).trimmed());
}
