/*
 * Saves and restores a window's placement in an INI file or registry store, together with the
 * state of linked components. TIniLink registers itself in a TFormPlacement's FLinks, and the
 * placement calls each link's SaveToIni or LoadFromIni after handling the form. A window hook
 * calls FormMessage, which restores on a programmatic show and saves on an accepted close, and the
 * destructor saves once more if needed. OpenIni and CloseIni reference-count the store object
 * around each operation, and IniObject is empty outside that window. TFormStorage overrides
 * SavePlacement and RestorePlacement to also store chosen component properties through
 * TPropsStorage.
 */
#include "Placemnt.h"

#include "KitProps.h"

#include <QCloseEvent>
#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "platform/Win1252.h"

// Unregistering keeps the placement from calling a destroyed link.
TIniLink::~TIniLink() { SetStorage(nullptr); }

void TIniLink::SetStorage(TFormPlacement* storage) {
    // Setting the same storage again returns early, so a link is never registered twice.
    if (storage == FStorage) return;
    if (FStorage) {
        auto& v = FStorage->FLinks;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    FStorage = storage;
    if (FStorage) FStorage->FLinks.push_back(this);
}

TIniObject TIniLink::IniObject() const { return FStorage ? FStorage->IniObject() : TIniObject(); }

std::string TIniLink::RootSection() const {
    if (!FStorage || FStorage->IniSectionValue().empty()) return {};
    // The set section value is used, not IniSection(), so a placement relying on its default
    // section gives links no prefix.
    return FStorage->IniSectionValue() + "\\";
}

void TIniLink::SaveToIni() {
    if (OnSave) OnSave(FStorage);
}

void TIniLink::LoadFromIni() {
    if (OnLoad) OnLoad(FStorage);
}

TFormPlacement::TFormPlacement(QObject* owner) : QObject(owner) {
    // Only a parent that is a window widget counts as the form. Without one there is no hook, so
    // the placement never restores or saves on its own, and Options stay 0.
    FForm = Form();
    if (FForm) {
        FOptions = fpState | fpPosition;
        FHook = new TKitWindowHook(this);
        FHook->AfterMessage = [this](QObject*, QEvent* e, bool&) { FormMessage(e); };
        FHook->SetWinControl(FForm);
    }
}

TFormPlacement::~TFormPlacement() {
    // The destructor saves only if the placement was restored and not saved since. FDestroying
    // makes the saved Visible value 1.
    if (FForm && FActive && !FSaved && FRestored) {
        FDestroying = true;
        SaveFormPlacement();
        FDestroying = false;
    }
    // Links are detached by clearing their pointer directly. Calling SetStorage here would erase
    // entries from FLinks while it is being iterated.
    for (TIniLink* l : FLinks) l->FStorage = nullptr;
    FLinks.clear();
    FIni.reset();
    FReg.reset();
}

QWidget* TFormPlacement::Form() const {
    QObject* o = parent();
    if (o && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) return static_cast<QWidget*>(o);
    return nullptr;
}

std::string TFormPlacement::IniSection() const {
    // The section is the set value first, then the default cached at restore time, which stays
    // usable while the owner is being destroyed, and only then one computed from the parent.
    if (!FIniSection.empty()) return FIniSection;
    if (!FDefaultSection.empty()) return FDefaultSection;
    return AppUtils::GetDefaultSection(parent());
}

void TFormPlacement::SetMinMaxInfo(const TWinMinMaxInfo& v) {
    FMinMaxInfo = v;
    ApplyLimits();
}

void TFormPlacement::SetPreventResize(bool v) {
    if (v == FPreventResize) return;
    FPreventResize = v;
    ApplyLimits();
}

void TFormPlacement::ApplyLimits() {
    QWidget* f = FForm;
    if (!f) return;
    if (FPreventResize) {
        f->setFixedSize(f->size());
        // The maximise button hint is changed only while hidden, because changing window flags on
        // a visible Qt widget hides it.
        if (!f->isVisible()) f->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        return;
    }
    f->setMinimumSize(FMinMaxInfo.MinTrackWidth, FMinMaxInfo.MinTrackHeight);
    // A zero maximum means no limit. A zero minimum already means none.
    f->setMaximumSize(FMinMaxInfo.MaxTrackWidth > 0 ? FMinMaxInfo.MaxTrackWidth : QWIDGETSIZE_MAX,
                      FMinMaxInfo.MaxTrackHeight > 0 ? FMinMaxInfo.MaxTrackHeight : QWIDGETSIZE_MAX);
}

void TFormPlacement::FormMessage(QEvent* e) {
    switch (e->type()) {
        case QEvent::Show:
            // Spontaneous shows, such as restoring from minimised, do not reload the placement.
            if (FActive && !e->spontaneous()) RestoreFormPlacement();
            break;
        case QEvent::Close:
            if (e->isAccepted() && FActive && FForm) SaveFormPlacement();
            break;
        default: break;
    }
}

void TFormPlacement::OpenIni() {
    // Nested opens share the first store object. A second OpenIni only increments the count.
    if (FOpenCount++ > 0) return;
    if (FUseRegistry)
        FReg = std::make_unique<TRegIniFile>(FIniFileName.empty() ? AppUtils::GetDefaultIniRegKey() : FIniFileName);
    else
        FIni = std::make_unique<TIniFile>(FIniFileName.empty() ? AppUtils::GetDefaultIniName() : FIniFileName);
}

void TFormPlacement::CloseIni() {
    // A close with no open is ignored, and the store is released only when the last open is
    // closed.
    if (FOpenCount == 0 || --FOpenCount > 0) return;
    FIni.reset();
    FReg.reset();
}

TIniObject TFormPlacement::IniObject() const {
    if (FIni) return TIniObject(FIni.get());
    if (FReg) return TIniObject(FReg.get());
    return {};
}

void TFormPlacement::SaveFormPlacement() {
    // An active placement that was never restored does not write, so a form never shown cannot
    // overwrite stored placement with its design-time geometry. An inactive placement always
    // saves.
    if (!FRestored && FActive) return;
    OpenIni();
    try {
        SavePlacement();
        if (OnSavePlacement) OnSavePlacement(this);
        FSaved = true;
    } catch (...) {
        CloseIni();
        throw;
    }
    CloseIni();
}

void TFormPlacement::SavePlacement() {
    if (FForm) {
        std::string section = IniSection();
        AppUtils::WriteFormPlacement(FForm, IniObject(), section);
        if ((FOptions & fpActiveControl) && FForm->focusWidget() && !FForm->focusWidget()->objectName().isEmpty())
            AppUtils::IniWriteString(IniObject(), section, "ActiveControl", FromQString(FForm->focusWidget()->objectName()));
        AppUtils::IniWriteInteger(IniObject(), section, "Visible", FDestroying ? 1 : 0);
    }
    // The loop runs over a copy of FLinks, so a link handler that registers or unregisters links
    // does not disturb it.
    for (TIniLink* l : std::vector<TIniLink*>(FLinks)) l->SaveToIni();
}

void TFormPlacement::RestorePlacement() {
    if (FForm)
        AppUtils::ReadFormPlacement(FForm, IniObject(), IniSection(), (FOptions & fpState) != 0,
                                    (FOptions & fpPosition) != 0);
    for (TIniLink* l : std::vector<TIniLink*>(FLinks)) l->LoadFromIni();
}

void TFormPlacement::RestoreFormPlacement() {
    // Clearing FSaved after every restore lets the destructor save again if nothing saves before
    // it.
    FSaved = false;
    if (FDefaultSection.empty()) FDefaultSection = AppUtils::GetDefaultSection(parent());
    OpenIni();
    try {
        RestorePlacement();
        // FRestored is set before OnRestorePlacement, so a save from inside that handler is
        // allowed.
        FRestored = true;
        if (OnRestorePlacement) OnRestorePlacement(this);
        if ((FOptions & fpActiveControl) && FForm) {
            std::string name = AppUtils::IniReadString(IniObject(), IniSection(), "ActiveControl", "");
            if (!name.empty())
                if (auto* w = FForm->findChild<QWidget*>(ToQString(name)); w && w->focusPolicy() != Qt::NoFocus)
                    w->setFocus();
        }
    } catch (...) {
        CloseIni();
        throw;
    }
    CloseIni();
}

std::string TFormPlacement::ReadString(const std::string& section, const std::string& ident, const std::string& def) {
    OpenIni();
    std::string v = AppUtils::IniReadString(IniObject(), section, ident, def);
    CloseIni();
    return v;
}

void TFormPlacement::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
    OpenIni();
    try {
        AppUtils::IniWriteString(IniObject(), section, ident, value);
    } catch (...) {
        CloseIni();
        throw;
    }
    CloseIni();
}

