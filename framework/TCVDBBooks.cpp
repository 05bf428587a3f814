#include "framework/TCVDBBooks.h"

#include "framework/TCVDBBook.h"

#include <algorithm>

TCVDBBooks::TCVDBBooks() = default;

TCVDBBooks::~TCVDBBooks() {
    // Each book removes itself from the list as it goes.
    while (!List.empty()) delete List.back();
}

TCVDBBook* TCVDBBooks::Add() {
    auto* book = new TCVDBBook(this);
    List.push_back(book);
    return book;
}

TCVDBBook* TCVDBBooks::Item(int index) const { return index >= 0 && index < Count() ? List[size_t(index)] : nullptr; }

void TCVDBBooks::Remove(TCVDBBook* book) { List.erase(std::remove(List.begin(), List.end(), book), List.end()); }
