#pragma once
// A value of an engine connection string ("keyword=value" parts joined by ";"), written so that
// the engine reads it back unchanged: as it is when it holds no ";" or double quote and no blank
// at its ends, otherwise between double quotes with each double quote inside doubled.

#include <string>
#include <string_view>

std::string ConnectValue(std::string_view value);
