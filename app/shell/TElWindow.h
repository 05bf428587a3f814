#pragma once
// The base class of every window of the program: a Qt window (a QDialog or a QMainWindow) with
// the common behaviour of TElBaseWCl.

#include "shell/TElBaseWCl.h"

#include <QWidget>

template <class TBase> class TElWindow : public TBase, public TElBaseWCl {
public:
    explicit TElWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {})
        : TBase(parent, flags), TElBaseWCl(this) {}
    ~TElWindow() override { BeforeDestroy(); }

    void setVisible(bool visible) override {
        if (visible && !this->isVisible()) BeforeShow();
        else if (!visible && this->isVisible()) BeforeHide();
        TBase::setVisible(visible);
    }

protected:
    bool event(QEvent* event) override { return HandleEvent(event) || TBase::event(event); }
};
