/*
 * Drives the LBild editor of Leistungsbilder records against a test master database. The tests
 * cover selecting, copying, deleting and saving profiles, the 1991 view and its table menus,
 * choosing a table, refusals that keep the window and every edit, the 100 % sum rule, and two
 * editors on separate connections saving one profile. MessageBoxScript answers each question in
 * the given order and records what was shown, so the number of boxes tells which questions came.
 * Field suffixes count from 0: XtraText1_2 is LiTX03, XtraText2_1 is proz02, XtraText3_4 is
 * KoZU05.
 */
#include "masterdata/LBild.h"
#include "GridEnter.h"
#include "StammFixture.h"
#include "TestApp.h"
#include "masterdata/ProfilStore.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/ToolBand.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

using namespace velu;
using namespace velu::masterdata;
using forms::MessageBoxScript;
using forms::MsgResult;

namespace {

class LBildTest : public StammFixture {
public:
    void SetUp() override {
        testApp();
        StammFixture::SetUp();
    }
    static QLineEdit* Eingabe(LBild& f, const QString& name) { return f.findChild<QLineEdit*>(name); }
    static void Waehle(LBild& f, int index) {
        f.TreeView1()->setCurrentItem(f.TreeView1()->topLevelItem(index));
    }
    // Tree items carry the record number in their UserRole data after one leading character, which
    // mid(1) drops before the number is read.
    static int64_t Nummer(LBild& f, int index) {
        return f.TreeView1()->topLevelItem(index)->data(0, Qt::UserRole).toString().mid(1).toLongLong();
    }
};

} // namespace

TEST_F(LBildTest, AnotherProfileAfterAnEditAsksAndNoLeavesTheRecord) {
    // Choosing another profile asks only once a field has changed. Answering No leaves without
    // saving, so proz01 keeps its stored 20000 and Geaendert goes from −1 back to 0.
    MessageBoxScript boxen({MsgResult::No});
    LBild f(*stamm_);
    const int64_t erstes = f.AktProfil();
    EXPECT_EQ(f.Geaendert(), 0);
    EXPECT_EQ(Eingabe(f, "XtraText4_1")->text(), "Gebäude");
    Waehle(f, 1); // without an edit: no question
    Waehle(f, 0);
    EXPECT_TRUE(boxen.Shown().empty());
    Eingabe(f, "XtraText2_0")->setText("5");
    EXPECT_EQ(f.Geaendert(), -1);
    Waehle(f, 1);
    ASSERT_EQ(boxen.Shown().size(), 1u);
    EXPECT_EQ(boxen.Shown()[0].text, "Sollen die Änderungen gespeichert werden");
    EXPECT_EQ(boxen.Shown()[0].title, "Leistungsbilder");
    EXPECT_EQ(std::get<int64_t>(Feld("Leistungsbilder", erstes, "proz01")), 20000);
    EXPECT_EQ(f.Geaendert(), 0);
}

TEST_F(LBildTest, CopyAfterAnUnsavedEditSavesTheProfileShownFirst) {
    // Answering Yes stores the edits in the profile shown when COPY is clicked (the second one)
    // before the copy is made. The first profile's name is untouched.
    MessageBoxScript boxen({MsgResult::Yes});
    LBild f(*stamm_);
    Waehle(f, 1);
    const int64_t zweites = Nummer(f, 1);
    const std::string erstesVorher = Text("Leistungsbilder", Nummer(f, 0), "ParagBezeichnung");
    Eingabe(f, "XtraText4_1")->setText("Innen neu");
    f.findChild<QCheckBox*>("Check1")->click();
    ASSERT_TRUE(f.ActiveBar1().Click("Band1", "COPY"));
    ASSERT_EQ(boxen.Shown().size(), 1u);
    EXPECT_EQ(Text("Leistungsbilder", zweites, "ParagBezeichnung"), "Innen neu");
    // The click on Check1 is saved as Integrationspl 1.
    EXPECT_EQ(std::get<int64_t>(Feld("Leistungsbilder", zweites, "Integrationspl")), 1);
    EXPECT_EQ(Text("Leistungsbilder", Nummer(f, 0), "ParagBezeichnung"), erstesVorher);
    // The copy is shown, named after the saved edit, and may be deleted.
    EXPECT_NE(f.AktProfil(), zweites);
    EXPECT_EQ(Eingabe(f, "XtraText4_1")->text(), "Kopie von Innen neu");
    EXPECT_TRUE(f.ActiveBar1().Enabled("Band1", "DEL"));
    EXPECT_EQ(f.TreeView1()->currentItem()->text(0), "Kopie von Innen neu");
    EXPECT_EQ(f.TreeView1()->topLevelItem(1)->text(0), "Innen neu");
}

