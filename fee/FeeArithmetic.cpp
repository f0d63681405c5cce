/*
 * Fixed-point arithmetic for the fee calculation on Currency values. It covers an exact product
 * with half-to-even rounding, percentages of amounts, linear interpolation between two rows of a
 * fee table, and where a rate lies between a table's minimum and maximum. It also counts others'
 * costs, works out the amounts of one service phase and the net amount with its surcharge. Finally
 * it checks a zone and three rates and parses the number a text begins with. The functions share
 * no state, and most round their results through RundCY.
 */
#include "fee/FeeArithmetic.h"

#include "core/Money.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace velu::fee {

Currency MulCY(Currency a, Currency b) {
    // The raw product is formed in 128 bits, so two in-range amounts never overflow before the
    // division.
    const __int128 p = static_cast<__int128>(a.Raw()) * b.Raw();
    __int128 q = p / Currency::Scale;
    __int128 r = p % Currency::Scale;
    // C++ division truncates toward zero, so a negative product leaves a negative remainder;
    // moving q down by one brings r into [0, Scale), and the half test below then works the same
    // for both signs.
    if (r < 0) {
        r += Currency::Scale;
        --q;
    }
    // Ties go to the even quotient: a quotient of 2 raw units and a half stays 2, while 3 and a
    // half becomes 4.
    if (2 * r > Currency::Scale || (2 * r == Currency::Scale && (q & 1) != 0)) ++q;
    if (q > INT64_MAX || q < INT64_MIN) throw CurrencyOverflow("Währungsbetrag außerhalb des Wertebereichs");
    return Currency::FromRaw(static_cast<int64_t>(q));
}

Currency ProzentCY(Currency a, Currency b) {
    return RundCY(Currency::FromDouble(MulCY(a, b).ToDouble() / 100.0));
}

void InterpolTafel(Currency kosten, const TafelZeile& oben, const TafelZeile& unten, TafelErgebnis& ergebnis) {
    // An exact hit on the lower row returns its values unchanged; this also avoids dividing by
    // kosten - unten[0] = 0 below.
    if (kosten == unten[0]) {
        ergebnis[0] = unten[1];
        ergebnis[1] = unten[2];
        return;
    }
    // lo + (hi - lo) / ((AK_hi - AK_lo) / (K - AK_lo)), as the published tables are interpolated.
    const double d = (oben[0] - unten[0]).ToDouble() / (kosten - unten[0]).ToDouble();
    // Example: lower row (100000, 10000, 12000), upper row (150000, 14000, 16800) and kosten
    // 125000 give d = 2, so the results are 4000 / 2 + 10000 = 12000 and 4800 / 2 + 12000 = 14400.
    for (int j = 1; j <= 2; ++j)
        ergebnis[j - 1] = RundCY(Currency::FromDouble((oben[j] - unten[j]).ToDouble() / d) + unten[j]);
}

Currency GetHonorarSatzUemin(const TafelErgebnis& minMax, Currency satz) {
    if (satz == Currency{}) return minMax[0];
    // Example: minimum 12000, maximum 14400 and satz 25 give 12000 + 600 = 12600.
    return minMax[0] + ProzentCY(minMax[1] - minMax[0], satz);
}

AnreKosten BerechneAnreKosten(Currency eigen, Currency fremd, bool fremdZaehlt) {
    AnreKosten k;
    k.eigen = eigen;
    k.fremd = fremdZaehlt ? fremd : Currency{};
    if (k.fremd == Currency{}) {
        k.summe = eigen;
        // modus records which rule applied: 0 when no costs of others count, 1 when they count in
        // full, 2 when the excess is halved.
        k.modus = 0;
        return k;
    }
    // Costs of others count in full up to a quarter of the own costs, the excess at one half.
    const Currency viertel = RundCY(Currency::FromDouble(eigen.ToDouble() * 0.25));
    if (k.fremd <= viertel) {
        k.summe = RundCY(eigen + k.fremd);
        k.modus = 1;
    } else {
        // Example: own costs 100000 and others' costs 40000 give a quarter of 25000 and half the
        // excess 7500, so the sum is 132500 with modus 2.
        const Currency haelfte = RundCY(Currency::FromDouble((k.fremd - viertel).ToDouble() / 2.0));
        k.summe = RundCY(haelfte + viertel + eigen);
        k.modus = 2;
    }
    return k;
}

PhasenWerte BerechnePhase(Currency basis, Currency anteil, Currency zuschlagPro, Currency teilleistPro) {
    PhasenWerte w;
    w.grundL = ProzentCY(basis, anteil);
    w.vollZuschlag = ProzentCY(w.grundL, zuschlagPro);
    w.teilleistung = ProzentCY(w.grundL, teilleistPro);
    // The surcharge applies to the partial service as well. Example: basis 100000, share 25,
    // surcharge 20 and part 50 give 25000, 5000, 12500, 2500 and a total of 15000.
    w.zuschlag = ProzentCY(w.vollZuschlag, teilleistPro);
    w.total = w.teilleistung + w.zuschlag;
    return w;
}

BerNettoWerte BerechneBerNetto(Currency netto, Currency prozent, Currency betrag) {
    BerNettoWerte w;
    // Divided before the product, unlike the phase percentages.
    w.zuschlagAusProzent = RundCY(Currency::FromDouble(netto.ToDouble() / 100.0 * prozent.ToDouble()));
    w.berNetto = RundCY(w.zuschlagAusProzent + netto + betrag);
    return w;
}

int16_t PruefeZoneUndSaetze(double zone, int64_t maxZone, const Abschnitte<Currency>& satz) {
    int16_t code = PruefungOk;
    // Each later failing test overwrites the code, so a bad rate outranks a bad zone and the last
    // bad rate decides; element 0 of satz is not checked.
    if (zone > static_cast<double>(maxZone)) code = ZoneZuGross;
    if (zone <= 0) code = ZoneNichtPositiv;
    for (int k = 1; k <= 3; ++k) {
        if (satz[k] < Currency{}) code = SatzNegativ;
        if (satz[k] > Currency::FromUnits(100)) code = SatzUeber100;
    }
    return code;
}

std::optional<double> LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Text with no digit, such as "", "-" or ".", has no number.
    if (!digits) return std::nullopt;
    // from_chars reads "." as the decimal point whatever the C library's locale says; it takes no "+".
    const size_t ziffern = text[start] == '+' || text[start] == '-' ? start + 1 : start;
    double zahl = 0;
    if (std::from_chars(text.data() + ziffern, text.data() + i, zahl).ec == std::errc::result_out_of_range)
        zahl = std::numeric_limits<double>::infinity();
    return text[start] == '-' ? -zahl : zahl;
}

} // namespace velu::fee
