#pragma once
// The find and filter dialog: the user builds a tree of AND and OR nodes and field conditions and
// manages the favourite filters (or finds). The record controller hosts one shared instance in the
// window "Параметры фильтрации" or "Параметры поиска" (TCVCenterShared), fills the field chooser
// with the fields allowed for the purpose (ClearFields, AddField, FieldsFilled), hands over itself,
// the dataset, the favourites and the current definition (Setup), and on OK takes the result
// (GetResult).
//
// Page "Текущие": the tree, always expanded, under a root AND node that is never removed; the
// three choosers (field, condition, value) are editable labels sharing one editor, the value set up
// by the controller for the chosen field (pick lists, calendars, number limits). Page "Избранные":
// the favourites (names editable in place, with their descriptions). Favourites change in the
// controller's list at once; the current definition only through GetResult.

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <string>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCVDSCenter;
class TCVEditLabel;
class TCVLabel;
class TCVFavourites;
class TDataSet;
class TField;
class TFilter;
class TFilterItem;
class TFilters;

class TCVDBFilterWCl : public QWidget {
    Q_OBJECT
public:
    explicit TCVDBFilterWCl(QWidget* parent = nullptr);
    ~TCVDBFilterWCl() override;

    // The panel that the host window shows.
    QWidget* Panel() const { return oPnlFilter; }

    // The field chooser's list: display names, each carrying its field.
    void ClearFields();
    void AddField(const std::string& caption, const std::string& fieldName);
    // After filling: a chooser text that is no longer in the list gives way to the first name (or
    // nothing), and the value is cleared.
    void FieldsFilled();
    void Setup(TCVDSCenter* center, TDataSet* dataSet, TFilters& favourites, const TFilter& current);
    // The tree ("Текущие") or a copy of the selected favourite, name included ("Избранные").
    void GetResult(TFilter& filter);
    // Forgets the controller, the dataset and the favourites of the last run.
    void Release();

    // The controls, named as in the window.
    QWidget* oPnlFilter;
    QTabWidget* oPC;
    QTreeWidget* oTVFilter;
    TCVLabel *oCVL01, *oCVL02, *oCVL03;
    TCVLabel *oCVEL01, *oCVEL02, *oCVEL03;
    TCVEditLabel* CVEditLabel1;
    QToolButton *oTBNodeAnd, *oTBNodeOr, *oTBAdd, *oTBDel, *oTBClear, *oTBFavor;
    QLineEdit* Edit1;
    QTreeWidget* oLVFavor;
    QToolButton *oTBFavorUp, *oTBFavorDown, *oTBFavorDel, *oTBFavorClear;
    QPushButton *oBtnOK, *oBtnClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanel();
    QWidget* BuildTreePage();
    QWidget* BuildFavouritesPage();
    void UpdateButtons();

    // Tree nodes: the item's kind, field and value in the node's data.
    QTreeWidgetItem* AddTreeItem(QTreeWidgetItem* parent, uint8_t kind, const QString& fieldName, const QString& value);
    void FillTree(QTreeWidgetItem* parent, const TFilterItem& item);
    void TreeToFilter(const QTreeWidgetItem* parent, TFilter& filter, TFilterItem* into) const;
    QString NodeText(uint8_t kind, const QString& fieldName, const QString& value) const;
    static bool IsCondition(const QTreeWidgetItem* node);
    QTreeWidgetItem* SelectedNode() const;
    // The field the chooser names, or none.
    const TField* ChosenField() const;
    QString ChosenFieldName() const;
    void FieldChanged();

    void AddNodeClick(uint8_t kind);
    void AddClick();
    void DelClick();
    void ClearClick();

    void FavorClick();
    void CloseClick();

    QList<QPixmap> Images;
    QTreeWidgetItem* Root = nullptr;
    TCVDSCenter* Center = nullptr;
    TDataSet* DataSet = nullptr;
    TCVFavourites* Favourites;
    // The field choices in order: display names and field names.
    QStringList FieldCaptions, FieldNames;
    // The field text the value label was last set up for.
    QString ShownField;
};
