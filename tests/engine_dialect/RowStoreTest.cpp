// The rows a scroll cursor keeps: small rows share chunks, an oversized row gets its own, and
// chunks go round again after the store is cleared or dropped.
#include "TDbRowStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using dblib::TDbRowStore;
using dblib::TDbValue;

namespace {

std::vector<TDbValue> Row(int64_t n, const std::string& text) {
    return {TDbValue::OfInt(n), TDbValue::OfText(text), TDbValue::OfNull(), TDbValue::OfReal(n / 2.0)};
}

void Fill(TDbRowStore& store, const std::string& big, int rows) {
    for (int k = 1; k <= rows; ++k) store.Append(k * 10, Row(k, k == rows / 2 ? big : "строка " + std::to_string(k)));
}

void Check(const TDbRowStore& store, const std::string& big, int rows) {
    ASSERT_EQ(store.Count(), rows);
    std::vector<TDbValue> values(4);
    for (int k = 1; k <= rows; ++k) {
        int64_t rowid = 0;
        store.Get(k, rowid, values);
        ASSERT_EQ(rowid, k * 10);
        ASSERT_EQ(values[0].i, k);
        ASSERT_EQ(values[1].s, k == rows / 2 ? big : "строка " + std::to_string(k));
        ASSERT_TRUE(values[2].IsNull());
        ASSERT_EQ(values[3].d, k / 2.0);
    }
}

} // namespace

TEST(RowStore, KeepsEveryRowAcrossChunksAndReuse) {
    const std::string big(3 << 20, 'x'); // larger than a chunk
    const int rows = 60000;              // several chunks of small rows
    for (int round = 0; round < 3; ++round) {
        TDbRowStore store;
        Fill(store, big, rows);
        Check(store, big, rows);
        store.Clear();
        EXPECT_EQ(store.Count(), 0);
        Fill(store, big, rows / 3);
        Check(store, big, rows / 3);
        TDbRowStore moved;
        moved = std::move(store);
        Check(moved, big, rows / 3);
    }
}
