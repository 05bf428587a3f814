#pragma once
// The grid panel grid's own settings: its record controller and whether it handles the controller's
// shortcuts, and the three colours of its current row and cell (the indicator's background, the
// current row's cells, the current cell while the grid has the focus). Made with the grid and owned
// by it; setting a value here sets it on the grid.

#include <QColor>

class TCVDSCenter;
class TCvDbGridEh;

enum TCvDbGridOpt : unsigned {
    goProcShortCuts = 1u << 0, // the controller's shortcuts work in the grid
};
using TCvDbGridOpts = unsigned;

class TCvDbGridExt {
public:
    explicit TCvDbGridExt(TCvDbGridEh& grid) : Grid(grid) {}
    TCvDbGridExt(const TCvDbGridExt&) = delete;
    TCvDbGridExt& operator=(const TCvDbGridExt&) = delete;

    TCVDSCenter* DsCenter() const { return Center; }
    void SetDsCenter(TCVDSCenter* center);
    TCvDbGridOpts Options() const { return Opts; }
    void SetOptions(TCvDbGridOpts value) { Opts = value; }
    bool HasOption(TCvDbGridOpt option) const { return (Opts & option) != 0; }

    QColor IndColor() const;
    void SetIndColor(const QColor& value);
    QColor SelRowColor() const;
    void SetSelRowColor(const QColor& value);
    QColor SelCellColor() const;
    void SetSelCellColor(const QColor& value);

private:
    friend class TCvDbGridEh;
    TCvDbGridEh& Grid;
    TCVDSCenter* Center = nullptr;
    TCvDbGridOpts Opts = goProcShortCuts;
};
