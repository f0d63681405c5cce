// The address book: created on first use where the setting points, refusing files of another kind; search by
// name as users type it; the client lines it writes into a project; the mask's project mode.
#include "platform/outside/Adressbuch.h"
#include "TestApp.h"
#include "TestDir.h"
#include "platform/archive/OfficeEntry.h"
#include "platform/db/Recordset.h"
#include "platform/forms/MessageBox.h"
#include "platform/outside/Ablage.h"
#include "platform/outside/AdressMaske.h"
#include "platform/outside/IniUmgebung.h"
#include "platform/outside/Prodat.h"
#include "platform/outside/StandInProgramme.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

using namespace velu::outside;
using velu::forms::MessageBoxScript;
using velu::forms::MsgResult;

namespace {

// Joins a name below the test folder, which may hold subfolders such as
// "unter/ordner/ZADRESS32.MDB", and turns the result into the QString the code under test takes.
QString Pfad(const TestDir& d, const std::string& name) {
    return QString::fromStdString((d / name).string());
}

// Gives "<fehlt>" when the file cannot be opened, so a before/after comparison also fails if a
// refused call removed the file instead of leaving it.
QByteArray Inhalt(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// Street, postal code and town default to empty, so A("Nur Name") builds an address with only a
// name.
Adresse A(const char* name, const char* strasse = "", const char* plz = "", const char* ort = "") {
    Adresse a;
    a.name = QString::fromUtf8(name);
    a.strasse = QString::fromUtf8(strasse);
    a.plz = plz;
    a.ort = QString::fromUtf8(ort);
    return a;
}

// Reduces a search result to its names in result order, so one comparison checks both which
// addresses were found and how they are sorted.
QStringList Namen(const std::vector<Adresse>& v) {
    QStringList out;
    for (const Adresse& a : v)
        out << a.name;
    return out;
}

// The folders "unter/ordner" do not exist before the first Oeffnen, so its success shows the
// path's folders are created along with the database.
TEST(Adressbuch, CreatedOnFirstUseAndOnlyOpensItsOwnKindOfFile) {
    TestDir dir;
    const QString neu = Pfad(dir, "unter/ordner/ZADRESS32.MDB");
    QString fehler;
    {
        // The inner scope destroys this book before the second Oeffnen, so the reopen sees what a
        // closed instance left on disk.
        auto b = Adressbuch::Oeffnen(neu, &fehler);
        ASSERT_TRUE(b) << fehler.toStdString();
        Adresse a = A("Erste");
        ASSERT_TRUE(b->Speichern(a));
    }
    auto wieder = Adressbuch::Oeffnen(neu, &fehler);
    ASSERT_TRUE(wieder) << fehler.toStdString();
    EXPECT_EQ(Namen(wieder->Suche("")), QStringList{"Erste"}) << "opening again keeps the addresses";

    // Another program's database and a file that is no database: refused, left as they were.
    const QString fremd = Pfad(dir, "fremd.mdb");
    // Makes a working database whose kind is given as "Serienbriefe" with an empty setup callback:
    // a valid file that is still not an address book.
    ASSERT_TRUE(OeffneAblage(
        fremd, "Serienbriefe", [](velu::db::Database&) {}, &fehler));
    const QString kaputt = Pfad(dir, "kaputt.mdb");
    {
        QFile f(kaputt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes are not a database at all, so this path checks the refusal of an unreadable
        // file rather than one of the wrong kind.
        f.write("kein SQLite");
    }
    for (const QString& p : {fremd, kaputt}) {
        // Each refusal must fill fehler and leave the file byte for byte as it was, compared
        // against this snapshot.
        const QByteArray vorher = Inhalt(p);
        fehler.clear();
        EXPECT_FALSE(Adressbuch::Oeffnen(p, &fehler)) << p.toStdString();
        EXPECT_FALSE(fehler.isEmpty());
        EXPECT_EQ(Inhalt(p), vorher);
    }
}

// A co-worker's link where the address book or its folder is made: refused with the message naming it,
// nothing is made outside the office and the file a link points to keeps its bytes.
TEST(Adressbuch, ALinkWhereTheDatabaseOrItsFolderIsMadeIsRefused) {
    namespace fs = std::filesystem;
    TestDir dir;
    // aussen stands for a place outside the office, sys for the folder the book is made in, and
    // datei for the book file inside sys.
    const fs::path aussen = dir / "aussen", sys = dir / "STD_SYS", datei = sys / "ZADRESS32.MDB";
    fs::create_directories(aussen);
    {
        // eigen.mdb is made with the kind "Adressbuch", so the last case links to a file that
        // Oeffnen would accept if it followed the link.
        auto fremd = OeffneAblage(
            QString::fromStdString((aussen / "eigen.mdb").string()), "Adressbuch", [](velu::db::Database&) {},
            nullptr);
        ASSERT_TRUE(fremd);
    }
    const QByteArray eigen = Inhalt(QString::fromStdString((aussen / "eigen.mdb").string()));
    // pflanze plants one kind of link before the attempt; verweis is the link itself, the folder
    // or the file, that the refusal must name.
    struct Case {
        const char* name;
        std::function<void()> pflanze;
        fs::path verweis; // what the message names
    };
    const Case cases[] = {
        {"folder is a link", [&] { fs::create_directory_symlink(aussen, sys); }, sys},
        {"folder is a dangling link", [&] { fs::create_directory_symlink(aussen / "neu", sys); }, sys},
        {"database is a dangling link",
         [&] {
             fs::create_directories(sys);
             fs::create_symlink(aussen / "ZADRESS32.MDB", datei);
         },
         datei},
        {"database is a link to a database outside",
         [&] {
             fs::create_directories(sys);
             fs::create_symlink(aussen / "eigen.mdb", datei);
         },
         datei},
    };
    // Every case plants its link, checks the refusal, then clears sys so that the next case starts
    // from an office with no STD_SYS.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.pflanze();
        QString fehler;
        EXPECT_FALSE(Adressbuch::Oeffnen(QString::fromStdString(datei.string()), &fehler));
        EXPECT_EQ(fehler, QString::fromStdString(velu::archive::LinkText(c.verweis)));
        // Neither the dangling file target nor the dangling folder target may come into being
        // through the refused open.
        EXPECT_FALSE(fs::exists(aussen / "ZADRESS32.MDB"));
        EXPECT_FALSE(fs::exists(aussen / "neu"));
        EXPECT_EQ(Inhalt(QString::fromStdString((aussen / "eigen.mdb").string())), eigen);
        // In the folder cases sys is itself the link and removing it leaves aussen alone;
        // otherwise the file link goes first, so that sys is empty when it is removed next.
        fs::remove(fs::is_symlink(sys) ? sys : datei);
        fs::remove(sys);
    }

    // Made directly, the database itself refuses a link in its place.
    fs::create_symlink(aussen / "direkt.mdb", dir / "direkt.mdb");
    std::string warum;
    // Database::Create on a path holding a dangling link must fail with the same LinkText message
    // as Adressbuch::Oeffnen and must not create the link's target.
    EXPECT_FALSE(velu::db::Database::Create(dir / "direkt.mdb", &warum));
    EXPECT_EQ(warum, velu::archive::LinkText(dir / "direkt.mdb"));
    EXPECT_FALSE(fs::exists(aussen / "direkt.mdb"));
}

TEST(Adressbuch, PathFromTheSettingElseBesideTheMasterDatabase) {
    TestDir dir;
    IniUmgebung u(Pfad(dir, "umgebung.ini"));
    // The setting uses a backslash; the expected path ".../STD_SYS/ZADRESS32.MDB" shows it is read
    // as a folder separator and the book is put beside VELUDAT32.MDB.
    ASSERT_TRUE(u.SetPfad("VELUDATEN", Pfad(dir, "STD_SYS") + "\\VELUDAT32.MDB"));
    EXPECT_EQ(Adressbuch::Pfad(u), Pfad(dir, "STD_SYS/ZADRESS32.MDB"));
    // Once ADRESSMDB is set, it decides the path and VELUDATEN no longer matters.
    ASSERT_TRUE(u.SetPfad("ADRESSMDB", Pfad(dir, "woanders/adressen.mdb")));
    EXPECT_EQ(Adressbuch::Pfad(u), Pfad(dir, "woanders/adressen.mdb"));
}

TEST(Adressbuch, SearchFindsTypedNamesAndTakesWildcardsAndQuotesLiterally) {
    TestDir dir;
    auto b = Adressbuch::Oeffnen(Pfad(dir, "ZADRESS32.MDB"));
    ASSERT_TRUE(b);
    for (const char* n : {"Müller Bau GmbH", "Ärztehaus Nord", "Zimmerei Maier", "100% Bau", "Bau_Plan AG",
                          "O'Brien & Söhne", "müllerbau"}) {
        Adresse a = A(n);
        ASSERT_TRUE(b->Speichern(a)) << n;
        // Speichern writes the new row's number back into the address, so each saved address must
        // come back with nr above zero.
        EXPECT_GT(a.nr, 0);
    }
    struct Fall {
        const char* suche;
        QStringList erwartet;
    };
    // The empty search lists everything sorted without regard to case and with Ä beside A: "100%
    // Bau", then "Ärztehaus Nord" before "Bau_Plan AG", and "Müller Bau GmbH" before "müllerbau",
    // because the space sorts before "b".
    const Fall faelle[] = {
        {"",
         {"100% Bau", "Ärztehaus Nord", "Bau_Plan AG", "Müller Bau GmbH", "müllerbau", "O'Brien & Söhne",
          "Zimmerei Maier"}},
        {"MÜLLER", {"Müller Bau GmbH", "müllerbau"}},
        {"  maier ", {"Zimmerei Maier"}},
        {"%", {"100% Bau"}},
        {"_", {"Bau_Plan AG"}},
        {"o'b", {"O'Brien & Söhne"}},
        {"x'; DROP TABLE Adressen; --", {}},
    };
    for (const Fall& f : faelle) {
        QStringList erwartet;
        for (const QString& n : f.erwartet)
            erwartet << n;
        EXPECT_EQ(Namen(b->Suche(QString::fromUtf8(f.suche))), erwartet) << f.suche;
    }
    EXPECT_EQ(b->Suche("").size(), 7u) << "the table survives typed SQL";
}

TEST(Adressbuch, RefusedWritesChangeNothing) {
    TestDir dir;
    auto b = Adressbuch::Oeffnen(Pfad(dir, "ZADRESS32.MDB"));
    ASSERT_TRUE(b);
    // The name's surrounding spaces are stripped when stored, and the trimmed name is written back
    // into a.
    Adresse a = A("  Stadt Neustadt  ", "Markt 1", "12345", "Neustadt");
    ASSERT_TRUE(b->Speichern(a));
    EXPECT_EQ(a.name, "Stadt Neustadt") << "stored trimmed";
    QString fehler;
    // The copy keeps a's nr, so this is an update of a stored address to a blank name, refused
    // with AdresseOhneName.
    Adresse leer = a;
    leer.name = "   ";
    EXPECT_FALSE(b->Speichern(leer, &fehler));
    EXPECT_EQ(fehler, AdresseOhneName);
    Adresse weg = A("Gelöscht");
    ASSERT_TRUE(b->Speichern(weg));
    ASSERT_TRUE(b->Loeschen(weg.nr));
    weg.name = "wieder da?";
    // The number of a deleted address is refused instead of bringing the row back under the new
    // name.
    EXPECT_FALSE(b->Speichern(weg, &fehler));
    EXPECT_EQ(Namen(b->Suche("")), QStringList{"Stadt Neustadt"});
    EXPECT_EQ(b->Lese(a.nr)->ort, "Neustadt");
}

TEST(Adressbuch, ClientLinesOfTheProjectData) {
    TestDir dir;
    const QString prodat = Pfad(dir, "Prodat");
    // Fields 0 and 7 are preset only to prove that writing the client lines leaves them alone.
    ASSERT_TRUE(SchreibeProdatFelder(prodat, {{0, "Neubau Kita"}, {7, "bleibt"}}));
    struct Fall {
        Adresse a;
        std::array<QString, 3> zeilen;
    };
    // Postal code and town join into the third line with one space; with no postal code it is the
    // town alone, and with only a name the other two lines stay empty.
    const Fall faelle[] = {
        {A("Gemeinde Musterhausen", "Rathausplatz 1", "12345", "Musterhausen"),
         {"Gemeinde Musterhausen", "Rathausplatz 1", "12345 Musterhausen"}},
        {A("Ohne PLZ", "Weg 2", "", "Dorf"), {"Ohne PLZ", "Weg 2", "Dorf"}},
        {A("Nur Name"), {"Nur Name", "", ""}},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(BauherrZeilen(f.a), f.zeilen);
        ASSERT_TRUE(SchreibeBauherr(prodat, f.a));
        // The three client lines go into the Prodat fields 4, 5 and 6.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(LeseProdatFeld(prodat, 4 + i), f.zeilen[size_t(i)]);
    }
    // A street that does not fit is refused; the file keeps every byte.
    const QByteArray vorher = Inhalt(prodat);
    QString fehler;
    EXPECT_FALSE(
        SchreibeBauherr(prodat, A("Lang", "Sehr lange Straße mit einem sehr langen Namen 12"), &fehler));
    EXPECT_TRUE(fehler.contains("Straße")) << fehler.toStdString();
    EXPECT_EQ(Inhalt(prodat), vorher);
    EXPECT_EQ(LeseProdatFeld(prodat, 0), "Neubau Kita");
    EXPECT_EQ(LeseProdatFeld(prodat, 7), "bleibt");
}

// Each test gets a fresh book with two addresses and a Prodat whose field 4 holds "Alter Bauherr",
// so taking a client over is visible.
struct AdressMaskeFixture : ::testing::Test {
    TestDir dir;
    QString prodat = Pfad(dir, "Prodat");
    std::unique_ptr<Adressbuch> buch;
    void SetUp() override {
        testApp();
        buch = Adressbuch::Oeffnen(Pfad(dir, "ZADRESS32.MDB"));
        ASSERT_TRUE(buch);
        for (Adresse a : {A("Gemeinde Musterhausen", "Rathausplatz 1", "12345", "Musterhausen"),
                          A("Stadt Neustadt", "Markt 1", "54321", "Neustadt")})
            ASSERT_TRUE(buch->Speichern(a));
        ASSERT_TRUE(SchreibeProdatFelder(prodat, {{4, "Alter Bauherr"}}));
    }
    // Project "00000001" named "Kita", with the other project details empty, tied to this
    // fixture's Prodat file.
    AdressMaske::Projekt Projekt() { return {ProjektInfo{"00000001", "", "Kita", "", ""}, prodat}; }
};

TEST_F(AdressMaskeFixture, APickedAddressBecomesTheClient) {
    AdressMaske m(*buch, Projekt());
    // Typing "neu" filters the list to "Stadt Neustadt" alone; selecting that row fills the
    // fields, as the street shows.
    m.findChild<QLineEdit*>("Suche")->setText("neu");
    ASSERT_EQ(m.Liste()->rowCount(), 1);
    m.Liste()->setCurrentCell(0, 0);
    EXPECT_EQ(m.Feld("Strasse")->text(), "Markt 1");
    // Scripted with no answers: the empty Shown() proves that AlsBauherr asked nothing.
    MessageBoxScript boxen;
    ASSERT_TRUE(m.AlsBauherr());
    EXPECT_TRUE(boxen.Shown().empty());
    EXPECT_EQ(m.findChild<QLabel*>("Hinweis")->text(), BauherrUebernommen);
    EXPECT_EQ(LeseProdatFeld(prodat, 4), "Stadt Neustadt");
    EXPECT_EQ(LeseProdatFeld(prodat, 5), "Markt 1");
    EXPECT_EQ(LeseProdatFeld(prodat, 6), "54321 Neustadt");
    EXPECT_TRUE(m.findChild<QLabel*>("BauherrAktuell")->text().contains("54321 Neustadt"));
}

TEST_F(AdressMaskeFixture, AnEnteredClientIsStoredInTheBookToo) {
    AdressMaske m(*buch, Projekt());
    // Neu starts a blank address; AlsBauherr must both write the project's client lines and store
    // the new address in the book.
    m.Neu();
    m.Feld("Name")->setText("Bauherrengemeinschaft Süd");
    m.Feld("Strasse")->setText("Südring 4");
    m.Feld("PLZ")->setText("80000");
    m.Feld("Ort")->setText("München");
    MessageBoxScript boxen;
    ASSERT_TRUE(m.AlsBauherr());
    EXPECT_EQ(LeseProdatFeld(prodat, 6), "80000 München");
    ASSERT_EQ(buch->Suche("Süd").size(), 1u);
    EXPECT_EQ(buch->Suche("Süd")[0].strasse, "Südring 4");
}

TEST_F(AdressMaskeFixture, ARefusedClientLeavesBookAndProjectAsTheyWere) {
    AdressMaske m(*buch, Projekt());
    const QByteArray vorher = Inhalt(prodat);
    struct Fall {
        const char *name, *ort, *meldung;
    };
    // The refusals are a missing name, a town of 43 characters where 40 is the most, and a name
    // holding "Ł", which Windows-1252 cannot store; each message must name its cause.
    const Fall faelle[] = {
        {"", "Neustadt", "Namen"},
        {"Kurz", "Ortschaft mit einem Namen weit über vierzig", "höchstens 40"},
        {"Łukasz Bau", "Ort", "Ł"},
    };
    for (const Fall& f : faelle) {
        // The previous case's refused text is discarded ("No" to saving it).
        MessageBoxScript boxen({MsgResult::No});
        m.Neu();
        m.Feld("Name")->setText(QString::fromUtf8(f.name));
        m.Feld("PLZ")->setText("12345");
        m.Feld("Ort")->setText(QString::fromUtf8(f.ort));
        EXPECT_FALSE(m.AlsBauherr()) << f.name;
        EXPECT_TRUE(boxen.LastText().contains(QString::fromUtf8(f.meldung)))
            << boxen.LastText().toStdString();
        // After every refusal the Prodat bytes and the book's two addresses are unchanged.
        EXPECT_EQ(Inhalt(prodat), vorher) << f.name;
        EXPECT_EQ(buch->Suche("").size(), 2u) << f.name;
    }
}

TEST_F(AdressMaskeFixture, UnsavedChangesAreAskedForBeforeAnotherAddressIsShown) {
    // Without a project the mask has no current client label at all.
    AdressMaske m(*buch, std::nullopt);
    EXPECT_EQ(m.findChild<QLabel*>("BauherrAktuell"), nullptr) << "without a project there is no client";
    m.Liste()->setCurrentCell(0, 0);
    // Typing into the shown address leaves an unsaved change, so moving to another row must ask
    // first.
    m.Feld("Telefon")->setText("0123 4567");
    {
        // Cancel keeps the selection on row 0 and the typed telephone in its field.
        MessageBoxScript boxen({MsgResult::Cancel});
        m.Liste()->setCurrentCell(1, 0);
        EXPECT_EQ(boxen.LastText(), AdresseGeaendert);
        EXPECT_EQ(m.Liste()->currentRow(), 0) << "cancel stays on the changed address";
        EXPECT_EQ(m.Feld("Telefon")->text(), "0123 4567");
    }
    {
        // Yes stores the change and then moves on, which the telephone found through a later
        // search confirms.
        MessageBoxScript boxen({MsgResult::Yes});
        m.Liste()->setCurrentCell(1, 0);
        EXPECT_EQ(m.Feld("Name")->text(), "Stadt Neustadt");
    }
    EXPECT_EQ(buch->Suche("Gemeinde")[0].telefon, "0123 4567");
    {
        // No to the delete question removes nothing; the check on defaultButton shows that a plain
        // Enter would also keep the address.
        MessageBoxScript boxen({MsgResult::No});
        m.Loeschen();
        EXPECT_EQ(boxen.LastText(), AdresseLoeschen);
        EXPECT_EQ(boxen.Shown()[0].defaultButton, 1) << "No is the default";
        EXPECT_EQ(buch->Suche("").size(), 2u);
    }
}

// Two clerks, each with his own connection to the book, have one address open: B saves a new telephone, then
// C a new street: both are stored and C's mask shows B's telephone. When both then change the town, C's save
// is refused aloud naming it, his input stays and saving again stores it. An address deleted meanwhile is
// refused.
TEST_F(AdressMaskeFixture, TwoClerksSavingOneAddressLoseNoSavedEdit) {
    // A second Oeffnen on the same file acts as the other clerk's own connection to the book.
    auto zweites = Adressbuch::Oeffnen(Pfad(dir, "ZADRESS32.MDB"));
    ASSERT_TRUE(zweites);
    AdressMaske b(*buch, std::nullopt), c(*zweites, std::nullopt);
    b.Liste()->setCurrentCell(0, 0);
    c.Liste()->setCurrentCell(0, 0);
    const int64_t nr = c.Aktuell().nr;
    MessageBoxScript boxen;
    // B and C change different fields, so both saves go through without any box and C's refreshed
    // mask shows B's telephone.
    b.Feld("Telefon")->setText("0123 4567");
    ASSERT_TRUE(b.Speichern());
    c.Feld("Strasse")->setText("Rathausplatz 2");
    ASSERT_TRUE(c.Speichern());
    EXPECT_TRUE(boxen.Shown().empty());
    EXPECT_EQ(buch->Lese(nr)->telefon, "0123 4567");
    EXPECT_EQ(buch->Lese(nr)->strasse, "Rathausplatz 2");
    EXPECT_EQ(c.Feld("Telefon")->text(), "0123 4567");

    // Both change Ort; B saves first, so C's save is refused naming "Ort", and none of C's input
    // is stored, not even the e-mail B never touched.
    b.Feld("Ort")->setText("Musterstadt");
    c.Feld("Ort")->setText("Musterdorf");
    c.Feld("EMail")->setText("bau@musterhausen.de");
    ASSERT_TRUE(b.Speichern());
    EXPECT_FALSE(c.Speichern());
    EXPECT_EQ(boxen.LastText(), AdresseInzwischenGeaendert.arg("Ort"));
    EXPECT_EQ(buch->Lese(nr)->ort, "Musterstadt");
    EXPECT_EQ(buch->Lese(nr)->email, "");
    EXPECT_EQ(c.Feld("Ort")->text(), "Musterdorf");
    // After the refusal C's retry succeeds and stores town and e-mail while B's telephone stays.
    ASSERT_TRUE(c.Speichern());
    EXPECT_EQ(buch->Lese(nr)->ort, "Musterdorf");
    EXPECT_EQ(buch->Lese(nr)->email, "bau@musterhausen.de");
    EXPECT_EQ(buch->Lese(nr)->telefon, "0123 4567");

    // The address is deleted through the other connection; C's next save is refused with
    // AdresseNichtVorhanden, keeps the typed postal code and does not recreate the row.
    ASSERT_TRUE(buch->Loeschen(nr));
    c.Feld("PLZ")->setText("12346");
    EXPECT_FALSE(c.Speichern());
    EXPECT_EQ(boxen.LastText(), AdresseNichtVorhanden);
    EXPECT_EQ(c.Feld("PLZ")->text(), "12346");
    EXPECT_FALSE(buch->Lese(nr));
}

TEST(AdressProgramm, OpensTheBookWhereTheSettingPointsOnTheCurrentProject) {
    testApp();
    TestDir dir;
    IniUmgebung u(Pfad(dir, "umgebung.ini"));
    // The projects folder, the current project "00000003" and an ADRESSMDB path in a folder that
    // does not exist yet are the settings the program reads.
    ASSERT_TRUE(u.SetProjekteOrdner(Pfad(dir, "Projekte") + "/"));
    ASSERT_TRUE(u.SetAktProjekt("00000003", "Schule"));
    ASSERT_TRUE(u.SetPfad("ADRESSMDB", Pfad(dir, "Adressen/ZADRESS32.MDB")));
    StandInProgramme p(u);
    QString titel, gruppe;
    // Queued for the modal event loop of ShowAdressMask: it checks the open mask, reads its title
    // and then rejects it so that the call returns.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<AdressMaske*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        titel = w->windowTitle();
        ASSERT_NE(w->findChild<QLabel*>("BauherrAktuell"), nullptr);
        w->reject();
    });
    QStringList feld{QString()};
    int h = 0;
    auto prog = p.CreateAdressProgramm();
    prog->SetPxEntry(51);
    prog->ShowAdressMask("PROJEKTADRESS", 0, feld, h);
    EXPECT_EQ(titel, "Adressverwaltung");
    // Opening the mask created the book at the path ADRESSMDB names, folder included.
    EXPECT_TRUE(QFile::exists(Pfad(dir, "Adressen/ZADRESS32.MDB")));
}

} // namespace

