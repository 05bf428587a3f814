/*
 * Checks blob streams over a binary and a text column of a single row: reading in pieces, the size
 * limit on writing, gaps filled with zeros, and what closing an untouched write stream does. Every
 * test starts with the dataset open on that row. The writing tests call Edit before they create a
 * stream and never post, so Cancel is enough to bring the stored values back.
 */
#include "DsFixture.h"

#include "dataaccess/TSABlobStream.h"

namespace {

class TSABlobStreamTest : public DsFixture {
protected:
    void SetUp() override {
        DsFixture::SetUp();
        Exec("CREATE TABLE tblDoc (idRec INTEGER PRIMARY KEY, bData LONG BINARY, sText LONG VARCHAR)");
        Exec("INSERT INTO tblDoc (idRec, bData, sText) VALUES (1, NULL, 'Акт приёмки')");
        Ds.SetSaDb(&Db);
        Ds.SetDsType(dsTable);
        Ds.SetTblNames("tblDoc");
        Ds.SetTblKeys("idRec");
        Ds.Open();
    }

    TField& Data() { return Ds.FieldByName("BDATA"); }
    std::string Bytes() { return Data().AsString(); }

    TSaDs Ds;
};

} // namespace

TEST_F(TSABlobStreamTest, ReadingGivesTheValueInPiecesAndNothingForNull) {
    TField& text = Ds.FieldByName("STEXT");
    EXPECT_EQ(text.DataType(), ftMemo);
    auto s = Ds.CreateBlobStream(text, bmRead);
    // Size counts UTF-8 bytes, not characters: ten Cyrillic letters of two bytes each and one
    // blank make 21.
    EXPECT_EQ(s->Size(), int64_t(std::string("Акт приёмки").size()));
    char piece[4];
    EXPECT_EQ(s->Read(piece, 3), 3);
    // A piece may end inside a character: the first letter takes two bytes, so the third byte read
    // is the lead byte of the second letter.
    EXPECT_EQ(std::string(piece, 3), "А\xd0");
    EXPECT_EQ(s->Read(nullptr, 0), s->Size()); // count 0: the length, nothing copied
    s->Seek(-2, soEnd);
    EXPECT_EQ(s->Read(piece, 4), 2);
    EXPECT_EQ(s->Read(piece, 4), 0);

    auto null = Ds.CreateBlobStream(Data(), bmRead);
    EXPECT_EQ(null->Size(), 0);
    EXPECT_EQ(null->Read(piece, 4), 0);
}

TEST_F(TSABlobStreamTest, WritingIsCutToTheFieldSizeAndReportsTheCount) {
    Ds.Edit();
    std::string big(70000, 'b');
    {
        auto s = Ds.CreateBlobStream(Data(), bmWrite);
        // The count returned is the one asked for, 70000, although the field keeps only 65535
        // bytes.
        EXPECT_EQ(s->Write(big.data(), int64_t(big.size())), 70000);
    }
    EXPECT_EQ(Bytes().size(), 65535u);
    Ds.Cancel();
    EXPECT_TRUE(Data().IsNull());
}

TEST_F(TSABlobStreamTest, WritingPastTheEndFillsTheGapWithZeros) {
    Ds.Edit();
    auto s = Ds.CreateBlobStream(Data(), bmReadWrite);
    s->Seek(20, soBeginning);
    EXPECT_EQ(s->Write("0123456789", 10), 10);
    EXPECT_EQ(Bytes(), std::string(20, '\0') + "0123456789");
    s->Seek(0, soBeginning);
    EXPECT_EQ(s->Write("xy", 2), 2);
    EXPECT_EQ(Bytes(), "xy"); // at position 0 the value is replaced
    EXPECT_EQ(s->Write("z", 1), 1);
    EXPECT_EQ(Bytes(), "xyz");
    s->SetSize(99);
    EXPECT_EQ(s->Seek(0, soEnd), 99);
}

TEST_F(TSABlobStreamTest, AWriteStreamClosedWithoutWritingLeavesNull) {
    Ds.Edit();
    Ds.FieldByName("STEXT").SetAsString("старое");
    int changes = 0;
    Ds.FieldByName("STEXT").OnChange = [&](TField&) { ++changes; };
    {
        auto s = Ds.CreateBlobStream(Ds.FieldByName("STEXT"), bmWrite);
        // A bmWrite stream starts empty even though the field holds a text.
        EXPECT_EQ(s->Size(), 0);
    }
    EXPECT_TRUE(Ds.FieldByName("STEXT").IsNull());
    EXPECT_EQ(changes, 0);
    {
        auto s = Ds.CreateBlobStream(Ds.FieldByName("STEXT"), bmWrite);
        // Five Cyrillic letters of two bytes make the count of 10.
        s->Write("новое", 10);
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Ds.FieldByName("STEXT").AsString(), "новое");
    Ds.Cancel();
    EXPECT_EQ(Ds.FieldByName("STEXT").AsString(), "Акт приёмки");
}