TEST_F(LBildTest, BuiltInProfileCannotBeDeletedItsCopyCan) {
    MessageBoxScript boxen({MsgResult::Yes});
    LBild f(*stamm_);
    // The first, built-in profile has DEL disabled. A copy can be deleted: its unsaved edit brings
    // no save question, only the delete question with default button 1, and afterwards the first
    // profile is shown again.
    EXPECT_FALSE(f.ActiveBar1().Enabled("Band1", "DEL"));
    const int vorher = f.TreeView1()->topLevelItemCount();
    ASSERT_TRUE(f.ActiveBar1().Click("Band1", "COPY"));
    EXPECT_EQ(f.TreeView1()->topLevelItemCount(), vorher + 1);
    const int64_t kopie = f.AktProfil();
    Eingabe(f, "XtraText1_0")->setText("wird verworfen");
    ASSERT_TRUE(f.ActiveBar1().Click("Band1", "DEL"));
    ASSERT_EQ(boxen.Shown().size(), 1u);
    EXPECT_EQ(boxen.Shown()[0].text, "Soll dieser Datensatz wirklich gelöscht werden");
    EXPECT_EQ(boxen.Shown()[0].defaultButton, 1);
    EXPECT_EQ(Zahl("SELECT Count(*) FROM Leistungsbilder WHERE LfNr = ?", db::Params().Add(kopie)), 0);
    EXPECT_EQ(f.TreeView1()->topLevelItemCount(), vorher);
    EXPECT_EQ(f.AktProfil(), Nummer(f, 0));
}

TEST_F(LBildTest, View1991OffersItsTablesAndNoCopy) {
    MessageBoxScript boxen;
    LBild f(*stamm_);
    // MenueFuer gives a menu name per index. The 1991 view switches index 3 to HOAITAFELNOLD,
    // leaves index 4 without a menu, disables COPY and shows one profile whose table is § 16.
    EXPECT_EQ(f.MenueFuer(2), "HOAITAFELN");
    EXPECT_EQ(f.MenueFuer(4), "PUNKTETAFEL");
    ASSERT_TRUE(f.ActiveBar1().Click("Band1", "OLDLB"));
    EXPECT_TRUE(f.Alt1991());
    EXPECT_TRUE(f.ActiveBar1().Checked("Band1", "OLDLB"));
    EXPECT_FALSE(f.ActiveBar1().Enabled("Band1", "COPY"));
    EXPECT_EQ(f.MenueFuer(3), "HOAITAFELNOLD");
    EXPECT_EQ(f.MenueFuer(4), "");
    ASSERT_EQ(f.TreeView1()->topLevelItemCount(), 1);
    EXPECT_EQ(Eingabe(f, "XtraText4_2")->text(), "16");
    // The 1991 band holds the § 16 table, the current one does not.
    const int64_t p16 = Tafel("16");
    // Tools of a table band are keyed by "KX" plus the table's record number. The § 16 table is
    // only in the 1991 band, where it is checked for the profile that uses it.
    EXPECT_NE(f.ActiveBar1().Tool("HOAITAFELNOLD", "KX" + QString::number(p16)), nullptr);
    EXPECT_EQ(f.ActiveBar1().Tool("HOAITAFELN", "KX" + QString::number(p16)), nullptr);
    EXPECT_TRUE(f.ActiveBar1().Checked("HOAITAFELNOLD", "KX" + QString::number(p16)));
    // Clicking OLDLB a second time returns to the current view and enables COPY again.
    ASSERT_TRUE(f.ActiveBar1().Click("Band1", "OLDLB"));
    EXPECT_TRUE(f.ActiveBar1().Enabled("Band1", "COPY"));
    EXPECT_TRUE(boxen.Shown().empty());
}

