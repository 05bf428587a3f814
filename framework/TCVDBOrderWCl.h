#pragma once
// The order dialog: the user builds the sort order of a record list from the available fields and
// manages the favourite orders. The record controller hosts it in the shared window "Параметры
// сортировки" (TCVCenterShared), fills the available fields (AddAvailable), hands over the dataset,
// its current order and its favourites (Setup), and on OK takes the result (GetResult).
//
// Page "Текущие": available fields on the left, the chosen ones in order on the right, each
// ascending or descending; page "Избранные": the favourites (names editable in place, with their
// descriptions). Favourites are changed in the controller's list at once; the current order only
// through GetResult. Rows move between and within the lists with the buttons or by dragging.

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <string>

class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class TCVFavourites;
class TCVListDrag;
class TDataSet;
class TSortItem;
class TSortItems;

class TCVDBOrderWCl : public QWidget {
    Q_OBJECT
public:
    explicit TCVDBOrderWCl(QWidget* parent = nullptr);
    ~TCVDBOrderWCl() override;

    // The panel that the host window shows.
    QWidget* Panel() const { return oPnlOrder; }

    void ClearAvailable();
    void AddAvailable(const std::string& caption, const std::string& fieldName);
    void Setup(TDataSet* dataSet, const TSortItem& current, TSortItems& favourites);
    // The chosen fields in order ("Текущие"), or a copy of the selected favourite ("Избранные").
    void GetResult(TSortItem& item);

    // The controls, named as in the window.
    QWidget* oPnlOrder;
    QTabWidget* oPC;
    QTreeWidget* oLVAviables;
    QTreeWidget* oLVChoosed;
    QTreeWidget* oLVFavor;
    QToolButton *oTBAdd, *oTBUp, *oTBDown, *oTBAsc, *oTBDesc, *oTBDel, *oTBClear, *oTBFavor;
    QToolButton *oTBFavorUp, *oTBFavorDown, *oTBFavorDel, *oTBFavorClear;
    QPushButton *oBtnOK, *oBtnClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanel();
    void UpdateButtons();
    // A chosen row for the field, placed before `before` (at the end without one); none when the
    // field is chosen already.
    QTreeWidgetItem* AddChosen(const QString& caption, const QString& fieldName, bool descending,
                               QTreeWidgetItem* before);
    void SetDescending(QTreeWidgetItem* row, bool descending);
    static bool IsDescending(const QTreeWidgetItem* row);
    // Moves a chosen row to before `before` (to the end without one).
    void MoveChosen(QTreeWidgetItem* row, QTreeWidgetItem* before);

    void AddClick();
    void UpDownClick(int step);
    void DelClick();
    void ClearClick();
    void FavorClick();
    bool CanDrop(QTreeWidget* source, QTreeWidget* target) const;
    void Drop(QTreeWidget* source, QTreeWidgetItem* item, QTreeWidget* target, QTreeWidgetItem* before);

    QList<QPixmap> Images;
    TCVListDrag* Drag;
    TCVFavourites* Favourites;
};
