#pragma once
// The recent-files list: a bounded list of names (newest first, or newest last), mirrored as
// numbered items in a menu, reporting clicks on them, loaded from and saved to a settings
// section ("Item_<i>" names, "User_<i>" non-zero user values). Names compare exactly: two files
// may differ only in letter case.

#include <QMenu>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "AppUtils.h"
#include "Placemnt.h"
#include "platform/Classes.h"

enum TRecentMode { rmInsert = 0, rmAppend = 1 };
enum TAccelDelimiter { adTab = 0, adSpace = 1 };

// A string list with a capacity; each entry's user value sits in its object slot.
class TRecentStrings : public TStringList {
public:
    TRecentStrings();
    int MaxSize() const { return FMaxSize; }
    void SetMaxSize(int v);  // never below 1; trims
    TRecentMode Mode = rmInsert;

    // Adds a name, or moves the present one (with its user value) to the newest end. Returns
    // its index: 0 in rmInsert, Count - 1 in rmAppend.
    int Add(const std::string& s);
    int AddObject(const std::string& s, intptr_t userData);
    // At most MaxSize entries of the source, each with its user value; afterwards they stand in
    // the source's order (its first entry on top in rmInsert).
    void AddStrings(const TStringList& strings);
    intptr_t UserData(int i) const { return GetTag(i); }

private:
    void TrimToCapacity();
    int FMaxSize = 10;
};

class TMRUManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Capacity READ Capacity WRITE SetCapacity)
    Q_PROPERTY(bool AutoEnable READ AutoEnable WRITE SetAutoEnable)
    Q_PROPERTY(bool AutoUpdate READ AutoUpdate WRITE SetAutoUpdate)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(bool RemoveOnSelect READ RemoveOnSelect WRITE SetRemoveOnSelect)
public:
    explicit TMRUManager(QObject* owner = nullptr);
    ~TMRUManager() override;

    int Capacity() const { return FList.MaxSize(); }
    void SetCapacity(int v) { FList.SetMaxSize(v); }
    TRecentMode Mode() const { return FList.Mode; }
    void SetMode(TRecentMode m) { FList.Mode = m; }
    QMenu* RecentMenu() const { return FRecentMenu; }
    void SetRecentMenu(QMenu* m);
    bool AutoEnable() const { return FAutoEnable; }
    void SetAutoEnable(bool v);
    bool AutoUpdate() const { return FAutoUpdate; }
    void SetAutoUpdate(bool v);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool v);
    uint32_t StartAccel() const { return FStartAccel; }
    void SetStartAccel(uint32_t v);
    TAccelDelimiter AccelDelimiter() const { return FAccelDelimiter; }
    void SetAccelDelimiter(TAccelDelimiter v);
    uint16_t SeparateSize() const { return FSeparateSize; }
    void SetSeparateSize(uint16_t v);
    bool RemoveOnSelect() const { return FRemoveOnSelect; }
    void SetRemoveOnSelect(bool v) { FRemoveOnSelect = v; }
    TFormPlacement* IniStorage() const { return FIniLink.Storage(); }
    void SetIniStorage(TFormPlacement* p) { FIniLink.SetStorage(p); }

    TRecentStrings& Strings() { return FList; }
    const TRecentStrings& Strings() const { return FList; }

    void Add(const std::string& recentName, intptr_t userData);
    void Remove(const std::string& recentName);
    void Clear();
    // Any ini object of the two kinds; an empty one loads an empty list and saves nothing.
    void LoadFromIni(TIniObject ini, const std::string& section);
    void SaveToIni(TIniObject ini, const std::string& section);
    void UpdateRecentMenu();
    // A click on one of the manager's menu items (the item's data is its index).
    void ItemClick(QAction* item);
    // The menu items the manager made, in order (separators included).
    const std::vector<QPointer<QAction>>& MenuItems() const { return FItems; }

    TNotifyEvent OnChange;
    std::function<void(TObject* Sender, const std::string& RecentName, const std::string& Caption, intptr_t UserData)> OnClick;
    std::function<void(TObject* Sender, std::string& Caption, QKeySequence& ShortCut, intptr_t UserData)> OnGetItemData;
    std::function<void(TObject* Sender, TIniObject IniFile, const std::string& Section, int Index,
                       std::string& RecentName, intptr_t& UserData)> OnReadItem;
    std::function<void(TObject* Sender, TIniObject IniFile, const std::string& Section, int Index,
                       const std::string& RecentName, intptr_t UserData)> OnWriteItem;

protected:
    virtual void Change();
    virtual void DoReadItem(TIniObject ini, const std::string& section, int index, std::string& recentName,
                            intptr_t& userData);
    virtual void DoWriteItem(TIniObject ini, const std::string& section, int index, const std::string& recentName,
                             intptr_t userData);
    virtual void GetItemData(std::string& caption, QKeySequence& shortCut, intptr_t userData);
    virtual void DoClick(const std::string& recentName, const std::string& caption, intptr_t userData);

private:
    void ListChanged();
    void ClearRecentMenu();
    void ApplyAutoEnable();
    std::string StorageSection() const;

    TRecentStrings FList;
    QPointer<QMenu> FRecentMenu;
    bool FAutoEnable = true, FAutoUpdate = true, FShowAccelChar = true, FRemoveOnSelect = false;
    uint32_t FStartAccel = 1;
    TAccelDelimiter FAccelDelimiter = adTab;
    uint16_t FSeparateSize = 0;
    std::vector<QPointer<QAction>> FItems;
    TIniLink FIniLink;
};
