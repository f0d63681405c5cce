/*
 * Loads, writes, copies and deletes rows of Leistungsbilder for the profile editor, and converts
 * between the field texts of ProfilDaten and stored values. A profile is split into parts (Teil),
 * each compared and written as a whole. Speichern checks the typed numbers and their sum first.
 * Then, in one transaction, it re-reads the row, compares the clerk's input with the profile as
 * loaded and as stored now, and writes only the changed parts through Spalten. Zusammen uses the
 * same part comparison to lay the clerk's changes over the current row.
 */
#include "masterdata/ProfilStore.h"

#include "core/Money.h"
#include "core/MoneyFormat.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryDef.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cmath>

// GCC 12 false positive on moving db::Value temporaries.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace velu::masterdata {

const char* const ProfilStore::MeldungNummerisch = "Die Eingabe muss nummerisch sein";
const char* const ProfilStore::InzwischenGeaendert =
    "Das Leistungsbild wurde inzwischen von einem anderen Benutzer geändert und gespeichert (%1). Ihre "
    "Änderungen wurden nicht gespeichert. Die Felder zeigen weiter Ihre Eingaben und die übrigen Änderungen "
    "des anderen Benutzers; speichern Sie erneut, um Ihre Eingaben an seiner Stelle zu übernehmen.";