TEST_F(LBildTest, ChosenTableFillsShortNameAndName) {
    stamm_->Execute("INSERT INTO TafelVerzeichnis (HoaiPara, HoaiBez, STDHOAI, HOAIALT) VALUES "
                    "('AB', 'name', 0, 0), ('12345', 'lang', 0, 0)");
    // The two rows get consecutive record numbers here, so lang − 1 is 'AB'.
    const int64_t lang = stamm_->LastInsertId();
    MessageBoxScript boxen({MsgResult::Yes});
    LBild f(*stamm_);
    const int64_t profil = f.AktProfil();
    EXPECT_EQ(f.ActiveBar1().Caption("HOAITAFELN", "KX" + QString::number(lang - 1)), "§ AB   name");
    ASSERT_TRUE(f.ActiveBar1().Click("HOAITAFELN", "KX" + QString::number(lang - 1)));
    // The short name is padded or cut to three characters: 'AB' shows as "AB " and '12345' as
    // "123".
    EXPECT_EQ(Eingabe(f, "XtraText4_2")->text(), "AB ");
    EXPECT_EQ(Eingabe(f, "XtraText4_3")->text(), "name");
    EXPECT_EQ(f.Geaendert(), -1);
    ASSERT_TRUE(f.ActiveBar1().Click("HOAITAFELN", "KX" + QString::number(lang)));
    EXPECT_EQ(Eingabe(f, "XtraText4_2")->text(), "123");
    // EXIT asks to save (scripted Yes) and stores the chosen table's short name, name and record
    // number.
    ASSERT_TRUE(f.ActiveBar1().Click("Band1", "EXIT"));
    EXPECT_EQ(Text("Leistungsbilder", profil, "HoaiTafel"), "123");
    EXPECT_EQ(Text("Leistungsbilder", profil, "HoaiTafelBez"), "lang");
    EXPECT_EQ(std::get<int64_t>(Feld("Leistungsbilder", profil, "HoaiTafelZuordnung")), lang);
}

TEST_F(LBildTest, UnitOutsideTheOptionsIsKeptAndANonNumberSavesNothing) {
    const int64_t erstes = Zahl("SELECT Min(LfNr) FROM Leistungsbilder");
    // Einheit 9 matches none of the three option buttons. The test checks that none is checked and
    // that saving keeps the 9.
    stamm_->Execute("UPDATE Leistungsbilder SET Einheit = 9 WHERE LfNr = ?", db::Params().Add(erstes));
    // The answers in order: Yes to save on leaving, OK to the numeric message, Yes to save on
    // EXIT.
    MessageBoxScript boxen({MsgResult::Yes, MsgResult::OK, MsgResult::Yes});
    LBild f(*stamm_);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(f.findChild<QRadioButton*>(QString("Option1_%1").arg(i))->isChecked());
    Eingabe(f, "XtraText3_2")->setText("zwei");
    Eingabe(f, "XtraText1_2")->setText("Neu");
    // The non-number refuses the whole save, LiTX03 included, and the selection returns to the
    // first item with its edits.
    Waehle(f, 1);
    ASSERT_EQ(boxen.Shown().size(), 2u);
    EXPECT_EQ(boxen.Shown()[1].text, "Die Eingabe muss nummerisch sein");
    EXPECT_NE(Text("Leistungsbilder", erstes, "LiTX03"), "Neu");
    // The refused profile stays shown with its edits.
    EXPECT_EQ(f.AktProfil(), erstes);
    EXPECT_EQ(f.TreeView1()->currentItem(), f.TreeView1()->topLevelItem(0));
    EXPECT_EQ(Eingabe(f, "XtraText1_2")->text(), "Neu");
    Eingabe(f, "XtraText3_2")->setText("2");
    ASSERT_TRUE(f.ActiveBar1().Click("Band1", "EXIT"));
    EXPECT_EQ(Text("Leistungsbilder", erstes, "LiTX03"), "Neu");
    EXPECT_EQ(std::get<int64_t>(Feld("Leistungsbilder", erstes, "Einheit")), 9);
}

