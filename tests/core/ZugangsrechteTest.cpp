/*
 * Tests the Zugangsrechte dialog against a test user database: its grid model (no password column,
 * flag and rights shown by name, read-only rights, duplicate and self-deletion checks), the rights
 * checkboxes writing back to the edited row, the password checks run on OK, the SUPERVISOR-only
 * password-protection switch, F1 help and a screenshot. Each test gets its own BenutzerDB and
 * Skript from the fixture. Tests open dialogs through Dialog, which also shows them, find rows by
 * user name with Zeile, and then read the database to see what was stored. Message boxes never
 * block, because Skript records what they say and answers their questions.
 */
#include "core/Zugangsrechte.h"
#include "BenutzerTestDB.h"
#include "Bildschirmfoto.h"
#include "TestApp.h"
#include "core/Benutzer.h"
#include "core/LogIn.h"
#include "platform/forms/MessageBox.h"
#include "platform/help/Hilfe.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextBrowser>
#include <QThread>

#include <gtest/gtest.h>

#include <deque>

namespace velu {
namespace {

// SetUp calls this before each test so the application object exists before any widget is built.
QApplication& App() {
    return testApp();
}

// Records what the dialog says and answers its questions from a script (the default button when it runs out).
struct Skript {
    // Built with the fixture, so each test starts with no recorded boxes and no scripted answers.
    std::unique_ptr<forms::MessageBoxScript> box = std::make_unique<forms::MessageBoxScript>();

    // The old script is destroyed before the new one is made, so two never exist at once. Answers
    // queue in order, true as Yes, so {true, false} answers the first question Yes and the second
    // No.
    void Neu(const std::deque<bool>& antworten = {}) {
        box.reset();
        box = std::make_unique<forms::MessageBoxScript>();
        for (bool a : antworten)
            box->Answer(a ? forms::MsgResult::Yes : forms::MsgResult::No);
    }
    // A box counts as a question only when its buttons are YesNo; every other box counts as a
    // message, and fragen picks which kind to return.
    std::vector<QString> Texte(bool fragen) const {
        std::vector<QString> t;
        for (const auto& e : box->Shown())
            if ((e.buttons == forms::MsgButtons::YesNo) == fragen) t.push_back(e.text);
        return t;
    }
    std::vector<QString> meldungen() const { return Texte(false); }
    std::vector<QString> fragen() const { return Texte(true); }
};

class ZugangsrechteTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }

    // The dialog is shown here so that visibility checks, close and ToolClick act on a live
    // window; the caller owns it.
    std::unique_ptr<Zugangsrechte> Dialog(const QString& benutzer, int32_t rechte) {
        auto d = std::make_unique<Zugangsrechte>(t.DB(), benutzer, rechte);
        d->show();
        return d;
    }
    // Only stored rows are scanned, never the new-row line, and names are compared with
    // GleicherBenutzer, so "meier" finds the row MEIER. Gives -1 when no row matches.
    int Zeile(Zugangsrechte& d, const QString& name) {
        for (int r = 0; r < d.Model().StoredRows(); ++r)
            if (GleicherBenutzer(
                    QString::fromStdString(std::get<std::string>(d.Model().Value(r, "Benutzername"))), name))
                return r;
        return -1;
    }
    // Check1_k stands for bit k of the rights, as the tests assume: clicking boxes 2 and 9 stores
    // 4 + 512.
    static QCheckBox* Box(Zugangsrechte& d, int k) {
        return d.findChild<QCheckBox*>(QString("Check1_%1").arg(k));
    }
    // As typed: a field typed into and emptied again counts as edited.
    static void Tippen(Zugangsrechte& d, const QString& neu, const QString& best) {
        // The first field is the new password and the second its confirmation.
        for (auto [feld, text] : {std::pair{"XtraText1_0", neu}, std::pair{"XtraText1_1", best}}) {
            auto* edit = d.findChild<QLineEdit*>(feld);
            edit->setText(text + "x");
            edit->setText(text);
        }
    }

