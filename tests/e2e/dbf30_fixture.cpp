// dbf30_fixture FOLDER
// Writes the small journal of the old version that tests/e2e/import.sh imports through the import
// window: dates.dbf, cars.dbf, works.dbf and details.dbf in code page 866, laid out as the old
// version laid them out. Among the records: a deleted day, car and part, a car, a work and a part
// without data, a part whose work is missing, a cost below a tenth of a kopeck, a mileage of a half
// and Latin "p" and "H" typed for Cyrillic letters. import.sh holds the rows they must give.

#include "DbfWriter.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Использование: dbf30_fixture ПАПКА\n";
        return 2;
    }
    const std::string folder = argv[1];
    try {
        {
            DbfWriter w(folder + "/dates.dbf", "LDID/38");
            w.Field("DATING", 'D', 8);
            w.Row({"20240311"}).Row({"20240312"}).Row({"20240313"}, true);
        }
        {
            DbfWriter w(folder + "/cars.dbf", "LDID/38");
            w.Field("DATING", 'D', 8).Field("CARNUMB", 'C', 12).Field("CARNAME", 'C', 25).Field("CARRES", 'N', 9, 1);
            w.Field("CARNOTE", 'C', 40).Field("WORKING", 'N', 8);
            w.Row({"20240311", "А123ВС77", "Hива", "120500.5", "Стук в подвеске", "10"});
            w.Row({"20240312", "p777ОО", "Москвич", "", "", "20"});
            w.Row({"20240312", "", "", "0", "", "30"});
            w.Row({"20240311", "Е010КХ", "ВАЗ 2107", "3000", "", "40"}, true);
        }
        {
            DbfWriter w(folder + "/works.dbf", "LDID/38");
            w.Field("WORKING", 'N', 8).Field("WORKNAME", 'C', 40).Field("WORKRUBLE", 'N', 12, 4);
            w.Field("WORKDOLLAR", 'N', 12, 4).Field("DETAILS", 'N', 8);
            w.Row({"10", "Замена масла", "500", "16.5", "100"});
            w.Row({"10", "Hастройка зажигания", "0.0005", "", "101"});
            w.Row({"20", "Мойка", "300", "0", "102"});
            w.Row({"30", "", "", "", "103"});
        }
        {
            DbfWriter w(folder + "/details.dbf", "LDID/38");
            w.Field("DETAILS", 'N', 8).Field("DETNAME", 'C', 40).Field("DETRUBLE", 'N', 12, 4);
            w.Field("DETDOLLAR", 'N', 12, 4);
            w.Row({"100", "Фильтр масляный", "250", "8.25"});
            w.Row({"102", "Шампунь", "150", ""});
            w.Row({"999", "Свеча", "100", "3"});
            w.Row({"101", "", "", ""});
            w.Row({"100", "Масло", "600", "20"}, true);
            w.Row({"101", "Пpокладка", "80", ""});
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
