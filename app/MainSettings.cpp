// The main window's side of the preferences: the command that shows the dialog, and the road by
// which a changed setting reaches the main window's panels and the open documents.

#include <QAction>
#include <QFontDialog>
#include <QGroupBox>
#include <QTabBar>
#include <algorithm>

#include "Childwin.h"
#include "EditorFont.h"
#include "Main.h"
#include "Setup.h"
#include "engine/Setup.h"
#include "engine/SetupMgr.h"
#include "engine/pickers/StuffWidgets.h"
#include "platform/SysUtils.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/ShowModal.h"
#include "widgets/SpeedBar.h"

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

// --- the editor font -------------------------------------------------------------------------

void TMainForm::Font1Click() {
    TRegIniFile ini(Setup::GetRegistryKeyPath());
    QFontDialog dlg(StoredEditorFont(ini), this);
    dlg.setObjectName(QStringLiteral("FontDialog1"));
    // Fixed-pitch families only; no effects (underline, strike-out), which the editor ignores.
    dlg.setOptions(QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
    for (QGroupBox* box : dlg.findChildren<QGroupBox*>())
        if (box->title() == QFontDialog::tr("Effects")) box->hide();
    if (ShowModal(dlg) != mrOk) return;
    WriteEditorFont(ini, dlg.currentFont());
    if (TMDIChild* doc = ActiveDocumentWindow()) doc->Editor->FixedFont().Assign(ReadEditorFont(ini));
}

// --- the tool bars' layouts ------------------------------------------------------------------

namespace {

// Where each bar's layout is kept: a key below the settings key, in the bar's default section.
std::string BarKey(const TSpeedBar* bar) {
    return Setup::GetRegistryKeyPath() + (bar->objectName() == QLatin1String("StandardKitBar") ? "\\Standard Toolbar"
                                                                                               : "\\Format Toolbar");
}

}  // namespace

void TMainForm::SaveBarLayout(TSpeedBar* bar) {
    TRegIniFile ini(BarKey(bar));
    bar->SaveToIni(TIniObject(&ini));
}

void TMainForm::SaveBarLayouts() {
    for (TSpeedBar* bar : {FStandardKitBar, FFormatKitBar}) SaveBarLayout(bar);
}

void TMainForm::LoadBarLayouts() {
    for (TSpeedBar* bar : {FStandardKitBar, FFormatKitBar}) {
        TRegIniFile ini(BarKey(bar));
        // A stored layout the bar cannot take leaves the bar as it was built.
        try {
            bar->LoadFromIni(TIniObject(&ini), AppUtils::GetDefaultSection(bar));
        } catch (const Exception&) {
        }
    }
}