    test::BenutzerDB t;
    Skript skript;
};

// A cell must never show a stored password hash, so no cell may contain "argon". Rights can be
// changed only through the checkboxes, so that column refuses edits while the name stays editable.
TEST_F(ZugangsrechteTest, GridShowsNoPasswordAndRightsAreReadOnly) {
    t.Benutzer("MEIER", 6, PasswortZumSpeichern("geheim"));
    auto d = Dialog("SUPERVISOR", AlleRechte);
    auto& m = d->Model();
    EXPECT_EQ(m.ColumnOf("Passwort"), -1);
    for (int c = 0; c < m.columnCount(); ++c)
        for (int r = 0; r < m.rowCount(); ++r)
            EXPECT_FALSE(m.data(m.index(r, c)).toString().contains("argon"));
    const int r = Zeile(*d, "MEIER");
    const QModelIndex rechte = m.index(r, m.ColumnOf("Rechte"));
    EXPECT_FALSE(m.flags(rechte) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.setData(rechte, "8191"));
    EXPECT_TRUE(m.flags(m.index(r, m.ColumnOf("Benutzername"))) & Qt::ItemIsEditable);
}

// The grid names flags and rights instead of showing raw numbers; what is stored stays as it was.
TEST_F(ZugangsrechteTest, GridShowsFlagAndRightsByName) {
    // Any nonzero flag, whether -1 or 1, reads "Ja". Rights 4096 + 1 name two rights, 0 reads
    // "keine" and AlleRechte reads "alle".
    struct Fall {
        const char* name;
        int64_t ohnePasswort;
        int32_t rechte;
        QString flag, rechteText;
    } faelle[] = {
        {"ANNA", 0, 0, "Nein", "keine"},
        {"BERT", -1, 6, "Ja", "Projektdaten erstellen / ändern; Rechnungen erstellen / ändern"},
        {"CARL", 1, 4096 + 1, "Ja", "Projekte erstellen / ändern / anwählen; Mitarbeiter anlegen"},
        {"DORA", 0, AlleRechte, "Nein", "alle"},
    };
    for (const auto& f : faelle) {
        t.Benutzer(f.name, f.rechte);
        // The flag is written by SQL after the user is created, so values such as 1 are in the
        // table before the grid loads.
        t.DB().Execute("UPDATE Zugriff SET OhnePasswort = :o WHERE Benutzername = :n",
                       db::Params().Set("o", f.ohnePasswort).Set("n", std::string(f.name)));
    }
    auto d = Dialog("SUPERVISOR", AlleRechte);
    auto& m = d->Model();
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const int r = Zeile(*d, f.name);
        EXPECT_EQ(m.data(m.index(r, m.ColumnOf("OhnePasswort"))).toString(), f.flag);
        EXPECT_EQ(m.data(m.index(r, m.ColumnOf("Rechte"))).toString(), f.rechteText);
    }
    // SUPERVISOR's own row must read "alle" too.
    EXPECT_EQ(m.data(m.index(Zeile(*d, "SUPERVISOR"), m.ColumnOf("Rechte"))).toString(), "alle");
}

TEST_F(ZugangsrechteTest, FlagTypedIntoTheGridStoresTrueOrFalse) {
    // Yes/No words, -1, 1, 0 and the empty string are accepted and map to -1 or 0. Anything else
    // is refused, leaves -1 stored and shows exactly one message.
    struct Fall {
        QString getippt;
        bool angenommen;
        int64_t gespeichert;
    } faelle[] = {
        {"Ja", true, -1}, {"nein", true, 0}, {"-1", true, -1},          {"1", true, -1},
        {"0", true, 0},   {"", true, 0},     {"vielleicht", false, -1}, {"2", false, -1},
    };
    t.Benutzer("MEIER", 0);
    auto d = Dialog("SUPERVISOR", AlleRechte);
    auto& m = d->Model();
    const int r = Zeile(*d, "MEIER");
    const QModelIndex flag = m.index(r, m.ColumnOf("OhnePasswort"));
    auto gespeichert = [&] {
        return t.DB()
            .OpenRecordset("SELECT OhnePasswort FROM Zugriff WHERE Benutzername = 'MEIER'")
            .GetInt("OhnePasswort");
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.getippt.toStdString());
        // Each case starts from -1 and requeries, so a refused entry shows as -1 left unchanged.
        t.DB().Execute("UPDATE Zugriff SET OhnePasswort = -1 WHERE Benutzername = 'MEIER'");
        m.Requery();
        skript.Neu();
        EXPECT_EQ(m.setData(flag, f.getippt), f.angenommen);
        // Commit still succeeds after a refused setData, because nothing is pending.
        EXPECT_TRUE(m.Commit());
        EXPECT_EQ(gespeichert(), f.gespeichert);
        EXPECT_EQ(skript.meldungen().size(), f.angenommen ? 0u : 1u);
    }
}

