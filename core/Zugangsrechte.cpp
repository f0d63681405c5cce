/*
 * Implements the "Zugangsrechte" dialog: a password tab with the protection switch, and a rights
 * tab holding a grid bound to table Zugriff beside one check box per rights bit. A user's rights
 * are a bitmask in which bit k matches RechteTexte[k]. ZeileAktuell and SetOptions load the
 * current row's mask into the boxes, and SetRechte writes them back when the row is left, the tab
 * changes, or the dialog is confirmed or closed. OK and closing run the same steps in the same
 * order: commit the grid, save the password (which may abort), store pending rights, then the
 * protection switch. The flags passwortGeaendert_, rechteGeaendert_ and zeileGeaendert_ carry
 * unsaved edits between these handlers.
 */
#include "core/Zugangsrechte.h"

#include "core/Benutzer.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/ToolBand.h"
#include "platform/help/Hilfe.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace velu {

namespace {

// Index k names bit k of the stored mask, so the order must not change. Index 9 is the right that
// makes the rights tab visible.
const std::array<const char*, RechteBits> RechteTexte = {
    "Projekte erstellen / ändern / anwählen",
    "Projektdaten erstellen / ändern",
    "Rechnungen erstellen / ändern",
    "Projektaufwand erfassen",
    "Serienbriefschreibung / Adressdatenbank",
    "Textvorlagen erstellen / ändern",
    "Datenbankreorganisation",
    "Leistungsbilder erstellen / ändern",
    "Honorartafeln erstellen / ändern",
    "Benutzerrechte vergeben / ändern",
    "Grundleistungen erfassen",
    "Druckausgaben",
    "Mitarbeiter anlegen",
};

// The rights of a mask by name, as the grid shows them.
QString RechteNamen(int64_t rechte) {
    // A mask holding every right reads "alle", even with further bits set. Mask 5 (bits 0 and 2)
    // reads "Projekte erstellen / ändern / anwählen; Rechnungen erstellen / ändern", and mask 0
    // reads "keine".
    if ((rechte & AlleRechte) == AlleRechte) return QStringLiteral("alle");
    QStringList namen;
    for (int k = 0; k < RechteBits; ++k)
        if ((rechte >> k) & 1) namen << QString::fromUtf8(RechteTexte[size_t(k)]);
    return namen.isEmpty() ? QStringLiteral("keine") : namen.join(QStringLiteral("; "));
}

// A name typed into the grid that another row already has.
const QString SchonAngelegt = QStringLiteral("Dieser Benutzer ist schon angelegt");
// The table itself refused the name as a duplicate key (a user added elsewhere meanwhile).
const QString DoppelterBenutzer = QStringLiteral("Dieser Benutzer wunde schon erfasst.") + QChar('\n') +
                                  QStringLiteral("Benutzereintrag nicht gespeichert");

bool DoppelterSchluessel(const db::DbError& e) {
    return (e.code() & 0xff) == 19; // SQLITE_CONSTRAINT: only the unique user name can be violated here
}

// The title of a box that names none of its own: the program's name.
QString StandardTitel() {
    return QApplication::applicationDisplayName();
}

// A Yes/No question; neinVorgabe makes No the default.
bool Ja(QWidget* owner, const QString& text, const QString& titel, bool neinVorgabe) {
    // Default button index 1 is No, 0 is Yes.
    return forms::MsgBox(owner, text, forms::MsgButtons::YesNo, forms::MsgIcon::Question, titel,
                         neinVorgabe ? 1 : 0) == forms::MsgResult::Yes;
}

} // namespace

