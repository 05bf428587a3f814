#pragma once
// The statistics window ("Статистика"): counts and money totals of the whole database, of one day
// or of one car, as a title over two columns (captions on the left, right-aligned; values on the
// right), shown modally. The figures come from TElStatistics behind the work window; an engine
// error passes to the caller and the window is not shown. The window remembers its placement.
//
// Resizing keeps the close button 15 pixels from the right and bottom edges, the title across the
// client width less twice its left margin, both columns from their top down to 10 pixels above the
// button, the caption column half the title's width and the value column the rest. Figures longer
// than their column (the sums of a large journal) widen the window as it is shown, never past the
// screen; it is never made smaller.

#include "reports/TElStatistics.h"
#include "shell/TElWindow.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TSaDb;

class TElStatWCl : public TElWindow<QDialog> {
public:
    explicit TElStatWCl(TSaDb& db, QWidget* parent = nullptr);

    void ShowAll();
    void ShowDay(int dayId, TDateTime date);
    void ShowCar(int carId, const std::string& carNum, const std::string& carOwner, const std::string& carFirm);

    // Fills the window without showing it.
    void Fill(const TElStatText& text);

    QLabel* oCVLTitle;
    QLabel* oCVL1;
    QLabel* oCVL2;
    QPushButton* oBtnClose;
    TElStatistics Figures;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Place();
    void WidenToText();
};
