/*
 * Edits which components the document's right-button menu lists. The left list offers named
 * components from the three sources; the right list starts from the settings section, with each
 * name resolved by FindComponent. Every item keeps its component's object name in kNameRole and
 * its kind text in kKindRole. A drag from the left list carries names, one per line, in
 * TMenuItemListBox::kMimeType; the filter on the right list's viewport turns a drop into
 * AddMenuItem calls. OK rewrites the section in list order.
 */
#include "MenuEdit.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "CustButtons.h"
#include "DlgUtil.h"
#include "engine/MainServices.h"
#include "engine/Setup.h"
#include "engine/editor/htmledit.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_MenuEditor.h"
#include "widgets/SpeedBar.h"

namespace {

// Item data roles: the object name stored in settings and the kind text drawn by TKindDelegate.
constexpr int kNameRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

// Draws an item's caption and, at its right, the kind of its component.
class TKindDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The standard item is drawn first, then the kind text on top, right-aligned 4 pixels from
        // the edge, in a colour that stays readable when the item is selected.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->drawText(option.rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                          index.data(kKindRole).toString());
        painter->restore();
    }
};

std::string CaptionOf(const QObject* c) {
    if (auto* a = qobject_cast<const QAction*>(c)) return FromQString(a->text());
    if (auto* s = qobject_cast<const TSpeedItem*>(c)) return s->Caption();
    if (auto* b = qobject_cast<const TCustButton*>(c)) return b->Caption();
    return std::string();
}

// Items with an empty caption or a "-" caption are not offered.
bool Offered(const std::string& caption) { return !caption.empty() && caption != "-"; }

// The components of one place that may go on the menu, in child order.
std::vector<QObject*> Components(QObject* place) {
    std::vector<QObject*> out;
    if (!place) return out;
    for (QObject* o : place->children()) {
        // Unnamed children are skipped because the object name is what the settings store.
        if (o->objectName().isEmpty()) continue;
        bool shown = false;
        // QActions count whatever their visibility; speed items count by Visible(), custom buttons
        // only when not hidden.
        if (qobject_cast<QAction*>(o)) shown = true;
        else if (auto* s = qobject_cast<TSpeedItem*>(o)) shown = s->Visible();
        else if (auto* b = qobject_cast<TCustButton*>(o)) shown = !b->isHidden();
        if (shown) out.push_back(o);
    }
    return out;
}

// The document window that holds the active editor: the widget directly inside its MDI frame.
QObject* ActiveDocumentWindow() {
    TMainServices* s = MainServices();
    if (!s || !s->Provides(TMainService::ActiveEditor)) return nullptr;
    QWidget* w = s->ActiveEditor();
    while (w && w->parentWidget() && !qobject_cast<QMdiSubWindow*>(w->parentWidget())) w = w->parentWidget();
    return w && w->parentWidget() ? w : nullptr;
}

}  // namespace

const char* const TMenuItemListBox::kMimeType = "application/x-velmora-menu-items";

QMimeData* TMenuItemListBox::mimeData(const QList<QListWidgetItem*>& items) const {
    QStringList names;
    // A drag carries object names, not captions, so the drop can find the component again.
    for (const QListWidgetItem* i : items) names << i->data(kNameRole).toString();
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), names.join(QLatin1Char('\n')).toUtf8());
    return data;
}

