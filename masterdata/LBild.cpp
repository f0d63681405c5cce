/*
 * A dialog for viewing and editing the service profiles held by ProfilStore. A tree lists the
 * profiles of either the current or the 1991 set, and selecting one loads it into a panel of
 * header fields, nine phases of three columns each, a unit and three options. akt_, geladen_ and
 * geaendert_ tie the flow together: every change of selection, copy, set switch or exit first
 * passes through SaveStuff, which asks, checks and stores the edits against the copy that was
 * loaded. The table and points-catalogue fields are read-only and are set from pop-up menus built
 * once in the constructor; Haken keeps their entries checked for the profile shown.
 */
#include "masterdata/LBild.h"

#include "masterdata/BaumFenster.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryDef.h"
#include "platform/forms/FormTag.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/TextLimitHint.h"
#include "platform/forms/ToolBand.h"
#include "platform/help/Hilfe.h"
#include "ui/avbSplitter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velu::masterdata {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string S(const QString& s) {
    return s.toStdString();
}

// Only a nonzero integer marks the 1991 set; any other content of alt_, Null included, means the
// current one.
bool IstAlt(const db::Value& v) {
    const auto* i = std::get_if<int64_t>(&v);
    return i && *i != 0;
}

} // namespace

LBild::LBild(db::Database& stamm, QWidget* parent) : QDialog(parent), store_(stamm), stamm_(stamm) {
    setObjectName("LBild");
    forms::SetFormTag(*this, "LBild");
    setWindowTitle("Leistungsbilder");

    // The toolbar comes first because BaueBaumFenster places its tree and panel next to it.
    bar_ = new forms::ToolBand(this);
    bar_->AddBand("Band1", forms::ToolBand::BandKind::ToolBar);
    bar_->AddTools({
        {"Band1", "COPY", "Kopieren", "Leistungsbild kopieren"},
        {"Band1", "DEL", "Löschen", "Leistungsbild  löschen"},
    });
    forms::ToolDef alt("Band1", "OLDLB", "HOAI 1991", "Leistungsbilder von 1991 anzeigen");
    alt.checkable = true;
    bar_->AddTool(alt);
    bar_->AddTool({"Band1", "EXIT", "Schließen", "Programm verlassen"});
    bar_->SetHandler([this](const QString& key) { ToolClick(key); });

    const BaumFenster b = BaueBaumFenster(*this, *bar_, [this](const QString& n) { LoadInEdit(n); });
    tree_ = b.tree;
    picture1_ = b.picture1;
    splitter_ = b.splitter;
    auto* feld = new QGridLayout(picture1_);
    const char* labels[] = {"Paragraph", "Leistungsbildbezeichnung", "HOAI - Tafel", "Tafelbezeichnung",
                            "Punktekatalog"};
    const int laengen[] = {20, 80, 10, 80, 80};
    for (int i = 0; i < 5; ++i) {
        text4_[i] = new QLineEdit(picture1_);
        text4_[i]->setObjectName(QString("XtraText4_%1").arg(i));
        text4_[i]->setMaxLength(laengen[i]);
        forms::ShowTextLimitHint(*text4_[i]);
        feld->addWidget(new QLabel(labels[i], picture1_), i, 0);
        feld->addWidget(text4_[i], i, 1, 1, 3);
        connect(text4_[i], &QLineEdit::textChanged, this, [this] { Markieren(); });
    }
    // Fields 2 to 4 are the table, its description and the points catalogue; the event filter
    // turns a click on them into a menu.
    for (int i = 2; i < 5; ++i) {
        text4_[i]->setReadOnly(true); // set through the pop-up menus only
        text4_[i]->installEventFilter(this);
    }
    const char* koepfe[] = {"Leistung", "Bewert.", "Gruppe"};
    for (int s = 0; s < 3; ++s)
        feld->addWidget(new QLabel(koepfe[s], picture1_), 5, 1 + s);
    for (int i = 0; i < 9; ++i) {
        feld->addWidget(new QLabel(QString("LP %1").arg(i + 1), picture1_), 6 + i, 0);
        for (int s = 0; s < 3; ++s) {
            auto* e = new QLineEdit(picture1_);
            e->setObjectName(QString("XtraText%1_%2").arg(s + 1).arg(i));
            e->setMaxLength(s == 0 ? 80 : 12);
            forms::ShowTextLimitHint(*e);
            if (s > 0) e->setMaximumWidth(90);
            connect(e, &QLineEdit::textChanged, this, [this] { Markieren(); });
            feld->addWidget(e, 6 + i, 1 + s);
            phase_[s][i] = e;
        }
    }
    auto* frame = new QGroupBox("Einheit", picture1_);
    frame->setObjectName("Frame1");
    auto* fl = new QHBoxLayout(frame);
    einheit_ = new QButtonGroup(this);
    const char* optionen[] = {"Währung", "ha", "VE"};
    for (int i = 0; i < 3; ++i) {
        option1_[i] = new QRadioButton(optionen[i], frame);
        option1_[i]->setObjectName(QString("Option1_%1").arg(i));
        einheit_->addButton(option1_[i], i);
        fl->addWidget(option1_[i]);
        connect(option1_[i], &QRadioButton::clicked, this, [this] { Markieren(); });
    }
    feld->addWidget(frame, 15, 0, 1, 2);
    const char* checks[] = {"mit Integrationsplanung", "mit Kontenplan", "mit Anlagegruppen"};
    for (int i = 0; i < 3; ++i) {
        check_[i] = new QCheckBox(checks[i], picture1_);
        check_[i]->setObjectName(QString("Check%1").arg(i + 1));
        connect(check_[i], &QCheckBox::clicked, this, [this] { Markieren(); });
        feld->addWidget(check_[i], 16 + i, 0, 1, 2);
    }
    feld->setRowStretch(19, 1);
    feld->setColumnStretch(1, 1);

    help::InstallHelpKey(this, "LBild");
    resize(1000, 680);
    // The menus must exist before MakeKonection, because LoadInEdit calls Haken to check their
    // entries.
    TafelBez2PopUpMen();
    PunkteBez2PopUpMen();
    MakeKonection(0);
}

