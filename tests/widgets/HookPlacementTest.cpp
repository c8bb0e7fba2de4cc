// Window hooks and form placement.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include "TestUtil.h"
#include "widgets/AppUtils.h"
#include "widgets/KitHook.h"
#include "widgets/Placemnt.h"

namespace {
// A custom event type that only this file's sendEvent calls produce, so logging it ignores Qt's
// own traffic.
const QEvent::Type kProbe = static_cast<QEvent::Type>(QEvent::User + 77);

// Logs "control" on a probe and consumes it. Log must point at a log before any probe is sent.
class ProbeWidget : public QWidget {
public:
    std::vector<std::string>* Log = nullptr;

protected:
    bool event(QEvent* e) override {
        if (e->type() == kProbe) {
            Log->push_back("control");
            return true;
        }
        return QWidget::event(e);
    }
};
}  // namespace

TEST(WindowHook, LastRegisteredWatcherSeesEachEventFirstAndAfterTheControl) {
    std::vector<std::string> log;
    ProbeWidget w;
    w.Log = &log;
    TKitWindowHook first, second;
    auto watch = [&](TKitWindowHook& h, const std::string& name) {
        h.BeforeMessage = [&log, name](QObject*, QEvent* e, bool&) {
            if (e->type() == kProbe) log.push_back(name + " before");
        };
        h.AfterMessage = [&log, name](QObject*, QEvent* e, bool&) {
            if (e->type() == kProbe) log.push_back(name + " after");
        };
    };
    watch(first, "first");
    watch(second, "second");
    first.SetWinControl(&w);
    second.SetWinControl(&w);
    QEvent e(kProbe);
    QCoreApplication::sendEvent(&w, &e);
    // The hook registered last runs first, both before and after the control. Every after call
    // follows the control.
    std::vector<std::string> want = {"second before", "first before", "control", "second after", "first after"};
    EXPECT_EQ(log, want);
}

TEST(WindowHook, HandledStopsTheRestAndTheControlNeverSeesTheEvent) {
    std::vector<std::string> log;
    ProbeWidget w;
    w.Log = &log;
    TKitWindowHook first, second;
    first.BeforeMessage = [&](QObject*, QEvent* e, bool&) {
        if (e->type() == kProbe) log.push_back("first");
    };
    second.BeforeMessage = [&](QObject*, QEvent* e, bool& handled) {
        if (e->type() == kProbe) {
            log.push_back("second");
            handled = true;
        }
    };
    first.SetWinControl(&w);
    second.SetWinControl(&w);
    QEvent e(kProbe);
    QCoreApplication::sendEvent(&w, &e);
    // Setting handled in the second hook stops the first hook and the control from seeing the
    // event.
    EXPECT_EQ(log, std::vector<std::string>{"second"});
}

namespace {
// An event filter installed on the control before any hook.
class EarlierFilter : public QObject {
public:
    std::vector<std::string>* Log = nullptr;
    bool Eat = false;

protected:
    // Every probe is logged. Returning Eat decides whether the event stops here, before the
    // control.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != kProbe) return false;
        Log->push_back("earlier filter");
        return Eat;
    }
};
}  // namespace