namespace {

// Text columns of Leistungsbilder, in characters.
constexpr int ParagLaenge = 20;
// Spalten cuts longer texts to these lengths with ErsteZeichen rather than refusing them.
constexpr int TextLaenge = 80;
constexpr int TafelKurzLaenge = 10;

// Column name with a two-digit index: Slot("proz", 3) gives "proz03", Slot("KoZU", 10) gives
// "KoZU10".
std::string Slot(const char* stamm, int i) {
    return stamm + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

std::string Trim(const std::string& s) {
    return QString::fromStdString(s).trimmed().toStdString();
}

// The parts of a profile a clerk changes, each compared and written as a whole: paragraph, name, fee table,
// points catalogue, the phase names, the percentages together (they add up to 100 % only together), the
// phase groups, the unit and the three switches.
enum Teil {
    Parag,
    Bez,
    Tafel,
    Punkte,
    Leistung,
    // Leistung to Leistung + 8 are the nine phase names, so Prozente is 13. The groups are 14 to
    // 22, Einheit is 23 and the switches are 24 to 26, which gives TeilAnzahl 27.
    Prozente = Leistung + 9,
    Gruppe,
    Einheit = Gruppe + 9,
    Check
};
constexpr int TeilAnzahl = Check + 3;

std::string TeilName(int t) {
    static const char* const namen[] = {"Paragraph", "Leistungsbildbezeichnung", "HOAI - Tafel",
                                        "Punktekatalog"};
    // Gives the names listed in InzwischenGeaendert. For example, t = 6 gives "Leistung LP 3" and
    // t = 16 gives "Gruppe LP 3".
    if (t < Leistung) return namen[t];
    if (t < Prozente) return "Leistung LP " + std::to_string(t - Leistung + 1);
    if (t == Prozente) return "Bewertungen";
    if (t < Einheit) return "Gruppe LP " + std::to_string(t - Gruppe + 1);
    if (t == Einheit) return "Einheit";
    static const char* const checks[] = {"mit Integrationsplanung", "mit Kontenplan", "mit Anlagegruppen"};
    return checks[t - Check];
}

// Copies part t of von into nach.
void KopiereTeil(ProfilDaten& nach, const ProfilDaten& von, int t) {
    switch (t) {
    case Parag:
        nach.parag = von.parag;
        return;
    case Bez:
        nach.bez = von.bez;
        return;
    case Tafel:
        nach.hoaiTafel = von.hoaiTafel;
        nach.hoaiTafelBez = von.hoaiTafelBez;
        nach.tafelNr = von.tafelNr;
        return;
    case Punkte:
        nach.punktekat = von.punktekat;
        nach.punkteNr = von.punkteNr;
        return;
    case Prozente:
        nach.proz = von.proz;
        return;
    case Einheit:
        nach.einheit = von.einheit;
        return;
    // The remaining values are index ranges. For example, t = 6 copies leistung[2] and t = 25
    // copies check[1].
    default:
        if (t < Prozente)
            nach.leistung[size_t(t - Leistung)] = von.leistung[size_t(t - Leistung)];
        else if (t < Einheit)
            nach.gruppe[size_t(t - Gruppe)] = von.gruppe[size_t(t - Gruppe)];
        else
            nach.check[size_t(t - Check)] = von.check[size_t(t - Check)];
    }
}

bool GleicherTeil(const ProfilDaten& a, const ProfilDaten& b, int t) {
    // Only part t of the copy takes b's value and everything else stays a's, so the copy equals a
    // exactly when the two agree on part t.
    ProfilDaten x = a;
    KopiereTeil(x, b, t);
    return x == a;
}

// The columns and values that write part t of d; its texts and numbers were checked before.
void Spalten(const ProfilDaten& d, int t, std::string& sql, db::Params& p) {
    // Each column gets its "= ?" and its value in the same call, so the placeholders and
    // parameters stay in step. Speichern then adds LfNr last, for the WHERE.
    auto setze = [&](const std::string& spalte, db::Value v) {
        sql += (sql.empty() ? "" : ", ") + spalte + " = ?";
        p.Add(std::move(v));
    };
    switch (t) {
    case Parag:
        setze("Parag", ErsteZeichen(d.parag, ParagLaenge));
        return;
    case Bez:
        setze("ParagBezeichnung", ErsteZeichen(d.bez, TextLaenge));
        return;
    case Tafel:
        setze("HoaiTafel", ErsteZeichen(d.hoaiTafel, TafelKurzLaenge));
        setze("HoaiTafelBez", ErsteZeichen(d.hoaiTafelBez, TextLaenge));
        setze("HoaiTafelZuordnung", d.tafelNr);
        return;
    case Punkte:
        setze("PunktekatName", ErsteZeichen(d.punktekat, TextLaenge));
        setze("Punktekatzuordnung", d.punkteNr);
        return;
    case Prozente:
        // The dereference relies on Speichern having checked all nine texts first. An empty text
        // writes Null.
        for (int i = 1; i <= 9; ++i)
            setze(Slot("proz", i), *ProfilStore::ProzentWert(d.proz[size_t(i - 1)]));
        return;
    case Einheit:
        // An unset unit adds no column, so the stored value stays.
        if (d.einheit) setze("Einheit", int64_t{*d.einheit});
        return;
    default:
        if (t < Prozente)
            setze(Slot("LiTX", t - Leistung + 1), ErsteZeichen(d.leistung[size_t(t - Leistung)], TextLaenge));
        else if (t < Einheit)
            setze(Slot("KoZU", t - Gruppe + 1), *ProfilStore::GruppeWert(d.gruppe[size_t(t - Gruppe)]));
        else
            setze(std::string(t == Check       ? "Integrationspl"
                              : t == Check + 1 ? "Kontenplan"
                                               : "Anlagegruppen"),
                  int64_t{d.check[size_t(t - Check)]});
    }
}

} // namespace

ProfilDaten ProfilStore::Zusammen(const ProfilDaten& eingabe, const ProfilDaten& geladen,
                                  const ProfilDaten& jetzt) {
    // Starts from the row as stored now and overlays each part the clerk changed since loading. If
    // he changed only the name and another clerk changed the fee table, the result has his name
    // and the other clerk's table.
    ProfilDaten d = jetzt;
    for (int t = 0; t < TeilAnzahl; ++t)
        if (!GleicherTeil(eingabe, geladen, t)) KopiereTeil(d, eingabe, t);
    return d;
}

std::string ProfilStore::MenueCaption(const std::string& kurz, const std::string& bez) {
    // For kurz "A1" and bez "X" this gives "§ A1   X". KurzAus reads characters 2 to 4, "A1 " with
    // its padding blank, and BezAus reads from character 7, "X".
    return "§ " + ErsteZeichen(kurz + "   ", 3) + "  " + bez;
}

std::string ProfilStore::KurzAus(const std::string& caption) {
    return QString::fromStdString(caption).mid(2, 3).toStdString();
}

std::string ProfilStore::BezAus(const std::string& caption) {
    return QString::fromStdString(caption).mid(7).toStdString();
}

std::optional<db::Value> ProfilStore::ProzentWert(const std::string& text) {
    const std::string t = Trim(text);
    // An empty field yields a Null value. That is an engaged optional, unlike the nullopt for a
    // text that is no number.
    if (t.empty()) return db::Value();
    const auto c = ParseBetrag(t);
    if (!c) return std::nullopt;
    // Stores the Currency's raw scaled integer, not the decimal number.
    return db::Value(c->Raw());
}

std::optional<db::Value> ProfilStore::GruppeWert(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty()) return db::Value();
    const auto z = ParseZahl(t);
    // The range is checked before rounding. nearbyint rounds in the current rounding mode, so by
    // default 2.5 becomes 2.
    if (!z || std::fabs(*z) > 32767) return std::nullopt;
    return db::Value(static_cast<int64_t>(std::nearbyint(*z)));
}

