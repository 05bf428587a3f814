#pragma once
// The statement text as the statement monitor is shown it: parameter markers replaced by their
// values and passwords hidden.

#include <functional>
#include <string>
#include <string_view>

// Every "?" outside quotes and comments becomes value(n) for the n-th marker (from 0) when `value`
// is given. The password after IDENTIFIED BY (quoted, bare or a marker, whatever comments stand
// between the words) becomes asterisks, so no password leaves the program in clear text. The
// text is read with the engine's lexer, as the engine reads it.
std::string SaMonitorText(std::string_view sql, const std::function<std::string(int)>& value = {});
