// The token-level part of the dialect pass for data and schema statements: the callers'
// function and catalogue names become SQLite's, ISNULL results (the null substitutes of the
// orders and of their indexes) compare in the given collation as text columns do, anonymous
// parameters get their numbers, seek conditions get an index bound, and long OR chains get
// brackets SQLite can nest. Quoted literals and quoted identifiers are never changed, and no
// value is ever put into the text.
//
// Seek conditions are an OR of AND terms over an order, each term starting with a comparison
// of the same leading expression ("(k > ?1) or ((k = ?2) and (id >= ?3))"). SQLite plans such
// an OR as a scan of the whole order. The group is rewritten as
// "((...) and k >= min(coalesce(?1, ?2), coalesce(?2, ?1)))": the bound follows from the
// group, so the result is the same, and SQLite uses it to start an index range at the seek
// point ("<=" and max for a descending order).
#pragma once

#include "sql/TDbSqlLexer.h"

#include <string>

namespace dblib {

class TDbSqlRewriter {
public:
    // An OR of more terms than this gets no bound.
    static constexpr size_t MaxSeekTerms = 32;
    // SQLite nests "a OR b OR c..." one level per term and refuses a condition 1000 levels deep:
    // an OR of more terms than MaxOrChain is regrouped into brackets of OrGroup terms (and
    // groups of groups), which means the same.
    static constexpr size_t MaxOrChain = 64;
    static constexpr size_t OrGroup = 32;

    // substituteCollation: the collation ISNULL results get ("" for none: a back end whose
    // text columns carry their collation into coalesce by itself).
    static std::string Rewrite(const std::string& text, const std::string& substituteCollation);

private:
    static void CollateSubstitutes(std::vector<TDbToken>& tokens, const std::string& collation);
    static void RenameFunctions(std::vector<TDbToken>& tokens);
    static void NumberParams(std::vector<TDbToken>& tokens);
    static void BalanceOrs(std::vector<TDbToken>& tokens);
    static void BoundSeeks(std::vector<TDbToken>& tokens);
};

} // namespace dblib
