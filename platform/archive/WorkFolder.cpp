#include "platform/archive/WorkFolder.h"

#include "platform/archive/SystemFehler.h"

#include <map>
#include <vector>

namespace velu::archive {

namespace fs = std::filesystem;

std::unique_ptr<WorkFolder> WorkFolder::Create(const fs::path& parent, const std::string& prefix,
                                               std::string* error) {
    auto lock = WorkLock::TakeNew(parent, prefix, error);
    if (!lock) return nullptr;
    const fs::path path = lock->Item();
    std::error_code ec;
    if (!fs::create_directory(path, ec)) {
        if (error)
            *error = "Der Ordner '" + path.string() + "' kann nicht angelegt werden: " +
                     (ec ? SystemFehlerText(ec.value()) : std::string("er ist schon vorhanden"));
        return nullptr;
    }
    fs::permissions(path, fs::perms::owner_all, ec);
    return std::unique_ptr<WorkFolder>(new WorkFolder(std::move(lock), path));
}

WorkFolder::~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void RemoveAbandonedWork(const fs::path& parent, const std::string& prefix) {
    // Every name belongs to the work whose marker its name begins with (a backup's check marker owns the
    // archive it writes, and libzip's temporary file of that): it goes only while that marker is free.
    std::error_code ec;
    std::map<fs::path, std::vector<fs::path>> work;
    for (auto it = fs::directory_iterator(parent, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->path().filename().string().rfind(prefix, 0) == 0)
            work[OwnerMarker(it->path(), prefix)].push_back(it->path());
    // A marker that can be taken belongs to no running process; dropping the lock removes the marker.
    for (const auto& [marker, items] : work)
        if (const auto lock = WorkLock::Take(marker))
            for (const auto& item : items)
                if (item != marker) fs::remove_all(item, ec);
}

} // namespace velu::archive
