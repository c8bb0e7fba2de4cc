// The main window's side of the preferences: the command that shows the dialog, and the road by
// which a changed setting reaches the main window's panels and the open documents.

#include <QAction>
#include <QTabBar>
#include <algorithm>

#include "Childwin.h"
#include "Main.h"
#include "Setup.h"
#include "engine/SetupMgr.h"
#include "engine/pickers/StuffWidgets.h"
#include "platform/ShowModal.h"

void TMainForm::Preferences1Click() {
    if (!FSetup) return;
    TTabbedNotebookDlg dlg(*FSetup, this);
    CenterDialogOver(&dlg, this);
    ShowModal(dlg);
}

void TMainForm::ApplyDocumentSetting(TDocumentSetting setting, int value) {
    for (TMDIChild* doc : DocumentWindows()) {
        switch (setting) {
            case TDocumentSetting::WordWrap:
                doc->SetWordWrap(value != 0);
                break;
            case TDocumentSetting::BoldTags:
                doc->SetBoldTags(value != 0);
                break;
            case TDocumentSetting::TabSize:
                doc->Editor->SetTabSize(static_cast<uint8_t>(std::clamp(value, 1, 255)));
                break;
        }
        doc->Editor->viewport()->update();
    }
}

void TMainForm::SettingsChanged() {
    if (!FSetup) return;
    Item(QStringLiteral("DocumentManager1"))->setChecked(FSetup->ShowDocManager());
    FDocPanel->setVisible(FSetup->ShowDocManager());
    Item(QStringLiteral("TabbedWindows1"))->setChecked(FSetup->TabbedWindows());
    FTabSet1->setVisible(FSetup->TabbedWindows());
    for (TMDIChild* doc : DocumentWindows()) doc->ApplyHighlighting();
}
