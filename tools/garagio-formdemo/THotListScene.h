#pragma once
// The hot-list scene of garagio-formdemo: the makes column's cell editor of the cars grid with the
// makes book's hot list open under it, the text typed so far being "ва". Prints "ready X Y W H" (the
// main window and the list together) once the list is up.

class TFormDemoWindow;
class TSaDb;

void ShowHotListScene(TFormDemoWindow* window, TSaDb& db);