LBild::~LBild() = default;

bool LBild::Alt1991() const {
    return IstAlt(alt_);
}

void LBild::TafelBez2PopUpMen() {
    const struct {
        const char* band;
        int64_t alt;
    } baender[] = {{"HOAITAFELN", 0}, {"HOAITAFELNOLD", 1}};
    for (const auto& b : baender) {
        bar_->AddBand(b.band, forms::ToolBand::BandKind::Popup);
        db::Recordset rs =
            stamm_.StoredQuery("LoadTafelBezeichnungen").SetParameter("ALT", b.alt).OpenRecordset();
        // Every table becomes a checkable entry "KX" + LfNr, with one menu for current tables (ALT
        // 0) and one for the 1991 ones (ALT 1).
        for (; !rs.EOF_(); rs.MoveNext()) {
            forms::ToolDef d(b.band, "KX" + QString::number(rs.GetInt("LfNr")),
                             Q(ProfilStore::MenueCaption(rs.GetText("HoaiPara"), rs.GetText("HoaiBez"))));
            d.checkable = true;
            bar_->AddTool(d);
        }
    }
}

void LBild::PunkteBez2PopUpMen() {
    bar_->AddBand("PUNKTETAFEL", forms::ToolBand::BandKind::Popup);
    db::Recordset rs = stamm_.StoredQuery("LoadPunkteVerzeichnis").OpenRecordset();
    for (; !rs.EOF_(); rs.MoveNext()) {
        forms::ToolDef d("PUNKTETAFEL", "PX" + QString::number(rs.GetInt("LfNr")),
                         Q(rs.GetText("Bezeichnung")));
        d.checkable = true;
        bar_->AddTool(d);
    }
}

