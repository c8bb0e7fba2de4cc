/*
 * Keeps a bounded list of recent names and mirrors it as numbered actions in a Qt menu.
 * TRecentStrings holds the names, with each entry's user value in its object slot, and trims to
 * capacity from whichever end is oldest for the current mode. TMRUManager owns one such list. Each
 * change to the list runs ListChanged, which fires OnChange and, with AutoUpdate on, rebuilds the
 * menu. Each action stores its list index, which ItemClick uses to report the click. Loading and
 * saving run through TIniLink, so they happen when the linked placement saves or restores, or when
 * LoadFromIni and SaveToIni are called directly.
 */
#include "MRUList.h"

#include <QAction>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// Case-sensitive matching makes IndexOf, and with it duplicate detection and Remove, treat names
// differing only in letter case as different entries.
TRecentStrings::TRecentStrings() { SetCaseSensitive(true); }

void TRecentStrings::SetMaxSize(int v) {
    if (v == FMaxSize) return;
    // The early return compares the unclamped value, so SetMaxSize(0) on a size of 10 stores 1,
    // and a later SetMaxSize(0) clamps and trims again.
    FMaxSize = std::max(1, v);
    TrimToCapacity();
}

void TRecentStrings::TrimToCapacity() {
    BeginUpdate();
    // In rmAppend the oldest entry is at index 0, so trimming drops from the front. In rmInsert
    // the oldest is last, so it drops from the back.
    if (Mode == rmAppend)
        while (Count() > FMaxSize) Delete(0);
    else
        for (int i = Count() - 1; i >= FMaxSize; --i) Delete(i);
    EndUpdate();
}

int TRecentStrings::Add(const std::string& s) {
    BeginUpdate();
    // A name already present is moved rather than added, so the list never holds two equal names
    // and never grows on a repeat.
    int i = IndexOf(s);
    if (i < 0) {
        if (Mode == rmInsert)
            Insert(0, s);
        else
            TStringList::Add(s);
        // Trimming runs only after an insertion. It removes from the oldest end, so the new entry
        // keeps the index returned below.
        TrimToCapacity();
    } else {
        Move(i, Mode == rmInsert ? 0 : Count() - 1);
    }
    EndUpdate();
    return Mode == rmInsert ? 0 : Count() - 1;
}

int TRecentStrings::AddObject(const std::string& s, intptr_t userData) {
    BeginUpdate();
    int i = Add(s);
    // This overwrites the slot at the returned index, so a repeated name takes the new user value
    // in place of its old one.
    PutObject(i, reinterpret_cast<TObject*>(userData));
    EndUpdate();
    return i;
}

void TRecentStrings::AddStrings(const TStringList& strings) {
    BeginUpdate();
    // Only the first MaxSize source entries are taken. In rmInsert they are added last to first,
    // so the source's first entry, added last, ends on top. For example, [a, b, c] gives a, b, c
    // from index 0.
    int n = std::min(strings.Count(), FMaxSize);
    if (Mode == rmAppend)
        for (int i = 0; i < n; ++i) AddObject(strings[i], strings.GetTag(i));
    else
        for (int i = n - 1; i >= 0; --i) AddObject(strings[i], strings.GetTag(i));
    TrimToCapacity();
    EndUpdate();
}

TMRUManager::TMRUManager(QObject* owner) : QObject(owner) {
    // Every list change, including those made by Add, Remove, Clear and LoadFromIni, goes through
    // ListChanged.
    FList.OnChange = [this](TObject*) { ListChanged(); };
    FIniLink.OnSave = [this](TObject*) {
        // An unnamed manager, or a placement with no open store, neither saves nor loads.
        if (!objectName().isEmpty() && FIniLink.IniObject().Valid()) SaveToIni(FIniLink.IniObject(), StorageSection());
    };
    FIniLink.OnLoad = [this](TObject*) {
        if (!objectName().isEmpty() && FIniLink.IniObject().Valid()) LoadFromIni(FIniLink.IniObject(), StorageSection());
    };
}

TMRUManager::~TMRUManager() {
    // The menu items are removed while the list and menu are still intact. The link is detached so
    // the placement no longer calls back, and OnChange is cleared so later list changes stop
    // calling into the manager.
    ClearRecentMenu();
    FIniLink.SetStorage(nullptr);
    FList.OnChange = nullptr;
}

// The placement's set section plus a backslash, when it has one, is prefixed to the default
// section computed for this manager.
std::string TMRUManager::StorageSection() const { return FIniLink.RootSection() + AppUtils::GetDefaultSection(this); }