// scripts/screenshot adressen
TEST(AdressenScreenshot, Maske) {
    testApp();
    TestDir dir;
    auto buch = Adressbuch::Oeffnen(Pfad(dir, "ZADRESS32.MDB"));
    ASSERT_TRUE(buch);
    for (Adresse a : {A("Gemeinde Musterhausen", "Rathausplatz 1", "12345", "Musterhausen"),
                      A("Stadt Neustadt", "Markt 1", "54321", "Neustadt"),
                      A("Wohnbau Süd GmbH", "Südring 4", "80331", "München"),
                      A("Kirchengemeinde St. Georg", "Kirchplatz 2", "79098", "Freiburg")}) {
        // Every sample address gets the same telephone so that the column is filled in the
        // picture.
        a.telefon = "0761 123456";
        ASSERT_TRUE(buch->Speichern(a));
    }
    const QString prodat = Pfad(dir, "Prodat");
    // The project's client lines match "Stadt Neustadt", so the picture shows a current client.
    ASSERT_TRUE(SchreibeProdatFelder(prodat, {{4, "Stadt Neustadt"}, {5, "Markt 1"}, {6, "54321 Neustadt"}}));
    AdressMaske m(*buch, AdressMaske::Projekt{ProjektInfo{"00000001", "", "Kita Sonnenhof", "", ""}, prodat});
    // Sized to its preferred size and shown, then events are processed so layout and selection are
    // done before the grab.
    m.resize(m.sizeHint());
    m.show();
    m.Liste()->setCurrentCell(0, 0);
    QApplication::processEvents();
    EXPECT_EQ(m.Feld("Name")->text(), "Gemeinde Musterhausen");
    // Only when VELU_SCREENSHOT names a file is the picture saved there; otherwise only the field
    // check runs.
    const QString datei = qEnvironmentVariable("VELU_SCREENSHOT");
    if (!datei.isEmpty()) EXPECT_TRUE(m.grab().save(datei));
}