void LBild::MakeKonection(int64_t profil) {
    FillLBildTree();
    // WaehleKnoten selects profil in the refilled tree; its result is passed to LoadInEdit, so the
    // panel matches the selection.
    LoadInEdit(WaehleKnoten(*tree_, profil));
}

void LBild::FillLBildTree() {
    FuelleBaum(*tree_, this, [this] {
        Knoten k;
        for (const auto& e : store_.Profile(alt_))
            k.emplace_back(e.lfnr, e.bez);
        return k;
    });
}

void LBild::Haken(bool an) {
    // Each number is matched against its menus by key; a table number is tried in both table
    // menus, because either set may hold it.
    if (punkteNr_ > 0) bar_->SetChecked("PUNKTETAFEL", "PX" + QString::number(punkteNr_), an);
    if (tafelNr_ > 0)
        for (const char* band : {"HOAITAFELN", "HOAITAFELNOLD"})
            bar_->SetChecked(band, "KX" + QString::number(tafelNr_), an);
}

void LBild::Zeigen(const ProfilDaten* d) {
    const ProfilDaten leer;
    // With no profile, the controls are emptied from a default ProfilDaten and the panel is
    // disabled.
    const ProfilDaten& p = d ? *d : leer;
    const std::string* texte[] = {&p.parag, &p.bez, &p.hoaiTafel, &p.hoaiTafelBez, &p.punktekat};
    for (int i = 0; i < 5; ++i)
        text4_[i]->setText(Q(*texte[i]));
    for (int i = 0; i < 9; ++i) {
        phase_[0][i]->setText(Q(p.leistung[size_t(i)]));
        phase_[1][i]->setText(Q(p.proz[size_t(i)]));
        phase_[2][i]->setText(Q(p.gruppe[size_t(i)]));
    }
    // A stored unit outside 1 to 3 selects no option (and stays stored).
    einheit_->setExclusive(false);
    for (int i = 0; i < 3; ++i)
        option1_[i]->setChecked(p.einheit && *p.einheit == i + 1);
    einheit_->setExclusive(true);
    for (int i = 0; i < 3; ++i)
        check_[i]->setChecked(p.check[size_t(i)] != 0);
    tafelNr_ = p.tafelNr;
    punkteNr_ = p.punkteNr;
    picture1_->setEnabled(d != nullptr);
}

ProfilDaten LBild::Daten() const {
    ProfilDaten d;
    d.parag = S(text4_[0]->text());
    d.bez = S(text4_[1]->text());
    d.hoaiTafel = S(text4_[2]->text());
    d.hoaiTafelBez = S(text4_[3]->text());
    d.punktekat = S(text4_[4]->text());
    d.tafelNr = tafelNr_;
    d.punkteNr = punkteNr_;
    for (int i = 0; i < 9; ++i) {
        d.leistung[size_t(i)] = S(phase_[0][i]->text());
        d.proz[size_t(i)] = S(phase_[1][i]->text());
        d.gruppe[size_t(i)] = S(phase_[2][i]->text());
    }
    // With no option checked, einheit stays unset.
    for (int i = 0; i < 3; ++i)
        if (option1_[i]->isChecked()) {
            d.einheit = i + 1;
            break;
        }
    for (int i = 0; i < 3; ++i)
        d.check[size_t(i)] = check_[i]->isChecked() ? 1 : 0;
    return d;
}