TEST_F(ZugangsrechteTest, SupervisorStays8191) {
    // Rights are lowered to 5 in the table to check that SetRechte restores AlleRechte.
    t.DB().Execute("UPDATE Zugriff SET Rechte = 5 WHERE Benutzername = 'SUPERVISOR'");
    auto d = Dialog("SUPERVISOR", AlleRechte);
    const int r = Zeile(*d, "SUPERVISOR");
    d->Grid().SetCurrentRow(r);
    EXPECT_FALSE(d->findChild<QWidget*>("Frame1")->isEnabled());
    EXPECT_EQ(Box(*d, 0)->checkState(), Qt::PartiallyChecked); // bit set, greyed
    EXPECT_EQ(Box(*d, 1)->checkState(), Qt::Checked);          // bit clear, grau 1
    auto& m = d->Model();
    // SUPERVISOR can be neither renamed nor deleted, so the table still holds only that one user
    // afterwards.
    EXPECT_FALSE(m.flags(m.index(r, m.ColumnOf("Benutzername"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.DeleteRow(r));
    d->SetRechte(r);
    EXPECT_EQ(t.Rechte("SUPERVISOR"), AlleRechte);
    EXPECT_EQ(t.Anzahl(), 1);
}

// Checkbox changes belong to the row that was current when they were made, not the row the grid
// has moved to.
TEST_F(ZugangsrechteTest, RightsGoToTheRowThatWasEdited) {
    t.Benutzer("ANNA", 0);
    t.Benutzer("BERT", 0);
    auto d = Dialog("SUPERVISOR", AlleRechte);
    const int anna = Zeile(*d, "ANNA"), bert = Zeile(*d, "BERT");
    d->Grid().SetCurrentRow(anna);
    Box(*d, 2)->click();
    Box(*d, 9)->click();
    EXPECT_TRUE(d->RechteGeaendert());
    d->Grid().SetCurrentRow(bert); // Qt reports this after the fact
    // Boxes 2 and 9 give 4 + 512.
    EXPECT_EQ(t.Rechte("ANNA"), 4 + 512);
    EXPECT_EQ(t.Rechte("BERT"), 0);
    EXPECT_FALSE(d->RechteGeaendert());
    EXPECT_EQ(Box(*d, 2)->checkState(), Qt::Unchecked); // BERT's rights shown

    // Ticked without leaving the row: stored on close.
    Box(*d, 11)->click();
    d->close();
    EXPECT_EQ(t.Rechte("BERT"), 2048);
}

// The new-row line sits right after the stored rows. The name "Schulz" is stored in capitals with
// the rights from box 3 (8) and the no-password marker.
TEST_F(ZugangsrechteTest, NewUserWithRightsAndDuplicates) {
    t.Benutzer("Meier", 0);
    auto d = Dialog("SUPERVISOR", AlleRechte);
    auto& m = d->Model();
    const int neu = m.StoredRows();
    ASSERT_TRUE(m.IsNewRowLine(neu));
    d->Grid().SetCurrentRow(neu);
    ASSERT_TRUE(m.setData(m.index(neu, m.ColumnOf("Benutzername")), "Schulz"));
    Box(*d, 3)->click();
    d->ToolClick("OK");
    EXPECT_EQ(t.Rechte("SCHULZ"), 8);
    EXPECT_EQ(
        t.DB().OpenRecordset("SELECT count(*) AS n FROM Zugriff WHERE Benutzername = 'SCHULZ'").GetInt("n"),
        1); // kept in capitals
    EXPECT_EQ(ArtDesPassworts(t.Gespeichert("schulz")), PasswortArt::Keins);
    EXPECT_EQ(t.Gespeichert("Schulz"), KeinPasswortMarke);

    // A name differing only in case is the same user.
    const int neu2 = m.StoredRows();
    ASSERT_TRUE(m.setData(m.index(neu2, m.ColumnOf("Benutzername")), "MEIER"));
    EXPECT_FALSE(m.Commit());
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0], "Dieser Benutzer ist schon angelegt");
    EXPECT_EQ(skript.box->Shown().back().title, QApplication::applicationDisplayName()); // the default title
    EXPECT_EQ(t.Anzahl(), 3);

    // Added at another workstation after the grid was loaded: the table refuses the duplicate key.
    t.Benutzer("KRAUSE", 0);
    const int neu3 = m.StoredRows();
    ASSERT_TRUE(m.setData(m.index(neu3, m.ColumnOf("Benutzername")), "Krause"));
    EXPECT_FALSE(m.Commit());
    ASSERT_EQ(skript.meldungen().size(), 2u);
    EXPECT_EQ(skript.meldungen()[1],
              "Dieser Benutzer wunde schon erfasst.\nBenutzereintrag nicht gespeichert");
    EXPECT_EQ(skript.box->Shown().back().title, "Zugangsrechte");
    EXPECT_EQ(t.Anzahl(), 4);
}

// A user with rights 512 opens the dialog, so the deletion rules apply to a non-SUPERVISOR. The
// own row is found by a lowercase name and refused. Another user is deleted without any Yes/No
// question, and t.Rechte then returns -1.
TEST_F(ZugangsrechteTest, SelfDeletionRefusedOthersDeletedWithoutQuestion) {
    t.Benutzer("Meier", 512);
    t.Benutzer("Schulz", 0);
    auto d = Dialog("MEIER", 512);
    auto& m = d->Model();
    EXPECT_FALSE(m.DeleteRow(Zeile(*d, "meier")));
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0], "Sie können sich nicht selbst löschen");
    EXPECT_EQ(t.Rechte("MEIER"), 512);

    EXPECT_TRUE(m.DeleteRow(Zeile(*d, "Schulz")));
    EXPECT_TRUE(skript.fragen().empty());
    EXPECT_EQ(t.Rechte("Schulz"), -1);
}