std::string ProfilStore::ProzentText(const db::Value& v) {
    if (db::IsNull(v)) return {};
    double d = 0;
    // An integer is read as a raw Currency value. A double is treated as raw as well and divided
    // by the scale.
    if (const auto* i = std::get_if<int64_t>(&v))
        d = Currency::FromRaw(*i).ToDouble();
    else if (const auto* r = std::get_if<double>(&v))
        d = *r / Currency::Scale;
    QLocale l(QLocale::German, QLocale::Germany);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // German number format with no grouping and the shortest digits, so a raw value for 12.5 shows
    // as "12,5".
    return l.toString(d, 'f', QLocale::FloatingPointShortest).toStdString();
}

std::string ProfilStore::GruppeText(const db::Value& v) {
    if (db::IsNull(v)) return {};
    if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    // A double is rounded with llround, which rounds halves away from zero.
    if (const auto* r = std::get_if<double>(&v)) return std::to_string(std::llround(*r));
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return {};
}

std::vector<ProfilStore::Eintrag> ProfilStore::Profile(const db::Value& alt) {
    db::QueryDef q = db_.StoredQuery("LoadLeistungsbilder");
    q.SetParameter("ALT", alt);
    db::Recordset rs = q.OpenRecordset();
    std::vector<Eintrag> out;
    // Entries come in the order the stored query returns them.
    for (; !rs.EOF_(); rs.MoveNext())
        out.push_back({rs.GetInt("LfNr"), rs.GetText("ParagBezeichnung")});
    return out;
}

std::optional<ProfilDaten> ProfilStore::Laden(int64_t lfnr) {
    db::Recordset rs =
        db_.OpenRecordset("SELECT * FROM Leistungsbilder WHERE LfNr = ?", db::Params().Add(lfnr));
    if (rs.Empty()) return std::nullopt;
    ProfilDaten d;
    d.parag = rs.GetText("Parag");
    d.bez = rs.GetText("ParagBezeichnung");
    d.hoaiTafel = rs.GetText("HoaiTafel");
    d.hoaiTafelBez = rs.GetText("HoaiTafelBez");
    d.punktekat = rs.GetText("PunktekatName");
    d.tafelNr = rs.GetInt("HoaiTafelZuordnung");
    d.punkteNr = rs.GetInt("Punktekatzuordnung");
    for (int i = 1; i <= 9; ++i) {
        d.leistung[size_t(i - 1)] = rs.GetText(Slot("LiTX", i));
        d.proz[size_t(i - 1)] = ProzentText(rs.Get(Slot("proz", i)));
        d.gruppe[size_t(i - 1)] = GruppeText(rs.Get(Slot("KoZU", i)));
    }
    const int64_t e = rs.GetInt("Einheit", 0);
    // A missing Einheit reads as 0. It is left unset, like any value outside 1 to 3, so no option
    // is shown and a save keeps the stored value.
    if (e >= 1 && e <= 3) d.einheit = int(e);
    d.check = {int(rs.GetInt("Integrationspl")), int(rs.GetInt("Kontenplan")),
               int(rs.GetInt("Anlagegruppen"))};
    d.builtIn = rs.GetBool("STDLeistungbild");
    return d;
}

Meldung ProfilStore::SummenMeldung(int64_t lfnr, const ProfilDaten& d) {
    db::Recordset rs =
        db_.OpenRecordset("SELECT proz10 FROM Leistungsbilder WHERE LfNr = ?", db::Params().Add(lfnr));
    // Phase 10 is not edited here, so the sum starts from its stored value. It starts from zero
    // when the row is missing.
    Currency summe = rs.Empty() ? Currency{} : GetCY(rs, "proz10");
    for (const std::string& text : d.proz) {
        const auto v = ProzentWert(text);
        if (!v) return std::nullopt;
        // A Null phase adds nothing. For example, typed 30, 40 and 25 with phase 10 at 5 make
        // exactly 100 and pass. With phase 10 at 0 the message names 95.
        if (const auto* raw = std::get_if<int64_t>(&*v)) summe += Currency::FromRaw(*raw);
    }
    if (summe == Currency::FromUnits(100)) return std::nullopt;
    return "Die Bewertungen der Leistungsphasen ergeben zusammen " + ProzentText(db::Value(summe.Raw())) +
           " %. Ein Leistungsbild kann nur mit zusammen 100 % gespeichert werden.";
}

