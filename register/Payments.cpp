/*
 * Works out, from tables Zahlung and BeReList, what the invoices of a project received, deducted
 * and still owe, in DM and in euro. A group is the set of calculations sharing Coalesce(Ursprung,
 * LfNr), and "earlier" means a smaller LfNr. UebernimmtVorzahlungen decides whether an invoice
 * took the earlier payments over, either by a nonzero SummAz or by the marker in Gruppierung;
 * UebernommenVon and Forderungen both rely on it. Forderungen sums the payments per calculation,
 * then marks the invoices before a group's last take-over as settled and charges the difference
 * found by GetVorZahlungen to that invoice. Vorzahlungen works out which payments a stored SummAz
 * deducted.
 */
#include "register/Payments.h"

#include "core/Money.h"
#include "platform/db/Recordset.h"

#include <map>

namespace velu::reg {

void GetVorZahlungen(db::Database& db, int64_t lfnr, int64_t ursprung, int inputType, Currency& andere,
                     Currency& summe) {
    // Any nonzero INPUTType counts as euro; the query compares currencies only as zero or nonzero.
    const int64_t euro = inputType != 0 ? 1 : 0;
    // A payment whose calculation is gone counts in its main amount.
    db::Recordset rs =
        db.OpenRecordset("SELECT Sum(CASE WHEN (Coalesce(BeReList.INPUTType, :Euro) <> 0) = (:Euro <> 0) "
                         "THEN Zahlung.Zahlung ELSE Zahlung.AlDispZahlung END) AS Summe "
                         "FROM Zahlung LEFT JOIN BeReList ON BeReList.LfNr = Zahlung.LfNrBeReList "
                         "WHERE Zahlung.LfNrBeReList < :LfNr AND Zahlung.Ursprung = :Ursprung",
                         db::Params().Set("Euro", euro).Set("LfNr", lfnr).Set("Ursprung", ursprung));
    // The rounded sum, in the entry currency of lfnr; a result without a row gives 0.
    summe = rs.Empty() ? Currency{} : RundCY(GetCY(rs, "Summe"));
    // Converts the rounded sum, passing the code of the other currency: 1 for euro when lfnr is
    // entered in DM.
    andere = DMEuroUmrechnung(summe, euro == 0 ? 1 : 0);
}

bool UebernimmtVorzahlungen(int64_t lfnr, int64_t gruppierung, Currency summAz) {
    // Example: invoice 12 with Gruppierung -12 took over even with SummAz 0, while Gruppierung -11
    // does not mark it. A nonzero SummAz alone also counts.
    return RundCY(summAz) != Currency{} || gruppierung == UebernahmeMarke(lfnr);
}

std::optional<std::string> UebernommenVon(db::Database& db, int64_t lfnr) {
    // Only invoices (R, S, B) later than lfnr in its group come back, and only when lfnr has a
    // nonzero payment. The ORDER BY makes the first match the earliest invoice that took over.
    db::Recordset rs = db.OpenRecordset(
        "SELECT LfNr, ReNummer, SummAz, Gruppierung FROM BeReList WHERE REType IN ('R', 'S', 'B') "
        "AND LfNr > :LfNr AND Coalesce(Ursprung, LfNr) = (SELECT Coalesce(Ursprung, LfNr) FROM BeReList "
        "WHERE LfNr = :LfNr) AND EXISTS (SELECT 1 FROM Zahlung WHERE LfNrBeReList = :LfNr AND Zahlung <> 0) "
        "ORDER BY LfNr",
        db::Params().Set("LfNr", lfnr));
    for (; !rs.Empty() && !rs.EOF_(); rs.MoveNext()) {
        const int64_t nr = rs.GetInt("LfNr");
        if (UebernimmtVorzahlungen(nr, rs.GetInt("Gruppierung", 0), GetCY(rs, "SummAz"))) {
            const std::string nummer = rs.GetText("ReNummer");
            // An invoice without ReNummer is named by its LfNr.
            return nummer.empty() ? std::to_string(nr) : nummer;
        }
    }
    return std::nullopt;
}

Currency Forderung::OffenIn(int waehrung) const {
    // In the entry currency the amount owed is only rounded; in the other currency the unrounded
    // amount is converted once and then rounded.
    if ((waehrung != 0) == (eingabe != 0)) return RundCY(Offen());
    return RundCY(DMEuroUmrechnung(Offen(), eingabe == 0 ? 1 : 0));
}

Currency Forderung::Nachtrag(int waehrung) const {
    const bool eigen = (waehrung != 0) == (eingabe != 0);
    // Example: a final amount of 500.00, printed payments of 200.00 and 290.00 still owed leave
    // 10.00. The final amount is taken in the currency asked for, from ende or endeAnders.
    return RundCY(eigen ? ende : endeAnders) - gedruckt[waehrung != 0 ? 1 : 0] - OffenIn(waehrung);
}

std::vector<Forderung> Forderungen(db::Database& db) {
    std::vector<Forderung> out;
    struct Gezahlt {
        Currency betrag, gedruckt[2]; // in the entry currency; each row rounded, in DM and in euro
    };
    std::map<int64_t, Gezahlt> zahlungen;
    {
        // An inner join, so payments whose calculation is gone are left out here, unlike in
        // GetVorZahlungen. E tells whether the paid calculation is entered in euro.
        db::Recordset z = db.OpenRecordset(
            "SELECT Zahlung.LfNrBeReList AS L, Zahlung.Zahlung AS S, Zahlung.AlDispZahlung AS A, "
            "Coalesce(BeReList.INPUTType, 0) <> 0 AS E FROM Zahlung "
            "JOIN BeReList ON BeReList.LfNr = Zahlung.LfNrBeReList");
        for (; !z.Empty() && !z.EOF_(); z.MoveNext()) {
            Gezahlt& g = zahlungen[z.GetInt("L")];
            const Currency s = GetCY(z, "S"), a = GetCY(z, "A");
            const int e = z.GetInt("E") != 0 ? 1 : 0;
            g.betrag += s;
            // The main amount is filed under the paid calculation's entry currency and its twin
            // under the other. Each row is rounded before it is added, as on print, so the total
            // can differ by a cent from the rounded sum.
            g.gedruckt[e] += RundCY(s);
            g.gedruckt[1 - e] += RundCY(a);
        }
    }
    // Rows come in LfNr order, so a later take-over in a group overwrites an earlier one and the
    // last one stands for the group.
    std::map<int64_t, size_t> kopf; // group -> index of its last invoice that took payments over
    // Runs in step with out: summAz[i] belongs to out[i].
    std::vector<Currency> summAz;
    db::Recordset rs = db.OpenRecordset(
        "SELECT LfNr, Coalesce(Ursprung, LfNr) AS U, REType, INPUTType, Endbetrag, AlDispEndbetrag, SummAz, "
        "Gruppierung FROM BeReList WHERE REType IN ('R', 'S', 'B') ORDER BY LfNr");
    for (; !rs.Empty() && !rs.EOF_(); rs.MoveNext()) {
        Forderung f;
        f.lfnr = rs.GetInt("LfNr");
        f.ursprung = rs.GetInt("U");
        f.typ = rs.GetText("REType");
        f.eingabe = rs.GetInt("INPUTType", 0) != 0 ? 1 : 0;
        f.ende = GetCY(rs, "Endbetrag");
        f.endeAnders = GetCY(rs, "AlDispEndbetrag");
        // A calculation without payments keeps bezahlt and gedruckt at 0.
        if (const auto z = zahlungen.find(f.lfnr); z != zahlungen.end()) {
            f.bezahlt = z->second.betrag;
            f.gedruckt[0] = z->second.gedruckt[0];
            f.gedruckt[1] = z->second.gedruckt[1];
        }
        summAz.push_back(GetCY(rs, "SummAz"));
        if (UebernimmtVorzahlungen(f.lfnr, rs.GetInt("Gruppierung", 0), summAz.back()))
            kopf[f.ursprung] = out.size();
        out.push_back(f);
    }
    // Runs only after every invoice is in out, since it marks earlier indices. Each invoice before
    // the group's last take-over, including earlier take-overs, becomes abgeloest and owes
    // nothing; later ones are untouched.
    for (const auto& [ursprung, k] : kopf) {
        Forderung& f = out[k];
        for (size_t i = 0; i < k; ++i)
            if (out[i].ursprung == ursprung) out[i].abgeloest = true;
        Currency andere, summe;
        GetVorZahlungen(db, f.lfnr, ursprung, f.eingabe, andere, summe);
        // The earlier payments as they stand now, less what the take-over deducted. A payment
        // received after the take-over therefore makes nachtrag positive and is subtracted from
        // what the invoice owes.
        f.nachtrag = summe - summAz[k];
    }
    return out;
}

std::optional<std::vector<Vorzahlung>> Vorzahlungen(db::Database& db, int64_t lfnr, int64_t ursprung,
                                                    int eingabe, int waehrung, Currency mwstPro,
                                                    Currency summAz) {
    // In the order they were entered, each in the entry currency (E) and in the currency wanted (W).
    db::Recordset rs = db.OpenRecordset(
        "SELECT Zahlung.LfNrBeReList AS L, Coalesce(BeReList.MwstPro, :Satz) AS Satz, "
        "CASE WHEN (Coalesce(BeReList.INPUTType, :Eingabe) <> 0) = (:Eingabe <> 0) "
        "THEN Zahlung.Zahlung ELSE Zahlung.AlDispZahlung END AS E, "
        "CASE WHEN (Coalesce(BeReList.INPUTType, :Eingabe) <> 0) = (:Waehrung <> 0) "
        "THEN Zahlung.Zahlung ELSE Zahlung.AlDispZahlung END AS W "
        "FROM Zahlung LEFT JOIN BeReList ON BeReList.LfNr = Zahlung.LfNrBeReList "
        "WHERE Zahlung.LfNrBeReList < :LfNr AND Zahlung.Ursprung = :Ursprung ORDER BY Zahlung.LfNr",
        db::Params()
            .Set("Satz", mwstPro.Raw())
            .Set("Eingabe", int64_t(eingabe != 0))
            .Set("Waehrung", int64_t(waehrung != 0))
            .Set("LfNr", lfnr)
            .Set("Ursprung", ursprung));
    struct Zeile {
        int64_t lfnr;
        Currency satz, betrag;
    };
    std::vector<Zeile> zeilen;
    std::optional<size_t> abgezogen; // how many of the first payments the take-over deducted
    Currency summe;
    // With SummAz 0 the empty prefix already matches, so no payment was deducted.
    if (RundCY(summe) == summAz) abgezogen = 0;
    for (; !rs.Empty() && !rs.EOF_(); rs.MoveNext()) {
        zeilen.push_back({rs.GetInt("L"), GetCY(rs, "Satz"), GetCY(rs, "W")});
        // The prefix is matched on entry-currency amounts (E) while W is what gets summed. Every
        // matching prefix overwrites abgezogen, so the longest one wins and zero payments right
        // after the match are included. Example: payments 100, 50, 30 with SummAz 150 give 2, and
        // 30 stays out.
        summe += GetCY(rs, "E");
        if (RundCY(summe) == summAz) abgezogen = zeilen.size();
    }
    // No prefix reaches SummAz exactly after rounding.
    if (!abgezogen) return std::nullopt;
    // Keyed by LfNr, so the result is in calculation order whatever order the payments were
    // entered in. Each calculation's sum is rounded once, after its payments are added.
    std::map<int64_t, std::pair<Currency, Currency>> jeRechnung; // rate and sum
    for (size_t i = 0; i < *abgezogen; ++i) {
        auto& [satz, betrag] = jeRechnung[zeilen[i].lfnr];
        satz = zeilen[i].satz;
        betrag += zeilen[i].betrag;
    }
    std::vector<Vorzahlung> out;
    for (const auto& [nr, s] : jeRechnung)
        out.push_back({nr, s.first, RundCY(s.second)});
    return out;
}

} // namespace velu::reg
