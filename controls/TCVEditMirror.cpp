#include "controls/TCVEditMirror.h"
#include "controls/TCVEditExtension_p.h"

#include <QLineEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <limits>
#include <memory>

TCVEditMirror::TCVEditMirror(QLineEdit* edit) : FEdit(edit) {
    connect(edit, &QLineEdit::textChanged, this, &TCVEditMirror::PushText);
    connect(edit, &QLineEdit::cursorPositionChanged, this, &TCVEditMirror::PushCaret);
    connect(edit, &QLineEdit::selectionChanged, this, &TCVEditMirror::PushCaret);
}

TCVEditMirror::~TCVEditMirror() { Hide(); }

void TCVEditMirror::Show(QObject* filter, Qt::CursorShape cursor) {
    if (FBox) return;
    const bool focused = FEdit->hasFocus();
    FBox = new TCVEditMultiLine(FEdit);
    FBox->setReadOnly(FEdit->isReadOnly());
    FBox->viewport()->setCursor(cursor);
    FEdit->setMaxLength(std::numeric_limits<int>::max());
    PushText();
    FBox->setGeometry(FEdit->rect());
    FBox->show();
    QWidget::setTabOrder(FEdit, FBox); // the box takes the edit's place in the focus chain
    {
        TCVEditFocusSwap swap(FEdit); // setting the proxy moves the focus too
        FEdit->setFocusProxy(FBox);
        if (focused) FBox->setFocus();
    }
    PushCaret();
    FFilter = filter;
    FBox->installEventFilter(filter);
    FBox->viewport()->installEventFilter(filter);
    connect(FBox, &QPlainTextEdit::textChanged, this, &TCVEditMirror::BoxTextChanged);
    connect(FBox, &QPlainTextEdit::cursorPositionChanged, this, &TCVEditMirror::BoxCaretChanged);
    connect(FBox, &QPlainTextEdit::selectionChanged, this, &TCVEditMirror::BoxCaretChanged);
}

void TCVEditMirror::Hide() {
    if (!FBox) return;
    // Taken out of the mirror first: deleting it must not feed anything back.
    std::unique_ptr<TCVEditMultiLine> box(FBox.data());
    FBox = nullptr;
    if (FFilter) {
        box->removeEventFilter(FFilter);
        box->viewport()->removeEventFilter(FFilter);
    }
    disconnect(box.get(), nullptr, this, nullptr);
    const bool focused = FEdit->hasFocus();
    {
        TCVEditFocusSwap swap(FEdit);
        FEdit->setFocusProxy(nullptr);
        if (focused) FEdit->setFocus();
    }
    box.reset();
    FEdit->update();
}

// The edit's text set from outside (or by a limitation) goes into the box.
void TCVEditMirror::PushText() {
    if (!FBox || FSyncing) return;
    const QString text = FEdit->text();
    FSyncing = true;
    if (FBox->toPlainText() != text) FBox->setPlainText(text);
    const QString plain = FBox->toPlainText();
    if (plain != text) FEdit->setText(plain);
    FSyncing = false;
    PushCaret();
}

// The edit's caret and selection, set from outside, go into the box.
void TCVEditMirror::PushCaret() {
    if (!FBox || FSyncing) return;
    const int pos = FEdit->cursorPosition();
    int anchor = pos;
    if (FEdit->hasSelectedText())
        anchor = pos == FEdit->selectionStart() ? FEdit->selectionEnd() : FEdit->selectionStart();
    QTextCursor cursor = FBox->textCursor();
    const int length = int(FBox->toPlainText().size());
    cursor.setPosition(qBound(0, anchor, length));
    cursor.setPosition(qBound(0, pos, length), QTextCursor::KeepAnchor);
    FSyncing = true;
    FBox->setTextCursor(cursor);
    FSyncing = false;
}

// Typing in the box: the edit takes the text as if it had been typed there.
void TCVEditMirror::BoxTextChanged() {
    if (FSyncing) return;
    const QString text = FBox->toPlainText();
    if (text == FEdit->text()) return;
    FSyncing = true;
    FEdit->setText(text);
    FEdit->setModified(true);
    FSyncing = false;
    BoxCaretChanged();
    PushText(); // a limitation may have changed what the edit took
    if (OnTyped) OnTyped(text);
}

void TCVEditMirror::BoxCaretChanged() {
    if (FSyncing) return;
    const QTextCursor cursor = FBox->textCursor();
    FSyncing = true;
    if (cursor.hasSelection()) FEdit->setSelection(cursor.anchor(), cursor.position() - cursor.anchor());
    else FEdit->setCursorPosition(cursor.position());
    FSyncing = false;
}

bool TCVEditMirror::CaretOnEdgeLine(bool first) const {
    if (!FBox) return true;
    const QTextCursor cursor = FBox->textCursor();
    const QTextBlock block = cursor.block();
    if (first ? block.previous().isValid() : block.next().isValid()) return false;
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() <= 1) return true;
    const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
    if (!line.isValid()) return true;
    return first ? line.lineNumber() == 0 : line.lineNumber() == layout->lineCount() - 1;
}