void LBild::LoadInEdit(const QString& nummer) {
    // Pending edits are saved or dropped before another profile replaces them; if saving fails,
    // the tree goes back to the profile being edited.
    if (!SaveStuff()) {
        // The edits stay with the profile they belong to.
        WaehleKnoten(*tree_, akt_);
        return;
    }
    Haken(false);
    bool ok = false;
    const int64_t n = nummer.toLongLong(&ok);
    std::optional<ProfilDaten> d;
    // A number that does not parse, or one of zero or less, loads nothing and leaves akt_ at 0.
    if (ok && n > 0) d = store_.Laden(n);
    akt_ = d ? n : 0;
    // Only a loaded profile that is not built in can be deleted.
    bar_->SetEnabled("Band1", "DEL", d && !d->builtIn);
    Zeigen(d ? &*d : nullptr);
    // The copy as loaded is kept, so that Speichern and the reload after it can tell edits in this
    // dialog from changes stored meanwhile.
    geladen_ = d ? *d : ProfilDaten{};
    Haken(true);
    geaendert_ = 0; // filling the controls has set it
}

QLineEdit* LBild::ErstesFalschesFeld() const {
    for (int i = 0; i < 9; ++i) {
        // Fields are checked phase by phase, the rating before the group, so the first bad field
        // on the form gets the focus.
        if (!ProfilStore::ProzentWert(S(phase_[1][i]->text()))) return phase_[1][i];
        if (!ProfilStore::GruppeWert(S(phase_[2][i]->text()))) return phase_[2][i];
    }
    return nullptr;
}

bool LBild::SaveStuff() {
    // With nothing changed or no profile loaded, there is nothing to save and the caller may go
    // on.
    if (geaendert_ == 0 || akt_ == 0) return true;
    if (forms::MsgBox(this, "Sollen die Änderungen gespeichert werden", forms::MsgButtons::YesNo,
                      forms::MsgIcon::Question) != forms::MsgResult::Yes) {
        geaendert_ = 0; // dropped with the next load
        return true;
    }
    if (QLineEdit* falsch = ErstesFalschesFeld()) {
        forms::MsgCritical(this, ProfilStore::MeldungNummerisch);
        falsch->setFocus();
        falsch->selectAll();
        return false;
    }
    // The sum check runs on the whole profile and points at the first rating field, since no
    // single field is at fault.
    if (const Meldung m = store_.SummenMeldung(akt_, Daten())) {
        forms::MsgCritical(this, Q(*m));
        phase_[1][0]->setFocus();
        phase_[1][0]->selectAll();
        return false;
    }
    const ProfilDaten eingabe = Daten();
    const Meldung m = store_.Speichern(akt_, eingabe, &geladen_);
    if (m) forms::MsgCritical(this, Q(*m));
    // The fields show the profile as stored now, with this clerk's unsaved input where he made some.
    if (const auto jetzt = store_.Laden(akt_); jetzt && (!m || *jetzt != geladen_)) {
        Haken(false);
        const ProfilDaten d = m ? ProfilStore::Zusammen(eingabe, geladen_, *jetzt) : *jetzt;
        Zeigen(&d);
        Haken(true);
        geladen_ = *jetzt;
    }
    if (m) {
        // The failed input stays marked as changed, so the next load, copy or exit asks again.
        Markieren();
        return false;
    }
    // The tree's entry takes the description field, because the save may have changed it.
    KnotenText(*tree_, akt_, text4_[1]->text());
    geaendert_ = 0;
    return true;
}

void LBild::SetHOAITAFEL(const QString& caption, const QString& name) {
    // The old table's entries are unchecked before tafelNr_ moves on, because Haken finds them
    // through that number; the key minus its "KX" prefix is the table's LfNr.
    Haken(false);
    tafelNr_ = name.mid(2).toLongLong();
    text4_[2]->setText(Q(ProfilStore::KurzAus(S(caption))));
    text4_[3]->setText(Q(ProfilStore::BezAus(S(caption))));
}

void LBild::SetPunkteKat(const QString& caption, const QString& name) {
    if (punkteNr_ > 0) bar_->SetChecked("PUNKTETAFEL", "PX" + QString::number(punkteNr_), false);
    // The key minus its "PX" prefix is the catalogue's LfNr.
    punkteNr_ = name.mid(2).toLongLong();
    text4_[4]->setText(caption);
}