Zugangsrechte::Zugangsrechte(db::Database& stammDB, const QString& aktBenutzer, int32_t aktRechte,
                             QWidget* parent)
    : QDialog(parent), stammDB_(stammDB), aktBenutzer_(aktBenutzer), aktRechte_(aktRechte) {
    setObjectName("Zugangsrechte");
    setWindowTitle("Zugangsrechte");

    // A value of -1 is read as password protection being on, both for the switch and for its
    // baseline below.
    const int16_t mp = IsMitPasswort(stammDB_);

    toolband_ = new forms::ToolBand(this);
    toolband_->AddBand("Band1", forms::ToolBand::BandKind::ToolBar);
    toolband_->AddTool({"Band1", "OK", "OK"});
    toolband_->SetHandler([this](const QString& key) { ToolClick(key); });

    tab_ = new QTabWidget(this);
    tab_->setObjectName("SSTab1");

    // Tab "Passwort ändern"
    auto* seite1 = new QWidget(tab_);
    auto* l1 = new QVBoxLayout(seite1);
    benutzerLabel_ = new QLabel(aktBenutzer_, seite1);
    benutzerLabel_->setObjectName("Label1");
    l1->addWidget(benutzerLabel_);
    for (int i = 0; i < 2; ++i) {
        l1->addWidget(new QLabel(i == 0 ? "Neues Passwort" : "Passwort bestätigen", seite1));
        passwort_[size_t(i)] = new QLineEdit(seite1);
        passwort_[size_t(i)]->setObjectName(QString("XtraText1_%1").arg(i));
        passwort_[size_t(i)]->setEchoMode(QLineEdit::Password);
        // Any edit marks the password as changed; PasswortFelderLeeren blocks these signals so
        // that clearing the fields does not.
        connect(passwort_[size_t(i)], &QLineEdit::textChanged, this, [this] { passwortGeaendert_ = true; });
        l1->addWidget(passwort_[size_t(i)]);
    }
    mitPasswortschutz_ = new QCheckBox("mit Passwortschutz", seite1);
    mitPasswortschutz_->setObjectName("Check2");
    mitPasswortschutz_->setChecked(mp == -1);
    // Baseline that MitPasswortSpeichern compares against, so the switch is written only when it
    // differs.
    mitPasswortGeladen_ = mp == -1;
    // The switch is visible only to SUPERVISOR.
    mitPasswortschutz_->setVisible(IstSupervisor(aktBenutzer_));
    l1->addWidget(mitPasswortschutz_);
    l1->addStretch();
    tab_->addTab(seite1, "Passwort ändern");

    // Tab "Zugangsrechte"
    auto* seite2 = new QWidget(tab_);
    auto* l2 = new QHBoxLayout(seite2);
    grid_ = new forms::BoundGridView(seite2);
    grid_->setObjectName("SSDBGrid1");
    l2->addWidget(grid_, 1);
    frame1_ = new QGroupBox(seite2);
    frame1_->setObjectName("Frame1");
    auto* l3 = new QVBoxLayout(frame1_);
    for (int k = 0; k < RechteBits; ++k) {
        auto* box = new QCheckBox(QString::fromUtf8(RechteTexte[size_t(k)]), frame1_);
        box->setObjectName(QString("Check1_%1").arg(k));
        // clicked, not toggled, so that setCheckState in SetOptions does not count as a user
        // change.
        connect(box, &QCheckBox::clicked, this, [this] { rechteGeaendert_ = true; });
        check1_[size_t(k)] = box;
        l3->addWidget(box);
    }
    l2->addWidget(frame1_);
    tab_->addTab(seite2, "Zugangsrechte");
    // Without bit 9 in the logged-in user's rights, the rights tab is hidden.
    tab_->setTabVisible(RechteTab, (aktRechte_ & (1 << 9)) != 0);

    auto* haupt = new QVBoxLayout(this);
    haupt->setMenuBar(toolband_->ToolBar("Band1"));
    haupt->addWidget(tab_);

    std::vector<forms::BoundColumn> spalten(3);
    spalten[0].field = "Benutzername";
    spalten[0].caption = "Benutzername";
    spalten[0].maxLength = 30;
    // User names are kept in capitals.
    spalten[0].lesen = [](const QString& text) -> std::optional<db::Value> {
        return db::Value(text.toUpper().toStdString());
    };
    spalten[1] = forms::FlagSpalte("OhnePasswort", "OhnePasswort");
    spalten[2].field = "Rechte";
    spalten[2].caption = "Rechte";
    spalten[2].art = forms::BoundColumn::Art::Ganzzahl;
    spalten[2].anzeigen = [](const db::Value& v) -> QVariant {
        const auto* i = std::get_if<int64_t>(&v);
        return i ? RechteNamen(*i) : QString();
    };
    spalten[2].readOnly = true;
    // Rows are sorted by name without regard to case.
    model_ = std::make_unique<forms::BoundGridModel>(
        stammDB_.OpenRecordset("SELECT * FROM Zugriff ORDER BY Benutzername COLLATE NOCASE"),
        std::move(spalten));
    model_->SetLoeschfrage(false);

    forms::BoundGridModel::Callbacks cb;
    // Only new rows are filled, and only fields still null: password marker KeinPasswortMarke,
    // rights 0, OhnePasswort false.
    cb.schluesselFuellen = [](db::Recordset& rs, bool neu) {
        if (!neu) return;
        if (rs.IsNull("Passwort")) rs.Set("Passwort", std::string(KeinPasswortMarke));
        if (rs.IsNull("Rechte")) rs.Set("Rechte", int64_t{0});
        if (rs.IsNull("OhnePasswort")) rs.Set("OhnePasswort", db::False);
    };
    // A row is refused when its trimmed name is empty, or when GleicherBenutzer finds the same
    // name in any other stored row.
    cb.zeilePruefen = [this](int row) -> std::optional<QString> {
        const QString name = Name(row).trimmed();
        if (name.isEmpty())
            return QStringLiteral("Bitte einen Benutzernamen eingeben.") + QChar('\n') +
                   QStringLiteral("Benutzereintrag nicht gespeichert");
        for (int r = 0; r < model_->StoredRows(); ++r)
            if (r != row && GleicherBenutzer(Name(r).trimmed(), name)) return SchonAngelegt;
        return std::nullopt;
    };
    // The SUPERVISOR row cannot be edited in the grid.
    cb.zeileAenderbar = [this](int row) { return !IstSupervisor(Name(row)); };
    cb.vorLoeschen = [this](int row) {
        // The logged-in user cannot delete their own row.
        if (GleicherBenutzer(Name(row), aktBenutzer_)) {
            forms::MsgCritical(this, "Sie können sich nicht selbst löschen");
            return false;
        }
        return true;
    };
    cb.melden = [this](const QString& text) {
        // The duplicate-key text gets the dialog's title and the already-present text gets the
        // program's name; any other text is passed an empty title.
        forms::MsgCritical(this, text,
                           text == DoppelterBenutzer ? windowTitle()
                           : text == SchonAngelegt   ? StandardTitel()
                                                     : QString());
    };
    cb.fragen = [this](const QString& text) { return Ja(this, text, {}, true); };
    // A SQLite constraint failure becomes DoppelterBenutzer, which melden then titles with the
    // window title; other errors carry the database message.
    cb.speicherFehler = [](const db::DbError& e) {
        return DoppelterSchluessel(e) ? DoppelterBenutzer
                                      : QStringLiteral("Der Benutzereintrag wurde nicht gespeichert.") +
                                            QChar('\n') + QString::fromUtf8(e.what());
    };
    // Marks a typed row as changed so that TabGewechselt commits it.
    cb.nachEingabe = [this](int, int) { zeileGeaendert_ = true; };
    model_->SetCallbacks(std::move(cb));

    grid_->SetBoundModel(model_.get());
    // The named rights are long: one line per user, the column takes the room the others leave.
    grid_->setWordWrap(false);
    grid_->setMinimumWidth(440);
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setStretchLastSection(true);
    // Rights ticked for a row are stored into that row when it is left.
    connect(grid_, &forms::BoundGridView::zeileVerlassen, this, [this](int row) {
        if (rechteGeaendert_) SetRechte(row);
    });
    connect(grid_, &forms::BoundGridView::zeileAktuell, this, &Zugangsrechte::ZeileAktuell);
    connect(tab_, &QTabWidget::currentChanged, this, &Zugangsrechte::TabGewechselt);

    grid_->SetCurrentRow(0);
    // With no rows, CurrentRow stays below 0, so ZeileAktuell is called directly to enable the
    // frame and clear the boxes.
    if (grid_->CurrentRow() < 0) ZeileAktuell(-1);
    help::InstallHelpKey(this, "Zugangsrechte");
}

