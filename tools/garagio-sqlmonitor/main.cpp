// garagio-sqlmonitor [--channel NAME] [--max-size BYTES]
// Serves the statement monitor channel ("KWTSASQLMonitor" unless named) and prints every message
// it receives on a line of its own: "-" and the text of a statement being prepared, "+" and the
// text of one being executed, with its parameter values. Runs until interrupted.

#include "dataaccess/THWNDConnect.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t Stop = 0;

void OnSignal(int) { Stop = 1; }

int Usage() {
    std::fprintf(stderr, "Использование: garagio-sqlmonitor [--channel ИМЯ] [--max-size БАЙТ]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string channel = "KWTSASQLMonitor";
    int maxSize = 65536;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--channel" && i + 1 < argc) {
            channel = argv[++i];
        } else if (arg == "--max-size" && i + 1 < argc) {
            char* end = nullptr;
            long v = std::strtol(argv[++i], &end, 10);
            if (*end || v < 1 || v > 16 * 1024 * 1024) return Usage();
            maxSize = int(v);
        } else {
            return Usage();
        }
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    THWNDConnect server;
    server.SetServer(true);
    server.SetFileMap(channel);
    server.SetMaxSize(maxSize);
    server.OnServerRecv = [](THWNDConnect*, const void* pData, int iLen) {
        const char* text = static_cast<const char*>(pData);
        size_t len = strnlen(text, size_t(iLen));
        std::fwrite(text, 1, len, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    server.SetActive(true);
    if (!server.Active()) {
        std::fprintf(stderr, "Не удалось открыть канал %s\n", channel.c_str());
        return 1;
    }
    while (!Stop) server.ProcessMessages(500);
    return 0;
}