TEST(WindowHook, FiltersInstalledBeforeTheHookStillRunBetweenTheWatchersAndTheControl) {
    struct Case {
        bool eat;
        std::vector<std::string> want;
    };
    // The hook's before and after calls wrap filters installed earlier and the control itself.
    const Case cases[] = {
        {false, {"hook before", "earlier filter", "control", "hook after"}},
        // A filter that eats the event keeps it from the control; the watchers still see the after call.
        {true, {"hook before", "earlier filter", "hook after"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        ProbeWidget w;
        w.Log = &log;
        EarlierFilter earlier;
        earlier.Log = &log;
        earlier.Eat = c.eat;
        w.installEventFilter(&earlier);
        TKitWindowHook h;
        h.BeforeMessage = [&log](QObject*, QEvent* e, bool&) {
            if (e->type() == kProbe) log.push_back("hook before");
        };
        h.AfterMessage = [&log](QObject*, QEvent* e, bool&) {
            if (e->type() == kProbe) log.push_back("hook after");
        };
        h.SetWinControl(&w);
        // A filter installed after the hook runs before it, as Qt orders filters.
        EarlierFilter later;
        std::vector<std::string> laterLog;
        later.Log = &laterLog;
        w.installEventFilter(&later);
        QEvent e(kProbe);
        QCoreApplication::sendEvent(&w, &e);
        EXPECT_EQ(log, c.want) << "eat " << c.eat;
        // The later filter saw the probe exactly once, whether or not the earlier filter ate it.
        EXPECT_EQ(laterLog.size(), 1u);
        w.removeEventFilter(&later);
        h.SetWinControl(nullptr);
        // Detaching the hook is finished by the event loop, as the next test shows, so events are
        // processed before the objects of this round are destroyed.
        QCoreApplication::processEvents();
    }
}

TEST(WindowHook, MovingTheWatcherFreesTheOldHookFromTheEventLoop) {
    std::vector<std::string> log;
    ProbeWidget a, b;
    a.Log = b.Log = &log;
    int seen = 0;
    TKitWindowHook h;
    h.BeforeMessage = [&](QObject*, QEvent* e, bool&) {
        if (e->type() == kProbe) ++seen;
    };
    h.SetWinControl(&a);
    ASSERT_NE(THookList::Instance().FindHook(&a), nullptr);
    h.SetWinControl(&b);
    EXPECT_EQ(h.WinControl(), &b);
    // The old widget's hook is released only when the event loop runs, so it is still found right
    // after the move.
    EXPECT_NE(THookList::Instance().FindHook(&a), nullptr);  // still listed until the loop runs
    QCoreApplication::processEvents();
    EXPECT_EQ(THookList::Instance().FindHook(&a), nullptr);
    QEvent e1(kProbe), e2(kProbe);
    QCoreApplication::sendEvent(&a, &e1);
    QCoreApplication::sendEvent(&b, &e2);
    // Only the probe sent to b reaches the watcher. Both widgets still log "control", which gives
    // two entries.
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(log.size(), 2u);
}

TEST(WindowHook, AControlDestroyedWhileWatchedIsForgotten) {
    TKitWindowHook h;
    auto* w = new QWidget;
    h.SetWinControl(w);
    delete w;
    EXPECT_EQ(h.WinControl(), nullptr);
    // Destroying the watched control clears WinControl, while the hook itself stays active.
    EXPECT_TRUE(h.Active());
}

namespace {
class TTestForm : public QWidget {
public:
    TTestForm() { setObjectName("TestForm"); }
};
}  // namespace

TEST(AppUtils, DefaultSectionsNameFormAndComponents) {
    QWidget form;
    QWidget* child = new QWidget(&form);
    child->setObjectName("Panel1");
    QObject* comp = new QObject(&form);
    comp->setObjectName("MRUManager1");
    // A form without an object name yields its class name. A named child widget has its name
    // appended directly.
    EXPECT_EQ(AppUtils::GetDefaultSection(&form), "QWidget");
    EXPECT_EQ(AppUtils::GetDefaultSection(child), "QWidgetPanel1");
    // A non-widget child yields the form's class name, a dot, then its own name. A null object
    // yields an empty section.
    EXPECT_EQ(AppUtils::GetDefaultSection(comp), "QWidget.MRUManager1");
    EXPECT_EQ(AppUtils::GetDefaultSection(nullptr), "");
}

TEST(AppUtils, EmptyIniObjectReadsDefaultsAndWritesNothing) {
    TIniObject none;
    // An empty ini object returns the given default for every read, and writes to it have no
    // effect.
    EXPECT_EQ(AppUtils::IniReadString(none, "S", "V", "def"), "def");
    EXPECT_EQ(AppUtils::IniReadInteger(none, "S", "V", 7), 7);
    AppUtils::IniWriteString(none, "S", "V", "x");  // nothing happens
}

TEST(AppUtils, QuotedValuesSurviveAnIniFileRoundTrip) {
    TTempDir dir;
    TIniFile ini(dir.File("a.ini"));
    AppUtils::IniWriteString(&ini, "S", "Q", "'quoted'");
    AppUtils::IniWriteString(&ini, "S", "D", "\"dq\"");
    // A second file object on the same path reads the values back with their single or double
    // quotes intact.
    TIniFile again(dir.File("a.ini"));
    EXPECT_EQ(AppUtils::IniReadString(&again, "S", "Q", ""), "'quoted'");
    EXPECT_EQ(AppUtils::IniReadString(&again, "S", "D", ""), "\"dq\"");
}

TEST(FormPlacement, RoundTripThroughTheScreenSizeValue) {
    TFreshConfig config;
    QWidget form;
    form.setGeometry(40, 50, 300, 200);
    TRegIniFile reg("Software\\Test");
    AppUtils::WriteFormPlacement(&form, &reg, "Win");
    std::string suffix = AppUtils::ScreenSizeSuffix(&form);
    // Placement is stored as left, top, right, bottom: 40 + 300 = 340 and 50 + 200 = 250. It is
    // written under the screen-size suffix and also under the plain name.
    EXPECT_EQ(reg.ReadString("Win", "NormPos" + suffix, ""), "40,50,340,250");
    EXPECT_EQ(reg.ReadString("Win", "NormPos", ""), "40,50,340,250");
    EXPECT_EQ(reg.ReadInteger("Win", "ShowCmd", 0), 1);
    // A later save on another screen wrote the plain value; this screen's own value wins.
    reg.WriteString("Win", "NormPos", "0,0,100,100");
    reg.WriteString("Win", "NormPos(1x1)", "5,5,10,10");
    QWidget other;
    // The plain value and a value stored under another screen's suffix are both ignored, because
    // this screen's own value exists.
    AppUtils::ReadFormPlacement(&other, &reg, "Win", true, true);
    EXPECT_EQ(other.geometry(), QRect(40, 50, 300, 200));
}

TEST(FormPlacement, WithoutThisScreensValueThePlainOneIsUsed) {
    TFreshConfig config;
    TRegIniFile reg("Software\\Test");
    reg.WriteString("Win", "NormPos", "10,20,210,170");
    reg.WriteString("Win", "NormPos(1x1)", "5,5,10,10");
    QWidget form;
    AppUtils::ReadFormPlacement(&form, &reg, "Win", false, true);
    // With no value for this screen, the plain one is used: 210 − 10 = 200 wide and 170 − 20 = 150
    // high.
    EXPECT_EQ(form.geometry(), QRect(10, 20, 200, 150));
}

TEST(FormPlacement, PositionOffEveryScreenIsBroughtOntoTheDesktop) {
    TFreshConfig config;
    TRegIniFile reg("Software\\Test");
    reg.WriteString("Win", "NormPos", "5000,4000,5300,4200");
    QWidget form;
    AppUtils::ReadFormPlacement(&form, &reg, "Win", false, true);
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // A stored position far off every screen is moved inside the primary screen's available area,
    // keeping its 300 × 200 size.
    EXPECT_TRUE(avail.contains(form.geometry())) << form.geometry().x() << "," << form.geometry().y();
    EXPECT_EQ(form.size(), QSize(300, 200));
}

TEST(FormPlacement, RegressionARectangleWiderThanAnyWindowIsRefused) {
    TFreshConfig config;
    TRegIniFile reg("Software\\Test");
    // The first two rectangles have a width or height near 2³², which does not fit an int. The
    // third is 16777216 wide, one more than Qt's largest widget size of 16777215. Each must leave
    // the geometry as it was.
    for (const char* norm : {"-2147483000,0,2147483000,10", "0,-2147483647,10,2147483647", "0,0,16777216,10"}) {
        reg.WriteString("Win", "NormPos", norm);
        QWidget form;
        form.setGeometry(10, 20, 300, 200);
        AppUtils::ReadFormPlacement(&form, &reg, "Win", false, true);
        EXPECT_EQ(form.geometry(), QRect(10, 20, 300, 200)) << norm;
    }
}

TEST(FormPlacement, OtherPixelDensityIsIgnoredAndDialogsKeepTheirSize) {
    TFreshConfig config;
    TRegIniFile reg("Software\\Test");
    QDialog dlg;
    dlg.setGeometry(1, 2, 120, 80);
    reg.WriteString("D", "NormPos", "30,40,530,440");
    AppUtils::ReadFormPlacement(&dlg, &reg, "D", false, true);
    // A dialog is only moved: it keeps its 120 × 80 size instead of taking the stored 500 × 400.
    EXPECT_EQ(dlg.geometry(), QRect(30, 40, 120, 80));
    reg.WriteInteger("D", "PixelsPerInch", dlg.logicalDpiY() + 24);
    reg.WriteString("D", "NormPos", "60,70,560,470");
    AppUtils::ReadFormPlacement(&dlg, &reg, "D", false, true);
    // Once the stored pixel density differs from the dialog's by 24, the stored position is
    // ignored and the dialog stays where it was.
    EXPECT_EQ(dlg.pos(), QPoint(30, 40));
}

TEST(FormPlacement, SavesOnCloseOnlyAfterRestoringAndLinksShareTheStore) {
    TFreshConfig config;
    TTestForm form;
    auto* placement = new TFormPlacement(&form);
    placement->SetUseRegistry(true);
    placement->SetIniFileName("Software\\Test");
    placement->SetIniSection("Main");
    int saves = 0, loads = 0;
    TIniLink link;
    link.SetStorage(placement);
    link.OnSave = [&](TObject*) {
        ++saves;
        EXPECT_TRUE(link.IniObject().Valid());
        EXPECT_EQ(link.RootSection(), "Main\\");
    };
    link.OnLoad = [&](TObject*) { ++loads; };
    // Saving before the placement has restored anything writes nothing and calls no link.
    placement->SaveFormPlacement();  // before the first show: nothing
    EXPECT_EQ(saves, 0);
    form.setGeometry(20, 30, 250, 150);
    form.show();
    // The first show restores the placement and calls each linked OnLoad once.
    EXPECT_TRUE(placement->Restored());
    EXPECT_EQ(loads, 1);
    form.setGeometry(25, 35, 260, 160);
    form.close();
    EXPECT_EQ(saves, 1);
    TRegIniFile reg("Software\\Test");
    // Closing saves the latest geometry: 25 + 260 = 285 and 35 + 160 = 195. The form is recorded
    // as no longer visible.
    EXPECT_EQ(reg.ReadString("Main", "NormPos", ""), "25,35,285,195");
    EXPECT_EQ(reg.ReadInteger("Main", "Visible", -1), 0);
    TTestForm again;
    auto* p2 = new TFormPlacement(&again);
    p2->SetUseRegistry(true);
    p2->SetIniFileName("Software\\Test");
    p2->SetIniSection("Main");
    again.show();
    // A new form with the same store and section takes the saved geometry when it is first shown.
    EXPECT_EQ(again.geometry(), QRect(25, 35, 260, 160));
}

TEST(FormPlacement, PreventResizeFixesTheSize) {
    QWidget form;
    form.resize(200, 100);
    TFormPlacement p(&form);
    p.SetPreventResize(true);
    // PreventResize pins both the minimum and maximum size to the current size.
    EXPECT_EQ(form.minimumSize(), QSize(200, 100));
    EXPECT_EQ(form.maximumSize(), QSize(200, 100));
    p.SetPreventResize(false);
    TWinMinMaxInfo info;
    info.MinTrackWidth = 150;
    info.MinTrackHeight = 90;
    p.SetMinMaxInfo(info);
    // After PreventResize is turned off, the minimum tracking size from the min/max info becomes
    // the form's minimum size.
    EXPECT_EQ(form.minimumSize(), QSize(150, 90));
}
