// The fifteen project reports printed by their routines with the delivered templates into PDF files.
#include "DruckausgabeFixture.h"
#include "core/MoneyFormat.h"
#include "platform/db/Recordset.h"
#include "platform/report/Ausgabe.h"

#include <QRegularExpression>
#include <utility>

using namespace velu;
using namespace berichte;

// Each case names a report, the currency it prints in, the texts its PDF must contain and the
// texts it must not contain. Where one report appears in both currencies (0 and 5), each case
// lists the other currency's figure among its forbidden texts, for example 586,75 for DM against
// 409,03 for euro in report 0.
TEST(DruckausgabePdfTest, EveryReportPrintsItsAmounts) {
    // Every check reads the printed PDF back as text, so without pdftotext the test is skipped
    // rather than failed.
    if (!HatPdftotext()) GTEST_SKIP() << "pdftotext fehlt (poppler-utils)";
    // index goes to Dispatch for reports 0 to 10 and to PrintMode2 from 11 on; dm chooses the
    // currency Routinen prints in.
    struct Fall {
        int index;
        bool dm;
        std::vector<const char*> soll, nicht;
    };
    const Fall faelle[] = {
        {0,
         true,
         {"Projektaufwand nach Leistungsphasen", "Projekt 00000001 Kita Stadtpark", "Neubau Kita",
          "Stadt Neustadt", "Druckdatum:", "24.12.2024", "extern DM", "Leistungsphase 1", "Leistungsphase 2",
          "Keine Zuordnung", "Summe Keine Zuordnung", "Stundenlohnarbeiten", "800,00", "586,75", "391,17",
          "Summe Leistungsphase 1", "1.786,75", "1.141,17", "Seite 1 von 1"},
         {"409,03", "Örtliche Bauüberwachung"}},
        {0, false, {"extern €", "409,03", "300,00", "913,55", "583,47"}, {"586,75"}},
        {1,
         true,
         {"Projektaufwand nach Mitarbeitern", "Summe Meier", "1.040,00", "650,00", "Summe Schulz", "746,75"},
         {}},
        {2, true, {"intern DM", "500,00", "391,17", "1.141,17"}, {"800,00", "extern"}},
        {3, true, {"extern DM", "800,00", "1.786,75"}, {"500,00", "intern"}},
        // R 2001/07 did not take the payments of R 2001/05 over: both ask for payment.
        {4,
         true,
         {"Posten", "Druckdatum:", "24.12.2024", "Projekt 00000001 Kita Stadtpark", "R 2001/05", "500,00",
          "255,65", "R 2001/07", "600,00", "306,78", "S 2001/01", "226,88", "116,00", "B 2001/01", "58,00",
          "29,66", "Projekt 00000002 Schule Nord", "2.000,00", "1.022,58", "3.384,88", "1.730,67"},
         {"Angebot"}},
        {5,
         true,
         {"Honorar / Aufwand", "Leistungsphase 1", "300,00", "-500,00", "-386,75", "Stundenlohnarbeiten",
          "195,58", "35,58", "Keine Zuordnung", "-190,00", "745,58", "-1.041,17"},
         {"Örtliche Bauüberwachung"}},
        {5, false, {"Honorar €", "153,39", "100,00", "25,56"}, {}},
        {6,
         true,
         {"Vorplanungsliste", "00000001", "Kita Stadtpark", "01.02.2024", "Neubau Kita", "Schule Nord"},
         {}},
        {7, true, {"Mitarbeiterliste", "Meier", "80,00", "120,00", "40,90", "61,36"}, {}},
        {8, true, {"Grunddatenliste", "Besprechung", "50,00", "90,00", "46,02"}, {}},
        {9, true, {"Projektaufwand nach Mitarbeitern intern", "Summe Meier", "650,00"}, {"1.040,00"}},
        {10, true, {"Projektaufwand nach Mitarbeitern extern", "Summe Meier", "1.040,00"}, {"650,00"}},
        {11,
         true,
         {"Anrechenbare Kosten", "R 2001/07", "Anlagegruppe 1", "Kostenabschnitt 1", "Bauwerk", "500.000,00",
          "Technische Anlagen", "150.000,00", "650.000,00", "20.000,00"},
         {"frühere Kosten"}},
        {12,
         true,
         {"Abschlagsrechnungen", "zur Rechnung R 2001/07", "R 2001/05", "500,00", "1.000,00", "1.500,00"},
         {"Angebot", "S 2001/01"}},
        {13, true, {"Zahlungen", "R 2001/07", "Überweisung", "01.04.2024", "400,00", "1.000,00"}, {}},
        {14,
         true,
         {"Zuschläge nach Leistungsphasen", "Anlagegruppe 1", "Gebäude", "Leistungsphase 1", "280,00", "7,14",
          "20,00", "300,00", "200,00", "500,00"},
         {}},
    };
    // One fixture serves every case, so all reports print from the same database, and the check
    // after the loop covers what all of them left behind.
    DruckausgabeFixture t;
    // The engine reports every text that would not fit its field.
    QStringList abgeschnitten;
    // AbschneideMelder hands back a settable callback; this lambda captures abgeschnitten by
    // reference, so it is reset to nullptr after the loop, before the list goes out of scope.
    report::AbschneideMelder() = [&](const report::DisplayItem& it, const QSizeF& noetig) {
        // The record keeps the text with the field's size and the size it needed, so a failure
        // shows by how much it overflowed.
        abgeschnitten << QStringLiteral("\"%1\" in %2 x %3 mm braucht %4 x %5 mm")
                             .arg(it.text)
                             .arg(it.rect.width())
                             .arg(it.rect.height())
                             .arg(noetig.width())
                             .arg(noetig.height());
    };
    for (const Fall& f : faelle) {
        // Cleared per case so a truncation is blamed on the report that produced it.
        abgeschnitten.clear();
        const std::string name = "Bericht " + std::to_string(f.index) + (f.dm ? " DM" : " EUR");
        // Each case gets its own CRModul and routines, so the print file and the error text belong
        // to this run alone.
        CRModul cr{report::Umfeld{}};
        auto r = t.Routinen(cr, f.dm);
        // From report 11 on the report is about one calculation: preset, the calculation's LfNr
        // 42, its number and 40, the LfNr of the first invoice of its chain, as the register tests
        // pass them.
        if (f.index >= 11) r->PrintMode2(f.index, 42, "R 2001/07", 40);
        // Cases with the same index write the same file, which is read back before the next case
        // overwrites it.
        const QString pdf =
            QString::fromStdString((t.dir / ("b" + std::to_string(f.index) + ".pdf")).string());
        cr.SetDruckDatei(pdf);
        // Cleared so the check below sees only this run's messages.
        t.meldungen.clear();
        // Reports 0 to 10 are chosen by index; later ones pass -1 and print the preset PrintMode2
        // set above.
        r->Dispatch(0, f.index <= 10 ? f.index : -1);
        // The failure output adds the module's error text to the messages, which helps when a
        // template could not open.
        EXPECT_TRUE(t.meldungen.isEmpty())
            << name << ": " << t.meldungen.join("; ").toStdString() << " " << cr.Fehlertext().toStdString();
        const QString text = PdfText(pdf);
        // On a missing text the whole PDF text is printed, so the layout that lost it can be seen.
        for (const char* s : f.soll)
            EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << name << ": " << s << "\n"
                                                             << text.toStdString();
        for (const char* s : f.nicht)
            EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << name << ": " << s;
        // No text of any field may have been cut off.
        EXPECT_TRUE(abgeschnitten.isEmpty()) << name << ": " << abgeschnitten.join("\n").toStdString();
    }
    report::AbschneideMelder() = nullptr;
    // None of the runs may leave a Projektaufwand row with HIDE set.
    EXPECT_TRUE(t.projekt->OpenRecordset("SELECT * FROM Projektaufwand WHERE HIDE <> 0").Empty());
}