// A clerk with rights 0 sees neither the Rechte tab nor the protection switch. SUPERVISOR, given
// here in lower case, sees both.
TEST_F(ZugangsrechteTest, VisibilityByUserAndRights) {
    t.Benutzer("MEIER", 0);
    auto d = Dialog("Meier", 0);
    EXPECT_FALSE(d->findChild<QTabWidget*>("SSTab1")->isTabVisible(Zugangsrechte::RechteTab));
    EXPECT_FALSE(d->findChild<QCheckBox*>("Check2")->isVisible());
    auto s = Dialog("supervisor", AlleRechte);
    EXPECT_TRUE(s->findChild<QTabWidget*>("SSTab1")->isTabVisible(Zugangsrechte::RechteTab));
    EXPECT_TRUE(s->findChild<QCheckBox*>("Check2")->isVisible());
}

TEST_F(ZugangsrechteTest, PasswordEntryChecks) {
    struct Fall {
        const char* name;
        QString neu, best;
        // The second answer is used only when the password is empty.
        std::deque<bool> antworten; // "save?", then "without password?"
        bool gespeichert;
        QString meldung;
    } faelle[] = {
        {"four characters", "abcd", "abcd", {true}, true, ""},
        {"three characters",
         "abc",
         "abc",
         {true},
         false,
         " Das Passwort sollte mindestens 4 Zeichen lang sein"},
        {"not confirmed", "abcd", "", {true}, false, "Es wurde das Passwort nicht bestätigt"},
        {"confirmed wrongly", "abcd", "abce", {true}, false, "Es wurde das Passwort nicht richtig bestätigt"},
        {"empty, answer No",
         "",
         "",
         {true, false},
         false,
         " Das Passwort sollte mindestens 4 Zeichen lang sein"},
        {"empty, answer Yes", "", "", {true, true}, true, ""},
        {"not to be saved", "abcd", "abcd", {false}, false, ""},
    };
    t.Benutzer("MEIER", 0, PasswortZumSpeichern("altes"));
    // Protection must be on, or a new password is refused with a message.
    SetMitPasswort(t.DB(), true);
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // Each case resets the old password and opens a fresh dialog, so cases do not affect one
        // another.
        SetNewPasswort(t.DB(), "MEIER", "altes");
        skript.Neu(f.antworten);
        auto d = Dialog("Meier", 0);
        Tippen(*d, f.neu, f.best);
        d->ToolClick("OK");
        // Exactly one of the two passwords logs in afterwards: the new one if it was saved,
        // otherwise the old one.
        EXPECT_EQ(PruefeLogin(t.DB(), true, true, "MEIER", f.neu).has_value(), f.gespeichert);
        EXPECT_EQ(PruefeLogin(t.DB(), true, true, "MEIER", "altes").has_value(), !f.gespeichert);
        if (f.meldung.isEmpty()) {
            EXPECT_TRUE(skript.meldungen().empty());
            EXPECT_FALSE(d->isVisible());
        } else {
            ASSERT_EQ(skript.meldungen().size(), 1u);
            EXPECT_EQ(skript.meldungen()[0], f.meldung);
            EXPECT_TRUE(d->isVisible()); // invalid entry: the dialog stays, the fields are emptied
            EXPECT_TRUE(d->findChild<QLineEdit*>("XtraText1_0")->text().isEmpty());
            EXPECT_FALSE(d->PasswortGeaendert());
        }
        EXPECT_EQ(IsMitPasswort(t.DB()), -1); // the switch is written on OK, unchanged
    }
}

