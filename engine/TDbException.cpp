/*
 * Turns an engine code and an optional detail into the Russian text that an exception carries. The
 * catalogue picks a fixed template by code, and Message fills the detail in or cuts its place out.
 * The constructor runs Message while initialising the base class, so what() holds the finished
 * text from the start, while the code and the raw detail are kept beside it. Message is static and
 * touches no object, so the same text can be had without throwing.
 */
#include "TDbException.h"

#include "dblib7.h"

namespace dblib {

namespace {

// Texts a user of the program meets; "%s" stands for the argument (a name or the detail).
const char* Template(int code) {
    // A template holds at most one "%s", and always at its very end: Message fills only the first
    // one and, without an argument, cuts from there to the end.
    switch (code) {
    case SQLE_NOERROR: return "";
    case SQLE_NOTFOUND: return "Строка не найдена";
    case SQLE_TRUNCATED: return "Значение усечено: %s";
    case SQLE_ROW_UPDATED_WARNING: return "Строка изменена после её чтения";
    case SQLE_NO_MEMORY: return "Недостаточно памяти";
    case SQLE_DATABASE_NOT_FOUND: return "Файл базы данных не найден: %s";
    case SQLE_CANNOT_OPEN_DATABASE: return "Не удаётся открыть базу данных: %s";
    case SQLE_ENGINE_NOT_RUNNING: return "Сервер базы данных не найден или не отвечает: %s";
    case SQLE_NOT_CONNECTED: return "Нет соединения с базой данных";
    case SQLE_INVALID_LOGON: return "Неверное имя пользователя или пароль";
    case SQLE_CONNECTION_NOT_FOUND: return "Соединение не найдено: %s";
    case SQLE_DUPLICATE_CONNECTION: return "Соединение с таким именем уже открыто: %s";
    case SQLE_PERMISSION_DENIED: return "Недостаточно прав: %s";
    case SQLE_INVALID_STATEMENT: return "Оператор не подготовлен";
    case SQLE_SYNTAX_ERROR: return "Синтаксическая ошибка в операторе SQL: %s";
    case SQLE_TABLE_NOT_FOUND: return "Таблица не найдена: %s";
    case SQLE_COLUMN_NOT_FOUND: return "Столбец не найден: %s";
    case SQLE_CONVERSION_ERROR: return "Ошибка преобразования значения: %s";
    case SQLE_CURSOR_NOT_DECLARED: return "Курсор не объявлен: %s";
    case SQLE_CURSOR_ALREADY_OPEN: return "Курсор уже открыт: %s";
    case SQLE_CURSOR_NOT_OPEN: return "Курсор не открыт: %s";
    case SQLE_INVALID_DESCRIPTOR: return "Неверная область дескрипторов";
    case SQLE_INVALID_PARAMETER: return "Неверный аргумент: %s";
    case SQLE_NO_SCROLL: return "Курсор без прокрутки не перемещается назад";
    case SQLE_NON_UPDATEABLE_CURSOR: return "Через этот курсор нельзя изменять строки: %s";
    case SQLE_PRIMARY_KEY_NOT_UNIQUE: return "Повторяющееся значение ключа: %s";
    case SQLE_NO_PRIMARY_KEY_VALUE: return "Нет строки, на которую ссылается внешний ключ: %s";
    case SQLE_COLUMN_CANNOT_BE_NULL: return "Столбец не может быть пустым (NULL): %s";
    case SQLE_NO_CURRENT_ROW: return "Нет текущей строки курсора";
    case SQLE_CHECK_CONSTRAINT: return "Нарушено ограничение CHECK: %s";
    case SQLE_DATABASE_BUSY: return "База данных занята другим пользователем, повторите позже";
    case SQLE_INTERRUPTED: return "Выполнение оператора прервано";
    case SQLE_CONNECTION_TERMINATED: return "Соединение с базой данных разорвано";
    case SQLE_VALUE_TOO_LONG: return "Значение слишком длинное для столбца %s";
    case SQLE_VARIABLE_NOT_FOUND: return "Переменная не найдена: %s";
    case SQLE_VARIABLE_EXISTS: return "Переменная уже существует: %s";
    case SQLE_USER_NOT_FOUND: return "Пользователь не найден: %s";
    case SQLE_GROUP_NOT_FOUND: return "Группа не найдена: %s";
    // A code without a text of its own still gets a string, so Message never builds its text from
    // a null pointer.
    default: return "Ошибка базы данных: %s";
    }
}

} // namespace

TDbException::TDbException(int code, const std::string& arg)
    : std::runtime_error(Message(code, arg)), code_(code), arg_(arg) {}

std::string TDbException::Message(int code, const std::string& arg) {
    std::string text = Template(code);
    // A template without "%s" is returned unchanged and arg is left out of the text; a thrown
    // exception still gives it through Arg().
    auto at = text.find("%s");
    if (at != std::string::npos) {
        if (arg.empty()) {
            // Drop ": %s" (or " %s") when there is nothing to say.
            size_t from = at;
            while (from > 0 && (text[from - 1] == ' ' || text[from - 1] == ':')) --from;
            // With no argument, SQLE_TABLE_NOT_FOUND gives "Таблица не найдена": the loop steps
            // back over the space and the colon, and the erase takes them along with "%s".
            text.erase(from);
        } else {
            // The argument goes in as plain text and is not scanned again, so a "%" or "%s" inside
            // it stays as it is.
            text.replace(at, 2, arg);
        }
    }
    return text;
}

} // namespace dblib