Meldung ProfilStore::Speichern(int64_t lfnr, const ProfilDaten& d, const ProfilDaten* geladen) {
    // Checked before anything is read, so one bad field refuses the whole write.
    for (int i = 0; i < 9; ++i)
        if (!ProzentWert(d.proz[size_t(i)]) || !GruppeWert(d.gruppe[size_t(i)]))
            return std::string(MeldungNummerisch);
    if (Meldung m = SummenMeldung(lfnr, d)) return m;
    try {
        db::Transaction tx(db_);
        const auto jetzt = Laden(lfnr);
        if (!jetzt) return std::string("Das Leistungsbild ist nicht mehr vorhanden.");
        std::string sql;
        db::Params p;
        QStringList beide;
        for (int t = 0; t < TeilAnzahl; ++t) {
            // Without a loaded profile every part is written.
            if (geladen) {
                if (GleicherTeil(d, *geladen, t)) continue;
                // A part is a conflict only when the clerk changed it, another user changed it
                // too, and the two values differ. If both set the same value, it passes.
                if (!GleicherTeil(*jetzt, *geladen, t) && !GleicherTeil(*jetzt, d, t))
                    beide << QString::fromStdString(TeilName(t));
            }
            Spalten(d, t, sql, p);
        }
        // Returns before the UPDATE runs, so none of the clerk's parts are written.
        if (!beide.isEmpty())
            return QString::fromUtf8(InzwischenGeaendert).arg(beide.join(", ")).toStdString();
        // An empty sql means nothing changed, and no UPDATE runs.
        if (!sql.empty()) db_.Execute("UPDATE Leistungsbilder SET " + sql + " WHERE LfNr = ?", p.Add(lfnr));
        tx.Commit();
    } catch (const db::DbError& e) {
        return std::string("Das Leistungsbild konnte nicht gespeichert werden.\n") + e.what();
    }
    return std::nullopt;
}

std::variant<int64_t, std::string> ProfilStore::CopyLBild(int64_t lfnr) {
    try {
        db::Recordset q = db_.OpenRecordset("SELECT ParagBezeichnung FROM Leistungsbilder WHERE LfNr = ?",
                                            db::Params().Add(lfnr));
        if (q.Empty()) return std::string("Das Leistungsbild ist nicht mehr vorhanden.");
        std::string spalten;
        // Every column but LfNr is listed, compared without case and quoted. This lets INSERT …
        // SELECT copy all other fields, including phase 10.
        for (const std::string& c : db_.Columns("Leistungsbilder"))
            if (QString::fromStdString(c).compare("LfNr", Qt::CaseInsensitive) != 0)
                spalten += (spalten.empty() ? "" : ", ") + ("\"" + c + "\"");
        db::Transaction t(db_);
        db_.Execute("INSERT INTO Leistungsbilder (" + spalten + ") SELECT " + spalten +
                        " FROM Leistungsbilder WHERE LfNr = ?",
                    db::Params().Add(lfnr));
        // The new row's counter is taken from the insert just made.
        const int64_t neu = db_.LastInsertId();
        db_.Execute("UPDATE Leistungsbilder SET STDLeistungbild = 0, HOAIALT = 0, LastUsed = 0, "
                    "ParagBezeichnung = ? WHERE LfNr = ?",
                    db::Params()
                        .Add(ErsteZeichen("Kopie von " + q.GetText("ParagBezeichnung"), KopieBezLaenge))
                        .Add(neu));
        t.Commit();
        return neu;
    } catch (const db::DbError& e) {
        return std::string("Das Leistungsbild konnte nicht kopiert werden.\n") + e.what();
    }
}

Meldung ProfilStore::Loeschen(int64_t lfnr) {
    const auto d = Laden(lfnr);
    // A profile that is already gone counts as deleted, without a message.
    if (!d) return std::nullopt;
    if (d->builtIn)
        return std::string("Dieses Leistungsbild gehört zum Lieferumfang des Programms und kann nicht "
                           "gelöscht werden.");
    // Built-in profiles are refused above. Others are deleted through InTransaktion, with this
    // text as the failure message.
    return InTransaktion(db_, "Das Leistungsbild konnte nicht gelöscht werden.", [&] {
        db_.Execute("DELETE FROM Leistungsbilder WHERE LfNr = ?", db::Params().Add(lfnr));
    });
}

} // namespace velu::masterdata
