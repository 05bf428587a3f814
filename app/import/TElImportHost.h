#pragma once
// What the importer needs of whoever runs it: the import window, or the garagio-import tool. The
// importer asks its questions, shows its work-window texts, the file being read and its progress,
// and learns of a cancel through it; it never opens a window itself.

#include <string>

class TElImportHost {
public:
    virtual ~TElImportHost() = default;

    // A question with Yes and No (caption "Вопрос"); true for Yes.
    virtual bool Ask(const std::string& question) = 0;
    // A notice (caption "Информация").
    virtual void Inform(const std::string& message) = 0;
    // The work window with its cancel button, shown at once; requests nest, each ShowWork is
    // matched by one HideWork.
    virtual void ShowWork(const std::string& text) = 0;
    virtual void HideWork() = 0;
    // The file being read (the folder, a backslash and the table name), empty when none.
    virtual void ShowFile(const std::string& label) = 0;
    // Share of the current file done, 0 to 100.
    virtual void ShowProgress(int percent) = 0;
    // Processes pending events; true once the user asked to cancel.
    virtual bool Cancelled() = 0;
};
