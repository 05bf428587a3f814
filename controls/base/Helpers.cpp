/*
 * Holds independent helpers for dates, display text, the version and file copying, with no state
 * shared between them. The version numbers come from build macros, and without the major number
 * compilation stops.
 */
#include "controls/base/Helpers.h"

#include "controls/base/TRegularFileIn.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#ifndef GARAGIO_VERSION_MAJOR
#error "the build passes the program's version"
#endif

TDateTime SafeStrToDate(const std::string& text, TDateTime defaultValue) {
    TDateTime result;
    return TryStrToDate(text, result) ? result : defaultValue;
}

std::string StripAmpersands(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '&') out += c;
    return out;
}

TVersionText GetVersionText() {
    TVersionText v;
    v.Version = std::to_string(GARAGIO_VERSION_MAJOR) + "." + std::to_string(GARAGIO_VERSION_MINOR);
    v.Build = std::to_string(GARAGIO_VERSION_PATCH) + "." + std::to_string(GARAGIO_VERSION_TWEAK);
    v.Flags = GARAGIO_VERSION_FLAGS;
    // Bit 2 of the flags selects the pre-release wording.
    v.Text = "Version " + v.Version + " " + ((v.Flags & 2) ? "b" : "release") + " ( build " + v.Build + " )";
    return v;
}

std::string FormatLongDate(TDateTime date) {
    static const char* const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    int y, m, d;
    DecodeDate(date, y, m, d);
    // The month table counts from zero, so month 3 takes entry 2.
    return std::to_string(d) + " " + months[m - 1] + " " + std::to_string(y) + " г";
}

bool CopyFileSafe(const std::string& source, const std::string& target) {
    // The source must be a readable ordinary file before the target is touched: the target is
    // often the one backup slot there is.
    TRegularFileIn in(source);
    if (!in.IsOpen()) return false;
    std::error_code ec;
    // The link itself is examined, not what it points to, so a link to a folder is not taken for a
    // folder and gets replaced.
    const auto status = std::filesystem::symlink_status(target, ec);
    if (std::filesystem::is_directory(status)) return false; // a folder in its place stays
    std::filesystem::remove(target, ec);
    const auto folder = std::filesystem::path(target).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return false;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    char block[1024];
    while (true) {
        in.read(block, sizeof block);
        std::streamsize n = in.gcount();
        // A short block can mean end of file or a read error; this check keeps a truncated copy
        // from passing as complete.
        if (in.ReadFailed()) return false;
        if (!out.write(block, n)) return false;
        // A source of exactly 2048 bytes takes a third pass that reads and writes nothing, then
        // ends here.
        if (n < static_cast<std::streamsize>(sizeof block)) break;
    }
    // Closing flushes the buffered rest, so a late write error shows up only in the test after it.
    out.close();
    return !out.fail();
}
