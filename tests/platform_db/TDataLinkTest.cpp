/*
 * Checks how a dataset keeps its links informed through a TDataSource, and which rows each link
 * sees. The dataset buffers as many records as its largest link asks for, and each link shows a
 * window of its own size that contains the active record. TRecordingLink logs the notifications
 * and reads the window, while TEditBox plays a control bound to one field through TFieldDataLink.
 * Moves, edits and posts on the shared Ds drive both, and the tests compare logs, windows and
 * active positions. Other cases cover disabled controls and the destruction of links, sources and
 * datasets in different orders.
 */
#include "TMemDataSet.h"

#include "db/TDataLink.h"
#include "db/TDataSource.h"
#include "db/TFieldDataLink.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A link that writes down what it hears.
class TRecordingLink : public TDataLink {
public:
    explicit TRecordingLink(int buffers = 1) { SetBufferCount(buffers); }
    std::vector<std::string> Log;
    std::vector<int> Scrolls;
    int Changes = 0;
    std::string PendingName;

    // The sName values of the rows in the link's window, read as a grid paints them.
    std::vector<std::string> Window() {
        std::vector<std::string> names;
        // SetActiveRecord changes the row that field reads come from, so the position is put back
        // afterwards. Otherwise the next read through the dataset would return the last row of the
        // window.
        int saved = ActiveRecord();
        for (int row = 0; row < RecordCount(); ++row) {
            SetActiveRecord(row);
            names.push_back(DataSet()->FieldByName("sName").AsString());
        }
        SetActiveRecord(saved);
        return names;
    }

protected:
    void ActiveChanged() override { Log.push_back(Active() ? "active" : "inactive"); }
    void DataSetChanged() override { ++Changes; }
    void DataSetScrolled(int distance) override {
        Scrolls.push_back(distance);
        TDataLink::DataSetScrolled(distance);
    }
    // A null field is logged as "record " with no name after it.
    void RecordChanged(TField* field) override { Log.push_back("record " + (field ? field->FieldName() : "")); }
    void EditingChanged() override { Log.push_back(Editing() ? "editing" : "not editing"); }
    void UpdateData() override {
        Log.push_back("update");
        // Stands in for a control that still holds typed text: the value goes into the field only
        // when the link is asked for it during a post.
        if (!PendingName.empty()) DataSet()->FieldByName("sName").SetAsString(PendingName);
    }
};

class TDataLinkTest : public ::testing::Test {
protected:
    TDataLinkTest() {
        for (int i = 1; i <= 10; ++i) Ds.AddRow({TVariant(int32_t(i)), TVariant("r" + std::to_string(i))});
    }
    std::string Name() { return Ds.FieldByName("sName").AsString(); }

    // As a fixture member it outlives the local sources and links of a test body, so they detach
    // from a dataset that still exists.
    TMemDataSet Ds{{{"idRec", ftInteger}, {"sName", ftString, 20}}};
};

using Names = std::vector<std::string>;

TEST_F(TDataLinkTest, BuffersFollowTheLargestLink) {
    TDataSource source(&Ds);
    TRecordingLink small(3);
    small.SetDataSource(&source);
    Ds.Open();
    EXPECT_EQ(Ds.Fetches, 3) << "only the buffered records are read";
    EXPECT_EQ(small.RecordCount(), 3);
    {
        TDataSource other(&Ds);
        TRecordingLink big(5);
        big.SetDataSource(&other);
        EXPECT_EQ(big.RecordCount(), 5);
        EXPECT_EQ(big.Window(), (Names{"r1", "r2", "r3", "r4", "r5"}));
        EXPECT_EQ(small.Window(), (Names{"r1", "r2", "r3"}));
        // The five buffers now hold r6 to r10. The small link shows three of them, placed so that
        // the active r10 is its bottom row.
        Ds.Last();
        EXPECT_EQ(big.Window(), (Names{"r6", "r7", "r8", "r9", "r10"}));
        EXPECT_EQ(small.Window(), (Names{"r8", "r9", "r10"}));
    }
    // The big link is gone: three buffers again, the active record among them.
    EXPECT_EQ(small.Window(), (Names{"r8", "r9", "r10"}));
    EXPECT_EQ(Name(), "r10");
    EXPECT_EQ(small.ActiveRecord(), 2);
    small.SetBufferCount(1);
    EXPECT_EQ(small.Window(), (Names{"r10"}));
    // No rows follow r10, so the larger window is filled with earlier ones and the active record
    // moves from row 0 to row 3.
    small.SetBufferCount(4);
    EXPECT_EQ(small.Window(), (Names{"r7", "r8", "r9", "r10"}));
    EXPECT_EQ(small.ActiveRecord(), 3);
}