TEST(LBildLeer, EmptyTreeShowsNothingToEdit) {
    // With an empty master database there is no profile (AktProfil 0) and the picture area is
    // disabled, while COPY and EXIT run without any question.
    testApp();
    MessageBoxScript boxen;
    TestDir dir;
    auto stamm = LeereStammDB(dir);
    ASSERT_TRUE(stamm);
    LBild f(*stamm);
    EXPECT_EQ(f.AktProfil(), 0);
    EXPECT_FALSE(f.findChild<QWidget*>("Picture1")->isEnabled());
    EXPECT_FALSE(f.ActiveBar1().Enabled("Band1", "DEL"));
    EXPECT_TRUE(f.ActiveBar1().Click("Band1", "COPY"));
    EXPECT_TRUE(f.ActiveBar1().Click("Band1", "EXIT"));
    EXPECT_TRUE(boxen.Shown().empty());
}

TEST_F(LBildTest, ARefusedValueKeepsTheWindowAndEveryEditUntilCorrected) {
    const int64_t erstes = Zahl("SELECT Min(LfNr) FROM Leistungsbilder");
    struct Case {
        const char* feld; // the refused field
        const char* falsch;
        const char* richtig;
        const char* gespeichert; // field of the record it lands in
    } cases[] = {
        {"XtraText2_1", "2x", "7", "proz02"},
        {"XtraText3_4", "1..", "3", "KoZU05"},
        {"XtraText3_8", "99999", "1", "KoZU09"}, // beyond a group number's range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feld);
        const db::Value vorher = Feld("Leistungsbilder", erstes, c.gespeichert);
        // Each case uses a fresh editor and fresh answers: Yes to save on EXIT, OK to the numeric
        // message, Yes to the second save. f.show() lets visibility and focus be checked.
        MessageBoxScript boxen({MsgResult::Yes, MsgResult::OK, MsgResult::Yes});
        LBild f(*stamm_);
        f.show();
        Eingabe(f, "XtraText1_0")->setText(QString("Geändert ") + c.feld);
        Eingabe(f, "XtraText4_1")->setText("Umbenannt");
        // Two other fields change alongside the bad value, so the test can see that none of them
        // is stored until the value is fixed.
        Eingabe(f, c.feld)->setText(c.falsch);

        // Closing and answering Yes: the message, the window stays with every edit and the cursor there.
        ASSERT_TRUE(f.ActiveBar1().Click("Band1", "EXIT"));
        ASSERT_EQ(boxen.Shown().size(), 2u);
        EXPECT_EQ(boxen.Shown()[1].text, "Die Eingabe muss nummerisch sein");
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.focusWidget(), Eingabe(f, c.feld));
        EXPECT_EQ(Eingabe(f, "XtraText1_0")->text(), QString("Geändert ") + c.feld);
        EXPECT_EQ(Eingabe(f, c.feld)->text(), c.falsch);
        EXPECT_EQ(f.Geaendert(), -1);
        EXPECT_NE(Text("Leistungsbilder", erstes, "LiTX01"), "Geändert " + std::string(c.feld));
        EXPECT_EQ(Feld("Leistungsbilder", erstes, c.gespeichert), vorher);

        // Corrected, the next close stores all of it.
        Eingabe(f, c.feld)->setText(c.richtig);
        ASSERT_TRUE(f.ActiveBar1().Click("Band1", "EXIT"));
        EXPECT_EQ(boxen.Shown().size(), 3u);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(Text("Leistungsbilder", erstes, "LiTX01"), "Geändert " + std::string(c.feld));
        EXPECT_EQ(Text("Leistungsbilder", erstes, "ParagBezeichnung"), "Umbenannt");
        const db::Value v = Feld("Leistungsbilder", erstes, c.gespeichert);
        // Percent fields start with 'p'. The stored value is turned back into text by the matching
        // ProfilStore formatter before it is compared with the corrected input.
        EXPECT_EQ(c.gespeichert[0] == 'p' ? ProfilStore::ProzentText(v) : ProfilStore::GruppeText(v),
                  c.richtig);
    }
}

