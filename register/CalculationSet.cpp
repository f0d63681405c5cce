/*
 * Creates, copies and deletes whole calculations in the project table BeReList together with their
 * child rows, and proposes group names that are not yet in use. NeueBerechnung, CopyBerechnung and
 * KillBerechnung each open a db::Transaction and commit it only after their last statement, so a
 * DbError thrown on the way leaves nothing committed. A copy duplicates the BeReList row through a
 * recordset first, because the stored copy queries need the new LfNr. They then copy the child
 * rows by old and new number, and LBConnect relinks the copied profile rows. Deletion asks
 * UebernommenVon from the payments code before it removes anything. GruppenVorschlag counts groups
 * with GruppenAnzahl and then steps past names that GruppeVorhanden reports as taken.
 */
#include "register/CalculationSet.h"

#include "core/Money.h"
#include "core/SchemaDef.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryDef.h"
#include "platform/db/Recordset.h"
#include "register/CalculationRegister.h"
#include "register/Payments.h"

#include <QString>

#include <utility>
#include <vector>

namespace velu::reg {

namespace {

// Opens a stored query of the project by name; every copy and relinking query is reached this way.
db::QueryDef Abfrage(db::Database& db, std::string_view name) {
    return db.StoredQuery(name);
}

// Both sides are trimmed before a case-insensitive comparison, so " gruppe 1" and "Gruppe 1 "
// count as one name.
bool GleicherName(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Child tables keyed by the calculation's number, and the column that carries it.
constexpr std::pair<const char*, const char*> kKindTabellen[] = {
    {"Grunddaten", "LfNrBeReList"}, {"ZuBerNetto", "LfNrBeReList"},    {"ZuBrutto", "LfNrBeReList"},
    {"ZuLP", "LfNrBeReList"},       {"ZuNetto", "LfNrBeReList"},       {"Zahlung", "LfNrBeReList"},
    {"PunkteTab", "LfNrBeReList"},  {"Leistungsbild", "LfNrBeReList"}, {"AnrechenbareKosten", "LfNrBeReList"},
    {"StdRePos", "REZuordnung"},
};

// The copy queries of a fee calculation, in the order they run; the profile copy must follow the basic
// data, whose rows it links.
constexpr const char* kHonorarKopien[] = {
    "CopyZuBrutto",           "CopyZuLP",      "CopyZuNetto",    "CopyZuBerNetto",
    "CopyAnrechenbareKosten", "CopyPunkteTab", "CopyGrunddaten", "Copyleistungsbild"};

} // namespace

// Goes through QString so that trimming works on characters rather than bytes: a blank encoded in
// several UTF-8 bytes is removed whole.
std::string TrimText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toStdString();
}

// The first trim keeps leading blanks from using up the length limit, and the second removes a
// blank that the cut can leave at the end.
std::string BereinigterName(std::string_view text) {
    return TrimText(KuerzeBezeichnung(TrimText(text)));
}

int CalculationSet::GruppenAnzahl() {
    // An unreadable count proposes the first group; the name check still keeps names apart.
    try {
        auto q = db_.GetQueryDef("GruppenAnzahl");
        // A missing stored query counts as no groups, so the proposal starts at "Gruppe 1".
        if (!q) return 0;
        // The count is the number of rows the stored query returns, not a value read from a
        // column.
        return q->OpenRecordset().RecordCount();
    } catch (const db::DbError&) {
        return 0;
    }
}

bool CalculationSet::GruppeVorhanden(std::string_view name) {
    const QString gesucht = QString::fromStdString(std::string(name));
    db::Recordset rs = db_.OpenRecordset(
        "SELECT DISTINCT Gruppenbezeichnung FROM BeReList WHERE Gruppenbezeichnung IS NOT NULL");
    // Every distinct group name is compared in the program rather than in SQL, so the trimming and
    // Qt's case folding of GleicherName apply.
    for (; !rs.EOF_(); rs.MoveNext())
        if (GleicherName(QString::fromStdString(rs.GetText("Gruppenbezeichnung")), gesucht)) return true;
    return false;
}

std::string CalculationSet::GruppenVorschlag() {
    // Example: with two groups named "Gruppe 1" and "Gruppe 3", n starts at 3; "Gruppe 3" is
    // taken, so n becomes 4 and "Gruppe 4" is returned. Each pass raises n, and there are only
    // finitely many names, so the loop ends.
    int n = GruppenAnzahl() + 1;
    std::string name = "Gruppe " + std::to_string(n);
    while (GruppeVorhanden(name))
        name = "Gruppe " + std::to_string(++n);
    return name;
}

int64_t CalculationSet::NeueBerechnung(const NeueBerechnungDaten& d) {
    db::Transaction t(db_);
    // DisplayType and INPUTType both take :Waehrung, so a new calculation is shown in the currency
    // it is entered in; any nonzero waehrung is stored as 1. The type is stored as a one-character
    // text.
    db_.Execute("INSERT INTO BeReList (ReBezeichnung, REType, Redatum, ReNummer, Gruppenbezeichnung, "
                "DisplayType, INPUTType, MwstPro) VALUES (:Bez, :Typ, :Datum, :Nummer, :Gruppe, :Waehrung, "
                ":Waehrung, :Mwst)",
                db::Params()
                    .Set("Bez", d.bezeichnung)
                    .Set("Typ", std::string(1, d.typ))
                    .Set("Datum", d.datum)
                    .Set("Nummer", d.nummer)
                    .Set("Gruppe", d.gruppe)
                    .Set("Waehrung", int64_t{d.waehrung != 0 ? 1 : 0})
                    .Set("Mwst", d.mwstPro.Raw()));
    // Read straight after the insert, before any other statement on the connection, because the
    // UPDATE below needs this key for Ursprung.
    const int64_t lfnr = db_.LastInsertId();
    // The first calculation of a group is the group.
    db_.Execute("UPDATE BeReList SET Ursprung = :Nr WHERE LfNr = :Nr", db::Params().Set("Nr", lfnr));
    t.Commit();
    return lfnr;
}

void CalculationSet::RunCopy(std::string_view query, int64_t quelle, int64_t neu) {
    db::QueryDef q = Abfrage(db_, query);
    q.SetParameter("SelectNr", static_cast<double>(quelle)).SetParameter("NewNr", neu);
    q.Execute();
}

KopieErgebnis CalculationSet::CopyBerechnung(int64_t quelle, const std::string& heuteIso) {
    db::Transaction t(db_);
    db::Recordset rs =
        db_.OpenRecordset("SELECT * FROM BeReList WHERE LfNr = :Nr", db::Params().Set("Nr", quelle));
    // A number that no longer exists throws before anything is written, and the transaction is not
    // committed.
    if (rs.Empty())
        throw db::DbError("Die Berechnung " + std::to_string(quelle) + " ist nicht mehr vorhanden.");

    // Every column but the key, as it stands: the group, currencies, VAT rate and stored totals come along.
    std::vector<std::pair<std::string, db::Value>> werte;
    // The values are collected while the source row is current, before AddNew. LfNr is matched
    // without regard to case and left out, so the database assigns the new key.
    for (const auto& f : rs.FieldNames())
        if (!schema::EqualsNoCase(f, "LfNr")) werte.emplace_back(f, rs.Get(f));
    const std::string name = rs.GetText("ReBezeichnung");
    const std::string typ = rs.GetText("REType");
    // A stored type that is not exactly one character gives '\0'; REType is then left as copied.
    // 'A' becomes 'R', 'E' becomes 'V', and every other type stays.
    char neuerTyp = typ.size() == 1 ? typ[0] : '\0';
    if (neuerTyp == 'A') neuerTyp = 'R';
    if (neuerTyp == 'E') neuerTyp = 'V';

    rs.AddNew();
    for (const auto& [f, v] : werte)
        rs.Set(f, v);
    // Example: a 28-character name gives a 34-character "Kopie " name. It is shortened for
    // storage, so kopieName differs from voll and the result reports gekuerzt.
    const std::string voll = "Kopie " + name;
    const std::string kopieName = KuerzeBezeichnung(voll);
    rs.Set("ReBezeichnung", kopieName);
    rs.Set("Redatum", heuteIso);
    if (neuerTyp) rs.Set("REType", std::string(1, neuerTyp));
    rs.Update();
    // The key exists only once the row is stored, so a second Edit/Update is needed to write it
    // into ReNummer.
    const int64_t neu = rs.Key();
    rs.Edit();
    rs.Set("ReNummer", std::to_string(neu));
    // The source's "…" is its own; the copy takes payments over only when the clerk says so on it.
    if (rs.GetInt("Gruppierung", 0) == UebernahmeMarke(quelle)) rs.Set("Gruppierung", int64_t{0});
    rs.Update();

    // Type "S" copies only its StdRePos rows. Every other type, including an empty one, runs the
    // fee copies in list order and then relinks profiles. Zahlung is in neither path, so payments
    // are never copied.
    if (typ == "S") {
        RunCopy("CopyStdRePos", quelle, neu);
    } else {
        for (const char* q : kHonorarKopien)
            RunCopy(q, quelle, neu);
        // Runs after all copies, since it reads the profile and basic-data rows those queries
        // created.
        LBConnect(neu);
    }
    t.Commit();
    return {neu, quelle, neuerTyp, kopieName, kopieName != voll};
}

// The unconnected profile rows of neu are first read to their end into links (first field as the
// profile value, AnlageGruppe as the plant group). Only then are basic-data rows edited. With no
// such profile row, nothing changes.
void CalculationSet::LBConnect(int64_t neu) {
    db::QueryDef offen = Abfrage(db_, "GetAllNotConectLB");
    offen.SetParameter("LFNR", neu);
    db::Recordset profile = offen.OpenRecordset();
    if (profile.Empty()) return;
    std::vector<std::pair<db::Value, int64_t>> links;
    for (; !profile.EOF_(); profile.MoveNext())
        links.emplace_back(profile.Get(profile.FieldNames().front()), profile.GetInt("AnlageGruppe"));
    for (const auto& [profil, gruppe] : links) {
        db::QueryDef verbindung = Abfrage(db_, "GetLBConnection");
        verbindung.SetParameter("LfNrBeReList", neu).SetParameter("ZuordnungAnlGrp", gruppe);
        db::Recordset gd = verbindung.OpenRecordset();
        // The first field of the connection query's result is the link column that receives the
        // profile value.
        const std::string feld = gd.FieldNames().empty() ? std::string() : gd.FieldNames().front();
        // Every basic-data row of the plant group, so none keeps the source's link.
        for (; !gd.EOF_(); gd.MoveNext()) {
            gd.Edit();
            gd.Set(feld, profil);
            gd.Update();
        }
    }
}

// The take-over check comes before any delete, so a refused deletion removes nothing.
bool CalculationSet::KillBerechnung(int64_t lfnr) {
    db::Transaction t(db_);
    // Its payments would vanish from the invoice that deducted them and still counts them as received.
    if (const std::optional<std::string> von = UebernommenVon(db_, lfnr))
        throw db::DbError("Ihre Zahlungen hat die Rechnung " + *von + " als Abschlagszahlungen übernommen.");
    // Child rows go first, table by table, with the column from kKindTabellen (StdRePos is keyed
    // by REZuordnung); only then is the BeReList row deleted.
    const db::Params nr = db::Params().Set("Nr", lfnr);
    for (const auto& [tabelle, spalte] : kKindTabellen)
        db_.Execute(std::string("DELETE FROM ") + tabelle + " WHERE " + spalte + " = :Nr", nr);
    db_.Execute("DELETE FROM BeReList WHERE LfNr = :Nr", nr);
    // Counts only the last statement, the BeReList delete. For a number without a calculation, any
    // child rows still carrying it are deleted and committed, and the result is false.
    const bool geloescht = db_.RecordsAffected() > 0;
    t.Commit();
    return geloescht;
}

} // namespace velu::reg