TEST_F(TDataLinkTest, ShrinkingOneLinkLeavesTheOtherItsRows) {
    for (int i = 11; i <= 40; ++i) Ds.AddRow({TVariant(int32_t(i)), TVariant("r" + std::to_string(i))});
    TDataSource source(&Ds);
    TRecordingLink big(25), small(10);
    big.SetDataSource(&source);
    small.SetDataSource(&source);
    Ds.Open();
    Ds.Last();
    // The active record goes from r40 to r32. That row is already visible in the small window r31
    // to r40, so the window stays put and only its active row changes, to 1.
    Ds.MoveBy(-8);
    Names shown = small.Window();
    ASSERT_EQ(shown.size(), 10u);
    ASSERT_EQ(shown.front(), "r31");
    // The small link now sets the buffer count, 10 instead of 25. The buffers that remain must be
    // the ones it was showing, not just any ten around the active record.
    big.SetBufferCount(1);
    EXPECT_EQ(small.Window(), shown);
    EXPECT_EQ(small.ActiveRecord(), 1);
    EXPECT_EQ(big.Window(), (Names{"r32"}));
    EXPECT_EQ(Name(), "r32");
    // And it scrolls on from there.
    Ds.MoveBy(-5);
    // The window moves only as far as it must: r27 lies above the old top row and becomes the new
    // one.
    EXPECT_EQ(small.Window().front(), "r27");
    Ds.Last();
    EXPECT_EQ(small.Window().back(), "r40");
    EXPECT_EQ(small.RecordCount(), 10);
}

TEST_F(TDataLinkTest, WindowShiftsAsTheActiveRecordMoves) {
    TDataSource source(&Ds);
    TRecordingLink grid(3);
    grid.SetDataSource(&source);
    Ds.Open();
    EXPECT_EQ(grid.Window(), (Names{"r1", "r2", "r3"}));
    Ds.Next();
    Ds.Next();
    EXPECT_EQ(grid.ActiveRecord(), 2);
    // A distance of 0 means that the active record moved inside a window that stayed where it was.
    EXPECT_EQ(grid.Scrolls, (std::vector<int>{0, 0}));
    Ds.Next();
    EXPECT_EQ(grid.Window(), (Names{"r2", "r3", "r4"}));
    EXPECT_EQ(grid.ActiveRecord(), 2);
    EXPECT_EQ(grid.Scrolls.back(), 1);
    // From r4 to r1 is three records, but the window only goes from r2 to r1 at its top, so the
    // reported distance is -1.
    Ds.MoveBy(-3);
    EXPECT_EQ(Name(), "r1");
    EXPECT_EQ(grid.Window(), (Names{"r1", "r2", "r3"}));
    EXPECT_EQ(grid.ActiveRecord(), 0);
    EXPECT_EQ(grid.Scrolls.back(), -1);
    Ds.Last();
    EXPECT_EQ(grid.Window(), (Names{"r8", "r9", "r10"}));
    EXPECT_EQ(grid.ActiveRecord(), 2);
    EXPECT_TRUE(grid.Eof());
    EXPECT_EQ(grid.MoveBy(-1), -1);
    EXPECT_EQ(grid.ActiveRecord(), 1);
    EXPECT_EQ(grid.Changes, 6) << "every move, scroll or jump, reports a dataset change";
}