void LBild::CopyLBild() {
    if (akt_ == 0) return;
    if (!SaveStuff()) return; // asks first, so the edits land in the profile shown
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto r = store_.CopyLBild(akt_);
    QApplication::restoreOverrideCursor();
    if (const auto* fehler = std::get_if<std::string>(&r)) {
        forms::MsgCritical(this, Q(*fehler));
        return;
    }
    // The dirty flag is cleared before MakeKonection, so LoadInEdit does not ask about the profile
    // just saved.
    geaendert_ = 0;
    MakeKonection(std::get<int64_t>(r));
}

QString LBild::MenueFuer(int feld) const {
    if (feld == 2 || feld == 3) return Alt1991() ? "HOAITAFELNOLD" : "HOAITAFELN";
    // 1991 profiles have no points-catalogue menu; an empty band name means no menu.
    if (feld == 4 && !Alt1991()) return "PUNKTETAFEL";
    return {};
}

bool LBild::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && picture1_->isEnabled()) {
        for (int i = 2; i < 5; ++i)
            if (watched == text4_[i]) {
                const QString band = MenueFuer(i);
                if (QMenu* m = band.isEmpty() ? nullptr : bar_->Popup(band)) m->popup(QCursor::pos());
                // A press on fields 2 to 4 is consumed even when no menu opens, so the read-only
                // field gets no click of its own.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void LBild::ToolClick(const QString& key) {
    try {
        if (key.startsWith("KX")) {
            // The caption comes from whichever table menu holds the key, trying the current tables
            // first.
            for (const char* band : {"HOAITAFELN", "HOAITAFELNOLD"})
                if (bar_->Tool(band, key)) {
                    SetHOAITAFEL(bar_->Caption(band, key), key);
                    break;
                }
        } else if (key.startsWith("PX")) {
            SetPunkteKat(bar_->Caption("PUNKTETAFEL", key), key);
        } else if (key == "EXIT") {
            if (SaveStuff()) done(QDialog::Accepted);
        } else if (key == "OLDLB") {
            if (!SaveStuff()) {
                // The click has already toggled the button; when saving fails it is reset to the
                // set still shown.
                bar_->SetChecked("Band1", "OLDLB", Alt1991());
                return;
            }
            geaendert_ = 0;
            // alt_ toggles between -1 and 0; the tree is rebuilt for the other set, and copying is
            // offered only in the current one.
            alt_ = db::Value(int64_t{IstAlt(alt_) ? 0 : -1});
            MakeKonection(0);
            bar_->SetChecked("Band1", "OLDLB", Alt1991());
            bar_->SetEnabled("Band1", "COPY", !Alt1991());
        } else if (key == "COPY") {
            CopyLBild();
        } else if (key == "DEL") {
            if (forms::MsgBox(this, "Soll dieser Datensatz wirklich gelöscht werden",
                              forms::MsgButtons::YesNo, forms::MsgIcon::Question, {},
                              1) != forms::MsgResult::Yes)
                return;
            // The profile deleted is the tree's current entry, read from its node.
            QTreeWidgetItem* node = tree_->currentItem();
            if (!node) return;
            const int64_t n = KnotenNummer(node);
            geaendert_ = 0; // the profile goes: its edits with it
            if (const Meldung m = store_.Loeschen(n)) {
                forms::MsgCritical(this, Q(*m));
                return;
            }
            // akt_ is cleared before MakeKonection, so SaveStuff does not ask about the deleted
            // profile.
            akt_ = 0;
            MakeKonection(0);
        }
    } catch (const std::exception& e) {
        forms::MsgCritical(this, QString::fromUtf8(e.what()));
    }
}

void LBild::reject() {
    // Escape and the close button go through the EXIT tool, so the dialog closes only once
    // SaveStuff has let it.
    bar_->Click("Band1", "EXIT");
}

} // namespace velu::masterdata