Zugangsrechte::~Zugangsrechte() = default;

QString Zugangsrechte::Name(int row) const {
    const db::Value v = model_->Value(row, "Benutzername");
    const auto* s = std::get_if<std::string>(&v);
    return s ? QString::fromStdString(*s) : QString();
}

void Zugangsrechte::ZeileAktuell(int row) {
    int16_t grau = 0;
    // The SUPERVISOR row shows its rights greyed; the frame is disabled and deleting is switched
    // off. A new-row line is never treated this way.
    if (row >= 0 && !model_->IsNewRowLine(row) && IstSupervisor(Name(row))) {
        frame1_->setEnabled(false);
        grid_->SetAllowDelete(false);
        grau = 1;
    } else {
        frame1_->setEnabled(true);
        grid_->SetAllowDelete(true);
    }
    SetOptions(grau);
    zeileGeaendert_ = false;
}

void Zugangsrechte::SetOptions(int16_t& grau) {
    const int row = grid_->CurrentRow();
    int64_t rechte = 0;
    if (row >= 0 && !model_->IsNewRowLine(row)) {
        const db::Value v = model_->Value(row, "Rechte");
        if (const auto* i = std::get_if<int64_t>(&v)) rechte = *i;
    }
    for (int k = 0; k < RechteBits; ++k) {
        QCheckBox* box = check1_[size_t(k)];
        // For the SUPERVISOR row (grau 1), a set bit gives 2 and shows partially checked, while a
        // clear bit gives 1 and shows ticked. In other rows the bit alone decides between clear
        // and ticked.
        const int wert = ((rechte >> k) & 1) + grau; // 0 clear, 1 ticked, 2 greyed
        box->setTristate(wert == 2);
        box->setCheckState(wert == 0 ? Qt::Unchecked : wert == 1 ? Qt::Checked : Qt::PartiallyChecked);
    }
    // Freshly loaded boxes count as unchanged.
    rechteGeaendert_ = false;
}