TEST_F(TDataLinkTest, NotificationsOfStateAndData) {
    TDataSource source(&Ds);
    TRecordingLink link;
    link.SetDataSource(&source);
    int stateChanges = 0;
    source.OnStateChange = [&](TDataSource&) { ++stateChanges; };
    Ds.Open();
    EXPECT_EQ(link.Log, (Names{"active"}));
    link.Log.clear();

    EXPECT_TRUE(link.Edit());
    Ds.FieldByName("sName").SetAsString("x");
    link.PendingName = "from control";
    Ds.Post();
    // The update request comes after the post has begun and before the record is stored, so "from
    // control" replaces "x" in the row. The write made during that request adds no second "record
    // sName" entry.
    EXPECT_EQ(link.Log, (Names{"editing", "record ", "record sName", "update", "not editing"}));
    EXPECT_EQ(Ds.Row(0)[1].AsString(), "from control");
    link.Log.clear();

    Ds.Close();
    EXPECT_EQ(link.Log, (Names{"inactive"}));
    // The four changes are open, edit, post and close.
    EXPECT_EQ(stateChanges, 4);
    EXPECT_EQ(link.RecordCount(), 0);

    link.SetReadOnly(true);
    Ds.Open();
    link.Log.clear();
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(Ds.State(), dsBrowse);
    // Disabling the source makes the link inactive although the dataset itself stays open.
    source.SetEnabled(false);
    EXPECT_EQ(link.Log, (Names{"inactive"}));
}

TEST_F(TDataLinkTest, DisabledControlsHearOneChangeWhenEnabled) {
    TDataSource source(&Ds);
    TRecordingLink link(3);
    link.SetDataSource(&source);
    Ds.Open();
    link.Changes = 0;
    link.Log.clear();
    // The calls nest: two disables need two enables before the links hear anything.
    Ds.DisableControls();
    Ds.DisableControls();
    Ds.Last();
    Ds.Prior();
    Ds.First();
    Ds.Edit();
    Ds.FieldByName("sName").SetAsString("batch");
    Ds.Post();
    // The moves end on r6, five records after r1. The link gets one change for the entire batch,
    // and its three-row window ends with the active r6.
    Ds.MoveBy(5);
    Ds.EnableControls();
    EXPECT_EQ(link.Changes, 0) << "still disabled once";
    EXPECT_EQ(link.Log, Names{});
    Ds.EnableControls();
    EXPECT_EQ(link.Changes, 1);
    EXPECT_TRUE(link.Log.empty());
    EXPECT_EQ(link.Window(), (Names{"r4", "r5", "r6"}));
    EXPECT_EQ(link.ActiveRecord(), 2);
    Ds.EnableControls(); // unbalanced: nothing happens
    EXPECT_EQ(link.Changes, 1);
}

TEST_F(TDataLinkTest, EitherSideMayGoFirst) {
    auto source = std::make_unique<TDataSource>(&Ds);
    auto link = std::make_unique<TRecordingLink>(4);
    link->SetDataSource(source.get());
    Ds.Open();
    link.reset();
    EXPECT_EQ(Ds.Fetches, 4);
    link = std::make_unique<TRecordingLink>(2);
    // The dataset is already open, so attaching reports "active" at once.
    link->SetDataSource(source.get());
    EXPECT_TRUE(link->Active());
    // The source goes while the link still points to it, so it has to clear the link's pointer and
    // tell it that it is inactive.
    source.reset();
    EXPECT_EQ(link->DataSource(), nullptr);
    EXPECT_FALSE(link->Active());
    EXPECT_EQ(link->Log, (Names{"active", "inactive"}));

    auto ds = std::make_unique<TMemDataSet>(std::vector<TMemColumn>{{"sName", ftString, 10}});
    ds->AddRow({TVariant("a")});
    TDataSource second(ds.get());
    link->SetDataSource(&second);
    ds->Open();
    EXPECT_TRUE(link->Active());
    bool closeEvents = false;
    // The same handler is assigned to both events, so either of them would set the flag.
    ds->BeforeClose = ds->AfterClose = [&](TDataSet&) { closeEvents = true; };
    ds.reset();
    EXPECT_EQ(second.DataSet(), nullptr);
    EXPECT_FALSE(link->Active());
    EXPECT_FALSE(closeEvents) << "a dataset being destroyed closes without events";
}

