#include "controls/SingleInstance.h"

#include "controls/WindowHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const MarkerClass = "KWT_CheckAppAlreadyRunning";

// The marker name made safe for a file name: letters, digits, "-" and "_" stay, the rest as %XX.
std::string EncodeMarker(const std::string& marker) {
    std::string out;
    for (unsigned char c : marker) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string MarkerPrefix(const std::string& marker) {
    return std::string(MarkerClass) + "." + std::to_string(getuid()) + "." + EncodeMarker(marker) + ".";
}

// An open descriptor that is closed with its owner.
class TFd {
public:
    explicit TFd(int fd = -1) : Fd(fd) {}
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    TFd(TFd&& other) noexcept : Fd(other.Fd) { other.Fd = -1; }
    ~TFd() {
        if (Fd >= 0) close(Fd);
    }
    int Get() const { return Fd; }

private:
    int Fd;
};

// The markers this process owns, removed when the process ends normally.
class TOwnMarkers {
public:
    ~TOwnMarkers() {
        for (auto& [name, marker] : Markers) unlink(marker.Path.c_str());
    }
    bool Has(const std::string& name) const { return Markers.count(name) != 0; }
    void Add(const std::string& name, std::string path, TFd fd) {
        Markers.emplace(name, TMarker{std::move(path), std::move(fd)});
    }

private:
    struct TMarker {
        std::string Path;
        TFd Fd;
    };
    std::map<std::string, TMarker> Markers;
};

TOwnMarkers& OwnMarkers() {
    static TOwnMarkers markers;
    return markers;
}

// True when a copy that is still alive owns a marker of this name; stale markers are removed.
bool OtherCopyRunning(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) continue;
        TFd fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.Get() < 0) continue;
        if (flock(fd.Get(), LOCK_SH | LOCK_NB) == 0)
            unlink(path.c_str()); // nobody holds it: the copy that made it is gone
        else found = true;
    }
    closedir(dir);
    return found;
}

// Makes this process's marker: written under a temporary name, locked, then renamed into place, so
// that no other copy ever sees it unlocked.
bool CreateMarker(const std::string& folder, const std::string& prefix, const std::string& name) {
    const std::string pid = std::to_string(getpid());
    const std::string temp = folder + "/." + prefix + pid + ".new";
    const std::string path = folder + "/" + prefix + pid;
    unlink(temp.c_str());
    TFd fd(open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0) return false;
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    OwnMarkers().Add(name, path, std::move(fd));
    return true;
}

} // namespace

std::string SingleInstanceMarkerFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        struct stat st {};
        if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && access(runtime, W_OK) == 0) return runtime;
    }
    return "/tmp";
}

bool CheckSingleInstance(const std::string& marker) {
    if (OwnMarkers().Has(marker)) return true;
    const std::string folder = SingleInstanceMarkerFolder();
    const std::string prefix = MarkerPrefix(marker);
    if (OtherCopyRunning(folder, prefix) &&
        ShowMessageBox("По крайней мере одна копия программы уже запущена!\r\nПродолжить запуск еще одной?", "Внимание",
                       MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) == IDNO)
        return false;
    if (!CreateMarker(folder, prefix, marker)) {
        ShowMessageBox("По каким-то причинам не удается создать \"спец\" окно.\r\nОбратитесь к разработчику программы.",
                       "Ошибка", MB_ICONERROR);
        return false;
    }
    return true;
}