void TMRUManager::ListChanged() {
    Change();
    if (FAutoUpdate) UpdateRecentMenu();
}

void TMRUManager::SetRecentMenu(QMenu* m) {
    // Items are cleared while FRecentMenu is still the old menu, so they leave the menu they were
    // added to.
    ClearRecentMenu();
    FRecentMenu = m;
    UpdateRecentMenu();
}

void TMRUManager::SetAutoEnable(bool v) {
    FAutoEnable = v;
    ApplyAutoEnable();
}

void TMRUManager::SetAutoUpdate(bool v) {
    if (v == FAutoUpdate) return;
    FAutoUpdate = v;
    // Turning AutoUpdate off leaves the current items in place until the next explicit
    // UpdateRecentMenu.
    if (v) UpdateRecentMenu();
}

void TMRUManager::SetShowAccelChar(bool v) {
    if (v == FShowAccelChar) return;
    FShowAccelChar = v;
    if (FAutoUpdate) UpdateRecentMenu();
}

void TMRUManager::SetStartAccel(uint32_t v) {
    if (v == FStartAccel) return;
    FStartAccel = v;
    if (FAutoUpdate) UpdateRecentMenu();
}

void TMRUManager::SetAccelDelimiter(TAccelDelimiter v) {
    if (v == FAccelDelimiter) return;
    FAccelDelimiter = v;
    // The delimiter appears only in the accelerator prefix, so the menu is rebuilt only when that
    // prefix is shown.
    if (FAutoUpdate && FShowAccelChar) UpdateRecentMenu();
}

void TMRUManager::SetSeparateSize(uint16_t v) {
    if (v == FSeparateSize) return;
    FSeparateSize = v;
    if (FAutoUpdate) UpdateRecentMenu();
}

void TMRUManager::Add(const std::string& recentName, intptr_t userData) { FList.AddObject(recentName, userData); }

void TMRUManager::Remove(const std::string& recentName) {
    int i = FList.IndexOf(recentName);
    if (i >= 0) FList.Delete(i);
}

void TMRUManager::Clear() { FList.Clear(); }

void TMRUManager::Change() {
    if (OnChange) OnChange(this);
}

void TMRUManager::DoReadItem(TIniObject ini, const std::string& section, int index, std::string& recentName,
                             intptr_t& userData) {
    // A handler fully replaces the default read. It receives the passed-in values, which
    // LoadFromIni sets to an empty name and 0, as defaults.
    if (OnReadItem) {
        OnReadItem(this, ini, section, index, recentName, userData);
        return;
    }
    recentName = AppUtils::IniReadString(ini, section, Fmt("Item_%d", index), recentName);
    // The stored user value is a 32-bit integer, so the cast truncates wider intptr_t values.
    userData = AppUtils::IniReadInteger(ini, section, Fmt("User_%d", index), static_cast<int32_t>(userData));
}

void TMRUManager::DoWriteItem(TIniObject ini, const std::string& section, int index, const std::string& recentName,
                              intptr_t userData) {
    if (OnWriteItem) {
        OnWriteItem(this, ini, section, index, recentName, userData);
        return;
    }
    AppUtils::IniWriteString(ini, section, Fmt("Item_%d", index), recentName);
    // A zero user value leaves no User_ key, so on reading the default of 0 comes back.
    if (userData != 0)
        AppUtils::IniWriteInteger(ini, section, Fmt("User_%d", index), static_cast<int32_t>(userData));
    else
        AppUtils::IniDeleteKey(ini, section, Fmt("User_%d", index));
}

void TMRUManager::GetItemData(std::string& caption, QKeySequence& shortCut, intptr_t userData) {
    if (OnGetItemData) OnGetItemData(this, caption, shortCut, userData);
}

void TMRUManager::DoClick(const std::string& recentName, const std::string& caption, intptr_t userData) {
    if (OnClick) OnClick(this, recentName, caption, userData);
}

void TMRUManager::LoadFromIni(TIniObject ini, const std::string& section) {
    TRecentMode saved = FList.Mode;
    FList.BeginUpdate();
    try {
        FList.Clear();
        FList.Mode = rmInsert;
        // Reading runs from the highest index down with the mode forced to rmInsert, so Item_0
        // lands at index 0 and the saved order survives a round trip in either mode. Empty names
        // are skipped, and only indices below Capacity are read.
        for (int i = Capacity() - 1; i >= 0; --i) {
            std::string name;
            intptr_t user = 0;
            DoReadItem(ini, section, i, name, user);
            if (!name.empty()) Add(name, user);
        }
    } catch (...) {
        FList.Mode = saved;
        FList.EndUpdate();
        throw;
    }
    FList.Mode = saved;
    FList.EndUpdate();
}