TMenuEditor::TMenuEditor(const TMenuSources& sources, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::MenuEditor>()), FSources(sources) {
    ui->setupUi(this);
    // The cast gives the initializer list one element type, because MenuItemsListBox is declared
    // as the subclass.
    for (QListWidget* list : {static_cast<QListWidget*>(ui->MenuItemsListBox), ui->RightMouseListBox})
        list->setItemDelegate(new TKindDelegate(list));
    ui->MenuItemsListBox->setSortingEnabled(true);
    ui->MenuItemsListBox->setDragEnabled(true);
    ui->MenuItemsListBox->setDragDropMode(QAbstractItemView::DragOnly);
    ui->RightMouseListBox->setAcceptDrops(true);
    // Item views receive drag and drop events on their viewport, so the filter goes there rather
    // than on the list.
    ui->RightMouseListBox->viewport()->installEventFilter(this);
    connect(ui->UpButton, &QPushButton::clicked, this, [this] { UpButtonClick(); });
    connect(ui->DownButton, &QPushButton::clicked, this, [this] { DownButtonClick(); });
    connect(ui->RemoveButton, &QPushButton::clicked, this, [this] { RemoveButtonClick(); });
    connect(ui->OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    FillAvailable();
    FillMenu();
}

TMenuEditor::~TMenuEditor() = default;

std::string TMenuEditor::ShownCaption(const std::string& caption) {
    std::string s = caption;
    // Only the first "&" is removed: "Save &As" shows as "Save As".
    if (const size_t amp = s.find('&'); amp != std::string::npos) s.erase(amp, 1);
    return s;
}

std::string TMenuEditor::KindText(const QObject* component) {
    if (qobject_cast<const QAction*>(component)) return "Menu Item";
    if (qobject_cast<const TSpeedItem*>(component)) return "Button";
    if (qobject_cast<const TCustButton*>(component)) return "Custom Button";
    return "Unknown";
}

QListWidgetItem* TMenuEditor::MakeItem(QObject* component) const {
    auto* item = new QListWidgetItem(ToQString(ShownCaption(CaptionOf(component))));
    item->setData(kNameRole, component->objectName());
    item->setData(kKindRole, ToQString(KindText(component)));
    return item;
}

void TMenuEditor::FillAvailable() {
    // Offered in the order main window, custom bar, document, while FindComponent searches main,
    // document, custom bar; the same name in two places can therefore be listed twice.
    for (QObject* place : {FSources.Main, FSources.CustomBar, FSources.Document})
        for (QObject* c : Components(place))
            if (Offered(CaptionOf(c))) ui->MenuItemsListBox->addItem(MakeItem(c));
}

QObject* TMenuEditor::FindComponent(const std::string& name) const {
    for (QObject* place : {FSources.Main, FSources.Document, FSources.CustomBar}) {
        if (!place) continue;
        // Names match without regard to letter case, and the first match in search order wins.
        for (QObject* o : place->children())
            if (!o->objectName().isEmpty() && AnsiSameText(FromQString(o->objectName()), name) &&
                (qobject_cast<QAction*>(o) || qobject_cast<TSpeedItem*>(o) || qobject_cast<TCustButton*>(o)))
                return o;
    }
    return nullptr;
}

void TMenuEditor::FillMenu() {
    TRegIniFile ini(Setup::GetRegistryKeyPath(), KEY_READ);
    // Keys run "0", "1", ... and stop at the first empty value; a name that no longer resolves is
    // skipped without ending the list.
    for (int n = 0;; ++n) {
        const std::string name = ini.ReadString("CustomMenuItems", IntToStr(n), "");
        if (name.empty()) break;
        if (QObject* c = FindComponent(name)) ui->RightMouseListBox->addItem(MakeItem(c));
    }
}

void TMenuEditor::AddMenuItem(const std::string& name) {
    QObject* c = FindComponent(name);
    if (!c) return;
    const QString caption = ToQString(ShownCaption(CaptionOf(c)));
    QListWidget* menu = ui->RightMouseListBox;
    for (int i = 0; i < menu->count(); ++i) {
        // Duplicates are judged by shown caption, not by name, so two components with the same
        // caption cannot both be added.
        if (menu->item(i)->text() == caption) {
            MessageDlg("\"" + FromQString(caption) + "\"" + " is already on the menu.", mtWarning, mbOK);
            return;
        }
    }
    menu->addItem(MakeItem(c));
    menu->setCurrentRow(menu->count() - 1);
}

void TMenuEditor::UpButtonClick() {
    QListWidget* menu = ui->RightMouseListBox;
    const int i = menu->currentRow();
    if (i <= 0) return;
    // The item is taken out and put back one row higher, and the selection follows it.
    menu->insertItem(i - 1, menu->takeItem(i));
    menu->setCurrentRow(i - 1);
}

void TMenuEditor::DownButtonClick() {
    QListWidget* menu = ui->RightMouseListBox;
    const int i = menu->currentRow();
    // With no selection or with the last row selected, nothing moves.
    if (i < 0 || i + 1 >= menu->count()) return;
    menu->insertItem(i + 1, menu->takeItem(i));
    menu->setCurrentRow(i + 1);
}

void TMenuEditor::RemoveButtonClick() {
    QListWidget* menu = ui->RightMouseListBox;
    const int i = menu->currentRow();
    if (i < 0) return;
    delete menu->takeItem(i);
    // Selection stays at the same index, or moves to the new last row. For example, removing row 2
    // of 3 leaves 2 items and selects row 1.
    if (menu->count() > 0) menu->setCurrentRow(i < menu->count() ? i : menu->count() - 1);
}

void TMenuEditor::OkButtonClick() {
    TRegIniFile ini(Setup::GetRegistryKeyPath());
    // Erasing first clears higher-numbered keys from a longer earlier list; otherwise FillMenu
    // would read past the new end.
    ini.EraseSection("CustomMenuItems");
    QListWidget* menu = ui->RightMouseListBox;
    for (int i = 0; i < menu->count(); ++i)
        ini.WriteString("CustomMenuItems", IntToStr(i), FromQString(menu->item(i)->data(kNameRole).toString()));
    accept();
}

bool TMenuEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ui->RightMouseListBox->viewport()) return QDialog::eventFilter(watched, event);
    const QString mime = QString::fromLatin1(TMenuItemListBox::kMimeType);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* e = static_cast<QDropEvent*>(event);
        // Only this editor's MIME type is accepted; returning true keeps the list's own drop
        // handling from running.
        if (e->mimeData()->hasFormat(mime)) e->acceptProposedAction();
        else e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        // A drop of any other data is consumed and does nothing.
        if (!e->mimeData()->hasFormat(mime)) return true;
        e->acceptProposedAction();
        const QStringList names = QString::fromUtf8(e->mimeData()->data(mime)).split(QLatin1Char('\n'));
        for (const QString& n : names)
            if (!n.isEmpty()) AddMenuItem(FromQString(n));
        return true;
    }
    default: return QDialog::eventFilter(watched, event);
    }
}

bool EditCustomMenuItems(QWidget* owner) {
    TMenuSources sources;
    sources.Main = owner;
    sources.Document = ActiveDocumentWindow();
    // The custom bar is the first TCustomButtonBar found among the owner's descendants.
    sources.CustomBar = owner ? owner->findChild<TCustomButtonBar*>() : nullptr;
    TMenuEditor dlg(sources, owner);
    return RunCentered(dlg);
}
