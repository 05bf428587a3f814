#pragma once
// The plain base of the program's non-visual helpers (the settings, the login, the exception
// catcher): they are owned by the application system object and freed at its shutdown.

class TElBase {
public:
    TElBase() = default;
    virtual ~TElBase() = default;
    TElBase(const TElBase&) = delete;
    TElBase& operator=(const TElBase&) = delete;
};
