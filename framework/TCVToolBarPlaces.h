#pragma once
// Where the toolbars of a main window stand, kept in the settings store per toolbar under
// "ToolBars\" + the toolbar's object name: "Area" (1 left, 2 right, 4 top, 8 bottom), "Line" (the
// toolbar's line in its area, counted from the window's edge), "Position" (pixels along the line)
// and "Visible". Loading puts every toolbar that has stored values back into its area, line by line
// in the stored order; toolbars without values stay where they are. A floating toolbar is stored
// and restored at the area it was docked in last.

class QMainWindow;
class TReg;

void SaveToolBars(TReg& store, const QMainWindow& window);
void LoadToolBars(TReg& store, QMainWindow& window);
