#pragma once
// The demo's window: a grid panel over one table, the record toolbar above it with the same items
// in the "Запись" menu (and the list's export to a CSV file), and a status line with the
// controller's last notification.

#include "framework/TCVCenterListener.h"
#include "framework/TCVDSCenter.h"

#include "dataaccess/TSaDs.h"
#include "db/TDataSource.h"

#include <QMainWindow>

class QLabel;
class TCVDBToolBar;
class TCvDbGridPanel;
class TSaDb;

class TFormDemoWindow : public QMainWindow, public TCVCenterListener {
    Q_OBJECT
public:
    TFormDemoWindow(TSaDb& db, const std::string& table, const std::string& keys, const std::string& order);
    ~TFormDemoWindow() override;

    TCVDSCenter& Center() { return DsCenter; }
    TSaDs& DataSet() { return Ds; }
    TCvDbGridPanel* Panel() const { return GridPanel; }
    TCVDBToolBar* ToolBar() const { return Tools; }

    void CenterEvent(TCVDSCenter& center, TCenterEvent event) override;

private:
    void SetUpFields();

    TSaDs Ds;
    TDataSource Source;
    TCVDSCenter DsCenter;
    TCvDbGridPanel* GridPanel;
    TCVDBToolBar* Tools;
    QLabel* Status;
};
