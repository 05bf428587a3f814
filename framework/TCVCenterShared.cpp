/*
 * Keeps the dialogs, the edit pool and the field menu in one TShared record that the first
 * accessor call creates. An accessor makes just the object it is asked for, and a host accessor
 * first makes the form whose panel the host shows. The accessors do not look at the controller
 * count, so references stay valid until RemoveCenter brings it to zero, and a later call builds a
 * new set. Nothing here is locked.
 */
#include "framework/TCVCenterShared.h"

#include "framework/TCVColumnDialog.h"
#include "framework/TCVDBFilterWCl.h"
#include "framework/TCVDBOrderWCl.h"
#include "framework/TCVDSEdits.h"
#include "framework/TCVDialogHost.h"
#include "framework/TCVFieldPopupMenu.h"

namespace {

struct TShared {
    std::unique_ptr<TCVDSEdits> Edits;
    // Each form outlives its host: the host gives the panel back first.
    std::unique_ptr<TCVDBOrderWCl> Order;
    std::unique_ptr<TCVDialogHost> OrderHost;
    std::unique_ptr<TCVDBFilterWCl> Filter;
    std::unique_ptr<TCVDialogHost> FilterHost;
    std::unique_ptr<TCVColumnDialog> Columns;
    std::unique_ptr<TCVDialogHost> ColumnsHost;
    std::unique_ptr<TCVFieldPopupMenu> Menu;
};

int Centers = 0;
std::unique_ptr<TShared> Shared;

TShared& Get() {
    if (!Shared) Shared = std::make_unique<TShared>();
    return *Shared;
}

// A static inside the function is built at its first use, so a factory may be registered even
// while other static objects are still being initialised.
TCVColumnDialogFactory& Factory() {
    static TCVColumnDialogFactory factory;
    return factory;
}

} // namespace

void SetColumnDialogFactory(TCVColumnDialogFactory factory) { Factory() = std::move(factory); }
const TCVColumnDialogFactory& ColumnDialogFactory() { return Factory(); }

void TCVCenterShared::AddCenter() { ++Centers; }

void TCVCenterShared::RemoveCenter() {
    // A surplus call at zero does nothing. With two controllers the first call leaves 1 and keeps
    // everything, and the second reaches 0 and frees it.
    if (Centers > 0 && --Centers == 0 && Shared) {
        // The hosts go before their forms; the member order of TShared does the rest.
        Shared->OrderHost.reset();
        Shared->FilterHost.reset();
        Shared->ColumnsHost.reset();
        Shared.reset();
    }
}

int TCVCenterShared::CenterCount() { return Centers; }

TCVDSEdits& TCVCenterShared::EditPool() {
    TShared& s = Get();
    if (!s.Edits) s.Edits = std::make_unique<TCVDSEdits>();
    return *s.Edits;
}

TCVDBOrderWCl& TCVCenterShared::OrderDialog() {
    TShared& s = Get();
    if (!s.Order) s.Order = std::make_unique<TCVDBOrderWCl>();
    return *s.Order;
}

TCVDialogHost& TCVCenterShared::OrderHost() {
    TShared& s = Get();
    if (!s.OrderHost) {
        TCVDBOrderWCl& form = OrderDialog();
        s.OrderHost = std::make_unique<TCVDialogHost>(&form, form.Panel(), QStringLiteral("Параметры сортировки"),
                                                      QStringLiteral("CVDBOrderHost"));
    }
    return *s.OrderHost;
}

TCVDBFilterWCl& TCVCenterShared::FilterDialog() {
    TShared& s = Get();
    if (!s.Filter) s.Filter = std::make_unique<TCVDBFilterWCl>();
    return *s.Filter;
}

TCVDialogHost& TCVCenterShared::FilterHost() {
    TShared& s = Get();
    if (!s.FilterHost) {
        TCVDBFilterWCl& form = FilterDialog();
        s.FilterHost = std::make_unique<TCVDialogHost>(&form, form.Panel(), QStringLiteral("Параметры фильтрации"),
                                                       QStringLiteral("CVDBFilterHost"));
    }
    return *s.FilterHost;
}

TCVFieldPopupMenu& TCVCenterShared::FieldMenu() {
    TShared& s = Get();
    if (!s.Menu) s.Menu = std::make_unique<TCVFieldPopupMenu>();
    return *s.Menu;
}

TCVColumnDialog* TCVCenterShared::ColumnDialog() {
    TShared& s = Get();
    // Without a factory Columns stays null and the test runs again at the next call, so a late
    // registration still takes effect. A dialog already made is kept when the factory is replaced.
    if (!s.Columns && Factory()) s.Columns = Factory()();
    return s.Columns.get();
}

TCVDialogHost* TCVCenterShared::ColumnHost() {
    TCVColumnDialog* dialog = ColumnDialog();
    if (!dialog) return nullptr;
    TShared& s = Get();
    if (!s.ColumnsHost)
        s.ColumnsHost = std::make_unique<TCVDialogHost>(dialog->Form(), dialog->Panel(), dialog->Caption(),
                                                        QStringLiteral("CVDBColumnsHost"));
    return s.ColumnsHost.get();
}

bool TCVCenterShared::AnyAlive() { return Shared != nullptr; }
