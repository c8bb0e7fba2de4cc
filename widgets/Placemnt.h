#pragma once
// TFormPlacement: dropped on a form, it restores the form's placement when the form is shown and
// saves it when the form closes or is destroyed, in an INI file or in the settings tree. It can
// forbid resizing or impose size limits, and lets linked components (TIniLink) save and load
// their own state in the same store at the same moments.

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "AppUtils.h"
#include "KitHook.h"
#include "platform/Classes.h"

class TFormPlacement;

// Size limits of the form; 0 means not set. Only the tracking sizes apply on this platform (the
// window manager places maximised windows).
struct TWinMinMaxInfo {
    int MaxPosLeft = 0, MaxPosTop = 0, MaxSizeHeight = 0, MaxSizeWidth = 0;
    int MaxTrackHeight = 0, MaxTrackWidth = 0, MinTrackHeight = 0, MinTrackWidth = 0;
    bool DefaultMinMaxInfo() const { return *this == TWinMinMaxInfo{}; }
    bool operator==(const TWinMinMaxInfo&) const = default;
};

// A component's way into a placement's store.
class TIniLink {
public:
    TIniLink() = default;
    virtual ~TIniLink();
    TIniLink(const TIniLink&) = delete;
    TIniLink& operator=(const TIniLink&) = delete;

    TFormPlacement* Storage() const { return FStorage; }
    void SetStorage(TFormPlacement* storage);
    // The placement's open settings object (empty when none is open or there is no storage).
    TIniObject IniObject() const;
    // The placement's own IniSection followed by "\" (empty when it has none).
    std::string RootSection() const;

    virtual void SaveToIni();
    virtual void LoadFromIni();
    TNotifyEvent OnSave;
    TNotifyEvent OnLoad;

private:
    friend class TFormPlacement;
    TFormPlacement* FStorage = nullptr;
};

enum TPlacementOption : unsigned { fpState = 1, fpPosition = 2, fpActiveControl = 4 };
using TPlacementOptions = unsigned;

class TFormPlacement : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(bool PreventResize READ PreventResize WRITE SetPreventResize)
    Q_PROPERTY(bool UseRegistry READ UseRegistry WRITE SetUseRegistry)
public:
    // The owner is normally the form.
    explicit TFormPlacement(QObject* owner);
    ~TFormPlacement() override;

    bool Active() const { return FActive; }
    void SetActive(bool v) { FActive = v; }
    const std::string& IniFileName() const { return FIniFileName; }
    void SetIniFileName(const std::string& v) { FIniFileName = v; }
    // The section as set; IniSection() gives the owner's default section when empty.
    const std::string& IniSectionValue() const { return FIniSection; }
    std::string IniSection() const;
    void SetIniSection(const std::string& v) { FIniSection = v; }
    const TWinMinMaxInfo& MinMaxInfo() const { return FMinMaxInfo; }
    void SetMinMaxInfo(const TWinMinMaxInfo& v);
    TPlacementOptions Options() const { return FOptions; }
    void SetOptions(TPlacementOptions v) { FOptions = v; }
    bool PreventResize() const { return FPreventResize; }
    void SetPreventResize(bool v);
    bool UseRegistry() const { return FUseRegistry; }
    void SetUseRegistry(bool v) { FUseRegistry = v; }

    TNotifyEvent OnSavePlacement;
    TNotifyEvent OnRestorePlacement;

    // Runs only after the placement was restored, or when Active is off.
    void SaveFormPlacement();
    void RestoreFormPlacement();
    bool Restored() const { return FRestored; }
    bool Saved() const { return FSaved; }

    virtual void SavePlacement();
    virtual void RestorePlacement();
    virtual std::string ReadString(const std::string& section, const std::string& ident, const std::string& def);
    virtual void WriteString(const std::string& section, const std::string& ident, const std::string& value);

    // The open settings object (empty when none is open).
    TIniObject IniObject() const;

private:
    friend class TIniLink;
    QWidget* Form() const;
    void OpenIni();
    void CloseIni();
    void ApplyLimits();
    void FormMessage(QEvent* e);

    bool FActive = true;
    std::string FIniFileName, FIniSection;
    TWinMinMaxInfo FMinMaxInfo;
    TPlacementOptions FOptions = 0;
    bool FPreventResize = false;
    bool FUseRegistry = false;
    bool FRestored = false, FSaved = false, FDestroying = false;
    std::string FDefaultSection;  // the owner's, kept for saving while it is destroyed
    std::unique_ptr<TIniFile> FIni;
    std::unique_ptr<TRegIniFile> FReg;
    int FOpenCount = 0;
    std::vector<TIniLink*> FLinks;
    TKitWindowHook* FHook = nullptr;
    QPointer<QWidget> FForm;
};

class TPropsStorage;

// TFormStorage: a placement that also saves and restores chosen properties of the form's
// components, listed in StoredProps as "<component>.<property>" lines, in the placement's own
// section under "<component>_<property>".
class TFormStorage : public TFormPlacement {
public:
    explicit TFormStorage(QObject* owner);
    ~TFormStorage() override;

    const TStringList& StoredProps() const { return FStoredProps; }
    // Each line gets its component, found by name on the owner form; lines naming no component
    // are dropped, and a component's lines go when it is destroyed.
    void SetStoredProps(const TStringList& lines);

    void SavePlacement() override;
    void RestorePlacement() override;
    virtual void SaveProperties();
    virtual void RestoreProperties();

private:
    void Bind(TPropsStorage& storage);
    TStringList FStoredProps;
    std::vector<QMetaObject::Connection> FWatches;
};