// A template handed over by a co-worker that stops the run: the clerk is told which template and why.
TEST(DruckausgabePdfTest, ATemplateThatStopsTheRunIsNamedWithTheReason) {
    DruckausgabeFixture t;
    // The delivered templates are copied to a folder of the test's own, so one can be replaced
    // without touching the originals.
    const QString ordner = QString::fromStdString((t.dir / "Berichte").string());
    ASSERT_TRUE(QDir().mkpath(ordner));
    for (const QFileInfo& fi : QDir(GelieferteBerichte()).entryInfoList({"*.rpt"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(fi.absoluteFilePath(), ordner + "/" + fi.fileName()));
    CRModul cr{report::Umfeld{}};
    auto r = t.Routinen(cr);
    // Laden points the routines at the copied folder, and Datei(4) names the template file report
    // 4 uses there.
    r->Laden(ordner);
    const QString datei = r->Datei(4);
    QStringList formeln;
    // f0 to f39 each join the next formula with itself, so every level at least doubles the text:
    // from the 3 characters of f40, nineteen levels already give at least 3 × 2^19 = 1.572.864
    // characters, past the limit of 1.048.576.
    for (int i = 0; i < 40; ++i)
        formeln << QString(R"({"name": "f%1", "text": "{@f%2} & {@f%2}"})").arg(i).arg(i + 1);
    formeln << R"({"name": "f40", "text": "'x'"})";
    QFile f(ordner + "/" + datei);
    // Truncate keeps no tail of the longer delivered template behind the shorter new text.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QString(R"({"tables": [{"alias": "Offeneposten", "table": "Offeneposten"}], "formulas": [%1],
        "bands": {"details": {"height": 5, "items": [{"type": "formula", "name": "f0", "width": 60}]}}})")
                .arg(formeln.join(", "))
                .toUtf8());
    f.close();
    cr.SetDruckDatei(QString::fromStdString((t.dir / "stopp.pdf").string()));
    r->Dispatch(0, 4);
    // The run stops with a single message instead of one per band or formula.
    ASSERT_EQ(t.meldungen.size(), 1);
    // The message carries the engine's error number in parentheses, then on its own line the
    // template file and the reason.
    EXPECT_TRUE(t.meldungen[0].startsWith("Fehler beim Anzeigen ( #")) << t.meldungen[0].toStdString();
    EXPECT_TRUE(t.meldungen[0].contains(")\n" + datei + ": Der Text ist zu lang (mehr als 1.048.576 Zeichen)"))
        << t.meldungen[0].toStdString();
}

