#pragma once
// The saved sort orders (favourites) of a record controller, in the user's order.

#include "framework/TOwnedList.h"
#include "framework/TSortItem.h"

class TSortItems : public TOwnedList<TSortItem> {};