TFormStorage::TFormStorage(QObject* owner) : TFormPlacement(owner) {}

TFormStorage::~TFormStorage() {
    for (const auto& c : FWatches) disconnect(c);
}

void TFormStorage::SetStoredProps(const TStringList& lines) {
    // Old destroy watches are dropped first so they cannot delete entries from the rebuilt list.
    for (const auto& c : FWatches) disconnect(c);
    FWatches.clear();
    FStoredProps.Clear();
    QObject* form = parent();
    for (int i = 0; i < lines.Count(); ++i) {
        std::string comp, prop;
        if (!KitProps::ParseStoredPropKey(lines[i], comp, prop)) continue;
        QObject* obj = form ? form->findChild<QObject*>(ToQString(comp)) : nullptr;
        if (!obj) continue;
        FStoredProps.AddObject(KitProps::StoredPropKey(comp, prop), obj);
        // The watch removes every entry pointing at the destroyed component. It scans backwards so
        // deletions do not skip entries.
        FWatches.push_back(connect(obj, &QObject::destroyed, this, [this](QObject* gone) {
            for (int j = FStoredProps.Count() - 1; j >= 0; --j)
                if (FStoredProps.GetObject(j) == gone) FStoredProps.Delete(j);
        }));
    }
}

void TFormStorage::Bind(TPropsStorage& storage) {
    storage.AOwner = parent();
    storage.Section = IniSection();
    storage.OnReadString = [this](const std::string& s, const std::string& i, const std::string& d) {
        // Reads and writes go through the placement's virtual methods, each opening and closing
        // the store around the call.
        return ReadString(s, i, d);
    };
    storage.OnWriteString = [this](const std::string& s, const std::string& i, const std::string& v) {
        WriteString(s, i, v);
    };
    // Erasing goes straight to IniObject(), so it reaches the store only while it is open, as
    // during SavePlacement.
    storage.OnEraseSection = [this](const std::string& s) { AppUtils::IniEraseSection(IniObject(), s); };
}

void TFormStorage::SaveProperties() {
    TPropsStorage storage;
    Bind(storage);
    storage.StoreProperties(FStoredProps);
}

void TFormStorage::RestoreProperties() {
    TPropsStorage storage;
    Bind(storage);
    storage.LoadProperties(FStoredProps);
}

void TFormStorage::SavePlacement() {
    // Form placement and links are written first, then the component properties.
    TFormPlacement::SavePlacement();
    SaveProperties();
}

void TFormStorage::RestorePlacement() {
    TFormPlacement::RestorePlacement();
    RestoreProperties();
}
