/*
 * Checks the small shared helpers: number, bit and text tests, dates, the version text, exceptions
 * that carry a cause, and file copying. The tests are independent of each other, and those that
 * copy files do so in temporary folders of their own.
 */
#include "controls/base/Helpers.h"
#include "controls/base/CVException.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

TEST(HelpersTest, SmallHelpers) {
    EXPECT_EQ(IMin(3, -2), -2);
    EXPECT_EQ(IMax(3, -2), 3);
    EXPECT_TRUE(BitIsSet(0x80000001u, 31));
    EXPECT_TRUE(BitIsSet(0x80000001u, 0));
    EXPECT_FALSE(BitIsSet(0x80000001u, 1));
    // Bit 32 lies outside a 32-bit value. Shifting by that much is undefined in C++, so the index
    // has to be checked before the shift.
    EXPECT_FALSE(BitIsSet(0xFFFFFFFFu, 32));
    EXPECT_FALSE(TextIsTrue(""));
    EXPECT_FALSE(TextIsTrue("0"));
    EXPECT_TRUE(TextIsTrue("1"));
    // Only the empty text and exactly "0" are false; the text is not read as a number.
    EXPECT_TRUE(TextIsTrue("00"));
    EXPECT_EQ(StripAmpersands("&Отмена"), "Отмена");
    // A doubled ampersand is not kept as a single one: all three go.
    EXPECT_EQ(StripAmpersands("&&a&"), "a");

    auto owned = std::make_unique<int>(5);
    FreeAndClear(owned);
    EXPECT_EQ(owned, nullptr);
}

// Text is read as day, month, year. 31.02.2005 has the right form but is no real day, so the
// second argument comes back, as it does for a word.
TEST(HelpersTest, DatesInWordsAndFromText) {
    EXPECT_EQ(FormatLongDate(EncodeDate(2005, 3, 5)), "5 марта 2005 г");
    EXPECT_EQ(FormatLongDate(EncodeDate(2026, 12, 31)), "31 декабря 2026 г");
    EXPECT_EQ(SafeStrToDate("05.03.2005", 1), EncodeDate(2005, 3, 5));
    EXPECT_EQ(SafeStrToDate("31.02.2005", 1), 1);
    EXPECT_EQ(SafeStrToDate("вчера", 2), 2);
}

// The expected numbers are written out, so a change of version or build number must be made here
// too.
TEST(HelpersTest, VersionComesFromTheBuild) {
    TVersionText v = GetVersionText();
    EXPECT_EQ(v.Version, "4.0");
    EXPECT_EQ(v.Build, "0.0");
    EXPECT_EQ(v.Text, "Version 4.0 release ( build 0.0 )");
}

TEST(HelpersTest, ExceptionsCarryTheirCause) {
    CVException plain("Ошибка");
    EXPECT_EQ(plain.InnerMessage(), "");
    try {
        try {
            throw std::runtime_error("нет файла");
        } catch (...) {
            // The cause has to be taken inside the handler, where current_exception() still refers
            // to the runtime_error. Its text then comes from InnerMessage(), while what() keeps
            // the outer one.
            throw CVException("Не удалось открыть", std::current_exception());
        }
    } catch (const CVException& e) {
        EXPECT_STREQ(e.what(), "Не удалось открыть");
        EXPECT_EQ(e.InnerMessage(), "нет файла");
    }
}

TEST(HelpersTest, CopiesFilesOfEverySizeIntoNewFolders) {
    TempDir dir;
    // The sizes lie just below, at and above 1024 to show a lost or repeated tail in a copy made
    // by blocks; size 0 must still produce a file.
    for (size_t size : {0u, 1u, 1023u, 1024u, 1025u, 1000000u}) {
        std::string content(size, '\0');
        // A step of 7 passes through all 256 byte values in 256 bytes, zeros and line ends
        // included, so a copy that treated the content as text would differ.
        for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + size);
        const std::string source = dir / ("src" + std::to_string(size));
        WriteWholeFile(source, content);
        // None of these folders exists yet for the given size; the copy has to create them.
        const std::string target = dir / ("new/deeper/" + std::to_string(size) + "/copy");
        ASSERT_TRUE(CopyFileSafe(source, target)) << size;
        EXPECT_EQ(ReadWholeFile(target), content) << size;
    }
    // An existing target is replaced, not appended to.
    WriteWholeFile(dir / "short", "ab");
    // The old target is longer than the source: without truncation the result would be ab23456789.
    WriteWholeFile(dir / "long", "0123456789");
    ASSERT_TRUE(CopyFileSafe(dir / "short", dir / "long"));
    EXPECT_EQ(ReadWholeFile(dir / "long"), "ab");

    EXPECT_FALSE(CopyFileSafe(dir / "missing", dir / "x"));
    WriteWholeFile(dir / "blocker", "");
    EXPECT_FALSE(CopyFileSafe(dir / "short", dir / "blocker/sub/x")) << "a file stands where a folder must be";
}

TEST(HelpersTest, CopyFileSafeNeverLosesTheTargetToABadSourceOrRemovesAFolder) {
    TempDir dir;
    WriteWholeFile(dir / "slot", "yesterday's backup");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The slot is read again after each refusal, so the source must be found unusable before the
    // target is touched. The FIFO has no writer, and opening it to read would wait.
    for (const char* source : {"folder", "fifo", "missing"}) {
        EXPECT_FALSE(CopyFileSafe(dir / source, dir / "slot")) << source;
        EXPECT_EQ(ReadWholeFile(dir / "slot"), "yesterday's backup") << source;
    }
    // An empty folder where the copy should go is not removed, and the copy fails.
    std::filesystem::create_directory(dir / "empty");
    // The folder is empty on purpose, since a plain filesystem remove would succeed on it.
    EXPECT_FALSE(CopyFileSafe(dir / "slot", dir / "empty"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "empty"));
}

} // namespace
