/*
 * Keeps addresses in one table of a database opened through OeffneAblage. Rows become Adresse
 * values through the column names in Spalten and the field accessor Feld, which share one index
 * order. Suche loads every row, then filters and sorts in Qt. Speichern trims the fields, inserts
 * or updates inside a transaction and reads the row back, so the caller holds it as stored.
 * SchreibeBauherr checks the three client lines against Prodat's field rules before writing them.
 */
#include "platform/outside/Adressbuch.h"

#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/outside/Ablage.h"
#include "platform/outside/Prodat.h"

#include <QCollator>

#include <algorithm>

namespace velu::outside {

namespace {

// Index i in Spalten, FeldNamen and Feld means the same field, and the loops over 7 need all three
// to keep seven entries in this order.
const char* const Spalten[] = {"Name", "Zusatz", "Strasse", "PLZ", "Ort", "Telefon", "EMail"};
// As the mask labels them.
const char* const FeldNamen[] = {"Name", "Zusatz", "Straße", "PLZ", "Ort", "Telefon", "E-Mail"};

// Returns a pointer into a, so callers can read or assign field i; i must be 0 to 6.
QString* Feld(Adresse& a, int i) {
    QString* f[] = {&a.name, &a.zusatz, &a.strasse, &a.plz, &a.ort, &a.telefon, &a.email};
    return f[i];
}

// Takes the key from AdrNr and each text field from the column that Spalten names at the same
// index.
Adresse AusZeile(const db::Recordset& rs) {
    Adresse a;
    a.nr = rs.GetInt("AdrNr");
    for (int i = 0; i < 7; ++i)
        *Feld(a, i) = QString::fromStdString(rs.GetText(Spalten[i]));
    return a;
}

} // namespace

QString Adresse::PlzOrt() const {
    // Trimming the joined text drops the blank when one part is empty: plz "" and ort "Bonn" give
    // "Bonn".
    return (plz.trimmed() + ' ' + ort.trimmed()).trimmed();
}

QString Adressbuch::Pfad(ProjektUmgebung& umgebung) {
    return AblagePfad(umgebung, "ADRESSMDB", "ZADRESS32.MDB");
}

namespace {
const QString Art = QStringLiteral("Adressen");
}

bool Adressbuch::IstAdressbuch(db::Database& db) {
    return IstAblage(db, Art) && db.HasTable("Adressen");
}

std::unique_ptr<Adressbuch> Adressbuch::Oeffnen(const QString& pfad, QString* fehler) {
    auto d = OeffneAblage(
        pfad, Art,
        [](db::Database& neu) {
            neu.Execute("CREATE TABLE Adressen (AdrNr INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL, "
                        "Zusatz TEXT, Strasse TEXT, PLZ TEXT, Ort TEXT, Telefon TEXT, EMail TEXT)");
            neu.Execute("CREATE INDEX Adressen_Name ON Adressen (Name)");
        },
        fehler);
    if (!d) return nullptr;
    return std::unique_ptr<Adressbuch>(new Adressbuch(std::move(d)));
}

std::vector<Adresse> Adressbuch::Suche(const QString& text) {
    // Filtered here rather than by LIKE, which folds the case of ASCII letters only ("müller" finds "Müller").
    const QString t = text.trimmed();
    std::vector<Adresse> out;
    auto rs = db_->OpenRecordset("SELECT * FROM Adressen");
    for (; !rs.EOF_(); rs.MoveNext()) {
        Adresse a = AusZeile(rs);
        // An empty t is contained in every name, so an empty search returns all rows.
        if (a.name.contains(t, Qt::CaseInsensitive)) out.push_back(std::move(a));
    }
    QCollator c(QLocale(QLocale::German, QLocale::Germany));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    // Names equal under the German collator fall back to the key: two "Müller" rows 7 and 3 come
    // as 3, then 7.
    std::stable_sort(out.begin(), out.end(), [&](const Adresse& x, const Adresse& y) {
        const int r = c.compare(x.name, y.name);
        return r != 0 ? r < 0 : x.nr < y.nr;
    });
    return out;
}

std::optional<Adresse> Adressbuch::Lese(int64_t nr) {
    auto rs = db_->OpenRecordset("SELECT * FROM Adressen WHERE AdrNr = :nr", db::Params().Set("nr", nr));
    if (rs.Empty()) return std::nullopt;
    return AusZeile(rs);
}

bool Adressbuch::Speichern(Adresse& a, QString* fehler, const Adresse* geladen) {
    // Works on a trimmed copy, so a keeps the clerk's input when the save is refused.
    Adresse sauber = a;
    for (int i = 0; i < 7; ++i)
        *Feld(sauber, i) = Feld(sauber, i)->trimmed();
    if (sauber.name.isEmpty()) {
        if (fehler) *fehler = AdresseOhneName;
        return false;
    }
    auto melde = [&](const QString& text) {
        if (fehler) *fehler = text;
        return false;
    };
    try {
        db::Transaction tx(*db_);
        if (sauber.nr == 0) {
            db::Params p;
            for (int i = 0; i < 7; ++i)
                p.Set(Spalten[i], Feld(sauber, i)->toStdString());
            db_->Execute("INSERT INTO Adressen (Name, Zusatz, Strasse, PLZ, Ort, Telefon, EMail) "
                         "VALUES (:Name, :Zusatz, :Strasse, :PLZ, :Ort, :Telefon, :EMail)",
                         p);
            sauber.nr = db_->LastInsertId();
        } else {
            std::optional<Adresse> jetzt = Lese(sauber.nr);
            if (!jetzt) return melde(AdresseNichtVorhanden);
            // vorher is read only when geladen is given. Without geladen, all seven fields are
            // written.
            Adresse vorher = geladen ? *geladen : Adresse{};
            QStringList beide, spalten;
            db::Params p;
            // A field equal to its loaded value is skipped. A changed field conflicts only when
            // the stored value differs from both the loaded and the new one. With Ort loaded as
            // "Bonn" and typed as "Köln", a stored "Berlin" conflicts, while a stored "Köln" is
            // written again.
            for (int i = 0; i < 7; ++i) {
                const QString& neu = *Feld(sauber, i);
                if (geladen) {
                    const QString alt = Feld(vorher, i)->trimmed();
                    if (neu == alt) continue;
                    const QString dort = Feld(*jetzt, i)->trimmed();
                    if (dort != alt && dort != neu) beide << QString::fromUtf8(FeldNamen[i]);
                }
                spalten << QStringLiteral("%1 = :%1").arg(Spalten[i]);
                p.Set(Spalten[i], neu.toStdString());
            }
            // Returns before any UPDATE runs and names every field that conflicts.
            if (!beide.isEmpty()) return melde(AdresseInzwischenGeaendert.arg(beide.join(", ")));
            // When no field changed, no UPDATE runs, but the row is still read back below.
            if (!spalten.isEmpty())
                db_->Execute(
                    ("UPDATE Adressen SET " + spalten.join(", ") + " WHERE AdrNr = :nr").toStdString(),
                    p.Set("nr", sauber.nr));
        }
        // Reading back inside the transaction gives the caller the new key and the fields other
        // clerks changed.
        std::optional<Adresse> gespeichert = Lese(sauber.nr);
        if (!gespeichert) return melde(AdresseNichtVorhanden);
        tx.Commit();
        // a is replaced only after Commit, so it never changes on a failed save.
        a = *gespeichert;
    } catch (const db::DbError& e) {
        return melde(QStringLiteral("Die Adresse konnte nicht gespeichert werden:\n") +
                     QString::fromUtf8(e.what()));
    }
    return true;
}

bool Adressbuch::Loeschen(int64_t nr, QString* fehler) {
    try {
        // A nr with no row deletes nothing and still returns true.
        db_->Execute("DELETE FROM Adressen WHERE AdrNr = :nr", db::Params().Set("nr", nr));
    } catch (const db::DbError& e) {
        if (fehler)
            *fehler = QStringLiteral("Die Adresse konnte nicht gelöscht werden:\n") + QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

std::array<QString, 3> BauherrZeilen(const Adresse& a) {
    return {a.name.trimmed(), a.strasse.trimmed(), a.PlzOrt()};
}

bool SchreibeBauherr(const QString& prodatPfad, const Adresse& a, QString* fehler) {
    const auto z = BauherrZeilen(a);
    const char* const namen[] = {"Name", "Straße", "PLZ und Ort"};
    for (int i = 0; i < 3; ++i) {
        // Each line is checked here so the message can name the line that fails.
        // SchreibeProdatFelder checks the lines again, but its message names none.
        const QString grund = ProdatFeldFehler(z[size_t(i)]);
        if (!grund.isEmpty()) {
            if (fehler)
                *fehler = QStringLiteral("Die Adresse passt nicht in die Projektdaten (%1):\n")
                              .arg(QString::fromUtf8(namen[i])) +
                          grund;
            return false;
        }
    }
    // Prodat fields 4, 5 and 6 receive the name, the street, and the post code with city.
    return SchreibeProdatFelder(prodatPfad, {{4, z[0]}, {5, z[1]}, {6, z[2]}}, fehler);
}

} // namespace velu::outside
