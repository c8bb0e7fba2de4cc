/*
 * Reads and writes settings through a TIniObject, which may carry an ini file, a registry store,
 * both or neither. Reads use Ini when present and fall back to Reg, then to the default; writes
 * and deletes go to each one present. The module derives default section names, the ini file name
 * and the registry key from the object tree and the program. It also saves and restores window
 * placement, keeping each value under a key tagged with the screen size, so layouts saved on
 * differently sized screens are kept apart.
 */
#include "AppUtils.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "StrUtils.h"
#include "platform/Application.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace AppUtils {

// When set and the application title is non-empty, the registry key ends in the title instead of
// the program name.
bool RegUseAppTitle = false;
std::string DefCompanyName;
// When set, its result replaces the program-derived ini name.
std::function<std::string()> OnGetDefaultIniName;

namespace {
std::string ClassName(const QObject* o) { return o->metaObject()->className(); }
std::string Name(const QObject* o) { return FromQString(o->objectName()); }
std::string ProgramName() { return ExtractFileName(PathFromQ(QCoreApplication::applicationFilePath())); }
}  // namespace

std::string GetDefaultSection(const QObject* component) {
    if (!component) return {};
    if (component->isWidgetType()) {
        auto* w = static_cast<const QWidget*>(component);
        // A window uses its class name. A child widget uses its window's class name followed by
        // its own object name, for example window class X and widget Grid1 give "XGrid1". A
        // non-widget directly owned by a window gets "Class.Name".
        if (w->isWindow()) return ClassName(w);
        const QWidget* form = w->window();
        if (form && form != w) return ClassName(form) + Name(w);
        if (w->parentWidget()) return Name(w->parentWidget()) + Name(w);
        return Name(w);
    }
    const QObject* owner = component->parent();
    if (owner && owner->isWidgetType() && static_cast<const QWidget*>(owner)->isWindow())
        return ClassName(owner) + "." + Name(component);
    return Name(component);
}

std::string GetDefaultIniName() {
    if (OnGetDefaultIniName) return OnGetDefaultIniName();
    // For example, a program file Editor.exe gives Editor.INI.
    return ChangeFileExt(ProgramName(), ".INI");
}

std::string GetDefaultIniRegKey() {
    // The key is Software\, then the company and a backslash if one is set, then the title or the
    // program name without its extension.
    std::string key = "Software\\";
    if (!DefCompanyName.empty()) key += DefCompanyName + "\\";
    std::string title = ApplicationTitle();
    if (RegUseAppTitle && !title.empty())
        key += title;
    else
        key += ChangeFileExt(ProgramName(), "");
    return key;
}

std::string IniReadString(TIniObject ini, std::string_view section, std::string_view ident, std::string_view def) {
    // A present Ini wins; Reg is consulted only when Ini is absent.
    if (ini.Ini) return ini.Ini->ReadString(section, ident, def);
    if (ini.Reg) return ini.Reg->ReadString(section, ident, def);
    return std::string(def);
}

int32_t IniReadInteger(TIniObject ini, std::string_view section, std::string_view ident, int32_t def) {
    if (ini.Ini) return ini.Ini->ReadInteger(section, ident, def);
    if (ini.Reg) return ini.Reg->ReadInteger(section, ident, def);
    return def;
}

void IniWriteString(TIniObject ini, std::string_view section, std::string_view ident, std::string_view value) {
    // The ini reader keeps quotes as they stand, so a quoted value needs no protection.
    if (ini.Ini) ini.Ini->WriteString(section, ident, value);
    if (ini.Reg) ini.Reg->WriteString(section, ident, value);
}

void IniWriteInteger(TIniObject ini, std::string_view section, std::string_view ident, int32_t value) {
    if (ini.Ini) ini.Ini->WriteInteger(section, ident, value);
    if (ini.Reg) ini.Reg->WriteInteger(section, ident, value);
}

void IniEraseSection(TIniObject ini, std::string_view section) {
    if (ini.Ini) ini.Ini->EraseSection(section);
    if (ini.Reg) ini.Reg->EraseSection(section);
}

void IniDeleteKey(TIniObject ini, std::string_view section, std::string_view ident) {
    if (ini.Ini) ini.Ini->DeleteKey(section, ident);
    if (ini.Reg) ini.Reg->DeleteKey(section, ident);
}

std::string ScreenSizeSuffix(const QWidget* form) {
    // Gives the form's screen size, or the primary screen's, as "(WxH)", and "(0x0)" when no
    // screen exists.
    QScreen* s = form && form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    QSize size = s ? s->size() : QSize(0, 0);
    return Fmt("(%dx%d)", size.width(), size.height());
}

QRect ClampToDesktop(const QRect& r) {
    const auto screens = QGuiApplication::screens();
    // A rect whose top-left lies on any screen's available area is returned as is. Otherwise it is
    // shrunk to the primary screen's available area and moved inside it. With that area 0,0
    // 1920x1040, an 800x600 rect at 3000,100 moves to 1120,100.
    for (QScreen* s : screens)
        if (s->availableGeometry().contains(r.topLeft())) return r;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return r;
    QRect avail = primary->availableGeometry();
    int w = std::min(r.width(), avail.width()), h = std::min(r.height(), avail.height());
    int x = std::clamp(r.left(), avail.left(), avail.left() + avail.width() - w);
    int y = std::clamp(r.top(), avail.top(), avail.top() + avail.height() - h);
    return QRect(x, y, w, h);
}

namespace {
int ShowCmdOf(const QWidget* form) {
    if (form->isMinimized()) return SW_SHOWMINIMIZED;
    if (form->isMaximized()) return SW_SHOWMAXIMIZED;
    return SW_SHOWNORMAL;
}
bool Sizeable(const QWidget* form) {
    // Dialogs and widgets with equal minimum and maximum size are not sizeable; their stored size
    // is ignored on read.
    return !qobject_cast<const QDialog*>(form) && form->minimumSize() != form->maximumSize();
}
}  // namespace

