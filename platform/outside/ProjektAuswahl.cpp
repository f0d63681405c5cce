/*
 * Dialog that lists the projects of a project folder in a read-only table and returns the one the
 * user picks; with mitAnlegen it also offers fields for creating a project. All list access goes
 * through the ProjektListe member, which is built from the folder before any widget. Fuellen loads
 * the table and selects a row. Anlegen creates a project through the list, then reloads with the
 * new number selected. Auswaehlen runs from the button or a double click, keeps the chosen row and
 * accepts the dialog.
 */
#include "platform/outside/ProjektAuswahl.h"

#include "platform/forms/MessageBox.h"
#include "platform/forms/TextLimitHint.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velu::outside {

using forms::MsgCritical;

ProjektAuswahl::ProjektAuswahl(const QString& projekteOrdner, const QString& vorwahl, QWidget* parent,
                               bool mitAnlegen)
    : QDialog(parent), liste_(projekteOrdner) {
    setObjectName("ProjektAuswahl");
    setWindowTitle("Projektverwaltung");
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel("Projekte:"));
    // Two columns, number then name; Auswaehlen reads the chosen project back from these two
    // cells.
    tabelle_ = new QTableWidget(0, 2, this);
    tabelle_->setObjectName("Projekte");
    tabelle_->setHorizontalHeaderLabels({"Nummer", "Bezeichnung"});
    tabelle_->horizontalHeader()->setStretchLastSection(true);
    tabelle_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(tabelle_);

    auto* knoepfe = new QHBoxLayout;
    // Without mitAnlegen the entry fields are never built, so Anlegen finds nummer_ unset and does
    // nothing.
    if (mitAnlegen) {
        auto* neu = new QFormLayout;
        nummer_ = new QLineEdit(this);
        nummer_->setObjectName("Nummer");
        // Longer texts are refused, limit named, when the project is created; never cut while typing.
        forms::ShowLengthLimit(*nummer_, 8);
        name_ = new QLineEdit(this);
        name_->setObjectName("Bezeichnung");
        forms::ShowLengthLimit(*name_, 30);
        neu->addRow("Neue Projektnummer", nummer_);
        neu->addRow("Neue Projektbezeichnung", name_);
        lay->addLayout(neu);
        auto* anlegen = new QPushButton("Projekt anlegen", this);
        anlegen->setObjectName("Anlegen");
        knoepfe->addWidget(anlegen);
        connect(anlegen, &QPushButton::clicked, this, [this] { Anlegen(); });
    }
    auto* waehlen = new QPushButton("Auswählen", this);
    waehlen->setObjectName("Auswaehlen");
    waehlen->setDefault(true);
    auto* abbrechen = new QPushButton("Abbrechen", this);
    abbrechen->setObjectName("Abbrechen");
    knoepfe->addStretch();
    knoepfe->addWidget(waehlen);
    knoepfe->addWidget(abbrechen);
    lay->addLayout(knoepfe);

    connect(waehlen, &QPushButton::clicked, this, [this] { Auswaehlen(); });
    connect(tabelle_, &QTableWidget::cellDoubleClicked, this, [this] { Auswaehlen(); });
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 420);
    // Filled last, so the table is complete before the row matching vorwahl is selected.
    Fuellen(vorwahl);
}

void ProjektAuswahl::Fuellen(const QString& vorwahl) {
    QString fehler;
    // Creates the folder and an empty list when none exists yet, so a fresh project folder shows
    // an empty table instead of an error.
    if (!liste_.Anlegen(&fehler)) {
        MsgCritical(this, "Die Projektliste konnte nicht geöffnet werden.\n" + fehler);
        return;
    }
    QString abgewiesen;
    auto liste = liste_.Liste(&fehler, &abgewiesen);
    if (!liste) {
        MsgCritical(this, "Die Projektliste konnte nicht gelesen werden.\n" + fehler);
        return;
    }
    // Rows with invalid numbers are only reported; the other rows are still shown.
    if (!abgewiesen.isEmpty()) MsgCritical(this, abgewiesen);
    // Clears the old rows so that reloading after Anlegen does not list a project twice.
    tabelle_->setRowCount(0);
    for (const auto& p : *liste) {
        const int r = tabelle_->rowCount();
        tabelle_->insertRow(r);
        tabelle_->setItem(r, 0, new QTableWidgetItem(p.nummer));
        tabelle_->setItem(r, 1, new QTableWidgetItem(p.name));
        if (p.nummer == vorwahl) tabelle_->selectRow(r);
    }
    // Falls back to the first row when vorwahl matched none, so the default Auswaehlen button has
    // a row to pick.
    if (tabelle_->currentRow() < 0 && tabelle_->rowCount() > 0) tabelle_->selectRow(0);
}

bool ProjektAuswahl::Anlegen() {
    if (!nummer_) return false;
    QString nummer = nummer_->text();
    QString fehler;
    // ProjektAnlegen replaces nummer with the stored form on success, so the typed "42" becomes
    // "00000042" and matches the new row in Fuellen.
    if (!liste_.ProjektAnlegen(nummer, name_->text(), &fehler)) {
        MsgCritical(this, fehler);
        return false;
    }
    nummer_->clear();
    name_->clear();
    Fuellen(nummer);
    return true;
}

bool ProjektAuswahl::Auswaehlen() {
    const int r = tabelle_->currentRow();
    // No row is current only while the table is empty.
    if (r < 0) {
        MsgCritical(this, "Bitte wählen Sie ein Projekt aus.");
        return false;
    }
    gewaehlt_ = {tabelle_->item(r, 0)->text(), tabelle_->item(r, 1)->text()};
    accept();
    return true;
}

} // namespace velu::outside
