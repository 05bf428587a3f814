/*
 * Moves the settings tree between memory and disk. Loading passes a checked input stream to
 * LoadFromStream; saving builds the whole text in memory before touching the disk, resolves links,
 * then writes, flushes and renames a temporary file. Both turn running out of memory into false.
 */
#include "controls/base/TRegEx.h"

#include "controls/base/TRegularFileIn.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file a save replaces: the name itself, or the file a chain of links at it ends in (which
// need not exist yet).
std::string FinalTarget(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        // lstat looks at the link itself, where stat would follow it. A missing file ends the walk
        // too, so its name is returned for creation.
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        ssize_t n = readlink(path.c_str(), link.data(), link.size());
        // A result that fills the buffer may be cut short, so it is not followed.
        if (n <= 0 || size_t(n) >= link.size()) return path;
        link.resize(size_t(n));
        if (link[0] == '/') {
            path = link;
        } else {
            // A relative link counts from its own folder: "/a/cfg" pointing to "b/x" gives
            // "/a/b/x".
            size_t slash = path.find_last_of('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
        }
    }
    return path;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        // write may take only part of the text, so the loop goes on from where it stopped.
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= size_t(n);
    }
    return true;
}

} // namespace

bool TRegEx::LoadFromFile(const std::string& name, bool createNew) {
    try {
        TRegularFileIn file(name.empty() ? FileName : name);
        if (!file.IsOpen()) return false;
        bool loaded = LoadFromStream(file, createNew);
        // A read error looks like the end of the file to the parser, so it is asked for
        // separately.
        return loaded && !file.ReadFailed();
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

bool TRegEx::SaveToFile(const std::string& name, int index) {
    const std::string given = name.empty() ? FileName : name;
    if (given.empty()) return false;
    try {
        std::ostringstream text;
        if (!SaveToStream(index, text, false)) return false;

        const std::string target = FinalTarget(given);
        struct stat old {};
        // A new file gets what an ordinary creation would give it; a replaced one keeps its mode.
        mode_t mode = 0;
        if (stat(target.c_str(), &old) == 0) {
            if (!S_ISREG(old.st_mode)) return false;
            mode = old.st_mode & 07777;
        } else {
            // The mask can be read only by setting it, hence the second call; 022 gives mode 0644.
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        std::string temporary = target + ".XXXXXX";
        int fd = mkostemp(temporary.data(), O_CLOEXEC); // O_EXCL: never an existing file or link
        if (fd < 0) return false;
        bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, text.str()) && fsync(fd) == 0;
        // close comes first in the condition so that it runs even after a failed write.
        ok = close(fd) == 0 && ok;
        if (!ok || rename(temporary.c_str(), target.c_str()) != 0) {
            unlink(temporary.c_str());
            return false;
        }
        // The rename itself reaches the disk with its folder.
        int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // The new file is already in place, so a failure here does not change the result.
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