TEST_F(LBildTest, SharesThatDoNotAddUpToHundredAreRefusedAndTheStoredProfileStays) {
    const int64_t gebaeude = Zahl("SELECT Min(LfNr) FROM Leistungsbilder");
    // Reads the stored shares of four phases and the name, to show that a refused save changes
    // none of them.
    const auto gespeichert = [&] {
        std::vector<db::Value> v;
        for (const char* f : {"proz01", "proz02", "proz05", "proz10", "ParagBezeichnung"})
            v.push_back(Feld("Leistungsbilder", gebaeude, f));
        return v;
    };
    const auto vorher = gespeichert();
    // The shares are typed with the German decimal comma. With LP 5 at 25 and the other phases at
    // 73, LP 1 = 5 sums to 103, 1,5 sums to 99,5, and an emptied field sums to 98.
    struct Case {
        const char* lp1;
        const char* lp5; // Gebäude: LP 1 2 %, LP 5 25 %, the rest 73 %
        const char* meldung;
    } cases[] = {
        {"5", "25",
         "Die Bewertungen der Leistungsphasen ergeben zusammen 103 %. Ein Leistungsbild kann nur "
         "mit zusammen 100 % gespeichert werden."},
        {"1,5", "25",
         "Die Bewertungen der Leistungsphasen ergeben zusammen 99,5 %. Ein Leistungsbild kann nur "
         "mit zusammen 100 % gespeichert werden."},
        {"", "25",
         "Die Bewertungen der Leistungsphasen ergeben zusammen 98 %. Ein Leistungsbild kann nur mit "
         "zusammen 100 % gespeichert werden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lp1);
        MessageBoxScript boxen({MsgResult::Yes, MsgResult::OK});
        LBild f(*stamm_);
        f.show();
        Eingabe(f, "XtraText4_1")->setFocus();
        eingabe::Taste(f, Qt::Key_A, Qt::ControlModifier);
        eingabe::Tasten(f, "Gebäude geändert");
        Eingabe(f, "XtraText2_0")->setFocus();
        // Keys go through the form as typed: Ctrl+A selects the field, and Delete empties it, so
        // the empty case types nothing. The name edit is refused together with the shares.
        eingabe::Taste(f, Qt::Key_A, Qt::ControlModifier);
        eingabe::Taste(f, Qt::Key_Delete);
        eingabe::Tasten(f, c.lp1);
        ASSERT_EQ(Eingabe(f, "XtraText2_0")->text(), c.lp1);
        ASSERT_EQ(Eingabe(f, "XtraText4_1")->text(), "Gebäude geändert");
        eingabe::Taste(f, Qt::Key_Escape); // closes through EXIT, which asks to save
        ASSERT_EQ(boxen.Shown().size(), 2u) << boxen.LastText().toStdString();
        EXPECT_EQ(boxen.Shown()[1].text, c.meldung);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.focusWidget(), Eingabe(f, "XtraText2_0"));
        EXPECT_EQ(Eingabe(f, "XtraText2_0")->text(), c.lp1);
        EXPECT_EQ(gespeichert(), vorher);
    }

    // Moving the difference to another phase adds up to 100 %: stored.
    MessageBoxScript boxen({MsgResult::Yes});
    LBild f(*stamm_);
    f.show();
    // Moving 2.5 points from LP 5 to LP 1 keeps the sum at 4,5 + 22,5 + 73 = 100. The shares are
    // stored times 10000, as 45000 and 225000.
    for (const auto& [feld, text] : {std::pair{"XtraText2_0", "4,5"}, std::pair{"XtraText2_4", "22,5"}}) {
        Eingabe(f, feld)->setFocus();
        eingabe::Taste(f, Qt::Key_A, Qt::ControlModifier);
        eingabe::Tasten(f, text);
    }
    eingabe::Taste(f, Qt::Key_Escape);
    EXPECT_EQ(boxen.Shown().size(), 1u) << boxen.LastText().toStdString();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(std::get<int64_t>(Feld("Leistungsbilder", gebaeude, "proz01")), 45000);
    EXPECT_EQ(std::get<int64_t>(Feld("Leistungsbilder", gebaeude, "proz05")), 225000);
}

