#pragma once
// The saved filters or searches (favourites) of a record controller, in the user's order.

#include "framework/TFilter.h"
#include "framework/TOwnedList.h"

class TFilters : public TOwnedList<TFilter> {};