// The dialog's user has no row, so saving fails with a message that names the user.
TEST_F(ZugangsrechteTest, PasswordOfMissingUserOrWhilePasswordsAreOff) {
    SetMitPasswort(t.DB(), true);
    auto d = Dialog("WEG", 0); // renamed or deleted meanwhile
    Tippen(*d, "abcd", "abcd");
    d->ToolClick("OK");
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_TRUE(skript.meldungen()[0].contains("WEG"));
    EXPECT_TRUE(skript.meldungen()[0].contains("nicht gespeichert"));

    t.Benutzer("MEIER", 0, PasswortZumSpeichern("altes"));
    // With protection off, the new password is refused and the old one still logs in.
    SetMitPasswort(t.DB(), false);
    skript.Neu();
    auto e = Dialog("MEIER", 0);
    Tippen(*e, "neues1", "neues1");
    e->ToolClick("OK");
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0],
              "Der Passwortschutz ist ausgeschaltet. Das neue Passwort wird nicht gespeichert.");
    EXPECT_TRUE(PruefeLogin(t.DB(), true, true, "MEIER", "altes"));
}

// The switch starts off in a fresh database. OK stores -1, and closing the window also stores the
// unticked switch as 0.
TEST_F(ZugangsrechteTest, SupervisorSwitchesPasswordsOnAndOff) {
    auto d = Dialog("SUPERVISOR", AlleRechte);
    auto* box = d->findChild<QCheckBox*>("Check2");
    EXPECT_FALSE(box->isChecked());
    box->click();
    d->ToolClick("OK");
    EXPECT_EQ(IsMitPasswort(t.DB()), -1);
    auto e = Dialog("SUPERVISOR", AlleRechte);
    EXPECT_TRUE(e->findChild<QCheckBox*>("Check2")->isChecked());
    e->findChild<QCheckBox*>("Check2")->click();
    e->close();
    EXPECT_EQ(IsMitPasswort(t.DB()), 0);
}

