/*
 * An edit box whose CreateExtension override builds a TCVEditLabelExtension, so LabelExtension can
 * cast the base pointer it gets without a run-time check.
 */
#include "controls/TCVEditLabel.h"

#include "controls/TCVEditLabelExtension.h"

TCVEditLabel::TCVEditLabel(QWidget* parent) : TCVEdit(parent) {
    setObjectName(QStringLiteral("CVEditLabel"));
    SetHasCVExtension(true);
    CVExtension()->SetOpts(CVExtension()->Opts() & ~eoAutoHideBtn);
}

TCVEditLabelExtension* TCVEditLabel::LabelExtension() const {
    return static_cast<TCVEditLabelExtension*>(CVExtension());
}

TCVEditExtension* TCVEditLabel::CreateExtension() { return new TCVEditLabelExtension(this); }
