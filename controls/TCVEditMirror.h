#pragma once
// The multi-line face of an extended edit: a text box shown over the line edit, kept in step with
// it both ways. The line edit keeps the same text, caret and selection as the box, so callers and
// the extension's rules keep using the line edit's interface. The box keeps one character per line
// break ("\r\n" becomes "\n"); the edit follows it. Shown -> hidden -> shown again as the edit's
// options ask; the box is a child of the edit, made by Show and deleted by Hide.

#include <QObject>
#include <QPointer>

#include <functional>

class QLineEdit;
class TCVEditMultiLine;

class TCVEditMirror : public QObject {
public:
    explicit TCVEditMirror(QLineEdit* edit);
    ~TCVEditMirror() override;

    // The box, or null while the edit is single-line.
    TCVEditMultiLine* Box() const { return FBox; }
    // Puts the box over the edit, taking over the edit's focus unseen by other filters; filter
    // receives the events of the box and its viewport.
    void Show(QObject* filter, Qt::CursorShape cursor);
    // Gives the line edit back its own face and focus.
    void Hide();

    // Whether the caret is on the first (or the last) line of the box, counting wrapped lines.
    bool CaretOnEdgeLine(bool first) const;

    // Called with the new text when the user typed in the box (the edit has taken it).
    std::function<void(const QString&)> OnTyped;

private:
    void PushText();
    void PushCaret();
    void BoxTextChanged();
    void BoxCaretChanged();

    QLineEdit* FEdit;
    QPointer<TCVEditMultiLine> FBox;
    QPointer<QObject> FFilter;
    bool FSyncing = false; // the edit and the box are being brought into step
};
