#pragma once
// Makes the application system object the journal's: its main window is the journal window (with
// the column settings of the user's settings at the start) and its reference books are the
// journal's six books, declared after the login.

class TElSys;

void SetUpJournal(TElSys& sys);
