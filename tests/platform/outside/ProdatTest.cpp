// The project data file: field offsets, short and long files, NUL bytes, Windows-1252 both ways; writes that
// refuse a planted link and that keep the saves of two processes at once.
#include "platform/outside/Prodat.h"
#include "Gebietsschema.h"
#include "TestDir.h"
#include "platform/outside/Adressbuch.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velu::outside;
namespace fs = std::filesystem;

namespace {
// Opening WriteOnly truncates, so each call replaces whatever the previous case left as Prodat.
QString Schreibe(const TestDir& dir, const QByteArray& inhalt) {
    const QString pfad = QString::fromStdString((dir / "Prodat").string());
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    return pfad;
}
} // namespace

// Field k starts at byte 40 × k: field 163 at 6520, field 164 at 6560 and field 199 at 7960, so
// 200 fields fill bytes 0 to 7999 and byte 8000 starts a second record that is never read.
TEST(ProdatTest, FieldsSitAtFortyByteStepsOfTheFirstRecord) {
    TestDir dir;
    QByteArray satz(16000, ' ');
    satz.replace(0, 9, "Vorhaben1");
    satz.replace(6520, 10, "01.02.2003");
    satz.replace(6560, 5, "Bau  ");
    satz.replace(7960, 40, QByteArray(40, 'z'));
    satz.replace(8000, 40, QByteArray("Zweiter Satz").leftJustified(40, ' '));
    const QString pfad = Schreibe(dir, satz);
    const auto p = LeseProdat(pfad);
    ASSERT_TRUE(p);
    // Fields come back untrimmed, padded with blanks to 40 characters.
    EXPECT_EQ((*p)[0], QString("Vorhaben1").leftJustified(40, ' '));
    EXPECT_EQ((*p)[163].trimmed(), "01.02.2003");
    EXPECT_EQ((*p)[164].trimmed(), "Bau");
    EXPECT_EQ((*p)[199], QString(40, 'z')) << "the last field ends at byte 8000, nothing after it is read";
    EXPECT_EQ(LeseProdatFeld(pfad, 163), "01.02.2003");
    // Indexes outside 0 to 199, such as 200 or -1, give an empty string instead of an error.
    EXPECT_EQ(LeseProdatFeld(pfad, 200), "");
    EXPECT_EQ(LeseProdatFeld(pfad, -1), "");
}

TEST(ProdatTest, ShortFilesAndNulBytesReadAsBlanks) {
    TestDir dir;
    struct Fall {
        QByteArray inhalt;
        int feld;
        QString erwartet;
    };
    // At 7999 bytes field 199 has only 39 bytes, and the missing last byte reads as a blank.
    QByteArray kurz(7999, ' ');
    kurz.replace(7960, 39, QByteArray(39, 'x'));
    // Field 1 covers bytes 40 to 79: NUL at 40 and 41, then "a", NUL and "b" from byte 42, so with
    // NULs read as blanks it reads "  a b" padded to 40.
    QByteArray nul(8000, '\0');
    nul.replace(42, 3, QByteArray("a\0b", 3));
    const Fall faelle[] = {
        {kurz, 199, QString(39, 'x') + ' '},
        {QByteArray("nur"), 0, QString("nur").leftJustified(40, ' ')},
        {QByteArray("nur"), 1, QString(40, ' ')},
        {QByteArray(), 163, QString(40, ' ')},
        {nul, 1, QString("  a b").leftJustified(40, ' ')},
    };
    for (const Fall& f : faelle) {
        const auto p = LeseProdat(Schreibe(dir, f.inhalt));
        ASSERT_TRUE(p);
        EXPECT_EQ((*p)[size_t(f.feld)], f.erwartet) << f.inhalt.size() << " bytes, field " << f.feld;
    }
    // A missing file gives no record, while an empty one gives a record of blanks.
    EXPECT_FALSE(LeseProdat(QString::fromStdString((dir / "fehlt").string())));
}