void Zugangsrechte::Getoptions(int row, int32_t& rechte) const {
    // SUPERVISOR always gets every right, whatever the boxes show. Elsewhere only fully checked
    // boxes count, so a partially checked box adds nothing.
    if (IstSupervisor(Name(row))) {
        rechte = AlleRechte;
        return;
    }
    rechte = 0;
    for (int k = 0; k < RechteBits; ++k)
        if (check1_[size_t(k)]->checkState() == Qt::Checked) rechte |= int32_t(1) << k;
}

void Zugangsrechte::SetRechte(int row) {
    // The flag is cleared first, so it is also clear when the method returns early.
    rechteGeaendert_ = false;
    // Store what is typed in the row first, so that a new row exists and a renamed one keeps its rights.
    if (!model_->Commit() || row < 0 || row >= model_->StoredRows()) return;
    int32_t rechte = 0;
    Getoptions(row, rechte);
    // The second Commit writes the rights into the row the first one stored.
    model_->SetValue(row, "Rechte", int64_t(rechte));
    model_->Commit();
}

void Zugangsrechte::TabGewechselt() {
    // A typed row is committed before any pending rights are stored into the current row.
    if (zeileGeaendert_) {
        grid_->Commit();
        zeileGeaendert_ = false;
    }
    if (rechteGeaendert_) SetRechte(grid_->CurrentRow());
}

void Zugangsrechte::PasswortFelderLeeren() {
    for (QLineEdit* f : passwort_) {
        // Signals are blocked so clearing does not set passwortGeaendert_.
        const QSignalBlocker block(f);
        f->clear();
    }
}

void Zugangsrechte::CheckPasswortEingabe(bool& ok) {
    const QString neu = passwort_[0]->text();
    const QString best = passwort_[1]->text();
    // Both fields empty and the user agrees means no password. If the user declines, the empty
    // text fails the length test. For example, "abc" is too short, "abcd" twice is accepted, and
    // "abcd" with an empty confirmation is not confirmed.
    if (neu.isEmpty() && best.isEmpty() &&
        Ja(this, "Soll wirklich ohne Passwort gearbeitet werden", {}, true)) {
        ok = true;
        return;
    }
    if (neu.size() < 4) {
        forms::MsgBox(this, " Das Passwort sollte mindestens 4 Zeichen lang sein", forms::MsgButtons::OK,
                      forms::MsgIcon::None, StandardTitel());
        ok = false;
    } else if (best == neu) {
        ok = true;
    } else if (best.isEmpty()) {
        forms::MsgCritical(this, "Es wurde das Passwort nicht bestätigt");
        ok = false;
    } else {
        forms::MsgCritical(this, "Es wurde das Passwort nicht richtig bestätigt");
        ok = false;
    }
}

