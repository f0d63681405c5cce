/*
 * Moves the project's unbilled expense records onto an hourly-rate invoice. OffenenAufwandLesen
 * reads them into OffenerAufwand values, and AufwandBuchen later books such a list inside one
 * transaction: it marks each record and inserts a StdRePos position with the amounts
 * TransferBetraege derives. Reading and booking are separate calls, so the list may be stale by
 * the time it is booked; booking copes with that by skipping any record that is already marked.
 */
#include "expenses/KostenTransfer.h"

#include "core/Money.h"
#include "platform/db/Database.h"
#include "platform/db/QueryDef.h"
#include "platform/db/Recordset.h"

#include <optional>

namespace velu::expenses {

PositionsBetraege TransferBetraege(const OffenerAufwand& a, int rechnungsEingabe) {
    // The record's own amounts are used when its entry currency and the invoice's agree in being
    // zero or nonzero; otherwise the twin columns become rate and amount and the own columns
    // become the twins.
    PositionsBetraege b = (a.inputType != 0) == (rechnungsEingabe != 0)
                              ? PositionsBetraege{RundCY(a.satz), RundCY(a.summ), a.alDispSatz, a.alDispSumm}
                              : PositionsBetraege{RundCY(a.alDispSatz), RundCY(a.alDispSumm), a.satz, a.summ};
    // The position multiplies out as the invoice prints it: its quantity times its rate in cents.
    if (const std::optional<Currency> menge = CYWert(a.menge)) {
        // Example: quantity 2.5 and rate 80.00 give an amount of 200.00, whatever the stored SUMM
        // says.
        try {
            b.summ = RundCY(Currency::FromDouble(menge->ToDouble() * b.satz.ToDouble()));
        } catch (const CurrencyOverflow&) {
            // Beyond the money range in this currency: the record's amount as it stands.
        }
    }
    return b;
}

std::vector<OffenerAufwand> OffenenAufwandLesen(db::Database& projekt) {
    db::Recordset rs = projekt.StoredQuery("GetNichtVerbuchtenProjektAufwand").OpenRecordset();
    std::vector<OffenerAufwand> liste;
    liste.reserve(size_t(rs.RecordCount()));
    // Rows are reached by absolute position, 0 to RecordCount - 1, so the list keeps the stored
    // query's order.
    for (int i = 0; i < rs.RecordCount(); ++i) {
        rs.SetAbsolutePosition(i);
        OffenerAufwand a;
        a.lfnr = rs.GetInt("LfNr");
        // A Null INPUTTYPE reads as 0, and any nonzero value is folded to 1, so TransferBetraege
        // only ever compares 0 and 1.
        a.inputType = rs.GetInt("INPUTTYPE", 0) != 0 ? 1 : 0;
        a.numm = rs.Get("Numm");
        a.leistung = rs.Get("Leistung");
        a.einheit = rs.Get("Einheit");
        a.menge = rs.Get("Menge");
        a.mitarbeiter = rs.Get("Mitarbeiter");
        a.datum = rs.Get("Datum");
        a.satz = GetCY(rs, "Satz");
        a.summ = GetCY(rs, "SUMM");
        a.alDispSatz = GetCY(rs, "ALDISPSatz");
        a.alDispSumm = GetCY(rs, "ALDISPSUMM");
        liste.push_back(std::move(a));
    }
    return liste;
}

int AufwandBuchen(db::Database& projekt, const std::vector<OffenerAufwand>& aufwand, int64_t rechnung,
                  int rechnungsEingabe) {
    int gebucht = 0;
    db::Transaction t(projekt);
    for (const OffenerAufwand& a : aufwand) {
        // Marked in the same statement that tests the mark: a record billed meanwhile is left alone.
        projekt.Execute("UPDATE Projektaufwand SET SchonVerbucht = -1 "
                        "WHERE LfNr = ? AND Coalesce(SchonVerbucht, 0) = 0",
                        db::Params().Add(a.lfnr));
        // Zero rows means the record was marked after it was read; it gets no position and is not
        // counted.
        if (projekt.RecordsAffected() != 1) continue;
        const PositionsBetraege b = TransferBetraege(a, rechnungsEingabe);
        projekt.Execute(
            "INSERT INTO StdRePos (REZuordnung, PosNr, Leistung, Einheit, Menge, Mitarbeiter, Summ, "
            "Satz, Datum, AlDispSatz, AlDispSumm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            db::Params()
                .Add(rechnung)
                .Add(a.numm)
                .Add(a.leistung)
                .Add(a.einheit)
                .Add(a.menge)
                .Add(a.mitarbeiter)
                .Add(b.summ.Raw())
                .Add(b.satz.Raw())
                .Add(a.datum)
                .Add(b.alDispSatz.Raw())
                .Add(b.alDispSumm.Raw()));
        ++gebucht;
    }
    // Reached only when every statement succeeded; an exception leaves the loop before this point,
    // so nothing is committed.
    t.Commit();
    return gebucht;
}

} // namespace velu::expenses
