#pragma once
// Payments received on a calculation (table Zahlung), kept in the calculation's entry currency (Zahlung) and
// in the other one (AlDispZahlung). No widgets.
#include "core/Currency.h"
#include "platform/db/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velu::reg {

// The payments of the earlier calculations (smaller LfNr) of group ursprung, summed in the entry currency
// inputType of calculation lfnr and rounded to cents: each payment counts with the amount that is in that
// currency, its main amount when its own calculation was entered in the same currency, else its twin.
// andere is the sum converted into the other currency (not rounded). Without payments both are 0.
void GetVorZahlungen(db::Database& db, int64_t lfnr, int64_t ursprung, int inputType, Currency& andere,
                     Currency& summe);

// The clerk's "…" on an invoice is kept in its column Gruppierung (which nothing else uses) as the invoice's
// own number negated, so that a take-over that found nothing paid yet is known as well; a copy, with another
// number, does not carry it. Databases written before know a take-over only by payments on account not 0.
inline int64_t UebernahmeMarke(int64_t lfnr) {
    return -lfnr;
}
// Whether the invoice lfnr took the payments of the earlier invoices of its group over.
bool UebernimmtVorzahlungen(int64_t lfnr, int64_t gruppierung, Currency summAz);

// The number (ReNummer) of the first later invoice of its group that took the payments of invoice lfnr over;
// nullopt when lfnr received no payment or no later invoice took them over.
std::optional<std::string> UebernommenVon(db::Database& db, int64_t lfnr);

// What an invoice of the project still asks for. An invoice that took the payments of the earlier invoices
// of its group over ("…") stands for all of them, whatever it found: its final amount already holds what
// those left open, and they owe nothing of their own. Payments an earlier invoice received
// after the take-over, or that it left out, are counted against the invoice that stands for it (nachtrag).
struct Forderung {
    int64_t lfnr = 0, ursprung = 0;
    std::string typ;
    int eingabe = 0; // entry currency, 0 DM
    bool abgeloest = false;
    Currency ende, endeAnders;
    Currency bezahlt; // in the entry currency, as stored
    // The payments each rounded to cents as they are printed, in DM [0] and in euro [1].
    Currency gedruckt[2];
    // Earlier payments of the group less the payments on account deducted, in the entry currency.
    Currency nachtrag;

    Currency Offen() const { return abgeloest ? Currency{} : ende - bezahlt - nachtrag; }
    // What it owes in currency waehrung (0 DM), rounded to cents. In the other currency the amount owed in
    // the entry currency is converted once, so that every report owes the same cent.
    Currency OffenIn(int waehrung) const;
    // What the printed final amount less the printed payments leaves beyond what it owes, in waehrung.
    Currency Nachtrag(int waehrung) const;
};

// Every invoice that asks for payment (types R, S, B) in the order of LfNr.
std::vector<Forderung> Forderungen(db::Database& db);

// The payments of the earlier calculations (smaller LfNr) of group ursprung that the payments on account
// summAz (as stored, in the entry currency eingabe) deducted, per calculation in LfNr order, summed in
// currency waehrung (0 DM) and rounded to cents, with the VAT rate of the calculation they paid (mwstPro for
// a payment whose calculation is gone; such a payment counts as entered in currency eingabe). Those are the
// payments entered first whose sum is summAz, so that payments received after the take-over stay out;
// nullopt when no such payments add up to summAz (an amount typed by hand, a payment changed since).
struct Vorzahlung {
    int64_t lfnr = 0;
    Currency mwstPro, betrag;
};
std::optional<std::vector<Vorzahlung>> Vorzahlungen(db::Database& db, int64_t lfnr, int64_t ursprung,
                                                    int eingabe, int waehrung, Currency mwstPro,
                                                    Currency summAz);

} // namespace velu::reg