void Zugangsrechte::PasswortSpeichern(bool fragen, bool& abbruch) {
    abbruch = false;
    // If nothing was typed, nothing is saved.
    if (!passwortGeaendert_) return;
    QString neu = passwort_[0]->text();
    // With protection off, a typed password is discarded without aborting; empty fields fall
    // through and store the empty password.
    if (!MitPasswortschutz()) {
        if (!neu.isEmpty()) {
            // A typed password is not turned into "none" behind the user's back.
            forms::MsgBox(this,
                          "Der Passwortschutz ist ausgeschaltet. Das neue Passwort wird nicht gespeichert.",
                          forms::MsgButtons::OK, forms::MsgIcon::Information);
            PasswortFelderLeeren();
            passwortGeaendert_ = false;
            return;
        }
    } else {
        // Answering No drops the change without clearing the fields, and without stopping OK or
        // close.
        if (fragen && !Ja(this, "Soll das neue Passwort gespeichert werden", StandardTitel(), false)) {
            passwortGeaendert_ = false;
            return;
        }
        bool ok = false;
        CheckPasswortEingabe(ok);
        // A failed check clears the fields and sets abbruch, so OK or close stops there.
        if (!ok) {
            PasswortFelderLeeren();
            passwortGeaendert_ = false;
            abbruch = true;
            return;
        }
    }
    passwortGeaendert_ = false;
    // A result of 0 is taken to mean the user row no longer exists.
    if (SetNewPasswort(stammDB_, aktBenutzer_, neu) == 0)
        forms::MsgCritical(this, "Den Benutzer \"" + aktBenutzer_ +
                                     "\" gibt es nicht (mehr). Das Passwort wurde nicht gespeichert.");
    PasswortFelderLeeren();
}

bool Zugangsrechte::MitPasswortschutz() const {
    // The switch as this user sees it: others see it hidden, maybe from before SUPERVISOR changed it.
    return IstSupervisor(aktBenutzer_) ? mitPasswortschutz_->isChecked() : IsMitPasswort(stammDB_) == -1;
}

void Zugangsrechte::MitPasswortSpeichern() {
    // Only SUPERVISOR sees the switch; it is written when he has changed it.
    const bool an = mitPasswortschutz_->isChecked();
    // Only SUPERVISOR writes the switch, and only when it differs from what was last loaded or
    // written.
    if (!IstSupervisor(aktBenutzer_) || an == mitPasswortGeladen_) return;
    SetMitPasswort(stammDB_, an);
    mitPasswortGeladen_ = an;
}

void Zugangsrechte::ToolClick(const QString& key) {
    if (key != "OK") return;
    // An exception from Ok is shown as a message and the dialog stays open.
    try {
        Ok();
    } catch (const std::exception& e) {
        forms::MsgCritical(this, QString::fromUtf8(e.what()));
    }
}

void Zugangsrechte::Ok() {
    // The grid is committed first so that a typed row is stored even when the password step
    // aborts.
    grid_->Commit();
    bool abbruch = false;
    PasswortSpeichern(true, abbruch);
    if (abbruch) return;
    if (rechteGeaendert_) SetRechte(grid_->CurrentRow());
    MitPasswortSpeichern();
    accept();
}

void Zugangsrechte::closeEvent(QCloseEvent* event) {
    try {
        Schliessen(event);
    } catch (const std::exception& e) {
        forms::MsgCritical(this, QString::fromUtf8(e.what()));
        // After an error the dialog still closes.
        event->accept();
    }
}

void Zugangsrechte::Schliessen(QCloseEvent* event) {
    grid_->Commit();
    bool abbruch = false;
    PasswortSpeichern(true, abbruch);
    if (abbruch) {
        // Ignoring the event keeps the dialog open so the password can be corrected.
        event->ignore();
        return;
    }
    // Rights ticked in the current row are kept on this path too.
    if (rechteGeaendert_) SetRechte(grid_->CurrentRow());
    MitPasswortSpeichern();
    event->accept();
}

void Zugangsrechte::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Esc leaves the dialog the way the close box does.
        close();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velu
