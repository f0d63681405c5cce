/*
 * Writes and reads backup archives with libzip. WriteArchive packs files under a work marker for
 * the archive path and stores a comment of a magic line, the descriptor and the creation text;
 * ReadInfo checks and splits that comment. UncompressedSize sums the stated entry sizes for a
 * free-space check. ExtractAllAt checks every entry's name and type before unpacking, then writes
 * each file through folder descriptors opened step by step, and never more than the entry's stated
 * size. A marker left by a dead writer lets libzip's temporary files beside the archive be
 * deleted. Errors come back as German text; an empty string means success.
 */
#include "platform/archive/ZipArchive.h"
#include "platform/archive/SystemFehler.h"

#include "platform/archive/OfficeEntry.h"
#include "platform/archive/WorkLock.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace velu::archive {

namespace fs = std::filesystem;

namespace {

constexpr const char* Magic = "VELUDASI1";

// zip_discard drops the handle without writing anything, so an early return in WriteArchive writes
// no new archive.
struct ZipCloser {
    void operator()(zip_t* z) const {
        if (z) zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

ZipPtr OpenRead(const fs::path& archive, std::string* error) {
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open, so a damaged archive
    // fails here with code set.
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z && error)
        *error = "Die Datei '" + archive.string() +
                 "' kann nicht als Archiv gelesen werden: " + ZipFehlerText(code);
    return ZipPtr(z);
}

// Unix file type of an entry made on a Unix system, 0 when unknown.
unsigned UnixFileType(zip_t* z, zip_uint64_t i) {
    zip_uint8_t os = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(z, i, 0, &os, &attr) != 0 || os != ZIP_OPSYS_UNIX) return 0;
    // The upper 16 bits of Unix external attributes hold st_mode, and S_IFMT keeps only the file
    // type. Example: a regular file with mode 0100644 gives S_IFREG.
    return (attr >> 16) & S_IFMT;
}

// Whether name is "<archive name>." and six letters or digits, as libzip names its temporary file.
bool IsPartialOf(const std::string& name, const std::string& archive) {
    // Example: for archive "b.zip", "b.zip.Ab12cd" matches (5 + 7 characters); "b.zip.tmp" fails
    // on length and "b.zip.Ab12c!" fails on the last character.
    if (name.size() != archive.size() + 7 || name.compare(0, archive.size(), archive) != 0 ||
        name[archive.size()] != '.')
        return false;
    for (size_t i = archive.size() + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

void RemovePartials(const fs::path& archive) {
    std::error_code ec;
    // A bare file name has an empty parent, and the current folder is searched then.
    const fs::path folder = archive.parent_path().empty() ? fs::path(".") : archive.parent_path();
    const std::string base = archive.filename().string();
    // Names are collected first and removed after the scan, so deleting does not disturb the
    // directory iteration.
    std::vector<fs::path> dead;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (IsPartialOf(it->path().filename().string(), base)) dead.push_back(it->path());
    for (const auto& p : dead)
        fs::remove(p, ec);
}

int PlainWrite(int fd, const char* data, size_t len) {
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Returns the errno of the failed write, or 0 once every byte is out. ExtractAllAt
            // reads the result of any write function this way.
            return errno;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
    return 0;
}

} // namespace

std::string WriteErrorText(int err) {
    // ENOSPC and EDQUOT share one text and the three access errors share another; every other code
    // goes to SystemFehlerText.
    if (err == ENOSPC || err == EDQUOT) return "Auf dem Datenträger ist kein Platz mehr frei.";
    if (err == EFBIG) return "Die Datei ist für den Datenträger zu groß.";
    if (err == EACCES || err == EPERM || err == EROFS) return "Der Zugriff wurde verweigert.";
    return SystemFehlerText(err);
}

// Whether a writer of archive died: its marker lies there (a live writer's cannot be taken).
bool DeadWriter(const fs::path& archive) {
    std::error_code ec;
    // symlink_status does not follow a link at the marker's name, so a link there counts too. A
    // live writer's marker exists as well, which is why callers confirm with WorkLock::Take.
    return fs::exists(fs::symlink_status(WorkLock::MarkerOf(archive), ec));
}

void RemoveAbandonedPartials(const fs::path& archive) {
    if (!DeadWriter(archive)) return; // names like a partial's are the user's then
    // Taking the lock shows the marker's owner is gone; when the lock goes out of scope its
    // destructor removes the marker, after the partials.
    if (auto lock = WorkLock::Take(WorkLock::MarkerOf(archive))) RemovePartials(archive);
}

std::optional<std::uint64_t> UncompressedSize(const fs::path& archive, std::string* error) {
    ZipPtr z = OpenRead(archive, error);
    if (!z) return std::nullopt;
    std::uint64_t sum = 0;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE)) {
            if (error)
                *error = "Das Archiv '" + archive.string() +
                         "' kann nicht gelesen werden: " + ZipFehlerText(zip_get_error(z.get()));
            return std::nullopt;
        }
        // Stated sizes that wrap around would pass any free-space check.
        if (__builtin_add_overflow(sum, st.size, &sum)) {
            if (error) *error = SizesTooLargeText(archive);
            return std::nullopt;
        }
    }
    return sum;
}

