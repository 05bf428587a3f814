/*
 * Holds the user-visible error texts of the dataset layer and fills in their arguments. Each text
 * is a constant with "%s" marks, and DbFormat substitutes strings from left to right. The marks
 * carry no names, so the order of arguments at a call must follow the wording of the text.
 */
#pragma once
// Messages of the dataset model. "%s" marks are filled in order by DbFormat.

#include <initializer_list>
#include <string>

namespace DbConsts {
inline constexpr const char* SDataSetClosed = "Операция невозможна на закрытом наборе данных";
inline constexpr const char* SDataSetOpen = "Операция невозможна на открытом наборе данных";
inline constexpr const char* SDataSetEmpty = "Операция невозможна на пустом наборе данных";
inline constexpr const char* SDataSetReadOnly = "Набор данных только для чтения";
inline constexpr const char* SNotEditing = "Набор данных не в режиме редактирования или вставки";
inline constexpr const char* SFieldNotFound = "Поле '%s' не найдено";
inline constexpr const char* SFieldRequired = "Поле '%s' должно иметь значение";
// The rejected text comes first and the field name second, as in the other value messages below.
inline constexpr const char* SInvalidIntegerValue = "'%s' - недопустимое целое значение поля '%s'";
inline constexpr const char* SInvalidFloatValue = "'%s' - недопустимое числовое значение поля '%s'";
inline constexpr const char* SInvalidDateValue = "'%s' - недопустимое значение даты поля '%s'";
inline constexpr const char* SInvalidTimeValue = "'%s' - недопустимое значение времени поля '%s'";
inline constexpr const char* SInvalidBoolValue = "'%s' - недопустимое логическое значение поля '%s'";
// Takes four arguments: value, field name, lower bound, upper bound.
inline constexpr const char* SFieldRangeError = "%s - недопустимое значение поля '%s'. Допустимый диапазон от %s до %s";
inline constexpr const char* SFieldTypeMismatch = "Значение типа %s нельзя присвоить полю '%s' типа %s";
inline constexpr const char* SRecordNotFound = "Запись не найдена";
inline constexpr const char* SBookmarkNotFound = "Закладка не найдена";
inline constexpr const char* SVariantConvert = "Не удается преобразовать значение типа %s к типу %s";
} // namespace DbConsts

// The message with its "%s" marks replaced by the arguments, in order.
inline std::string DbFormat(const char* message, std::initializer_list<std::string> args) {
    std::string out;
    auto arg = args.begin();
    for (const char* p = message; *p; ++p) {
        // Inserted text isn't scanned again, so a value containing "%s" stays literal. Marks left
        // over when the arguments run out are copied as they are; surplus arguments are ignored.
        if (p[0] == '%' && p[1] == 's' && arg != args.end()) {
            out += *arg++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
