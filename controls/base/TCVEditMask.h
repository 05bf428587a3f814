#pragma once
// The input rules of the extended edit, without the edit: masks and the characters a number
// accepts. Texts are UTF-16, as the edit keeps them, and positions count its units.
//
// Masks: "#" takes any character, "9" a digit, every other character is a literal the user cannot
// overwrite. A non-empty masked text always has the mask's length; a text that is only the mask's
// blanks and literals becomes empty.

#include <string>

class TCVEditMask {
public:
    TCVEditMask() = default;
    explicit TCVEditMask(std::u16string mask) : FMask(std::move(mask)) {}

    const std::u16string& Mask() const { return FMask; }
    // The mask of a date or time format: every character but those in keep becomes "9".
    static std::u16string OfFormat(const std::u16string& format, const std::u16string& keep);

    // Whether position pos takes the character (literals take none).
    bool Accepts(size_t pos, char16_t c) const;
    // The text with nothing typed: blanks for the open positions, the literals in place.
    std::u16string EmptyText() const;
    // The text brought into the mask (see above).
    std::u16string Conform(const std::u16string& text) const;

    // Typing c over the selection [start, end): text and caret after it; false (nothing changed)
    // when the position does not take the character.
    bool Type(std::u16string& text, size_t start, size_t end, char16_t c, size_t& caret) const;
    // Backspace (or Delete) over the selection [start, end): the positions become blanks.
    void Erase(std::u16string& text, size_t start, size_t end, bool backspace, size_t& caret) const;

private:
    char16_t Blank(size_t pos) const;

    std::u16string FMask;
};

// The characters a number accepts at the caret: digits; a minus first (when signed and not there
// yet); one decimal separator (when fractional). Nothing may go before a leading minus.
struct TCVEditNumberInput {
    bool Signed = true;
    bool Fractional = false;
    char16_t DecimalSeparator = u'.';

    bool Accepts(const std::u16string& text, size_t caret, char16_t c) const;
};