std::string SizesTooLargeText(const fs::path& archive) {
    return "Das Archiv '" + archive.string() +
           "' gibt für seine Dateien Größen an, die sich nicht zusammenzählen lassen. Es wird nicht "
           "zurückgelesen.";
}

bool IsSafeEntryName(const std::string& name) {
    // Refuses absolute paths, drive letters such as "C:", backslashes, embedded NULs and any ".."
    // part, so every entry stays under the target folder. Example: "a/../b" fails at "..", while
    // "a/./b" and "a//b" pass.
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // The condition start <= size lets a trailing '/' yield a final empty part, and start = end +
    // 1 steps past the last part to end the loop.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string WriteArchive(const fs::path& archive, const ArchiveInfo& info,
                         const std::vector<ArchiveFile>& files) {
    int code = 0;
    // libzip writes no file for an archive without entries, which would pass for a backup made.
    if (files.empty()) return "Es gibt keine Dateien zu sichern.";
    std::string lockError;
    // This is checked before Take, because a successful Take creates the marker, and the check
    // would then always be true.
    const bool dead = DeadWriter(archive);
    const auto lock = WorkLock::Take(WorkLock::MarkerOf(archive), &lockError);
    if (!lock)
        return lockError.empty() ? "Das Archiv '" + archive.string() +
                                       "' wird gerade von einem anderen Programm geschrieben."
                                 : lockError;
    if (dead) RemovePartials(archive);
    // ZIP_TRUNCATE starts from an empty archive even if the file exists. libzip writes to a
    // temporary file beside it, which is what RemovePartials deletes.
    ZipPtr z(zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!z) return "Das Archiv '" + archive.string() + "' kann nicht angelegt werden: " + ZipFehlerText(code);
    for (const auto& f : files) {
        // A bad name stops the whole archive; z is discarded, so nothing is written.
        if (!IsSafeEntryName(f.name)) return "Ungültiger Name im Archiv: " + f.name;
        zip_source_t* src = zip_source_file(z.get(), f.source.c_str(), 0, -1);
        if (!src)
            return "Die Datei '" + f.source.string() +
                   "' kann nicht gelesen werden: " + ZipFehlerText(zip_get_error(z.get()));
        if (zip_file_add(z.get(), f.name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // On failure zip_file_add leaves the source with the caller, hence the explicit free;
            // on success the archive owns it.
            zip_source_free(src);
            return "Die Datei '" + f.name +
                   "' kann nicht ins Archiv aufgenommen werden: " + ZipFehlerText(zip_get_error(z.get()));
        }
    }
    // ReadInfo splits this at the newline after the magic line, so the descriptor must be a single
    // line, while the creation text may contain further newlines.
    const std::string comment = std::string(Magic) + "\n" + info.descriptor + "\n" + info.created;
    // The zip format stores the comment length in 16 bits, so 65535 bytes is the limit.
    if (comment.size() > 0xffff) return "Die Beschreibung des Archivs ist zu lang.";
    if (zip_set_archive_comment(z.get(), comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
        return std::string("Das Archiv kann nicht beschrieben werden: ") +
               ZipFehlerText(zip_get_error(z.get()));
    // zip_close does the actual writing. On every return the lock leaves scope and its marker is
    // removed.
    if (zip_close(z.get()) != 0) {
        std::string why = ZipFehlerText(zip_get_error(z.get()));
        return "Das Archiv '" + archive.string() + "' kann nicht geschrieben werden: " + why;
    }
    z.release(); // zip_close freed it
    return {};
}

std::optional<ArchiveInfo> ReadInfo(const fs::path& archive, std::string* error) {
    ZipPtr z = OpenRead(archive, error);
    if (!z) return std::nullopt;
    int len = 0;
    // ZIP_FL_ENC_RAW returns the stored bytes unconverted, as WriteArchive wrote them. A missing
    // comment becomes empty and fails the magic check.
    const char* c = zip_get_archive_comment(z.get(), &len, ZIP_FL_ENC_RAW);
    std::string comment = c ? std::string(c, static_cast<size_t>(len)) : std::string();
    const std::string head = std::string(Magic) + "\n";
    // Example: a comment of Magic + "\nabc\nxyz" gives descriptor "abc" and creation text "xyz";
    // without a second newline the file is refused.
    size_t nl = comment.find('\n', head.size());
    if (comment.compare(0, head.size(), head) != 0 || nl == std::string::npos) {
        if (error) *error = "Die Datei '" + archive.string() + "' ist keine Datensicherung.";
        return std::nullopt;
    }
    ArchiveInfo info;
    info.descriptor = comment.substr(head.size(), nl - head.size());
    info.created = comment.substr(nl + 1);
    return info;
}

std::optional<std::vector<std::string>> ListEntries(const fs::path& archive, std::string* error) {
    ZipPtr z = OpenRead(archive, error);
    if (!z) return std::nullopt;
    std::vector<std::string> names;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // A name libzip cannot return is kept as an empty string, so positions in the list stay
        // equal to entry indices.
        names.emplace_back(name ? name : "");
    }
    return names;
}

std::string ExtractAll(const fs::path& archive, const fs::path& folder, const WriteFn& write) {
    const UniqueFd dir = OpenFolder(folder);
    if (!dir)
        return "Der Ordner '" + folder.string() + "' kann nicht geöffnet werden: " + WriteErrorText(errno);
    return ExtractAllAt(archive, dir.Get(), folder, write);
}

std::string ExtractAllAt(const fs::path& archive, int dir, const fs::path& folder, const WriteFn& write) {
    std::string error;
    ZipPtr z = OpenRead(archive, &error);
    if (!z) return error;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    // Every name is checked before the first byte is written.
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto idx = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(z.get(), idx, ZIP_FL_ENC_GUESS);
        if (!name || !IsSafeEntryName(name))
            return "Das Archiv enthält einen unzulässigen Dateinamen: " + std::string(name ? name : "");
        // Entries without Unix attributes count as type 0 and are let through. Otherwise only
        // regular files and folders pass, so links, devices and FIFOs stop extraction before
        // anything is written.
        const unsigned type = UnixFileType(z.get(), idx);
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return "Das Archiv enthält eine Verknüpfung oder Sonderdatei: " + std::string(name);
    }
    // A write function returns 0 or an errno; PlainWrite is used when the caller gives none.
    const WriteFn& put = write ? write : WriteFn(PlainWrite);
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto idx = static_cast<zip_uint64_t>(i);
        const std::string name = zip_get_name(z.get(), idx, ZIP_FL_ENC_GUESS);
        const fs::path target = folder / fs::path(name);
        // Down the entry's folders from dir, each opened without following a link.
        std::vector<std::string> parts;
        // Empty and "." parts are dropped; ".." cannot occur, since every name passed
        // IsSafeEntryName above.
        for (const auto& part : fs::path(name))
            if (!part.empty() && part != ".") parts.push_back(part.string());
        // Names are non-empty after the first pass. A trailing '/' marks a folder entry whose
        // parts are all folders. Example: "a/b/c.txt" opens a and b and creates c.txt, while
        // "a/b/" only opens a and b.
        const bool isFolder = name.back() == '/';
        std::string file;
        if (!isFolder && !parts.empty()) {
            file = parts.back();
            parts.pop_back();
        }
        UniqueFd sub;
        int at = dir;
        fs::path here = folder;
        // A link met on the way is named as such: nothing is written through it.
        auto linkAt = [&](const std::string& part) {
            const auto st = EntryAt(at, part);
            return st && S_ISLNK(st->st_mode);
        };
        for (const auto& part : parts) {
            here /= part;
            // Each folder is opened relative to the previous one through at, so no step resolves
            // the path from folder again.
            sub = OpenFolderAt(at, part, true);
            if (!sub) {
                // errno is saved before linkAt, whose lookup may change it; a link in the way gets
                // its own message instead of the open error.
                const int err = errno;
                if (linkAt(part)) return LinkText(here);
                return "Der Ordner '" + here.string() +
                       "' kann nicht angelegt werden: " + WriteErrorText(err);
            }
            at = sub.Get();
        }
        // A folder entry is done once its folders exist.
        if (isFolder || file.empty()) continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), idx, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return "Die Datei '" + name +
                   "' kann nicht gelesen werden: " + ZipFehlerText(zip_get_error(z.get()));
        zip_file_t* zf = zip_fopen_index(z.get(), idx, 0);
        if (!zf)
            return "Die Datei '" + name +
                   "' kann nicht gelesen werden: " + ZipFehlerText(zip_get_error(z.get()));
        // Release hands over the raw descriptor, so each path below must close fd itself.
        const int fd = CreateFileAt(at, file, 0666).Release();
        if (fd < 0) {
            const int err = errno;
            zip_fclose(zf);
            if (linkAt(file)) return LinkText(target);
            return "Die Datei '" + target.string() +
                   "' kann nicht geschrieben werden: " + WriteErrorText(err);
        }
        char buf[65536];
        zip_int64_t got = 0;
        int writeErr = 0;
        // No more than the archive states (the free space was checked against that): one byte more shows
        // an entry longer than stated, which is refused before it fills the disk.
        std::uint64_t rest = st.size;
        bool zuLang = false;
        while (writeErr == 0 &&
               (got = zip_fread(
                    zf, buf, static_cast<zip_uint64_t>(std::min<std::uint64_t>(sizeof buf, rest + 1)))) > 0) {
            if (static_cast<std::uint64_t>(got) > rest) {
                zuLang = true;
                break;
            }
            writeErr = put(fd, buf, static_cast<size_t>(got));
            rest -= static_cast<std::uint64_t>(got);
        }
        // zip_fread reports a CRC mismatch at the end of the entry as -1.
        const std::string readErr = zuLang                      ? "Sie ist länger, als das Archiv angibt."
                                    : writeErr == 0 && got != 0 ? ZipFehlerText(zip_file_get_error(zf))
                                                                : std::string();
        zip_fclose(zf);
        // A full disk may show only when the data reaches it.
        if (writeErr == 0 && ::fsync(fd) != 0 && errno != EINVAL) writeErr = errno;
        // A close that fails with EINTR is not counted as a failure.
        if (::close(fd) != 0 && writeErr == 0 && errno != EINTR) writeErr = errno;
        // Write errors are reported before a damaged entry.
        if (writeErr != 0)
            return "Die Datei '" + target.string() +
                   "' kann nicht geschrieben werden: " + WriteErrorText(writeErr);
        if (!readErr.empty()) return "Die Datei '" + name + "' im Archiv ist beschädigt: " + readErr;
    }
    // Empty string: every entry was extracted.
    return {};
}

} // namespace velu::archive
