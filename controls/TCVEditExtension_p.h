#pragma once
// The text box a multi-line extended edit shows in place of its line edit. It covers the whole
// line edit, which keeps the text, the caret and the selection in step with it, so callers keep
// using the line edit's interface. The viewport is the formatting rectangle; the button is drawn
// in its right margin.

#include <QPlainTextEdit>

class TCVEditMultiLine : public QPlainTextEdit {
public:
    explicit TCVEditMultiLine(QWidget* parent) : QPlainTextEdit(parent)
    {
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