// Dialogs open since before SUPERVISOR switched protection on: a clerk's (the switch hidden) and another
// SUPERVISOR's (the switch untouched) leave it on, by OK or the close box; the clerk's new password is
// stored.
TEST_F(ZugangsrechteTest, ADialogOpenSinceBeforeLeavesTheProtectionOn) {
    // Three dialogs open before s switches protection on. Their stale view of the switch must not
    // turn it back off, whether they are left by OK or by closing.
    t.Benutzer("MEIER", 0, PasswortZumSpeichern("altes"));
    auto meier = Dialog("MEIER", 0);
    auto meier2 = Dialog("MEIER", 0);
    auto alt = Dialog("SUPERVISOR", AlleRechte);
    auto s = Dialog("SUPERVISOR", AlleRechte);
    s->findChild<QCheckBox*>("Check2")->click();
    s->ToolClick("OK");
    ASSERT_EQ(IsMitPasswort(t.DB()), -1);
    meier->ToolClick("OK");
    EXPECT_EQ(IsMitPasswort(t.DB()), -1);
    alt->ToolClick("OK");
    EXPECT_EQ(IsMitPasswort(t.DB()), -1);
    // One Yes answers the "save?" question that closing with a typed password asks.
    skript.Neu({true});
    Tippen(*meier2, "neues1", "neues1");
    meier2->close();
    EXPECT_EQ(IsMitPasswort(t.DB()), -1);
    EXPECT_TRUE(skript.meldungen().empty());
    EXPECT_TRUE(PruefeLogin(t.DB(), true, true, "MEIER", "neues1"));
}

TEST_F(ZugangsrechteTest, F1OpensItsHelpPage) {
    // The help window is closed at both ends, so no earlier window counts and none stays open
    // afterwards.
    help::CloseHandbuch();
    auto d = Dialog("SUPERVISOR", AlleRechte);
    d->activateWindow();
    QApplication::setActiveWindow(d.get());
    QApplication::processEvents();
    // ShortcutOverride is sent before the KeyPress, as Qt does for a real key, so that F1 reaches
    // the dialog's shortcut.
    QKeyEvent vorab(QEvent::ShortcutOverride, Qt::Key_F1, Qt::NoModifier);
    QKeyEvent taste(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(d.get(), &vorab);
    QApplication::sendEvent(d.get(), &taste);
    QApplication::processEvents();
    ASSERT_NE(help::Handbuch(), nullptr);
    EXPECT_EQ(help::Handbuch()->source().fileName(), "Zugangsrechte.html");
    EXPECT_TRUE(d->isVisible());
    help::CloseHandbuch();
}

} // namespace
} // namespace velu

namespace velu {
namespace {

// Runs only when a screenshot file is configured, so normal test runs skip it.
TEST(ZugangsrechteScreenshot, WritesPng) {
    const QString datei = test::BildschirmfotoDatei();
    if (datei.isEmpty()) GTEST_SKIP() << "VELU_SCREENSHOT not set";
    testApp();
    test::BenutzerDB t;
    // MEIER gets boxes 2, 3 and 11 (4 + 8 + 2048), so the shown row has ticks.
    t.Benutzer("MEIER", 4 + 8 + 2048);
    t.Benutzer("SCHULZ", 0);
    Zugangsrechte d(t.DB(), "SUPERVISOR", AlleRechte);
    d.findChild<QTabWidget*>("SSTab1")->setCurrentIndex(Zugangsrechte::RechteTab);
    d.Grid().SetCurrentRow(0);
    d.move(300, 200);
    d.show();
    // Events are processed for about 400 ms so the window is laid out and painted before it is
    // captured.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    ASSERT_TRUE(test::Bildschirmfoto({&d}, datei));
}

} // namespace
} // namespace velu
