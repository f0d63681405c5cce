/*
 * Keeps the project list, a database with one table of project number and name, and creates
 * projects in it. A new list is built whole under a work name and then renamed into place, so
 * concurrent setups see either no list or a complete one. Reading skips and reports rows whose
 * number is not 1 to 8 digits. ProjektAnlegen validates, claims the number by inserting its row,
 * and only then creates the folder and Prodat, deleting the row again if either step fails.
 * Numbers are stored zero-padded to 8 digits, so text order is numeric order.
 */
#include "platform/outside/ProjektListe.h"

#include "platform/archive/OfficeEntry.h"
#include "platform/archive/WorkFolder.h"
#include "platform/archive/WorkLock.h"
#include "platform/archive/ZipArchive.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/FileLock.h"
#include "platform/db/Recordset.h"
#include "platform/outside/IniUmgebung.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <unistd.h>

namespace velu::outside {

namespace {
// Converts through UTF-8, which is the encoding QString::toStdString produces.
std::filesystem::path Fs(const QString& p) {
    return std::filesystem::path(p.toStdString());
}
// Lets each error output be optional: a null pointer simply drops the message.
void Set(QString* out, const QString& text) {
    if (out) *out = text;
}
} // namespace

// Trims first, then requires 1 to 8 digits and pads on the left: " 42 " gives "00000042",
// "123456789" and "4a" give nullopt.
std::optional<QString> NormProjektNummer(const QString& eingabe) {
    const QString t = eingabe.trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,8}$"));
    if (!digits.match(t).hasMatch()) return std::nullopt;
    return t.rightJustified(8, QLatin1Char('0'));
}

// Accepts the trimmed, unpadded form as well, so "42" counts as a project number.
bool IstProjektNummer(const QString& nummer) {
    return NormProjektNummer(nummer).has_value();
}

QString UngueltigeProjektNummer(const QString& nummer) {
    return QStringLiteral("Die Projektnummer „") + nummer +
           QStringLiteral("“ ist ungültig: eine Projektnummer besteht aus 1 bis 8 Ziffern.");
}

ProjektListe::ProjektListe(QString projekteOrdner) : ordner_(std::move(projekteOrdner)) {
    // Datei() appends the file name directly, so "/p/Projekte" must become "/p/Projekte/" first.
    if (!ordner_.endsWith('/')) ordner_ += '/';
}

bool ProjektListe::Anlegen(QString* fehler) {
    if (!QDir().mkpath(ordner_)) {
        Set(fehler, QStringLiteral("Der Projektordner konnte nicht angelegt werden: ") + ordner_);
        return false;
    }
    // An existing list is never replaced or checked here.
    if (QFileInfo::exists(Datei())) return true;
    // Made whole under a work name of its own, then put in place: a co-worker setting up the office at the
    // same moment finds no list or a complete one, and the list put in place first is kept.
    const std::filesystem::path ordner = Fs(QDir::cleanPath(ordner_)), datei = Fs(Datei());
    // Work items are named after the list plus ".neu-", so they cannot collide with the list
    // itself.
    const std::string praefix = datei.filename().string() + ".neu-";
    archive::RemoveAbandonedWork(ordner, praefix);
    auto scheitert = [&](int fehlerNr) {
        Set(fehler, QStringLiteral("Die Projektliste ") + Datei() +
                        QStringLiteral(" kann nicht angelegt werden: ") +
                        QString::fromStdString(archive::WriteErrorText(fehlerNr)));
        return false;
    };
    const auto arbeit = archive::WorkLock::TakeNew(ordner, praefix);
    // The folder is opened only when a work item was obtained; in either failure case errno still
    // holds the cause for scheitert.
    const archive::UniqueFd dir = arbeit ? archive::OpenFolder(ordner) : archive::UniqueFd();
    if (!dir) return scheitert(errno);
    std::string err;
    const std::filesystem::path neu = arbeit->Item();
    // Removes both the half-built database and its lock file, so a failed attempt leaves only the
    // folder.
    auto weg = [&] {
        archive::RemoveAt(dir.Get(), neu.filename().string());
        archive::RemoveAt(dir.Get(), db::LockPath(neu).filename().string());
    };
    {
        auto db = db::Database::Create(neu, &err);
        if (!db) {
            weg();
            Set(fehler, QString::fromStdString(err));
            return false;
        }
        try {
            db->Execute("CREATE TABLE PROJEKT (PrNr TEXT NOT NULL, PRBZ TEXT);"
                        "CREATE UNIQUE INDEX Pindex ON PROJEKT (PrNr);");
        } catch (const db::DbError& e) {
            // Closes the database before weg removes its file.
            db.reset();
            weg();
            Set(fehler, QString::fromUtf8(e.what()));
            return false;
        }
    }
    archive::RemoveAt(dir.Get(), db::LockPath(neu).filename().string());
    if (zwischenDenSchritten) zwischenDenSchritten("einsetzen");
    // The rename does not overwrite: if another process put its list in place first, that list
    // stays.
    if (archive::RenameFree(dir.Get(), neu.filename().string(), datei.filename().string()) != 0) {
        const int fehlerNr = errno;
        weg();
        // EEXIST means a complete list from someone else is already in place, which counts as
        // success; any other error is reported.
        return fehlerNr == EEXIST || scheitert(fehlerNr);
    }
    ::fsync(dir.Get());
    return true;
}

