/*
 * Runs a server channel for tests: the constructor opens it and starts a thread that processes
 * messages until the destructor stops it. The receive callback stores each message under the mutex
 * that the reading methods also take, so a test may look at them from its own thread.
 */
#pragma once
// A server side of the monitor channel, served by a thread of its own, keeping every message.

#include "dataaccess/THWNDConnect.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ServedChannel {
public:
    explicit ServedChannel(const std::string& name, int maxSize = 1024) {
        Server.SetServer(true);
        Server.SetFileMap(name);
        Server.SetMaxSize(maxSize);
        // Set before the channel opens, so that no message can arrive without a handler.
        Server.OnServerRecv = [this](THWNDConnect*, const void* data, int len) {
            std::lock_guard<std::mutex> lock(Mutex);
            Messages.emplace_back(static_cast<const char*>(data), size_t(len));
        };
        Server.SetActive(true);
        Thread = std::thread([this] {
            while (!Done) Server.ProcessMessages(20);
        });
    }
    ~ServedChannel() {
        // The thread must have left ProcessMessages() before the channel is closed under it.
        Done = true;
        if (Thread.joinable()) Thread.join();
        Server.SetActive(false);
    }
    std::vector<std::string> Received() {
        std::lock_guard<std::mutex> lock(Mutex);
        return Messages;
    }
    // Gives an empty string both for no message and for an empty one; Count() tells them apart.
    std::string Last() {
        std::lock_guard<std::mutex> lock(Mutex);
        return Messages.empty() ? std::string() : Messages.back();
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(Mutex);
        return Messages.size();
    }

    THWNDConnect Server;

private:
    std::mutex Mutex;
    std::vector<std::string> Messages;
    std::atomic<bool> Done{false};
    std::thread Thread;
};
