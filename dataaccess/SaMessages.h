#pragma once
// The message texts of the data access layer. Placeholders are printf-style; fill them with
// SaFormat.

#include <string>

namespace SaMsg {
inline constexpr const char* SybaseError = "Ошибка SyBase: %s";
inline constexpr const char* GeneralError = "Ошибка общего плана";
inline constexpr const char* BadParams = "Ошибочные параметры";
inline constexpr const char* UnknownError = "Неизвестная ошибка";
inline constexpr const char* NoSysLibs = "Системные библиотеки Sybase не найдены";
inline constexpr const char* VersionMismatch = "Несовпадение версий Sybase";
inline constexpr const char* GatewayInitError = "Ошибка инициализации линковочной библиотеки: %s. Код ошибки: %d.";
inline constexpr const char* NotConnected = "Нет соединения с БД";
inline constexpr const char* BadCallState = "Вызов %s недопустим при текущих условиях";
inline constexpr const char* UnsupportedType = "Тип поля не поддерживается: %s";
inline constexpr const char* DuplicateParam = "Повторное использование имени параметра";
inline constexpr const char* UpdateNoRow = "Ошибка обновления записи: запись удалена или изменена другим пользователем";
inline constexpr const char* DeleteNoRow = "Ошибка удаления записи: запись удалена или изменена другим пользователем";
inline constexpr const char* UpdateManyRows =
    "Ошибка обновления записи: несколько записей попадает под критерий обновления";
inline constexpr const char* DeleteManyRows =
    "Ошибка удаления записи: несколько записей попадает под критерий удаления";
} // namespace SaMsg

// The message with its placeholders filled: %s takes the next text, %d the next number.
std::string SaFormat(const char* format, const std::string& text);
std::string SaFormat(const char* format, const std::string& text, long long number);
