/*
 * Turns the counts of a run into plain text, one line per file, naming only the skip reasons that
 * occurred.
 */
#include "import/TElImportReport.h"

std::string TElImportReport::Text() const {
    std::string out;
    for (const TElImportFileCounts& f : Files) {
        out += f.File + ": прочитано " + std::to_string(f.Read) + ", внесено " + std::to_string(f.Inserted) +
               ", пропущено " + std::to_string(f.Skipped());
        std::string reasons;
        // Collects the non-zero reasons, with a comma only before the second and later ones:
        // Deleted 2 and Empty 1 give "удалённых 2, пустых 1".
        auto reason = [&](int64_t n, const char* what) {
            if (n == 0) return;
            reasons += (reasons.empty() ? "" : ", ") + std::string(what) + " " + std::to_string(n);
        };
        reason(f.Deleted, "удалённых");
        reason(f.Empty, "пустых");
        reason(f.NoWork, "без работы");
        reason(f.BrokenIndex, "Broken index");
        if (!reasons.empty()) out += " (" + reasons + ")";
        if (f.BookNames) out += ", новых в справочнике " + std::to_string(f.BookNames);
        out += "\n";
    }
    if (!FirstBrokenIndex.empty()) out += "Broken index: " + FirstBrokenIndex + "\n";
    return out;
}