// Two clerks, each with his own connection to the master database, edit one profile: B renames phase 1 and
// saves, then C, whose editor was open since before, renames the profile and saves: both names are stored and
// C sees B's phase. When both then rename phase 2, C's save is refused aloud, his input stays, and saving
// again stores it with his group of phase 3.
TEST_F(LBildTest, TwoClerksSavingOneProfileLoseNoSavedEdit) {
    // A second connection to the same database file gives C his own editor, and both open on the
    // same profile.
    auto zweite = db::Database::Open(dir_ / "VELUDAT32.MDB");
    ASSERT_TRUE(zweite);
    LBild b(*stamm_), c(*zweite);
    const int64_t nr = b.AktProfil();
    ASSERT_EQ(c.AktProfil(), nr);
    MessageBoxScript boxen({MsgResult::Yes, MsgResult::Yes});
    Eingabe(b, "XtraText1_0")->setText("Grundlagen B");
    // B and C change different fields, so both saves succeed with only their two questions. C's
    // editor then shows B's phase 1 name and has nothing left unsaved.
    ASSERT_TRUE(b.SaveStuff());
    Eingabe(c, "XtraText4_1")->setText("Gebäude C");
    ASSERT_TRUE(c.SaveStuff());
    EXPECT_EQ(boxen.Shown().size(), 2u) << "the two questions only";
    EXPECT_EQ(Text("Leistungsbilder", nr, "LiTX01"), "Grundlagen B");
    EXPECT_EQ(Text("Leistungsbilder", nr, "ParagBezeichnung"), "Gebäude C");
    EXPECT_EQ(Eingabe(c, "XtraText1_0")->text(), "Grundlagen B");
    EXPECT_EQ(c.Geaendert(), 0);

    const db::Value gruppe3 = Feld("Leistungsbilder", nr, "KoZU03");
    // The answers: Yes for B, Yes for C, OK to the conflict message, Yes for C's second save.
    MessageBoxScript zweimal({MsgResult::Yes, MsgResult::Yes, MsgResult::OK, MsgResult::Yes});
    Eingabe(b, "XtraText1_1")->setText("Vorplanung B");
    Eingabe(c, "XtraText1_1")->setText("Vorplanung C");
    Eingabe(c, "XtraText3_2")->setText("7");
    ASSERT_TRUE(b.SaveStuff());
    // Both changed phase 2 since C loaded it, so C's save is refused as a whole. KoZU03 stays, C
    // keeps his input and the changed flag, and the message names the field. The next save
    // succeeds and stores C's values over B's phase 2 without touching phase 1.
    EXPECT_FALSE(c.SaveStuff());
    EXPECT_EQ(zweimal.Shown()[2].text,
              QString::fromUtf8(ProfilStore::InzwischenGeaendert).arg("Leistung LP 2"));
    EXPECT_EQ(Text("Leistungsbilder", nr, "LiTX02"), "Vorplanung B");
    EXPECT_EQ(Feld("Leistungsbilder", nr, "KoZU03"), gruppe3);
    EXPECT_EQ(Eingabe(c, "XtraText1_1")->text(), "Vorplanung C");
    EXPECT_EQ(c.Geaendert(), -1);
    ASSERT_TRUE(c.SaveStuff());
    EXPECT_EQ(Text("Leistungsbilder", nr, "LiTX02"), "Vorplanung C");
    EXPECT_EQ(std::get<int64_t>(Feld("Leistungsbilder", nr, "KoZU03")), 7);
    EXPECT_EQ(Text("Leistungsbilder", nr, "LiTX01"), "Grundlagen B");
}
