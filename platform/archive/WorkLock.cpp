/*
 * Implements work markers as lock files: each marker is opened and locked with an
 * open-file-description write lock, held for the WorkLock's lifetime. The destructor unlinks the
 * marker and then closes it. Take and TakeNew both go through OpenLocked, which retries when the
 * name was replaced between open and lock. TakeNew adds a random name and exclusive creation, so
 * its marker names nothing yet. Notes are the marker file's content, rewritten whole by SetNotes
 * and read back by Notes. OwnerMarker and IsWorkMarker derive names from the same suffix and
 * random length, so cleanup can map items back to markers.
 */
#include "platform/archive/WorkLock.h"

#include "platform/archive/SystemFehler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace velu::archive {

namespace fs = std::filesystem;

namespace {

constexpr const char* Suffix = ".arbeit";
// OwnerMarker uses this count to cut an item's name back to the prefix plus the random part.
constexpr size_t RandomLetters = 6; // of a name TakeNew gives

// Taken means fd is set and locked; Held means a live owner has the lock; Failed means the error
// text was set if asked for. Exists means exclusive creation met an existing name, or the name
// changed under an exclusive open; TakeNew then tries another name.
enum class Outcome { Taken, Held, Failed, Exists };

// Opens (flags) and locks the marker; the inode locked must still be the one the name refers to, or another
// process removed the marker between our open and our lock and we try again.
Outcome OpenLocked(const fs::path& marker, int flags, int* fd, std::string* error) {
    for (;;) {
        // O_NOFOLLOW refuses a link at the marker's name, so the lock never lands on a file
        // elsewhere. O_CLOEXEC keeps programs started through exec from holding the descriptor,
        // and with it the lock.
        const int f = ::open(marker.c_str(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (f < 0) {
            if (errno == EEXIST) return Outcome::Exists;
            if (error)
                *error = "Die Datei '" + marker.string() +
                         "' kann nicht angelegt werden: " + SystemFehlerText(errno);
            return Outcome::Failed;
        }
        struct flock fl {};
        // The zeroed struct gives a zero-length lock from offset 0, which covers the whole file
        // however far it grows. F_OFD_SETLK does not wait: if the lock is held, it fails at once
        // with EAGAIN or EACCES, which is reported as Held.
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(f, F_OFD_SETLK, &fl) != 0) {
            const int err = errno;
            ::close(f);
            if (err == EAGAIN || err == EACCES) return Outcome::Held;
            if (error)
                *error = "Die Datei '" + marker.string() +
                         "' kann nicht gesperrt werden: " + SystemFehlerText(err);
            return Outcome::Failed;
        }
        struct stat mine {
        }, named{};
        // Comparing the inode and device of the open descriptor with what the name points to now
        // detects a marker that its owner unlinked after our open. Locking that orphan would guard
        // nothing.
        if (::fstat(f, &mine) == 0 && ::lstat(marker.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
            mine.st_dev == named.st_dev) {
            *fd = f;
            return Outcome::Taken;
        }
        ::close(f);
        // Under O_EXCL the file was created by us and then replaced, so the name counts as taken
        // and is not retried here.
        if (flags & O_EXCL) return Outcome::Exists;
    }
}

} // namespace

fs::path WorkLock::MarkerOf(const fs::path& target) {
    return fs::path(target.string() + Suffix);
}

bool IsWorkMarker(const fs::path& path) {
    const std::string n = path.filename().string();
    const std::string s(Suffix);
    // The name must be longer than the suffix, so a file named just ".arbeit" is not a marker.
    return n.size() > s.size() && n.compare(n.size() - s.size(), s.size(), s) == 0;
}

fs::path OwnerMarker(const fs::path& item, const std::string& prefix) {
    const std::string n = item.filename().string();
    // Example: prefix "snap" and item "snapAb3xY9.zip" give "snapAb3xY9.arbeit" in the same
    // folder. A name shorter than the prefix plus six letters is kept whole.
    return item.parent_path() / (n.substr(0, std::min(n.size(), prefix.size() + RandomLetters)) + Suffix);
}

std::unique_ptr<WorkLock> WorkLock::Take(const fs::path& marker, std::string* error) {
    int fd = -1;
    if (OpenLocked(marker, O_CREAT, &fd, error) != Outcome::Taken) return nullptr;
    return std::unique_ptr<WorkLock>(new WorkLock(fd, marker));
}

std::unique_ptr<WorkLock> WorkLock::TakeNew(const fs::path& folder, const std::string& prefix,
                                            std::string* error) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device rd;
    // Up to 100 names are tried. A name whose item already exists is skipped, so Item() names a
    // path that was free when checked.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (size_t i = 0; i < RandomLetters; ++i)
            name += letters[rd() % (sizeof letters - 1)];
        const fs::path marker = folder / (name + Suffix);
        std::error_code ec;
        if (fs::exists(folder / name, ec)) continue;
        int fd = -1;
        switch (OpenLocked(marker, O_CREAT | O_EXCL, &fd, error)) {
        case Outcome::Taken:
            return std::unique_ptr<WorkLock>(new WorkLock(fd, marker));
        case Outcome::Failed:
            return nullptr;
        default:
            continue;
        }
    }
    if (error) *error = "Im Ordner '" + folder.string() + "' kann kein Arbeitsname vergeben werden.";
    return nullptr;
}

WorkLock::~WorkLock() {
    // A descriptor of -1 marks a lock given up through Keep, and its marker stays. Otherwise the
    // marker is unlinked before close, so the lock is held until the name is gone.
    if (fd_ < 0) return;
    ::unlink(marker_.c_str());
    ::close(fd_);
}

void WorkLock::Keep(std::unique_ptr<WorkLock> lock) {
    if (!lock) return;
    ::close(lock->fd_);
    // The lock is destroyed when it leaves this function, and the destructor, seeing -1, leaves
    // the marker file where it is.
    lock->fd_ = -1;
}

fs::path WorkLock::Item() const {
    const std::string m = marker_.string();
    return fs::path(m.substr(0, m.size() - std::strlen(Suffix)));
}

bool WorkLock::SetNotes(const std::string& text) {
    // Truncating first means shorter notes leave no tail of the old ones. pwrite at explicit
    // offsets does not depend on the descriptor's file position.
    if (::ftruncate(fd_, 0) != 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The notes reach the disk before the caller goes on with the work they describe.
    return ::fsync(fd_) == 0;
}

std::string WorkLock::Notes() const {
    std::string out;
    char buf[4096];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd_, buf, sizeof buf, at);
        // Reading stops at end of file, on an error, or once more than 65536 bytes have gathered,
        // so the result can exceed that by up to one buffer.
        if (n <= 0 || out.size() > 65536) break;
        out.append(buf, static_cast<size_t>(n));
        at += n;
    }
    return out;
}

} // namespace velu::archive
