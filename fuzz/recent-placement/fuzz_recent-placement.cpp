// The recent-files and window-placement records read from an INI file of any bytes. Recent
// files: at most the capacity, no empty or repeated name, and the list saves and loads again to
// the same names and user values. Placement: a stored position either is refused or puts the
// window where a screen shows its top-left corner, and what is then written reads back to the
// same place.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzUtil.h"
#include "platform/IniFiles.h"
#include "widgets/AppUtils.h"
#include "widgets/MRUList.h"

namespace {
bool OnSomeScreen(const QPoint& p) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(p)) return true;
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWidgetApp();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TIniFile ini(FuzzFile("records.ini", text));

    for (TRecentMode mode : {rmInsert, rmAppend}) {
        TMRUManager recent;
        recent.SetMode(mode);
        recent.SetCapacity(size % 12 + 1);
        recent.LoadFromIni(&ini, "Recent");
        const TRecentStrings& list = recent.Strings();
        FUZZ_CHECK(list.Count() <= recent.Capacity());
        std::set<std::string> seen;
        for (int i = 0; i < list.Count(); ++i) {
            FUZZ_CHECK(!list[i].empty());
            FUZZ_CHECK(seen.insert(list[i]).second);
        }
        TIniFile saved(FuzzFile("recent.ini", ""));
        recent.SaveToIni(&saved, "Recent");
        TIniFile reread(saved.FileName());
        TMRUManager back;
        back.SetMode(mode);
        back.SetCapacity(recent.Capacity());
        back.LoadFromIni(&reread, "Recent");
        FUZZ_CHECK(back.Strings().ToVector() == list.ToVector());
        for (int i = 0; i < list.Count(); ++i) FUZZ_CHECK(back.Strings().UserData(i) == list.UserData(i));
    }

    QWidget form;
    const QRect start(10, 20, 300, 200);
    form.setGeometry(start);
    AppUtils::ReadFormPlacement(&form, &ini, "Placement", true, true);
    if (form.geometry() != start) {
        FUZZ_CHECK(OnSomeScreen(form.geometry().topLeft()));
        FUZZ_CHECK(form.width() > 0 && form.height() > 0);
    }
    TIniFile placed(FuzzFile("placed.ini", ""));
    AppUtils::WriteFormPlacement(&form, &placed, "Placement");
    const QRect written = form.geometry();
    QWidget other;
    other.setGeometry(start.translated(5, 5));
    TIniFile placedBack(placed.FileName());
    AppUtils::ReadFormPlacement(&other, &placedBack, "Placement", true, true);
    FUZZ_CHECK(other.geometry() == written);
    return 0;
}
