/*
 * Passes messages between processes through a mapped file and uses a Unix stream socket only to
 * announce a length and return a one-byte reply. SetActive opens the server or the client end;
 * both openers stop at the first failure and leave the release of what they acquired to Close.
 * Send blocks until HandleClient, reached through ProcessMessages, has run the callback and
 * replied, so the server has to keep calling ProcessMessages.
 */
#include "dataaccess/THWNDConnect.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A reply longer than this means the server is stuck; the client gives the channel up.
constexpr int ReplyTimeoutMs = 5000;

std::atomic<int> SocketCounter{0};

// The kernel supplies the peer's user id, and a peer whose credentials cannot be read is refused.
bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == geteuid();
}

// The block must belong to this user and be closed to everyone else.
bool BlockIsPrivate(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// A stream may deliver the data in pieces, hence the loop. End of stream, an error and an expired
// receive time-out all give false.
bool ReadAll(int fd, void* buffer, size_t size) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, size_t size) {
    auto* p = static_cast<const uint8_t*>(buffer);
    while (size > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer return an error; otherwise SIGPIPE would by
        // default end the process.
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

THWNDConnect::THWNDConnect() = default;

THWNDConnect::~THWNDConnect() { Close(); }

std::string THWNDConnect::PrivateFolder(bool create) {
    const uid_t uid = geteuid();
    auto isPrivate = [&](const std::string& path, bool followLink) {
        struct stat st {};
        int rc = followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
        // A permission bit for group or others disqualifies the folder: 0700 & 077 is 0, but 0750
        // & 077 is 050. Under lstat a symbolic link fails the directory test.
        return rc == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
    };
    if (const char* dir = getenv("XDG_RUNTIME_DIR"); dir && *dir == '/' && isPrivate(dir, true)) return dir;
    const std::string prefix = "garagio-" + std::to_string(uid) + "-";
    // The first by name of the folders that are ours alone; a folder of that name that someone
    // else made, or that is open to others, is passed over.
    auto find = [&]() -> std::string {
        std::vector<std::string> names;
        if (DIR* tmp = opendir("/tmp")) {
            while (dirent* entry = readdir(tmp))
                if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) names.emplace_back(entry->d_name);
            closedir(tmp);
        }
        // readdir gives no fixed order; sorting makes client and server choose the same folder
        // when several qualify.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            if (isPrivate("/tmp/" + name, false)) return "/tmp/" + name;
        return {};
    };
    std::string found = find();
    if (!found.empty() || !create) return found;
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    return find(); // two servers starting at once agree on the first
}

std::string THWNDConnect::BlockPath(const std::string& fileMap, bool create) {
    std::string folder = PrivateFolder(create);
    if (folder.empty()) return {};
    std::string name;
    for (char c : fileMap) name += c == '/' ? '_' : c;
    return folder + "/" + name + ".block";
}

// If opening again fails, the new value stays and the channel is left inactive.
void THWNDConnect::Reopen(const std::function<void()>& change) {
    bool wasActive = FActive;
    if (wasActive) SetActive(false);
    change();
    if (wasActive) SetActive(true);
}

void THWNDConnect::SetServer(bool value) {
    if (value != FServer) Reopen([&] { FServer = value; });
}

void THWNDConnect::SetFileMap(const std::string& value) {
    if (value != FFileMap) Reopen([&] { FFileMap = value; });
}

void THWNDConnect::SetMaxSize(int value) {
    if (!FServer || value == FMaxSize || value < 0) return;
    Reopen([&] { FMaxSize = value; });
}

void THWNDConnect::SetActive(bool value) {
    if (value == FActive) return;
    if (!value) {
        Close();
        return;
    }
    FActive = FServer ? OpenServer() : OpenClient();
    if (!FActive) Close();
}

bool THWNDConnect::OpenServer() {
    const std::string block = BlockPath(FFileMap, true);
    if (block.empty()) return false;
    // Dropping 6 characters removes ".block"; for channel HWNDConnect, process 4321 and the first
    // socket the name becomes HWNDConnect-4321-1.sock.
    const std::string path = block.substr(0, block.size() - 6) + "-" + std::to_string(getpid()) + "-" +
                             std::to_string(++SocketCounter) + ".sock";
    // Equality is refused too, because the terminating zero needs a byte in both places.
    if (path.size() >= SocketPathSize || path.size() >= sizeof(sockaddr_un::sun_path)) return false;

    FListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListen < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    unlink(path.c_str());
    // bind creates the socket file under this mask, so group and others get no access to it at any
    // moment.
    mode_t old = umask(077);
    int bound = bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    umask(old);
    if (bound != 0) return false;
    // Set only after bind succeeded, since Close unlinks this path and must remove only a socket
    // file made here.
    FSocketPath = path;
    if (listen(FListen, 16) != 0) return false;

    FShm = open(block.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (FShm < 0 || !BlockIsPrivate(FShm)) return false;
    FViewSize = size_t(HeaderSize) + size_t(FMaxSize);
    if (ftruncate(FShm, off_t(FViewSize)) != 0) return false;
    void* view = mmap(nullptr, FViewSize, PROT_READ | PROT_WRITE, MAP_SHARED, FShm, 0);
    if (view == MAP_FAILED) return false;
    FView = static_cast<uint8_t*>(view);
    std::memset(FView, 0, HeaderSize);
    // The address is published only now that the socket is listening, so a client that reads it
    // can connect.
    std::memcpy(FView, path.c_str(), path.size() + 1);
    int32_t size = FMaxSize;
    std::memcpy(FView + SocketPathSize, &size, 4);
    return true;
}

bool THWNDConnect::OpenClient() {
    const std::string block = BlockPath(FFileMap);
    if (block.empty()) return false;
    FShm = open(block.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (FShm < 0 || !BlockIsPrivate(FShm)) return false;
    struct stat st {};
    if (fstat(FShm, &st) != 0 || st.st_size < HeaderSize) return false;
    FViewSize = size_t(st.st_size);
    void* view = mmap(nullptr, FViewSize, PROT_READ | PROT_WRITE, MAP_SHARED, FShm, 0);
    if (view == MAP_FAILED) return false;
    FView = static_cast<uint8_t*>(view);

    int32_t size = 0;
    std::memcpy(&size, FView + SocketPathSize, 4);
    // Send copies up to FMaxSize bytes into the view, so a size beyond the mapped room must be
    // refused. A file of 1136 bytes allows 1136 - 112 = 1024.
    if (size < 0 || size_t(size) > FViewSize - HeaderSize) return false;
    FMaxSize = size;
    const char* path = reinterpret_cast<const char*>(FView);
    size_t pathLen = strnlen(path, SocketPathSize);
    if (pathLen == 0 || pathLen >= SocketPathSize || pathLen >= sizeof(sockaddr_un::sun_path)) return false;
    FSocketPath.assign(path, pathLen);

    FPeer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FPeer < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, FSocketPath.c_str(), pathLen + 1);
    if (connect(FPeer, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
    if (!PeerIsSameUser(FPeer)) return false;
    timeval tv{ReplyTimeoutMs / 1000, (ReplyTimeoutMs % 1000) * 1000};
    // Without the time-out a server that stops answering would hang every statement: no channel.
    return setsockopt(FPeer, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

void THWNDConnect::Close() {
    // This reads the mapped header, so it must come before munmap. If another server has taken the
    // block over, the header holds that server's path and the file stays.
    if (FServer && FView && FSocketPath == reinterpret_cast<const char*>(FView)) {
        // The block still announces this server: take it away so clients stop finding it.
        unlink(BlockPath(FFileMap).c_str());
    }
    if (FView) munmap(FView, FViewSize);
    FView = nullptr;
    FViewSize = 0;
    if (FShm >= 0) close(FShm);
    FShm = -1;
    for (int fd : FClients) close(fd);
    FClients.clear();
    if (FPeer >= 0) close(FPeer);
    FPeer = -1;
    // A client has no listening socket, so it leaves the server's socket file alone although
    // FSocketPath names it.
    if (FListen >= 0) {
        close(FListen);
        if (!FSocketPath.empty()) unlink(FSocketPath.c_str());
    }
    FListen = -1;
    FSocketPath.clear();
    FActive = false;
}

int THWNDConnect::Send(const void* data, int length) {
    if (!FActive || FServer) return -1;
    if (length < 0) length = 0;
    // With MaxSize 1024, a message of 2000 bytes is cut to its first 1024 and 1024 is returned.
    // Length 0 is still announced.
    if (length > FMaxSize) length = FMaxSize;
    if (length > 0) std::memcpy(FView + HeaderSize, data, size_t(length));
    int32_t announced = length;
    uint8_t reply = 0;
    if (!WriteAll(FPeer, &announced, 4) || !ReadAll(FPeer, &reply, 1)) {
        // A reply arriving after the time-out would pass for the answer to the next message, so
        // the connection is given up.
        Close();
        return -1;
    }
    return length;
}

void THWNDConnect::HandleClient(size_t index, int& handled) {
    int fd = FClients[index];
    int32_t length = 0;
    if (!ReadAll(fd, &length, 4)) {
        close(fd);
        FClients.erase(FClients.begin() + long(index));
        return;
    }
    if (length < 0) length = 0;
    // The callback reads this many bytes from the block, so the announced length is held to the
    // mapped room.
    if (length > FMaxSize) length = FMaxSize;
    if (OnServerRecv) OnServerRecv(this, FView + HeaderSize, length);
    ++handled;
    uint8_t reply = 1;
    // Sent only after the callback returns, because it frees the client to overwrite the block.
    // Send ignores the byte's value.
    WriteAll(fd, &reply, 1);
}

int THWNDConnect::ProcessMessages(int timeoutMs) {
    if (!FActive || !FServer) return 0;
    std::vector<pollfd> fds;
    fds.push_back({FListen, POLLIN, 0});
    // fds[i] belongs to FClients[i - 1], as the listening socket takes entry 0.
    for (int fd : FClients) fds.push_back({fd, POLLIN, 0});
    int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready <= 0) return 0;

    int handled = 0;
    // Clients first, from the last, so that removing one keeps the other indexes valid.
    for (size_t i = fds.size() - 1; i >= 1; --i) {
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) HandleClient(i - 1, handled);
    }
    // Accepting last keeps FClients in step with fds during the loop; a new client is first polled
    // on the next call.
    if (fds[0].revents & POLLIN) {
        int fd = accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            if (PeerIsSameUser(fd)) {
                FClients.push_back(fd);
            } else {
                close(fd);
            }
        }
    }
    return handled;
}
