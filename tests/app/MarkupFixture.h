#pragma once
// A main window with a working folder of its own, and helpers to make documents, select and
// run their commands by name.

#include <QAction>

#include "AppFixture.h"
#include "app/Childwin.h"
#include "engine/SetupMgr.h"
#include "engine/VeEditP.h"

struct Markup : AppFixture {
    Markup() {
        Ini().WriteString("Settings", "WorkDir", work.Path());
        Start();
    }
    ~Markup() override { TMDIChild::ShiftHeld = saveShift; }
    TMDIChild* NewDocument(const std::string& text = std::string()) {
        form->FileNewItemClick();
        TMDIChild* doc = form->ActiveDocumentWindow();
        if (!text.empty()) doc->InsertPlain(text);
        return doc;
    }
    // Selects from (para1, pos1) to (para2, pos2).
    static void Select(TMDIChild* doc, int32_t p1, int32_t c1, int32_t p2, int32_t c2) {
        doc->Editor->SelectParaRange(TParaPos{p1, c1}, TParaPos{p2, c2}, true);
    }
    static void Run(TMDIChild* doc, const char* item) {
        QAction* a = doc->Item(QLatin1String(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    static std::string Text(TMDIChild* doc) { return DocumentBytes(doc->Editor->Store(), "\n"); }
    static std::string Line(TMDIChild* doc, int32_t para = 1) { return doc->Editor->Store().ParaText(para); }
    void SetFlag(const char* name, bool v) { form->SetupManager()->IniFile().WriteBool("Settings", name, v); }

    TTempDir work;
    bool (*saveShift)() = TMDIChild::ShiftHeld;
};

