#pragma once
// The demo's window: a record list of one table, a toolbar with the record actions, and a status
// line with the controller's last notification.

#include "framework/TCVCenterListener.h"
#include "framework/TCVDSCenter.h"

#include "dataaccess/TSaDs.h"
#include "db/TDataSource.h"

#include <QMainWindow>

class QLabel;
class TDemoRecordList;
class TSaDb;

class TFormDemoWindow : public QMainWindow, public TCVCenterListener {
    Q_OBJECT
public:
    TFormDemoWindow(TSaDb& db, const std::string& table, const std::string& keys, const std::string& order);
    ~TFormDemoWindow() override;

    TCVDSCenter& Center() { return DsCenter; }
    TSaDs& DataSet() { return Ds; }
    TDemoRecordList* List() const { return RecordList; }

    void CenterEvent(TCVDSCenter& center, TCenterEvent event) override;

private:
    void SetUpFields(const std::string& table);
    void AddAction(const QString& caption, int shortCut, std::function<void()> action);

    TSaDs Ds;
    TDataSource Source;
    TCVDSCenter DsCenter;
    TDemoRecordList* RecordList;
    QLabel* Status;
};