std::optional<std::vector<ProjektEintrag>> ProjektListe::Liste(QString* fehler, QString* abgewiesen) {
    std::string err;
    // Opened shared so other clerks can read the list at the same time.
    auto db = db::Database::Open(Fs(Datei()), db::OpenMode::Shared, &err);
    if (!db) {
        Set(fehler, QString::fromStdString(err));
        return std::nullopt;
    }
    try {
        std::vector<ProjektEintrag> out;
        QStringList falsch;
        // Ordered by the text of the number, which gives numeric order for zero-padded numbers.
        auto rs = db->OpenRecordset("SELECT PrNr, PRBZ FROM PROJEKT ORDER BY PrNr");
        for (; !rs.EOF_(); rs.MoveNext()) {
            ProjektEintrag e{QString::fromStdString(rs.GetText("PrNr")),
                             QString::fromStdString(rs.GetText("PRBZ"))};
            if (IstProjektNummer(e.nummer))
                out.push_back(std::move(e));
            else
                falsch << UngueltigeProjektNummer(e.nummer);
        }
        if (abgewiesen)
            *abgewiesen = falsch.isEmpty()
                              ? QString()
                              : falsch.join('\n') + QStringLiteral("\nDiese Zeilen der Projektliste "
                                                                   "werden übergangen.");
        return out;
    } catch (const db::DbError& e) {
        Set(fehler, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

bool ProjektListe::Eintragen(const QString& nummer, const QString& name, QString* fehler) {
    std::string err;
    auto db = db::Database::Open(Fs(Datei()), db::OpenMode::Shared, &err);
    if (!db) {
        Set(fehler, QString::fromStdString(err));
        return false;
    }
    try {
        // Update and insert run in one transaction; without a commit, the destructor is left to
        // end it.
        db::Transaction t(*db);
        db->Execute("UPDATE PROJEKT SET PRBZ = ? WHERE PrNr = ?",
                    db::Params().Add(name.toStdString()).Add(nummer.toStdString()));
        // No row was updated, so the number is new and gets its own row; the same number never
        // ends up with two rows.
        if (db->RecordsAffected() == 0)
            db->Execute("INSERT INTO PROJEKT (PrNr, PRBZ) VALUES (?, ?)",
                        db::Params().Add(nummer.toStdString()).Add(name.toStdString()));
        t.Commit();
        return true;
    } catch (const db::DbError& e) {
        Set(fehler, QString::fromUtf8(e.what()));
        return false;
    }
}

bool ProjektListe::ProjektAnlegen(QString& nummer, const QString& name, QString* fehler) {
    // The caller's nummer stays as typed until the very end; it is overwritten only on success.
    const auto norm = NormProjektNummer(nummer);
    if (!norm) {
        Set(fehler, QStringLiteral("Die Projektnummer muss aus 1 bis 8 Ziffern bestehen."));
        return false;
    }
    const QString bez = name.trimmed();
    // The length is checked after trimming, so blanks around the name do not count against the 30
    // characters.
    if (bez.isEmpty() || bez.size() > 30) {
        Set(fehler, QStringLiteral("Die Projektbezeichnung muss 1 bis 30 Zeichen lang sein."));
        return false;
    }
    if (!Anlegen(fehler)) return false;
    // This early duplicate check only gives a quick message; the insert below is what actually
    // rules out duplicates.
    const auto liste = Liste(fehler);
    if (!liste) return false;
    const QString vergeben =
        QStringLiteral("Ein Projekt mit der Nummer ") + *norm + QStringLiteral(" gibt es schon.");
    for (const auto& p : *liste)
        if (p.nummer == *norm) {
            Set(fehler, vergeben);
            return false;
        }
    const QString ordner = ProjektOrdnerVon(ordner_, *norm);
    // A folder a co-worker planted as a link under the new number is not the project's.
    if (archive::IsLink(QFile::encodeName(ordner).toStdString())) {
        Set(fehler, QString::fromStdString(archive::LinkText(QFile::encodeName(ordner).toStdString())));
        return false;
    }
    if (zwischenDenSchritten) zwischenDenSchritten("eintragen");

    // The row claims the number: the unique index lets only one of two clerks creating it at once have it,
    // and the other touches neither folder nor Prodat.
    std::string err;
    auto db = db::Database::Open(Fs(Datei()), db::OpenMode::Shared, &err);
    if (!db) {
        Set(fehler, QString::fromStdString(err));
        return false;
    }
    // Kept as a value, because zurueck needs the same number to delete the row again.
    const db::Value nr = norm->toStdString();
    try {
        db->Execute("INSERT INTO PROJEKT (PrNr, PRBZ) VALUES (?, ?)",
                    db::Params().Add(nr).Add(bez.toStdString()));
    } catch (const db::DbError& e) {
        // Masking keeps the primary SQLite result code, so an extended constraint code still
        // reports the number as taken.
        Set(fehler, (e.code() & 0xff) == 19 ? vergeben : QString::fromUtf8(e.what())); // SQLITE_CONSTRAINT
        return false;
    }
    // Frees the claimed number again so that a later attempt can retry it; a failed delete is
    // ignored, so the reason for the failure is what gets reported.
    auto zurueck = [&](const QString& text) {
        try {
            db->Execute("DELETE FROM PROJEKT WHERE PrNr = ?", db::Params().Add(nr));
        } catch (const db::DbError&) {
        }
        Set(fehler, text);
        return false;
    };
    if (!QDir().mkpath(ordner))
        return zurueck(QStringLiteral("Der Projektordner konnte nicht angelegt werden: ") + ordner);
    const QString prodat = ordner + QStringLiteral("/Prodat");
    QString warum;
    // An existing Prodat in the folder is kept as it is; only a missing one is written, holding
    // the trimmed name.
    if (!QFileInfo::exists(prodat) && !SchreibeProdat(prodat, bez, &warum)) return zurueck(warum);
    nummer = *norm;
    return true;
}

} // namespace velu::outside
