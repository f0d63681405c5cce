/*
 * Fills the numbered fields of an offer, invoice or summary template from the print queries of one
 * calculation. A caller sets the calculation, currency sign and print kind through Setze, and
 * calls ZusammTrans first for a summary. BaueRechnungsText then reads the payment texts the
 * template carries, blanks the field ranges, writes the project data and runs the tables in order.
 * Oeffne loads one row into satz_, and the ChangeFunction methods, the tables, the total lines and
 * the payment split all read that row, so each table must run right after the query it belongs to.
 */
#include "documents/RechnungsText.h"

#include "core/Money.h"
#include "core/MoneyFormat.h"
#include "platform/db/Database.h"
#include "platform/db/QueryDef.h"
#include "platform/outside/Prodat.h"
#include "platform/outside/ProjektUmgebung.h"
#include "platform/richtext/ScribantPro.h"
#include "register/InvoiceChain.h"
#include "register/Payments.h"

#include <QDate>
#include <algorithm>

namespace velu::documents {

namespace {
// Line break used to stack several values in one field, one value per line.
const QString CrLf = QStringLiteral("\r\n");
const QString Blank = QStringLiteral(" ");
const QChar Fest(0x00A0); // a blank that does not break the line
const QString Tab = QStringLiteral("\t");

// "§ 34 Gebäude": the paragraph gets its sign once, and a name that starts with the paragraph already
// ("§ 35 Honorartafel …") is not preceded by it again.
QString Paragraphentext(QString para, const QString& name) {
    if (para.isEmpty()) return name;
    if (!para.startsWith(QChar(0x00A7))) para = QChar(0x00A7) + Blank + para;
    // A para that already holds the sign, such as "§34", is kept as it is; its number "34" is
    // compared with the name's text after the name's own sign, with blanks trimmed.
    const QString nummer = para.mid(1).trimmed();
    if (name.startsWith(QChar(0x00A7)) && name.mid(1).trimmed().startsWith(nummer)) return name;
    return para + Blank + name;
}

// The amount format without a sign.
QString Zahl(Currency betrag) {
    // Formats in DM and cuts the last three characters, so this relies on that format ending in a
    // three-character sign; percentages are formatted through here as well.
    const QString t = QString::fromStdString(FormatBetrag(betrag, DM));
    return t.left(t.size() - 3);
}

QString Datumstext(const db::Recordset& rs, const char* feld) {
    // A null column gives an empty text; only the first ten characters go to FormatDatum, and when
    // it cannot read them the whole stored text is shown.
    if (rs.IsNull(feld)) return {};
    const std::string s = rs.GetText(feld);
    const auto d = FormatDatum(s.substr(0, 10));
    return d ? QString::fromStdString(*d) : QString::fromStdString(s);
}
} // namespace

void ScribantFelder::SetzeFeld(int nummer, const QString& text) {
    control_.SetFieldText(nummer, text);
}

QString ScribantFelder::Feldtext(int nummer) const {
    return control_.FieldText(nummer);
}

QString Betragstext(Currency betrag, const QString& zeichen) {
    QString z = zeichen;
    // The sign's leading blank becomes a non-breaking one, so a line break never separates amount
    // and sign; a sign without a leading blank is appended as it is.
    if (z.startsWith(QLatin1Char(' '))) z[0] = Fest;
    return Zahl(betrag) + z;
}

namespace {
QString Prozenttext(Currency prozent) {
    return Zahl(prozent) + Fest + QLatin1Char('%');
}
} // namespace

RechnungsText::RechnungsText(db::Database& projekt, FeldZiel& felder, outside::ProjektUmgebung& umgebung)
    : projekt_(projekt), felder_(felder), umgebung_(umgebung) {}

void RechnungsText::Setze(int64_t lfnr, const QString& zeichen, int art) {
    lfnr_ = lfnr;
    zeichen_ = zeichen;
    art_ = art;
}

void RechnungsText::ZusammTrans(const std::vector<int64_t>& liste) {
    liste_ = liste;
    summenmodus_ = true;
}

// Replaces satz_ with the first row of the stored query; on false satz_ holds the empty result,
// and callers skip the table that would read it.
bool RechnungsText::Oeffne(const char* abfrage, const char* parameter, int64_t wert) {
    db::QueryDef q = projekt_.StoredQuery(abfrage);
    q.SetParameter(parameter, wert);
    satz_ = q.OpenRecordset();
    if (satz_.Empty()) return false;
    satz_.MoveFirst();
    return true;
}

Currency RechnungsText::Wert(const char* feld) const {
    return GetCY(satz_, feld);
}

void RechnungsText::ChangeFunctionStr(const char* feld, int nummer) {
    felder_.SetzeFeld(nummer, QString::fromStdString(satz_.GetText(feld)));
}

void RechnungsText::ChangeFunctionCUR(const char* feld, int nummer) {
    felder_.SetzeFeld(nummer, Betragstext(Wert(feld), zeichen_));
}

void RechnungsText::ChangeFunctionCURNegativ(const char* feld, int nummer) {
    felder_.SetzeFeld(nummer, Betragstext(-Wert(feld), zeichen_));
}

void RechnungsText::ChangeFunctionNumZusatz(const char* feld, int nummer, const QString& zusatz) {
    felder_.SetzeFeld(nummer, Betragstext(Wert(feld), zusatz));
}

void RechnungsText::ChangeFunctionArrayVal(const char* praefix, int nummer, bool prozent) {
    QStringList zeilen;
    // Columns praefix1 to praefix9 give nine lines in one field, with a zero value as an empty
    // line so the later lines keep their positions; prozent chooses the percent form instead of
    // the currency sign.
    for (int i = 1; i <= 9; ++i) {
        const Currency w = Wert((std::string(praefix) + std::to_string(i)).c_str());
        zeilen << (w == Currency() ? QString() : prozent ? Prozenttext(w) : Betragstext(w, zeichen_));
    }
    felder_.SetzeFeld(nummer, zeilen.join(CrLf));
}

void RechnungsText::ChangeFunctionArrayLiTX() {
    QStringList zeilen;
    // Columns LiTX01 to LiTX09 give nine lines numbered 1 to 9; a line keeps its number even when
    // its text is empty.
    for (int i = 1; i <= 9; ++i)
        zeilen << QString::number(i) + Blank +
                      QString::fromStdString(satz_.GetText("LiTX0" + std::to_string(i))).trimmed();
    felder_.SetzeFeld(3032, zeilen.join(CrLf));
}

void RechnungsText::SBFunctionNothing() {
    // Each field of the inclusive ranges 200–210, 1300–1320 and 3000–3062 gets a single blank, so
    // a field this run does not fill later shows no template text.
    for (auto [von, bis] : {std::pair{200, 210}, {1300, 1320}, {3000, 3062}})
        for (int n = von; n <= bis; ++n)
            felder_.SetzeFeld(n, Blank);
}

void RechnungsText::SetProjektDaten() {
    // When the Prodat file is missing or LeseProdat returns nothing, satz keeps its default
    // entries, and each empty or blank entry puts a single blank into its field.
    const QString pfad = umgebung_.ProjektOrdner() + QStringLiteral("/Prodat");
    outside::ProdatSatz satz;
    if (umgebung_.DateiExistiert(pfad))
        if (auto s = outside::LeseProdat(pfad)) satz = *s;
    for (int k = 0; k < outside::ProdatFelder; ++k) {
        const QString t = satz[size_t(k)].trimmed();
        felder_.SetzeFeld(1000 + k, t.isEmpty() ? Blank : t);
    }
    // Entry 163 is read as the planning start: day and month may have one digit and are written
    // with two. Text that is no such date leaves planungsbeginn_ empty, and the period text then
    // names the invoice date alone.
    const QDate beginn = QDate::fromString(satz[163].trimmed(), QStringLiteral("d.M.yyyy"));
    planungsbeginn_ = beginn.isValid() ? beginn.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString Leistungszeittext(const QString& von, const QString& bis) {
    // An empty start, or one equal to the end, names a single date; otherwise the text names the
    // span from von to bis.
    if (von.isEmpty() || von == bis) return QStringLiteral("Leistungsdatum: ") + bis;
    return QStringLiteral("Leistungszeitraum: ") + von + QStringLiteral(" bis ") + bis;
}

// The first and last date of the hourly-rate positions; the invoice date when none is dated.
QString RechnungsText::Positionszeitraum(const QString& datum) {
    // Positions with an empty date are excluded; when none are left, Max is null, bis is empty and
    // the invoice date is used.
    db::Recordset rs = projekt_.OpenRecordset(
        "SELECT Min(Datum) AS von, Max(Datum) AS bis FROM StdRePos WHERE REZuordnung = ? AND Datum <> ''",
        db::Params().Add(lfnr_));
    const QString von = Datumstext(rs, "von"), bis = Datumstext(rs, "bis");
    return bis.isEmpty() ? Leistungszeittext({}, datum) : Leistungszeittext(von, bis);
}

void RechnungsText::Zahlungsbedingung() {
    // Needs the GetBerelistPrint row in satz_. The field is written only when the template carried
    // a payment condition and a discount was calculated.
    if (zahlungsbedingung_.isEmpty() || Wert("SkontoDM") == Currency()) return;
    QString s = zahlungsbedingung_;
    // The trailing period is dropped because the sentence goes on after a colon.
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    const QString bedingung =
        skontobedingung_.isEmpty() ? QStringLiteral("bei Zahlung innerhalb von 14 Tagen") : skontobedingung_;
    // The amounts stand in parentheses: a line of the letter never ends in an amount that a reader of the
    // totals above could take for one of their steps.
    felder_.SetzeFeld(ZahlungsbedingungFeld,
                      s + QStringLiteral(": der Zahlbetrag ohne Skonto (") +
                          Betragstext(Wert("Skontofaehig"), zeichen_) + QStringLiteral("); ") + bedingung +
                          QStringLiteral(" der Endbetrag (") + Betragstext(Wert("Endbetrag"), zeichen_) +
                          QStringLiteral(")."));
}

void RechnungsText::SetSeiteAufNull() {
    // Fields 91 and 92 hold the current and the next page number; this resets both the counter and
    // the fields.
    seitenzaehler_ = 0;
    felder_.SetzeFeld(91, QStringLiteral("0"));
    felder_.SetzeFeld(92, QStringLiteral("1"));
}

void RechnungsText::NeueSeite(int seite, int seiten) {
    // For NeueSeite(2, 5), field 91 gets "2", field 92 gets "3" and SeitenzahlFeld gets "5"; a
    // total of zero or less leaves SeitenzahlFeld as it is.
    seitenzaehler_ = seite;
    felder_.SetzeFeld(91, QString::number(seite));
    felder_.SetzeFeld(92, QString::number(seite + 1));
    if (seiten > 0) felder_.SetzeFeld(SeitenzahlFeld, QString::number(seiten));
}

void RechnungsText::TabelleA() {
    // The invoice number and name each go into three fields, one for each place the template shows
    // them.
    for (int n : {3301, 3001, 3008})
        ChangeFunctionStr("ReNummer", n);
    for (int n : {3302, 3002, 3009})
        ChangeFunctionStr("ReBezeichnung", n);
    felder_.SetzeFeld(3303, Datumstext(satz_, "Redatum"));
    const QString prozent = QStringLiteral(" %");
    struct Feld {
        const char* name;
        std::initializer_list<int> nummern;
        char form; // c amount, n negated amount, p percent
    };
    // Each column goes into every field listed for it. Form c prints the amount with the currency
    // sign, n prints it with its sign reversed so the deducted payments print negative, and p
    // prints it with a non-breaking " %".
    for (const Feld& f : {Feld{"BerNetto", {3304}, 'c'},
                          {"ZuAbBrNetto", {3305}, 'c'},
                          {"ZwSumm", {3306, 3012}, 'c'},
                          {"MwStPro", {3307, 3011}, 'p'},
                          {"MWSTDM", {3308, 3043}, 'c'},
                          {"Brutto", {3309, 3006}, 'c'},
                          {"ZuabBrutto", {3310, 3045}, 'c'},
                          {"SummAz", {3311, 3046}, 'n'},
                          {"SkontoPro", {3312, 3047}, 'p'},
                          {"Skontofaehig", {3313, 3048}, 'c'},
                          {"SkontoDM", {3314, 3049}, 'c'},
                          {"Endbetrag", {3315, 3007}, 'c'},
                          {"Mwstenthalten", {3316, 3010}, 'c'},
                          {"KOST57", {3317}, 'c'},
                          {"PSatz57", {3318}, 'p'},
                          {"Fertigstell57", {3319}, 'p'}})
        for (int n : f.nummern) {
            if (f.form == 'c') ChangeFunctionCUR(f.name, n);
            if (f.form == 'n') ChangeFunctionCURNegativ(f.name, n);
            if (f.form == 'p') ChangeFunctionNumZusatz(f.name, n, prozent);
        }
    // Field 3059 shows the final amount converted by the AlDisp queries into the other currency,
    // so it takes the opposite sign: a sign containing D is DM and gets " €".
    const QString andere = zeichen_.contains(QLatin1Char('D')) ? QStringLiteral(" €") : QStringLiteral(" DM");
    felder_.SetzeFeld(3059, Betragstext(Wert("aldispEndbetrag"), andere));
    // The percentage and fixed net surcharges are rounded separately before adding, so the field
    // agrees with the two rounded parts.
    felder_.SetzeFeld(
        3040,
        Betragstext(RundCY(Wert("InZuSchBerNettoProDM")) + RundCY(Wert("InZuSchBerNettoDM")), zeichen_));
    QStringList zeilen;
    // Note lines print their text alone; each other line is text, an optional percent, a tab and
    // the amount, one line each in SummenFeld.
    for (const Summenzeile& z : Summenzeilen()) {
        if (z.art == Summenzeile::Hinweis)
            zeilen << z.text;
        else
            zeilen << z.text + (z.prozent.isEmpty() ? QString() : Blank + z.prozent) + Tab +
                          Betragstext(z.betrag, zeichen_);
    }
    felder_.SetzeFeld(SummenFeld, zeilen.join(CrLf));
}

// Each row's share is its percent of basis plus its fixed amount, rounded, and the last share
// takes the difference to gesamt so the shares add up exactly. Example: gesamt 100.00 with three
// shares of 33.33 makes the last one 33.34. No rows give no shares.
std::vector<Currency> Zuschlagsanteile(const std::vector<Zuschlagsreihe>& reihen, Currency basis, Currency gesamt) {
    std::vector<Currency> anteile;
    Currency summe;
    for (const Zuschlagsreihe& r : reihen) {
        anteile.push_back(RundCY(ProzentVon(basis, r.prozent) + r.betrag));
        summe += anteile.back();
    }
    if (!anteile.empty()) anteile.back() += gesamt - summe;
    return anteile;
}

std::vector<Summenzeile> RechnungsText::Zuschlagszeilen(const char* tabelle, const char* text, Currency basis,
                                                        Currency prozent, Currency prozentBetrag,
                                                        Currency gesamt) {
    std::vector<Summenzeile> z;
    std::vector<Zuschlagsreihe> reihen;
    if (tabelle) {
        // Rows of the given surcharge table for this calculation, in entry order.
        db::Recordset rs = projekt_.OpenRecordset(std::string("SELECT Bezeichnung, ZuAbPro, ZuAbDM FROM ") +
                                                      tabelle + " WHERE LfNrBeReList = ? ORDER BY LfNr",
                                                  db::Params().Add(lfnr_));
        for (; !rs.Empty() && !rs.EOF_(); rs.MoveNext()) {
            const Currency pro = GetCY(rs, "ZuAbPro"), fest = GetCY(rs, "ZuAbDM");
            // A row without a percent whose fixed amount rounds to zero prints nothing; a row with
            // a percent is kept even when its share is zero.
            if (pro == Currency() && RundCY(ProzentVon(basis, pro) + fest) == Currency()) continue;
            QString name = QString::fromStdString(rs.GetText("Bezeichnung")).trimmed();
            if (name.isEmpty()) name = QString::fromUtf8(text);
            z.push_back({Summenzeile::Zuschlag, name, pro == Currency() ? QString() : Prozenttext(pro), {}});
            reihen.push_back({pro, fest});
        }
    }
    // Without table rows the totals alone are shown. A percent and a fixed part together give two
    // lines, the percent line at the rounded percent amount and the fixed line at the rest of
    // gesamt, for example 100.00 and 50.00 for gesamt 150.00. Otherwise there is one line at
    // gesamt, or none when gesamt is zero.
    if (z.empty()) {
        const QString name = QString::fromUtf8(text);
        const Currency fest = gesamt - RundCY(prozentBetrag);
        if (prozent != Currency() && fest != Currency()) {
            z.push_back({Summenzeile::Zuschlag, name, Prozenttext(prozent), RundCY(prozentBetrag)});
            z.push_back({Summenzeile::Zuschlag, name, {}, fest});
        } else if (gesamt != Currency()) {
            z.push_back({Summenzeile::Zuschlag, name,
                         prozent == Currency() ? QString() : Prozenttext(prozent), gesamt});
        }
    } else {
        // Row shares replace the amounts, so the lines add up to the stored total gesamt.
        const std::vector<Currency> anteile = Zuschlagsanteile(reihen, basis, gesamt);
        for (size_t i = 0; i < z.size(); ++i)
            z[i].betrag = anteile[i];
    }
    return z;
}

std::vector<RechnungsText::Abschlagsanteil> RechnungsText::Abschlagsanteile(Currency az, Currency mwstPro) {
    // At this invoice's rate, unless the payments deducted are known as payments of earlier invoices of its
    // group and not all of those were paid at this rate.
    const Currency azNetto = RundCY(Currency::FromDouble(az.ToDouble() / (mwstPro.ToDouble() / 100 + 1)));
    // The default single line: az 119.00 at 19 % gives net 100.00 and VAT 19.00. The VAT is taken
    // as the rest, so the two add up to az.
    const std::vector<Abschlagsanteil> einer = {{mwstPro, azNetto, az - azNetto}};
    // lfnr_ is used when the row in satz_ has no LfNr.
    const int64_t lfnr = satz_.GetInt("LfNr", lfnr_);
    db::Recordset rs = projekt_.OpenRecordset(
        "SELECT Ursprung, INPUTType, SummAz FROM BeReList WHERE LfNr = ?", db::Params().Add(lfnr));
    if (rs.Empty()) return einer;
    const int64_t ursprung = rs.GetInt("Ursprung", 0);
    // The entry currency as 0 or 1, and the print currency taken from the sign, where only "DM"
    // after trimming counts as 0.
    const int eingabe = rs.GetInt("INPUTType", 0) != 0 ? 1 : 0;
    const int waehrung = zeichen_.trimmed() == QLatin1String("DM") ? 0 : 1;
    // The payments it deducted, not those received since: a reprint splits as the first print did.
    const std::optional<std::vector<reg::Vorzahlung>> abgezogen =
        reg::Vorzahlungen(projekt_, lfnr, ursprung, eingabe, waehrung, mwstPro, GetCY(rs, "SummAz"));
    // Without a known list of deducted payments the single line is kept.
    if (!abgezogen) return einer;
    const std::vector<reg::Vorzahlung>& v = *abgezogen;
    // all_of is true on an empty list, so no payments also keep the single line, and anteile below
    // is never empty.
    if (std::all_of(v.begin(), v.end(), [&](const reg::Vorzahlung& p) { return p.mwstPro == mwstPro; }))
        return einer;
    // Each invoice's payments split at its own rate, as the list of partial invoices splits its final amount.
    std::vector<Abschlagsanteil> anteile;
    Currency summeBrutto;
    for (const reg::Vorzahlung& p : v) {
        // Payments are grouped by rate in the order each rate first appears, and each is split by
        // EnthalteneMwst into net and VAT.
        auto a = std::find_if(anteile.begin(), anteile.end(),
                              [&](const Abschlagsanteil& x) { return x.satz == p.mwstPro; });
        if (a == anteile.end()) a = anteile.insert(anteile.end(), {p.mwstPro, {}, {}});
        const Currency mwst = reg::EnthalteneMwst(p.betrag, p.mwstPro);
        a->netto += p.betrag - mwst;
        a->mwst += mwst;
        summeBrutto += p.betrag;
    }
    // The other currency's rounding stays with the last line, so that the lines add up to the deduction.
    anteile.back().netto += RundCY(az) - summeBrutto;
    return anteile;
}

std::vector<Summenzeile> RechnungsText::Summenzeilen() {
    // For types S and B no surcharge table is read and the surcharges come from the StdRe totals;
    // art 1 and 6 count as offers.
    const std::string typ = satz_.GetText("REType");
    const bool stunden = typ == "S" || typ == "B";
    const bool angebot = art_ == 1 || art_ == 6;
    const Currency null;
    const Currency netto = Wert("BerNetto"), mwstPro = Wert("MwStPro");
    const Currency zuNetto = Wert("ZuAbBrNetto"), zuBrutto = Wert("ZuabBrutto");
    const Currency az = Wert("SummAz"), skonto = Wert("SkontoDM"), end = Wert("Endbetrag");
    std::vector<Summenzeile> z;
    auto dazu = [&z](std::vector<Summenzeile> mehr) { z.insert(z.end(), mehr.begin(), mehr.end()); };
    z.push_back({Summenzeile::Start, QStringLiteral("Honorar netto"), {}, netto});
    dazu(Zuschlagszeilen(stunden ? nullptr : "ZuBerNettoPrint", "Zu- und Abschläge auf das Nettohonorar",
                         netto, Wert(stunden ? "StdReNetZuAbPro" : "InZuSchBerNettoPro"),
                         Wert(stunden ? "StdReNetZuAbProDM" : "InZuSchBerNettoProDM"), zuNetto));
    // A subtotal follows only when surcharge lines were added after the start line.
    if (z.size() > 1) z.push_back({Summenzeile::Zwischensumme, QStringLiteral("Zwischensumme"), {}, Wert("ZwSumm")});
    z.push_back({Summenzeile::Zuschlag, QStringLiteral("zuzüglich Mehrwertsteuer"), Prozenttext(mwstPro),
                 Wert("MWSTDM")});
    // The rate moves into the line's text and the percent column is cleared, so this line prints
    // as one phrase before its amount.
    z.back().text = QStringLiteral("zuzüglich %1 Mehrwertsteuer").arg(Prozenttext(mwstPro));
    z.back().prozent.clear();
    const Currency brutto = Wert("Brutto");
    z.push_back({Summenzeile::Zwischensumme, QStringLiteral("Bruttobetrag"), {}, brutto});
    dazu(Zuschlagszeilen(stunden ? nullptr : "ZuBruttoPrint", "Zu- und Abschläge auf den Bruttobetrag",
                         brutto, Wert(stunden ? "StdReBrZuAbPro" : "InZuSchBruttoPro"),
                         Wert(stunden ? "StdReBrZuAbProDM" : "InZuSchBruttoProDM"), zuBrutto));
    // Deducted payments add one deduction line and then one note per VAT rate from
    // Abschlagsanteile.
    if (az != null) {
        z.push_back({Summenzeile::Abzug, QStringLiteral("abzüglich geleistete Abschlagszahlungen"), {}, az});
        // The payments' VAT for the client's tax return, one line per rate.
        for (const auto& [satz, netto, mwst] : Abschlagsanteile(az, mwstPro))
            z.push_back(
                {Summenzeile::Hinweis,
                 QStringLiteral("(Abschlagszahlungen netto %1 zuzüglich %2 Mehrwertsteuer %3)")
                     .arg(Betragstext(netto, zeichen_), Prozenttext(satz), Betragstext(mwst, zeichen_)),
                 {},
                 null});
    }
    if (skonto != null) {
        // The client may pay either amount: the one without discount is named, and the discount's line says
        // on which condition it may be taken.
        z.push_back(
            {Summenzeile::Zwischensumme, QStringLiteral("Zahlbetrag ohne Skonto"), {}, Wert("Skontofaehig")});
        QString abzug = QStringLiteral("abzüglich %1 Skonto").arg(Prozenttext(Wert("SkontoPro")));
        if (!skontobedingung_.isEmpty()) abzug = skontobedingung_ + Blank + abzug;
        // The discount is stored positive and listed negated, as a deduction.
        z.push_back({Summenzeile::Abzug, abzug, {}, -skonto});
    }
    z.push_back({Summenzeile::Ende, QStringLiteral("Endbetrag"), {}, end});
    // The VAT of the final amount differs from the VAT above once payments, discount or gross surcharges
    // changed the amount: said once, with the reason.
    if (!angebot && RundCY(Wert("Mwstenthalten")) != RundCY(Wert("MWSTDM")))
        z.push_back({Summenzeile::Hinweis,
                     QStringLiteral("(im Endbetrag enthaltene Mehrwertsteuer %1: %2)")
                         .arg(Prozenttext(mwstPro), Betragstext(Wert("Mwstenthalten"), zeichen_)),
                     {},
                     null});
    return z;
}

void RechnungsText::TabelleB() {
    ChangeFunctionStr("Honorarzone", 3004);
    for (int n = 1; n <= 3; ++n) {
        // Three fee groups of six fields each start at 3014, 3020 and 3026, and the fifth field of
        // a group is not written here. Example: group 2 fills 3020 to 3023 and 3025.
        const int basis = 3014 + 6 * (n - 1);
        const std::string k = std::to_string(n);
        ChangeFunctionCUR(("SummAnreKostAB" + k).c_str(), basis);
        ChangeFunctionCUR(("HonorarMinAB" + k).c_str(), basis + 1);
        ChangeFunctionCUR(("HonorarMaxAB" + k).c_str(), basis + 2);
        ChangeFunctionNumZusatz(("SatzUemin" + k).c_str(), basis + 3, QStringLiteral(" %"));
        const std::string pauschal = "PhonorarAb" + k;
        // A flat fee replaces the table fee in the group's last field and writes "Pauschal" into
        // field 3060, 3061 or 3062.
        if (Wert(pauschal.c_str()) != Currency()) {
            ChangeFunctionCUR(pauschal.c_str(), basis + 5);
            felder_.SetzeFeld(3059 + n, QStringLiteral("Pauschal"));
        } else {
            ChangeFunctionCUR(("GrHonorarAb" + k).c_str(), basis + 5);
        }
    }
    ChangeFunctionArrayVal("GrundLDM", 3034, false);
    ChangeFunctionArrayVal("TeilleistPro", 3035, true);
    ChangeFunctionArrayVal("TeilleistDM", 3036, false);
    ChangeFunctionCUR("HonrarNetto", 3037);
    // Rounded separately and then added, as for field 3040.
    felder_.SetzeFeld(
        3038, Betragstext(RundCY(Wert("SummZuNettoProDM")) + RundCY(Wert("SummZuNettoDM")), zeichen_));
    ChangeFunctionCUR("HonorarBerNetto", 3039);
}

void RechnungsText::TabelleC() {
    // Texts are trimmed so that Paragraphentext sees the paragraph and the name without padding.
    auto text = [this](const char* f) { return QString::fromStdString(satz_.GetText(f)).trimmed(); };
    felder_.SetzeFeld(3003, Paragraphentext(text("LeistungsbildPara"), text("LeistungsbildBez")));
    felder_.SetzeFeld(3013, Paragraphentext(text("HoaiTafel"), text("HoaiTafelBez")));
    ChangeFunctionArrayLiTX();
    ChangeFunctionArrayVal("proz0", 3033, true);
}

bool RechnungsText::BaueRechnungsText(const QString& datum) {
    // The discount and payment conditions are read from the template before any field is written.
    // The discount field is then emptied, because its text is used again in the total lines and
    // the payment sentence.
    skontobedingung_ = felder_.Feldtext(SkontobedingungFeld).simplified();
    felder_.SetzeFeld(SkontobedingungFeld, QString());
    zahlungsbedingung_ = felder_.Feldtext(ZahlungsbedingungFeld).simplified();
    // Blanking comes before the project data and the tables, so that they overwrite the blanks.
    SBFunctionNothing();
    SetProjektDaten();
    const outside::ProjektInfo p = umgebung_.AktProjekt();
    felder_.SetzeFeld(100, p.name);
    felder_.SetzeFeld(101, p.nummer);
    // The same page fields as SetSeiteAufNull sets, but seitenzaehler_ is not reset.
    felder_.SetzeFeld(91, QStringLiteral("0"));
    felder_.SetzeFeld(92, QStringLiteral("1"));
    felder_.SetzeFeld(90, datum);
    // A summary fills its own fields; only art 3 goes on to print the calculation lfnr_ as well.
    if (summenmodus_) {
        BaueZusammenstellung();
        if (art_ != 3) return true;
    }
    // Art 5 gives the span of its dated positions; the other kinds give the planning start to the
    // invoice date.
    felder_.SetzeFeld(LeistungszeitFeld,
                      art_ == 5 ? Positionszeitraum(datum) : Leistungszeittext(planungsbeginn_, datum));
    // The only false return: the calculation has no print row, and no table is written.
    if (!Oeffne("GetBerelistPrint", "LfnrIn", lfnr_)) return false;
    TabelleA();
    Zahlungsbedingung();
    // Art 5 and 3 print the totals only; the other kinds add fee data and the service profile when
    // their queries find rows.
    if (art_ == 5 || art_ == 3) return true;
    if (Oeffne("GetGrunddatenPrint", "BeReListLfnr", lfnr_)) TabelleB();
    if (Oeffne("GetLeistungsbildBereList", "BeReListLfnr", lfnr_)) TabelleC();
    return true;
}

// Reads into its own recordset, so satz_ is not touched while BaueZusammenstellung loops; no row
// gives an empty text.
QString RechnungsText::GetLeistungsbildText(int64_t lfnr) {
    db::QueryDef q = projekt_.StoredQuery("GetLeistungsbildBereList");
    q.SetParameter("BeReListLfnr", lfnr);
    db::Recordset rs = q.OpenRecordset();
    if (rs.Empty()) return {};
    rs.MoveFirst();
    return Paragraphentext(QString::fromStdString(rs.GetText("LeistungsbildPara")).trimmed(),
                           QString::fromStdString(rs.GetText("LeistungsbildBez")).trimmed());
}

void RechnungsText::BaueZusammenstellung() {
    // 0 for a DM printout and 1 otherwise, compared with each calculation's INPUTType: where they
    // differ, the converted aldisp amounts are taken.
    const int anzeige = zeichen_.trimmed() == QStringLiteral("DM") ? 0 : 1;
    QString spalten[5];
    Currency summe, mwst;
    fehlend_.clear();
    for (int64_t lfnr : liste_) {
        db::QueryDef q = projekt_.StoredQuery("GetBerelist");
        q.SetParameter("LfnrIn", lfnr);
        db::Recordset rs = q.OpenRecordset();
        // Calculations without a row are recorded in fehlend_ and left out of the lines and the
        // sums.
        if (rs.Empty()) {
            fehlend_.push_back(lfnr);
            continue;
        }
        rs.MoveFirst();
        const std::string typ = rs.GetText("REType");
        QString art;
        // Type B gets a fixed § 57 text, S a fixed hourly-invoice text, and the other types their
        // service profile.
        if (typ == "B")
            art = Paragraphentext(QStringLiteral("57"), QStringLiteral("örtliche Bauüberwachung"));
        else if (typ == "S")
            art = QStringLiteral("Stundenlohnrechnung");
        else
            art = GetLeistungsbildText(lfnr);
        const bool andere = rs.GetInt("INPUTType") != anzeige;
        // Amounts are rounded before they are summed, so the total equals the sum of the printed
        // lines.
        const Currency end = RundCY(GetCY(rs, andere ? "aldispEndbetrag" : "Endbetrag"));
        summe += end;
        mwst += RundCY(GetCY(rs, andere ? "aldispMwstenthalten" : "Mwstenthalten"));
        const QString zeile[5] = {QString::fromStdString(rs.GetText("ReNummer")).trimmed(),
                                  QString::fromStdString(rs.GetText("ReBezeichnung")).trimmed(),
                                  Datumstext(rs, "Redatum"), art, Betragstext(end, zeichen_)};
        // Each column collects its lines with a leading line break, which is cut off once before
        // writing; the kind column goes to 3057, after the amount field 3055.
        for (int i = 0; i < 5; ++i)
            spalten[i] += CrLf + zeile[i];
    }
    static constexpr int nummern[5] = {3052, 3053, 3054, 3057, 3055};
    for (int i = 0; i < 5; ++i)
        felder_.SetzeFeld(nummern[i], spalten[i].mid(CrLf.size()));
    // Field 3056 in the template stands right after its amount, so the sign keeps no trailing blank.
    QString zeichen = zeichen_;
    while (zeichen.endsWith(QLatin1Char(' ')))
        zeichen.chop(1);
    felder_.SetzeFeld(3056, Betragstext(summe, zeichen));
    felder_.SetzeFeld(3058, Betragstext(mwst, zeichen_));
}

} // namespace velu::documents