// The expense reports in either currency: each group's sum is the sum of its printed lines and the total
// the sum of the printed group sums, column by column, also where the twins' rounding would differ (three
// DM records of phase 3 whose euro amounts each end in half a cent: 894,955 € in all, printed 894,97 €).
TEST(DruckausgabePdfTest, ExpenseReportsAddUpInEitherCurrency) {
    if (!HatPdftotext()) GTEST_SKIP() << "pdftotext fehlt (poppler-utils)";
    DruckausgabeFixture t;
    t.projekt->Execute("INSERT INTO Projektaufwand (Datum, Mitarbeiter, Menge, PHzuordnung, INPUTType, Summ, "
                       "AlDispSumm, interSumm, AlDispinterSumm) VALUES "
                       "('2024-03-01', 'Meier', 10000, 3, 0, 4002900, 2046650, 4002900, 2046650), "
                       "('2024-03-01', 'Meier', 10000, 3, 0, 4999200, 2556050, 4999200, 2556050), "
                       "('2024-03-01', 'Meier', 10000, 3, 0, 8501700, 4346850, 8501700, 4346850)");
    // betrag matches German amounts such as 1.786,75 or -500,00; datum marks detail lines, which
    // begin with a date.
    const QRegularExpression betrag(R"(-?\d{1,3}(?:\.\d{3})*,\d\d)"), datum(R"(^\s*\d\d\.\d\d\.\d{4}\s)");
    for (const int index : {0, 1, 2, 3, 9, 10}) {
        for (const bool dm : {false, true}) {
            SCOPED_TRACE("Bericht " + std::to_string(index) + (dm ? " DM" : " EUR"));
            CRModul cr{report::Umfeld{}};
            auto r = t.Routinen(cr, dm);
            const QString pdf = QString::fromStdString((t.dir / "aufwand.pdf").string());
            cr.SetDruckDatei(pdf);
            r->Dispatch(0, index);
            const QString text = PdfText(pdf);
            // Reports 0 and 1 print two amount columns to check; the others one.
            const size_t spalten = index <= 1 ? 2 : 1;
            std::vector<Currency> gruppe(spalten), gesamt(spalten);
            int zeilen = 0, summen = 0, ende = 0;
            for (const QString& z : text.split('\n')) {
                std::vector<Currency> werte;
                for (auto it = betrag.globalMatch(z); it.hasNext();)
                    werte.push_back(*ParseBetrag(it.next().captured().toStdString()));
                // Lines with fewer amounts than columns, such as headings, take no part in the
                // sums.
                if (werte.size() < spalten) continue;
                // Only the rightmost amounts are kept, so earlier amount-shaped figures on a line
                // are not taken for the columns.
                werte.erase(werte.begin(), werte.end() - long(spalten));
                if (datum.match(z).hasMatch()) {
                    ++zeilen;
                    for (size_t i = 0; i < spalten; ++i)
                        gruppe[i] += werte[i];
                } else if (z.trimmed().startsWith("Summe ")) {
                    ++summen;
                    EXPECT_EQ(werte, gruppe) << z.toStdString();
                    // In euro the phase 3 sum must be 894,97, the sum of the rounded lines, not
                    // 894,96, the rounded 894,955.
                    if (z.contains("Leistungsphase 3") && !dm)
                        EXPECT_EQ(werte.back(), Currency::FromString("894.97"));
                    for (size_t i = 0; i < spalten; ++i)
                        gesamt[i] += std::exchange(gruppe[i], Currency());
                } else if (z.trimmed().startsWith("Gesamtsumme")) {
                    ++ende;
                    EXPECT_EQ(werte, gesamt) << z.toStdString();
                }
            }
            // Seven dated lines in all, the three records inserted above among them; a missing or
            // doubled line fails here.
            EXPECT_EQ(zeilen, 7) << text.toStdString();
            EXPECT_GE(summen, 2) << text.toStdString();
            EXPECT_EQ(ende, 1) << text.toStdString();
        }
    }
}
