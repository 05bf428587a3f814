#pragma once
// The text box a multi-line extended edit shows in place of its line edit. It covers the whole
// line edit, which keeps the text, the caret and the selection in step with it, so callers keep
// using the line edit's interface. The viewport is the formatting rectangle; the button is drawn
// in its right margin.

#include <QEvent>
#include <QPlainTextEdit>

class TCVEditMultiLine : public QPlainTextEdit {
public:
    explicit TCVEditMultiLine(QWidget* parent) : QPlainTextEdit(parent) {
        setObjectName(QStringLiteral("CVMultiLine"));
        setTabChangesFocus(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
        document()->setDocumentMargin(0);
    }

    using QPlainTextEdit::setViewportMargins;

    // The client area: the viewport with its margins, inside the frame, left of the scroll bar.
    QRect ClientRect() const { return viewport()->geometry().marginsAdded(viewportMargins()); }
};

// While the box is put over the edit or taken away, the focus moves between the two. Installed on
// the edit for that moment, this hands the edit its focus events directly, so no other filter
// (the extension's, the label editor's) takes the swap for the user leaving or entering the edit.
class TCVEditFocusSwap : public QObject {
public:
    explicit TCVEditFocusSwap(QWidget* edit) : Edit(edit) { Edit->installEventFilter(this); }
    ~TCVEditFocusSwap() override { Edit->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != Edit || (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)) return false;
        static_cast<QObject*>(Edit)->event(event);
        return true;
    }

private:
    QWidget* Edit;
};