void WriteFormPlacement(QWidget* form, TIniObject ini, std::string_view section) {
    if (!form) return;
    // A maximised, minimised or full-screen window stores its restore rectangle, so restoring does
    // not save the enlarged frame.
    QRect n = (form->isMaximized() || form->isMinimized() || form->isFullScreen()) ? form->normalGeometry()
                                                                                  : form->geometry();
    if (!n.isValid()) n = form->geometry();
    std::string suffix = ScreenSizeSuffix(form);
    // MinMaxPos is always written as all -1; on reading, only its presence counts, marking that a
    // placement was saved.
    std::string minMax = "-1,-1,-1,-1";
    std::string norm = Fmt("%d,%d,%d,%d", n.left(), n.top(), n.left() + n.width(), n.top() + n.height());
    IniWriteInteger(ini, section, "Flags", 0);
    IniWriteInteger(ini, section, "ShowCmd", ShowCmdOf(form));
    IniWriteInteger(ini, section, "PixelsPerInch", form->logicalDpiY());
    IniWriteString(ini, section, "MinMaxPos", minMax);
    // Each value goes under both the plain key and the screen-size key. Reads prefer the latter
    // and fall back to the former.
    IniWriteString(ini, section, "MinMaxPos" + suffix, minMax);
    IniWriteString(ini, section, "NormPos", norm);
    IniWriteString(ini, section, "NormPos" + suffix, norm);
}

void ReadFormPlacement(QWidget* form, TIniObject ini, std::string_view section, bool loadState, bool loadPosition) {
    // With neither flag set, nothing is read and the form is not repainted.
    if (!form || (!loadState && !loadPosition)) return;
    std::string suffix = ScreenSizeSuffix(form);
    auto readPair = [&](const std::string& name) {
        std::string v = IniReadString(ini, section, name + suffix, "");
        return v.empty() ? IniReadString(ini, section, name, "") : v;
    };
    const TCharSet delims = StrUtils::CharSet(" ,");
    if (loadPosition) {
        bool found = !readPair("MinMaxPos").empty();
        std::string norm = readPair("NormPos");
        QRect g = form->geometry();
        int l = g.left(), t = g.top(), r = g.left() + g.width(), b = g.top() + g.height();
        if (!norm.empty()) {
            found = true;
            // Missing or non-numeric words keep the form's current edge. Right and bottom are
            // exclusive, matching what WriteFormPlacement stores.
            l = StrToIntDef(StrUtils::NthWord(1, norm, delims), l);
            t = StrToIntDef(StrUtils::NthWord(2, norm, delims), t);
            r = StrToIntDef(StrUtils::NthWord(3, norm, delims), g.left() + g.width());
            b = StrToIntDef(StrUtils::NthWord(4, norm, delims), g.top() + g.height());
        }
        // A placement stored at another DPI is discarded, since its pixels would not fit. An
        // absent entry defaults to the current DPI and passes.
        if (IniReadInteger(ini, section, "PixelsPerInch", form->logicalDpiY()) != form->logicalDpiY()) found = false;
        if (found) {
            if (!Sizeable(form)) {
                // Only the stored position is applied; the form keeps its current size.
                r = l + g.width();
                b = t + g.height();
            }
            // a stored rectangle wider or taller than any window can be is refused
            const int64_t w = int64_t{r} - l, h = int64_t{b} - t;
            if (w > 0 && h > 0 && w <= QWIDGETSIZE_MAX && h <= QWIDGETSIZE_MAX)
                form->setGeometry(ClampToDesktop(QRect(l, t, static_cast<int>(w), static_cast<int>(h))));
        }
    }
    if (loadState) {
        int cmd = IniReadInteger(ini, section, "ShowCmd", 0);
        Qt::WindowStates state = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        // ShowCmd 1, 5 and 9 restore the normal state, 3 maximises, and 2, 6 and 7 minimise. Any
        // other value, including the default 0 when the entry is absent, leaves the state alone.
        switch (cmd) {
            case 1: case 5: case 9: form->setWindowState(state); break;
            case 3: form->setWindowState(state | Qt::WindowMaximized); break;
            case 2: case 6: case 7:
                if (form->isWindow()) {
                    // A window saved minimised comes back normal and is then minimised.
                    form->setWindowState(state);
                    // The guarded pointer makes the deferred call do nothing if the form is
                    // destroyed before the zero-delay timer runs from the event loop.
                    QPointer<QWidget> f(form);
                    QTimer::singleShot(0, [f]() {
                        if (f) f->setWindowState(f->windowState() | Qt::WindowMinimized);
                    });
                } else {
                    form->setWindowState(state | Qt::WindowMinimized);
                }
                break;
            default: break;
        }
    }
    form->update();
}

void SaveGridLayout(const std::vector<int>& colWidths, TIniObject ini, std::string_view section) {
    // Keys are Item0, Item1 and so on, one per column.
    for (size_t i = 0; i < colWidths.size(); ++i)
        IniWriteInteger(ini, section, Fmt("Item%d", static_cast<int>(i)), colWidths[i]);
}

void RestoreGridLayout(std::vector<int>& colWidths, TIniObject ini, std::string_view section) {
    // Only as many columns as the vector holds are read. A missing entry keeps its current width,
    // and stored entries beyond the vector's size are ignored.
    for (size_t i = 0; i < colWidths.size(); ++i)
        colWidths[i] = IniReadInteger(ini, section, Fmt("Item%d", static_cast<int>(i)), colWidths[i]);
}

}  // namespace AppUtils
