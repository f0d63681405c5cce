/*
 * At startup, RecoverAfterCrash hands interrupted swaps to RecoverSwap in a fixed order: the
 * projects folder itself, then each project folder that has a "<8 digits>.PRO.arbeit" marker, then
 * the four database files named by the settings. For project folders, the entry note that recovery
 * returns, or the one the marker holds, decides whether the project is entered in the project list
 * or its number is released. Every reason RecoverSwap gives for not following a marker is gathered
 * and shown in one message box. Afterwards abandoned temp work and partial archive files are
 * removed; LetztesArchiv and MerkeArchiv read and write that archive path under
 * "Datensicherung"/"Archiv".
 */
#include "core/StartupRecovery.h"

#include "core/DataSwap.h"
#include "core/Datensicherung.h"
#include "platform/archive/OfficeEntry.h"
#include "platform/archive/WorkFolder.h"
#include "platform/archive/WorkLock.h"
#include "platform/archive/ZipArchive.h"
#include "platform/db/Database.h"
#include "platform/forms/MessageBox.h"
#include "platform/outside/ProjektUmgebung.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <set>
#include <unistd.h>

namespace velu {

namespace fs = std::filesystem;

namespace {
fs::path Fs(const QString& p) {
    return fs::path(p.toStdString());
}
// The lines of a work marker, read without waiting on whatever else may have taken its name.
QStringList Notizen(const fs::path& marker) {
    const archive::UniqueFd fd = archive::OpenPlainFile(marker);
    QByteArray text;
    char buf[4096];
    // Reading stops on end of file, on a failed read, or once 64 KiB are gathered, so the text can
    // run past 65536 by up to one 4096-byte chunk. A marker that cannot be opened gives an empty
    // text, which splits into a single empty line.
    for (ssize_t n; fd && text.size() < 65536 && (n = ::read(fd.Get(), buf, sizeof buf)) > 0;)
        text.append(buf, n);
    return QString::fromUtf8(text).split('\n');
}
} // namespace

QString LetztesArchiv(settings::SettingsStore& store) {
    return store.GetSetting(QStringLiteral("Datensicherung"), QStringLiteral("Archiv"));
}

void MerkeArchiv(settings::SettingsStore& store, const QString& archiv) {
    store.SaveSetting(QStringLiteral("Datensicherung"), QStringLiteral("Archiv"), archiv);
}

void RecoverAfterCrash(outside::ProjektUmgebung& umgebung, const QString& sysPfad,
                       settings::SettingsStore* store) {
    QStringList abgelehnt; // markers not followed
    // Returns RecoverSwap's note unchanged and records any reason it gives for refusing a marker,
    // so that all refusals are shown together at the end.
    auto recover = [&](const fs::path& ziel, const std::vector<fs::path>& bekannte) {
        std::string why;
        const std::string note = RecoverSwap(ziel, bekannte, &why);
        if (!why.empty()) abgelehnt << QString::fromStdString(why);
        return note;
    };
    QString projekte = umgebung.ProjekteOrdner();
    // Trailing slashes are cut but a lone "/" stays: "/daten/projekte//" becomes
    // "/daten/projekte".
    while (projekte.size() > 1 && projekte.endsWith('/'))
        projekte.chop(1);
    const fs::path projekteOrdner = Fs(projekte);
    // The projects folder is recovered before it is listed, so the scan below sees the folder as
    // recovery left it.
    recover(projekteOrdner, {});

    // Project folders the program restores, by their markers: "<8 digits>.PRO.arbeit".
    static const QRegularExpression muster(QStringLiteral("^([0-9]{8})\\.PRO\\.arbeit$"));
    std::set<fs::path> ziele;
    std::error_code ec;
    // A listing error ends the scan quietly through ec, without throwing.
    for (auto it = fs::directory_iterator(projekteOrdner, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (muster.match(QString::fromStdString(it->path().filename().string())).hasMatch())
            ziele.insert(fs::path(it->path().string()).replace_extension());
    // A project restore killed after its swap still gets its entry in the project list, under its own number.
    for (const auto& z : ziele) {
        std::optional<std::pair<QString, QString>> vermerkt; // noted before the restore claimed its number
        // When several lines parse as an entry note, the last one wins.
        for (const QString& zeile : Notizen(archive::WorkLock::MarkerOf(z)))
            if (auto e = LeseProjektEintragsNotiz(zeile.toStdString())) vermerkt = e;
        const auto eintrag = LeseProjektEintragsNotiz(recover(z, {}));
        // Recovered, and the data never came: the number goes back.
        if (!eintrag && vermerkt && !HasSwapLeftovers(z) && !fs::exists(fs::symlink_status(z, ec)) &&
            vermerkt->first + ".PRO" == QString::fromStdString(z.filename().string()))
            GibProjektnummerFrei(umgebung.ProjekteOrdner(), vermerkt->first, vermerkt->second);
        if (!eintrag) continue;
        // A note for another number than the folder's own is not entered; it is reported instead.
        if (eintrag->first + ".PRO" == QString::fromStdString(z.filename().string()))
            TrageProjektEin(umgebung.ProjekteOrdner(), eintrag->first, eintrag->second);
        else
            abgelehnt << "Die Arbeitsnotiz zu '" + QString::fromStdString(z.string()) +
                             "' will das Projekt " + eintrag->first +
                             " in die Projektliste eintragen. Sie wurde nicht befolgt.";
    }

    QString sys = sysPfad;
    while (sys.size() > 1 && sys.endsWith('/'))
        sys.chop(1);
    std::vector<fs::path> dateien;
    // Each setting gives a database path, defaulting to the file of that name in the trimmed
    // system folder.
    for (const auto& [einstellung, datei] : {std::pair{"VELUDATEN", "VELUDAT32.MDB"},
                                             {"VELUVORLAGE", "VELUVOR32.MDB"},
                                             {"STDBRIEF", "SERIENBRIEFE.MDB"},
                                             {"ADRESSMDB", "ZADRESS32.MDB"}}) {
        const QString p = umgebung.PfadVonEinstellung(einstellung, sys + "/" + datei);
        dateien.push_back(db::Database::ResolvePath(p.toStdString()));
    }
    for (const auto& d : dateien)
        recover(d, dateien);
    if (!abgelehnt.isEmpty())
        forms::MsgBox(nullptr, abgelehnt.join("\n\n"), forms::MsgButtons::OK, forms::MsgIcon::Exclamation);

    archive::RemoveAbandonedWork(Fs(QDir::tempPath()), SnapshotPrefix);
    // Without a store, or with no archive recorded, no partials are removed.
    if (const QString letztes = store ? LetztesArchiv(*store) : QString(); !letztes.isEmpty())
        archive::RemoveAbandonedPartials(Fs(letztes));
}

} // namespace velu
