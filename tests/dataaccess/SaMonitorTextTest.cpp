/*
 * Checks the statement text prepared for the monitor. Markers are replaced by values fetched
 * through a callback by their index, while quoted text and comments are left alone. Passwords
 * after IDENTIFIED are masked, and a masked marker must still use up its index.
 */
#include "dataaccess/SaMonitorText.h"

#include <gtest/gtest.h>

namespace {

// Indexes count from 0. An index past the third value gives a bare ?, so a miscounted marker shows
// up in the compared text.
std::string Values(int i) {
    const char* v[] = {"'1'", "Null", "'Иван'"};
    return i < 3 ? v[i] : "?";
}

} // namespace

TEST(SaMonitorText, MarkersOutsideQuotesTakeTheirValues) {
    // The quoted ? takes no index, so the last marker is number 2 and gets the third value. With
    // an empty callback, as below, the markers stay.
    EXPECT_EQ(SaMonitorText("insert into t values (? , ?, '?', ? )", Values),
              "insert into t values ('1' , Null, '?', 'Иван' )");
    EXPECT_EQ(SaMonitorText("select ? from t", {}), "select ? from t");
}

// The mask is eight asterisks whatever the password's length, inside the password's own quotes or
// brackets. A bare word gets none, while a marker or an unclosed literal is shown in a full pair
// of single quotes.
TEST(SaMonitorText, GrantPasswordsBecomeAsterisks) {
    struct {
        const char* sql;
        const char* shown;
    } cases[] = {
        {"GRANT CONNECT TO \"Петя\" IDENTIFIED BY 'se''cret'", "GRANT CONNECT TO \"Петя\" IDENTIFIED BY '********'"},
        {"grant connect to u identified  by\n\"pw\"", "grant connect to u identified  by\n\"********\""},
        {"GRANT CONNECT TO DBA IDENTIFIED BY sql", "GRANT CONNECT TO DBA IDENTIFIED BY ********"},
        {"GRANT CONNECT TO u IDENTIFIED BY ?", "GRANT CONNECT TO u IDENTIFIED BY '********'"},
        {"select 'IDENTIFIED BY x' from t", "select 'IDENTIFIED BY x' from t"},
        {"GRANT CONNECT TO \"identified\" IDENTIFIED BY 'by'",
         "GRANT CONNECT TO \"identified\" IDENTIFIED BY '********'"},
        // Comments between the words and before the password change nothing.
        {"GRANT CONNECT TO u IDENTIFIED /* c */ BY 'pw'", "GRANT CONNECT TO u IDENTIFIED /* c */ BY '********'"},
        {"GRANT CONNECT TO u IDENTIFIED -- c\nBY/**/'pw'", "GRANT CONNECT TO u IDENTIFIED -- c\nBY/**/'********'"},
        {"grant connect to u identified by -- c\n [pw]", "grant connect to u identified by -- c\n [********]"},
        {"GRANT CONNECT TO u IDENTIFIED BY 'unclosed", "GRANT CONNECT TO u IDENTIFIED BY '********'"},
        // A statement that lost its BY is refused, and still shown without its password.
        {"GRANT CONNECT TO u IDENTIFIED 'pw'", "GRANT CONNECT TO u IDENTIFIED '********'"},
        {"GRANT CONNECT TO u IDENTIFIED /* c */ pw", "GRANT CONNECT TO u IDENTIFIED /* c */ ********"},
        // A marker in a comment is no marker.
        {"select ? /* ? */ -- ?\n from t", "select '1' /* ? */ -- ?\n from t"},
    };
    for (const auto& c : cases) EXPECT_EQ(SaMonitorText(c.sql, Values), c.shown) << c.sql;
}

TEST(SaMonitorText, PasswordMarkerKeepsTheFollowingMarkersInStep) {
    // The password marker has index 1 and its value is not shown, yet the marker after it must get
    // index 2.
    EXPECT_EQ(SaMonitorText("GRANT CONNECT TO ? IDENTIFIED BY ?; select ?", Values),
              "GRANT CONNECT TO '1' IDENTIFIED BY '********'; select 'Иван'");
}