TEST(ProdatTest, TextIsWindows1252BothWays) {
    // 0x80 as € shows Windows-1252 rather than Latin-1; 0x81, which Windows-1252 leaves
    // unassigned, passes through as U+0081 both ways, and Ω, which it lacks, becomes "?".
    const std::pair<QByteArray, QString> faelle[] = {
        {"\xFC", "ü"},      {"\x80", "€"},      {"M\xFCller's", "Müller's"}, {"\xC4\xD6\xDC\xDF", "ÄÖÜß"},
        {"\x84\x93", "„“"}, {"\x81", "\u0081"},
    };
    for (const auto& [bytes, text] : faelle) {
        EXPECT_EQ(AusWindows1252(bytes), text) << bytes.toHex().toStdString();
        EXPECT_EQ(NachWindows1252(text), bytes) << text.toStdString();
    }
    EXPECT_EQ(NachWindows1252("Ω"), "?");

    // Written and read again: the other fields stay, the text survives.
    TestDir dir;
    const QString pfad = QString::fromStdString((dir / "Prodat").string());
    ASSERT_TRUE(SchreibeProdat(pfad, "Schule Nord"));
    // Field 6 would need 50 characters, so the whole write is refused and field 4 stays empty.
    EXPECT_FALSE(
        SchreibeProdatFelder(pfad, {{4, "Bauherr Müller"}, {5, "Kosten in €"}, {6, QString(50, 'y')}}))
        << "a value longer than its field is refused, not cut";
    EXPECT_EQ(LeseProdatFeld(pfad, 4), "");
    ASSERT_TRUE(
        SchreibeProdatFelder(pfad, {{4, "Bauherr Müller"}, {5, "Kosten in €"}, {6, QString(40, 'y')}}));
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray roh = f.readAll();
    // After a write the file is one record of 8000 bytes; "Bauherr Müller" at byte 160 is field 4
    // at 14 bytes, as ü takes one byte, and € lands at byte 210 because "Kosten in " fills field
    // 5's first 10.
    EXPECT_EQ(roh.size(), 8000);
    EXPECT_EQ(roh.mid(160, 14), "Bauherr M\xFCller");
    EXPECT_EQ(roh.mid(210, 1), "\x80");
    EXPECT_EQ(LeseProdatFeld(pfad, 0), "Schule Nord");
    EXPECT_EQ(LeseProdatFeld(pfad, 5), "Kosten in €");
    EXPECT_EQ(LeseProdatFeld(pfad, 6), QString(40, 'y'));
}

