#pragma once
// An input stream over a file that must be an ordinary file. A folder, a FIFO, a device or a
// link to one of them is refused at once, without blocking on it, as if no file were there; so
// is a file that cannot be opened. Read errors end the stream and are reported by ReadFailed.

#include <istream>
#include <streambuf>
#include <string>

class TRegularFileIn : public std::istream {
public:
    explicit TRegularFileIn(const std::string& path);
    ~TRegularFileIn() override;
    TRegularFileIn(const TRegularFileIn&) = delete;
    TRegularFileIn& operator=(const TRegularFileIn&) = delete;

    bool IsOpen() const { return FBuffer.Fd >= 0; }
    bool ReadFailed() const { return FBuffer.Failed; }

private:
    class TBuffer : public std::streambuf {
    public:
        int Fd = -1;
        bool Failed = false;

    protected:
        int_type underflow() override;

    private:
        char FData[64 * 1024];
    };

    TBuffer FBuffer;
};
