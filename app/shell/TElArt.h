#pragma once
// The program's pictures (artwork of the installation, compiled into the program).

#include <QPixmap>

// The picture of the splash window and the about box, 350 x 198.
QPixmap ProgramPicture();
// The program's icon at the given size (square).
QPixmap ProgramIcon(int size);