namespace {
// Returns "<fehlt>" when the file cannot be opened, so a deleted target also fails the comparison.
QByteArray Roh(const fs::path& p) {
    QFile f(QString::fromStdString(p.string()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}
} // namespace

TEST(ProdatTest, ALinkPlantedInPlaceOfProdatIsRefusedAndWhatItPointsToStays) {
    // Two separate test folders: buero holds the project folder, draussen the files outside that a
    // link may point to.
    TestDir buero, draussen;
    const fs::path ordner = buero / "00000001.PRO";
    fs::create_directories(ordner);
    const fs::path fremd = draussen / "fremd.txt";
    std::ofstream(fremd) << "gehoert nicht zum Buero";
    const QString pfad = QString::fromStdString((ordner / "Prodat").string());
    Adresse a;
    a.name = "Stadt Neustadt";
    a.strasse = "Markt 1";
    a.plz = "54321";
    a.ort = "Neustadt";
    struct Fall {
        const char* name;
        std::function<bool(QString*)> schreibe;
    };
    const Fall faelle[] = {
        {"SchreibeProdatFelder",
         [&](QString* f) {
             return SchreibeProdatFelder(pfad, {{0, "Neubau"}}, f);
         }},
        {"SchreibeBauherr", [&](QString* f) { return SchreibeBauherr(pfad, a, f); }},
        {"SchreibeProdat", [&](QString* f) { return SchreibeProdat(pfad, "Neubau", f); }},
    };
    for (const Fall& fall : faelle) {
        // A link to a file outside, and one to a file not there yet (which a write would create).
        for (const fs::path& ziel : {fremd, draussen / "neu.txt"}) {
            // Clears the previous round's link; in the first round there is nothing to remove.
            fs::remove(ordner / "Prodat");
            fs::create_symlink(ziel, ordner / "Prodat");
            QString fehler;
            EXPECT_FALSE(fall.schreibe(&fehler)) << fall.name;
            // The refusal names Prodat's own path, not the link's target.
            EXPECT_EQ(fehler,
                      "Die Projektdaten wurden nicht gespeichert: " + pfad +
                          " ist ein Verweis auf eine andere Datei. Bitte lassen Sie den Verweis entfernen.")
                << fall.name;
            EXPECT_EQ(Roh(fremd), "gehoert nicht zum Buero") << fall.name;
            EXPECT_FALSE(fs::exists(draussen / "neu.txt")) << fall.name;
            EXPECT_TRUE(fs::is_symlink(ordner / "Prodat")) << fall.name;
        }
    }
    // A link planted in place of the lock file is not followed either.
    fs::remove(ordner / "Prodat");
    // Prodat.lck is the lock file; with a dangling link in its place the save fails on the lock,
    // before Prodat, which stays absent, is written.
    fs::remove(ordner / "Prodat.lck");
    fs::create_symlink(draussen / "sperre", ordner / "Prodat.lck");
    QString fehler;
    EXPECT_FALSE(SchreibeProdatFelder(pfad, {{0, "Neubau"}}, &fehler));
    EXPECT_TRUE(fehler.startsWith("Die Sperrdatei zu " + pfad)) << fehler.toStdString();
    EXPECT_FALSE(fs::exists(draussen / "sperre"));
    EXPECT_FALSE(fs::exists(ordner / "Prodat"));
}

TEST(ProdatTest, AWriteKeepsModeAndLeavesNoTemporaryFile) {
    TestDir dir;
    const QString pfad = QString::fromStdString((dir / "Prodat").string());
    ASSERT_TRUE(SchreibeProdat(pfad, "Schule"));
    // 0664 is set explicitly, and the check afterwards shows that the rewritten file took over the
    // old file's mode.
    fs::permissions(dir / "Prodat", fs::perms(0664));
    ASSERT_TRUE(SchreibeProdatFelder(pfad, {{4, "Bauherr"}}));
    EXPECT_EQ(fs::status(dir / "Prodat").permissions(), fs::perms(0664));
    std::vector<std::string> namen;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        namen.push_back(e.path().filename().string());
    std::sort(namen.begin(), namen.end());
    // Only Prodat and its lock file remain after a save: the lock file stays and no temporary file
    // is left.
    EXPECT_EQ(namen, (std::vector<std::string>{"Prodat", "Prodat.lck"}));
}

// A save that says done has its rename on the disk: the folder is synced after the new file took Prodat's
// name, and a folder the disk cannot sync makes the save fail aloud.
TEST(ProdatTest, ASaveSyncsItsFolderAfterTheRename) {
    TestDir dir;
    const QString pfad = QString::fromStdString((dir / "Prodat").string());
    ASSERT_TRUE(SchreibeProdat(pfad, "Schule"));
    // Resets the ProdatOrdnerSync hook when the test ends, even after a failed assertion returns
    // early.
    struct Ende {
        ~Ende() { ProdatOrdnerSync = nullptr; }
    } ende;
    // The folder's inode is compared with the descriptor the hook receives.
    struct stat ordner {};
    ASSERT_EQ(::stat(dir.Path().c_str(), &ordner), 0);
    int syncs = 0;
    // The hook returns 0 in the first round, giving success, and EIO in the second, which must
    // give a refusal naming the disk error in German.
    for (const int fehler : {0, EIO}) {
        ProdatOrdnerSync = [&](int fd) {
            struct stat st {};
            EXPECT_EQ(::fstat(fd, &st), 0);
            EXPECT_EQ(st.st_ino, ordner.st_ino) << "the project folder is synced";
            EXPECT_EQ(LeseProdatFeld(pfad, 4), "Bauherr") << "after the rename";
            ++syncs;
            return fehler;
        };
        QString meldung;
        EXPECT_EQ(SchreibeProdatFelder(pfad, {{4, "Bauherr"}}, &meldung), fehler == 0);
        EXPECT_EQ(meldung, fehler == 0 ? QString()
                                       : "Die Projektdaten " + pfad +
                                             " wurden nicht sicher auf den Datenträger geschrieben: "
                                             "Ein-/Ausgabefehler des Datenträgers");
    }
    // Exactly one folder sync per save.
    EXPECT_EQ(syncs, 2);
}

// On a read-only office the refusal is German also in a session under LANG=C or en_US.UTF-8. As root the
// folder is a read-only mount; otherwise one without write permission.
TEST(ProdatTest, ARefusedSaveIsGermanWhateverTheLocale) {
    TestDir dir;
    const fs::path ordner = dir / "buero";
    fs::create_directories(ordner);
    const QString pfad = QString::fromStdString((ordner / "Prodat").string());
    const bool root = ::geteuid() == 0;
    if (root) {
        // As root a 1 MB tmpfs is mounted over the folder and made read-only after Prodat exists;
        // otherwise the folder drops write permission.
        ASSERT_EQ(::mount("tmpfs", ordner.c_str(), "tmpfs", 0, "size=1m"), 0);
    }
    ASSERT_TRUE(SchreibeProdat(pfad, "Schule"));
    if (root) {
        ASSERT_EQ(::mount(nullptr, ordner.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    } else {
        fs::permissions(ordner, fs::perms(0555));
    }
    struct Ende {
        fs::path p;
        bool root;
        // Undoes the setup at the end: a lazy unmount for root, mode 0755 for others.
        ~Ende() { root ? (void)::umount2(p.c_str(), MNT_DETACH) : fs::permissions(p, fs::perms(0755)); }
    } ende{ordner, root};
    // The expected reason depends on the setup: a read-only file system as root, a missing
    // permission otherwise.
    const QString grund = root ? "Das Dateisystem ist schreibgeschützt" : "Keine Berechtigung";
    for (const char* name : {"C", "en_US.UTF-8"}) {
        // Locales not installed on the machine are skipped.
        if (Gebietsschema::Fehlt(name)) continue;
        Gebietsschema g(name);
        ASSERT_TRUE(g.Ok()) << name;
        QString fehler;
        EXPECT_FALSE(SchreibeProdatFelder(pfad, {{4, "Bauherr"}}, &fehler));
        // The first thing a save creates is the lock file, so the refusal is about the lock file.
        EXPECT_EQ(fehler, "Die Sperrdatei zu " + pfad + " kann nicht angelegt werden: " + grund) << name;
    }
    EXPECT_EQ(LeseProdatFeld(pfad, 0), "Schule");
}

// Two clerks save different fields of one project at the same moment, each many times; every process checks
// after each save that all it saved is still there, and in the end every field holds its last value.
TEST(ProdatTest, TwoProcessesSavingDifferentFieldsKeepEverySave) {
    TestDir dir;
    const QString pfad = QString::fromStdString((dir / "Prodat").string());
    ASSERT_TRUE(SchreibeProdat(pfad, ""));
    // Process p owns fields p × 100 to p × 100 + 99, so the two processes split fields 0 to 199
    // and never write the same one.
    constexpr int Prozesse = 2, Felder = 100, Runden = 3;
    // For example wert(1, 105, 2) gives "P1 F105 R2".
    auto wert = [](int p, int k, int r) { return QStringLiteral("P%1 F%2 R%3").arg(p).arg(k).arg(r); };
    // Both children block on reading this pipe until the parent writes, so their saves start
    // together.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> kinder;
    for (int p = 0; p < Prozesse; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char c;
            (void)!read(start[0], &c, 1);
            int verloren = 0, gescheitert = 0;
            for (int r = 0; r < Runden; ++r)
                for (int i = 0; i < Felder; ++i) {
                    const int k = p * Felder + i;
                    if (!SchreibeProdatFelder(pfad, {{k, wert(p, k, r)}})) ++gescheitert;
                    const auto satz = LeseProdat(pfad);
                    for (int j = 0; j < Felder; ++j) {
                        const int kj = p * Felder + j;
                        // Fields up to i must hold this round's value, later ones last round's or,
                        // in round 0, nothing: with r = 1, i = 3 and j = 5 the expected value is
                        // wert(p, kj, 0).
                        const QString soll = r > 0 || j <= i ? wert(p, kj, j <= i ? r : r - 1) : QString();
                        if (!satz || (*satz)[size_t(kj)].trimmed() != soll) ++verloren;
                    }
                }
            // 1 means a saved field was seen undone, 2 a save failed; _exit ends the child without
            // running the test framework's exit handlers.
            _exit(verloren > 0 ? 1 : gescheitert > 0 ? 2 : 0);
        }
        kinder.push_back(pid);
    }
    // One byte for each child, which lets both start at once.
    ASSERT_EQ(write(start[1], "lo", Prozesse), Prozesse);
    for (pid_t pid : kinder) {
        int status = -1;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a process saw a field it had saved undone, 2: a save failed";
    }
    close(start[0]);
    close(start[1]);
    const auto satz = LeseProdat(pfad);
    ASSERT_TRUE(satz);
    int falsch = 0;
    for (int p = 0; p < Prozesse; ++p)
        for (int i = 0; i < Felder; ++i) {
            const int k = p * Felder + i;
            // Every field must end with the value from the last round, 2.
            falsch += (*satz)[size_t(k)].trimmed() != wert(p, k, Runden - 1);
        }
    EXPECT_EQ(falsch, 0) << "fields whose last save was undone";
}

// A FIFO (or any other non-file) in Prodat's place: reading gives up at once instead of waiting for a writer
// that never comes, and writing refuses it; the FIFO stays as it was.
TEST(ProdatTest, AFifoInPlaceOfProdatNeverHangs) {
    TestDir dir;
    const fs::path fifo = dir / "Prodat";
    // Opening a FIFO for reading blocks until a writer comes, so the time limit below catches a
    // read that waits.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const QString pfad = QString::fromStdString(fifo.string());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LeseProdat(pfad));
    EXPECT_EQ(LeseProdatFeld(pfad, 0), "");
    QString fehler;
    EXPECT_FALSE(SchreibeProdatFelder(pfad, {{0, "Neubau"}}, &fehler));
    // Writing refuses anything in Prodat's place that is not a regular file, with this message.
    EXPECT_EQ(fehler, "Die Projektdaten wurden nicht gespeichert: " + pfad + " ist keine Datei.");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    struct stat st {};
    // lstat confirms the FIFO itself is still there and was not replaced by a regular file.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