TEST_F(TDataLinkTest, NewRecordsTakeTheirPlaceInTheWindow) {
    TDataSource source(&Ds);
    TRecordingLink grid(3);
    grid.SetDataSource(&source);
    Ds.Open();
    Ds.MoveBy(2);
    // The new record takes the row of the active r3, which drops out of the three-row window until
    // the insert is cancelled.
    Ds.Insert();
    EXPECT_EQ(grid.Window(), (Names{"r1", "r2", ""}));
    EXPECT_EQ(grid.ActiveRecord(), 2);
    Ds.Cancel();
    EXPECT_EQ(grid.Window(), (Names{"r1", "r2", "r3"}));
    EXPECT_EQ(Name(), "r3");

    Ds.Append();
    EXPECT_EQ(grid.Window(), (Names{"r9", "r10", ""}));
    Ds.FieldByName("sName").SetAsString("new");
    Ds.Post();
    EXPECT_EQ(grid.Window(), (Names{"r9", "r10", "new"}));
    EXPECT_EQ(grid.ActiveRecord(), 2);
    Ds.Prior();
    EXPECT_EQ(Name(), "r10");
}

TEST_F(TDataLinkTest, ClosingWhileControlsAreDisabledStillReachesTheLinks) {
    TDataSource source(&Ds);
    TRecordingLink link;
    link.SetDataSource(&source);
    Ds.Open();
    link.Log.clear();
    Ds.DisableControls();
    // A close is not held back until controls are enabled, so the link does not keep rows that no
    // longer exist.
    Ds.Close();
    EXPECT_EQ(link.Log, (Names{"inactive"}));
    Ds.Open();
    Ds.Next();
    link.Changes = 0;
    Ds.EnableControls();
    EXPECT_EQ(link.Log, (Names{"inactive", "active"}));
    EXPECT_EQ(link.Changes, 1);
    EXPECT_EQ(link.Window(), (Names{"r2"}));
}

// An edit box as a control would build it on a field data link.
struct TEditBox {
    TFieldDataLink Link;
    std::string Text;
    std::vector<std::string> Log;

    // The handlers capture this, so a box must stay where it was built. They are set before the
    // source and the field name so that the first notifications already reach them.
    explicit TEditBox(TDataSource& source, const std::string& field) {
        Link.OnDataChange = [this](TFieldDataLink& l) { Text = l.Field() ? l.Field()->DisplayText() : ""; };
        Link.OnEditingChange = [this](TFieldDataLink& l) { Log.push_back(l.Editing() ? "editing" : "browsing"); };
        Link.OnUpdateData = [this](TFieldDataLink& l) { l.Field()->SetText(Text); };
        Link.SetDataSource(&source);
        Link.SetFieldName(field);
    }
    // The user types.
    void Type(const std::string& text) {
        // When the link refuses to edit, the typed text is dropped and the box keeps showing the
        // field's value.
        if (!Link.Edit()) return;
        Text = text;
        // Marks the text as unsaved, so that a post fetches it through OnUpdateData.
        Link.SetModified();
    }
};

TEST_F(TDataLinkTest, FieldDataLinkShowsAndWritesOneField) {
    TDataSource source(&Ds);
    TEditBox box(source, "sName");
    EXPECT_EQ(box.Link.Field(), nullptr);
    Ds.Open();
    ASSERT_NE(box.Link.Field(), nullptr);
    EXPECT_EQ(box.Text, "r1");
    Ds.Next();
    EXPECT_EQ(box.Text, "r2");

    box.Type("typed");
    EXPECT_EQ(Ds.State(), dsEdit);
    EXPECT_EQ(Name(), "r2") << "the text reaches the record only when asked";
    Ds.Post();
    EXPECT_EQ(Ds.Row(1)[1].AsString(), "typed");
    EXPECT_EQ(box.Text, "typed");
    EXPECT_FALSE(box.Link.Modified());

    box.Type("dropped");
    // Reset loads the text from the field again and so discards what was typed. The dataset still
    // needs its own Cancel.
    box.Link.Reset();
    EXPECT_EQ(box.Text, "typed");
    Ds.Cancel();

    // A read-only field is enough to refuse the edit, even though the dataset could be modified.
    Ds.FieldByName("sName").SetReadOnly(true);
    box.Type("refused");
    EXPECT_EQ(Ds.State(), dsBrowse);
    EXPECT_EQ(box.Text, "typed");

    // An unknown name gives a null field here instead of an error.
    box.Link.SetFieldName("nope");
    EXPECT_EQ(box.Link.Field(), nullptr);
    box.Link.SetFieldName("idRec");
    EXPECT_EQ(box.Text, "2");
    Ds.Close();
    EXPECT_EQ(box.Link.Field(), nullptr);
    EXPECT_EQ(box.Text, "");
}

} // namespace
