#pragma once
// Watching and intercepting the events of one control without its cooperation. Every watcher
// (TKitWindowHook) of a control registers with that control's one TControlHook, an event filter
// that offers each event first to the watchers (BeforeMessage), then to the control's own
// handling (the event filters installed on it before the hook, then the control), then to the
// watchers again (AfterMessage). Watchers are called from the last
// registered to the first; the first that sets Handled stops the pass, and an event handled
// before the control never reaches the control. Hooks follow the control across re-creation of
// its native window (event filters belong to the object, not the window). A hook left without
// watchers is uninstalled at once and freed from the event loop, never inside its own filter.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class TKitWindowHook;

// Msg is the event (its fields may be changed); Handled stops the watchers after this one.
using THookMessageEvent = std::function<void(QObject* Sender, QEvent* Msg, bool& Handled)>;

class TControlHook : public QObject {
    Q_OBJECT
public:
    explicit TControlHook(QWidget* control);
    ~TControlHook() override;

    QWidget* Control() const { return FControl; }
    bool Installed() const { return FInstalled; }
    int WatcherCount() const { return static_cast<int>(FWatchers.size()); }

    void AddWatcher(TKitWindowHook* watcher);
    void RemoveWatcher(TKitWindowHook* watcher);
    void AttachControl(QWidget* control);
    void Install();
    void Uninstall();

    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void NotifyWatchers(QEvent* e, bool& handled, bool before);
    void PassOn(QObject* o, QEvent* e);
    QPointer<QWidget> FControl;
    std::vector<TKitWindowHook*> FWatchers;  // not owned, in order of registration
    bool FInstalled = false;
    bool FDestroying = false;
};

// The program's hooks, one per hooked control.
class THookList {
public:
    static THookList& Instance();
    // The hook of the control, made and attached when there is none; nullptr for nullptr.
    TControlHook* FindOrCreateHook(QWidget* control);
    TControlHook* FindHook(const QWidget* control) const;
    bool Contains(const TControlHook* hook) const;
    // Frees the hook from the event loop when it is still listed and has no watchers.
    void PostRelease(TControlHook* hook);
    int Count() const { return static_cast<int>(FHooks.size()); }
    void Remove(TControlHook* hook);  // forgets it (the hook deletes itself)

private:
    std::vector<TControlHook*> FHooks;
};

class TKitWindowHook : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
public:
    explicit TKitWindowHook(QObject* owner = nullptr);
    ~TKitWindowHook() override;

    bool Active() const { return FActive; }
    void SetActive(bool v) { v ? Hook() : Unhook(); }
    // The hooked control when registered, else the control asked for.
    QWidget* WinControl() const;
    void SetWinControl(QWidget* control);
    // Active := True: registers as soon as a control is set.
    void Hook();
    // Active := False.
    void Unhook();
    bool Registered() const { return FControlHook != nullptr; }

    THookMessageEvent BeforeMessage;
    THookMessageEvent AfterMessage;

protected:
    virtual void DoBeforeMessage(QEvent* msg, bool& handled);
    virtual void DoAfterMessage(QEvent* msg, bool& handled);

private:
    friend class TControlHook;
    bool FActive = true;
    QPointer<QWidget> FControl;
    TControlHook* FControlHook = nullptr;
    QMetaObject::Connection FDestroyedLink;
};