void TMRUManager::SaveToIni(TIniObject ini, const std::string& section) {
    if (!ini.Valid()) return;
    // Erasing first removes any Item_ and User_ keys past the current count that an earlier,
    // longer list wrote.
    AppUtils::IniEraseSection(ini, section);
    for (int i = 0; i < FList.Count(); ++i) DoWriteItem(ini, section, i, FList[i], FList.UserData(i));
}

void TMRUManager::ClearRecentMenu() {
    for (auto& a : FItems) {
        if (!a) continue;
        if (FRecentMenu) FRecentMenu->removeAction(a);
        a->deleteLater();  // an item may be removed from inside its own click
    }
    FItems.clear();
}

void TMRUManager::ApplyAutoEnable() {
    if (!FAutoEnable || !FRecentMenu) return;
    // This counts every action in the menu, including ones the manager did not add.
    bool any = !FRecentMenu->actions().isEmpty();
    FRecentMenu->setEnabled(any);
    FRecentMenu->menuAction()->setEnabled(any);
}

void TMRUManager::UpdateRecentMenu() {
    ClearRecentMenu();
    ApplyAutoEnable();
    if (!FRecentMenu) return;
    auto addItem = [this](QAction* a) {
        FRecentMenu->addAction(a);
        FItems.emplace_back(a);
    };
    // A separator is added first only when the menu already holds other actions, such as fixed
    // commands.
    if (FList.Count() > 0 && !FRecentMenu->actions().isEmpty()) {
        auto* sep = new QAction(FRecentMenu);
        sep->setSeparator(true);
        addItem(sep);
    }
    for (int i = 0; i < FList.Count(); ++i) {
        // With SeparateSize 3 and 7 entries, separators go before entries 3 and 6.
        if (FSeparateSize > 0 && i >= 1 && i % FSeparateSize == 0) {
            auto* sep = new QAction(FRecentMenu);
            sep->setSeparator(true);
            addItem(sep);
        }
        std::string s = FList[i];
        QKeySequence shortCut;
        GetItemData(s, shortCut, FList.UserData(i));
        // Text up to the first '|' is the caption and the rest is the status tip. With no '|',
        // both are the whole text. For example, "Report|full path" shows "Report" with tip "full
        // path".
        size_t bar = s.find('|');
        std::string caption = bar == std::string::npos ? s : s.substr(0, bar);
        std::string hint = bar == std::string::npos ? s : s.substr(bar + 1);
        if (FShowAccelChar) {
            // The sum is widened so that a large uint32_t StartAccel cannot overflow. With
            // StartAccel 1, the first entry shows "&1", then the delimiter, then its caption.
            int64_t n = static_cast<int64_t>(i) + FStartAccel;
            std::string prefix;
            if (n < 10)
                prefix = "&" + std::to_string(n);
            else if (n <= 100)
                prefix = std::string("&") + static_cast<char>(55 + n);
            else
                prefix = " ";
            caption = prefix + (FAccelDelimiter == adTab ? '\t' : ' ') + caption;
        }
        auto* a = new QAction(ToQString(caption), FRecentMenu);
        a->setShortcut(shortCut);
        a->setCheckable(false);
        a->setEnabled(true);
        a->setStatusTip(ToQString(hint));
        a->setData(i);  // the Tag: the entry's index
        QPointer<QAction> pa(a);
        // The QPointer makes a click on an action that has since been deleted do nothing.
        connect(a, &QAction::triggered, this, [this, pa]() {
            if (pa) ItemClick(pa);
        });
        addItem(a);
    }
    ApplyAutoEnable();
}

void TMRUManager::ItemClick(QAction* item) {
    if (!item) return;
    bool ok = false;
    int i = item->data().toInt(&ok);
    // The stored index is checked against the current list, which may have changed since the menu
    // was built, for example with AutoUpdate off.
    if (!ok || i < 0 || i >= FList.Count()) return;
    std::string name = FList[i];
    // The caption reported is the action's text, so it includes any accelerator prefix.
    std::string caption = FromQString(item->text());
    intptr_t user = FList.UserData(i);
    try {
        DoClick(name, caption, user);
    } catch (...) {
        // With RemoveOnSelect, the entry is removed even when the click handler throws. It is
        // removed by name because the handler may have moved entries, which shifts indices.
        if (FRemoveOnSelect) Remove(name);
        throw;
    }
    if (FRemoveOnSelect) Remove(name);
}
