#pragma once
// A one-way message channel between two processes of the same user on this machine.
//
// The server side publishes a shared block named after FileMap whose header holds the address
// of the server's local socket and MaxSize, followed by room for one message; it listens on that
// socket. Block and socket live in a folder that only this user can reach (the session's runtime
// folder, else a private folder of the user's in /tmp), so another user can neither read them nor
// take their names first. The client side opens the block by name, copies a message into it
// and announces the length over the socket; Send returns once the server has handled the message,
// so the block is never overwritten while the server reads it. Both ends check that the peer
// runs as the same user. Several clients writing at the same moment are not coordinated.
//
// A failure to open leaves the channel inactive without an error; so does a client whose server
// went away (its next Send returns -1). Changing Server, FileMap or MaxSize on an active channel
// closes it, changes the value and opens it again.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class THWNDConnect {
public:
    using THWNDConnectOnRecv = std::function<void(THWNDConnect* oSender, const void* pData, int iLen)>;

    // Header of the block: the server's socket path (zero-terminated), then MaxSize.
    static constexpr int SocketPathSize = 108;
    static constexpr int HeaderSize = SocketPathSize + 4;

    THWNDConnect();
    ~THWNDConnect();
    THWNDConnect(const THWNDConnect&) = delete;
    THWNDConnect& operator=(const THWNDConnect&) = delete;

    bool Server() const { return FServer; }
    void SetServer(bool value);
    const std::string& FileMap() const { return FFileMap; }
    void SetFileMap(const std::string& value);
    // The largest message in bytes; set on the server side, taken from the block on the client.
    int MaxSize() const { return FMaxSize; }
    void SetMaxSize(int value);
    bool Active() const { return FActive; }
    void SetActive(bool value);

    // Server side: a message arrived; pData points into the block, iLen bytes long.
    THWNDConnectOnRecv OnServerRecv;

    // Client side: the number of bytes sent (the length cut to MaxSize, at least 0), or -1.
    int Send(const void* data, int length);

    // Server side: the listening socket, for an event loop to watch; -1 when inactive.
    int ListenHandle() const { return FListen; }
    // Server side: accepts new clients and handles the messages that arrived, waiting at most
    // timeoutMs (-1: no limit) for something to happen. Returns the number of messages handled.
    int ProcessMessages(int timeoutMs);

    // The folder of the blocks and server sockets of this user: $XDG_RUNTIME_DIR when it is the
    // user's own and closed to others, else the first folder "garagio-<uid>-*" in /tmp that is;
    // with `create`, such a folder is made when there is none. Empty when there is none.
    static std::string PrivateFolder(bool create);
    // The file of the block of a channel name, in the private folder.
    static std::string BlockPath(const std::string& fileMap, bool create = false);

private:
    bool OpenServer();
    bool OpenClient();
    void Close();
    void HandleClient(size_t index, int& handled);
    void Reopen(const std::function<void()>& change);

    bool FServer = false;
    std::string FFileMap = "HWNDConnect";
    int FMaxSize = 1024;
    bool FActive = false;

    int FShm = -1;            // the block's descriptor
    uint8_t* FView = nullptr; // the block, mapped whole
    size_t FViewSize = 0;
    int FListen = -1;          // server: the listening socket
    std::string FSocketPath;   // server: own socket; client: the server's
    std::vector<int> FClients; // server: connected clients
    int FPeer = -1;            // client: the connection to the server
};
