#include "inventory/equip.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/equipment.h"
#include "platform/basic.h"
#include "platform/db/recordsetmodel.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/prompter.h"
#include "records/auxilary.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

const QString kFormName = QStringLiteral("frmEquip");
const char kModule[] = "EQUIP.FRM";

bool securityOn() { return lmbas::SecurityOn == -1; }

// Item names take 25 characters, abbreviations 5 in capitals.
class EquipDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* box = new QLineEdit(parent);
        box->setFrame(false);
        box->setMaxLength(index.column() == 0 ? 25 : 5);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QLineEdit*>(editor)) {
            box->setText(index.data(Qt::EditRole).toString());
            box->selectAll();
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = qobject_cast<QLineEdit*>(editor);
        if (!box)
            return QStyledItemDelegate::setModelData(editor, model, index);
        const QString text = index.column() == 1 ? box->text().toUpper() : box->text();
        if (text != index.data(Qt::EditRole).toString())
            model->setData(index, text);
    }
};

QString featuresPath() { return lm::Database::resolvePath(lmbas::DataPath + QStringLiteral("/Features.mdb")); }

} // namespace

frmEquip::frmEquip()
{
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Edit Equipment Lists"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    LM_NEW(Data1, this);
    LM_NEW(Label1, QStringLiteral("Which list do you want to edit ..."), this);
    LM_NEW(Combo1, this)->addItems({QStringLiteral("Standard Equipment List"), QStringLiteral("Optional Equipment List")});
    Combo1->setToolTip(QStringLiteral("Use this combo to choose between the Standard or Optional equipment lists."));
    LM_NEW(fraEquip, QStringLiteral("Master Equipment List"), this);
    LM_NEW(dbgEquip, fraEquip);
    dbgEquip->setDataSource(Data1);
    dbgEquip->setWindowTitle(QStringLiteral("Master Equipment List"));
    dbgEquip->setToolTip(QStringLiteral("Click on the column headers to sort list."));
    dbgEquip->recordsetModel()->addColumn(QStringLiteral("Item"), QStringLiteral("Equipment Item"));
    dbgEquip->recordsetModel()->addColumn(QStringLiteral("Abrev"), QStringLiteral("Abreviation"));
    dbgEquip->setItemDelegate(new EquipDelegate(dbgEquip));
    dbgEquip->setColumnWidth(0, 220);
    dbgEquip->horizontalHeader()->setStretchLastSection(true);
    dbgEquip->setMinimumSize(360, 380);
    lm::VBox(fraEquip, {dbgEquip});
    LM_NEW(Command3, QStringLiteral("&Reset Defaults"), this)
        ->setToolTip(QStringLiteral("Click this button to restore the current equipment list to the default values."));
    LM_NEW(Command1, QStringLiteral("&Print List"), this)
        ->setToolTip(QStringLiteral("Click this button to print a master equipment list."));
    LM_NEW(Command2, QStringLiteral("&Done"), this)->setToolTip(QStringLiteral("Click this button to exit this screen."));
    for (QPushButton* b : {Command1, Command2, Command3})
        b->setAutoDefault(false);
    lm::VBox(this, {Label1, Combo1, {fraEquip, 1}, lm::ButtonRow({Command3, Command1, Command2}, lm::Align::Spread)});
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(dbgEquip->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { lmbas::Record_Sort(dbgEquip, column, Data1, 0); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });

    lm::ProcScope scope(kModule, "Form_Load");
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("IN"), kFormName); });
    lm::Trap([this] {
        Data1->setDatabaseName(featuresPath());
        Data1->setRecordSource(QStringLiteral("Select * from [MasterEquipList]"));
        Data1->Refresh();
        // The first opening on an empty table writes both default lists.
        if (Data1->recordset()->RecordCount() == 0) {
            Build_List(QStringLiteral("0"), 0);
            Build_List(QStringLiteral("1"), 0);
        }
    });
    // The lists change only for a user with the inventory right in full.
    if (!mayChange())
        dbgEquip->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Combo1->setCurrentIndex(0);
    Combo1_Click();
}

frmEquip::~frmEquip() = default;

bool frmEquip::mayChange() const { return !securityOn() || lmbas::CurrentUser.Inventory == 1; }

void frmEquip::setCaption(const QString& caption)
{
    fraEquip->setTitle(caption);
    dbgEquip->setWindowTitle(caption);
}

void frmEquip::Build_List(const QString& list, int confirm)
{
    lm::ProcScope scope(kModule, "Build_List");
    lm::Trap([&] {
        const QString which = list.trimmed();
        if (!inventory::Build_List(*Data1->database(), which, confirm))
            return;
        // The reset list without a sort order, until the list is chosen again.
        Data1->setRecordSource(QStringLiteral("Select * from [MasterEquipList] where [Type] = ?"), {int(lm::Val(which))});
        Data1->Refresh();
    });
}

void frmEquip::Combo1_Click()
{
    lm::ProcScope scope(kModule, "Combo1_Click");
    const int list = std::max(Combo1->currentIndex(), 0);
    lm::Trap([&] {
        Data1->setRecordSource(QStringLiteral("Select * from [MasterEquipList] where [Type] = ? Order By [Item] Asc"),
                               {list});
        Data1->Refresh();
    });
    setCaption(Combo1->itemText(list));
}

void frmEquip::Command1_Click()
{
    lm::ProcScope scope(kModule, "Command1_Click");
    const int list = std::max(Combo1->currentIndex(), 0);
    lm::Form<frmAux>()->Print_Report(lmbas::GetFilePath(QStringLiteral("\\equiplst.rep")), Combo1->itemText(list),
                                     QStringLiteral("{MasterEquipList.Type} = ") + QString::number(list),
                                     QStringLiteral("+{MasterEquipList.Item}"), QStringLiteral("1"),
                                     QStringLiteral("0.25"), QString(), QStringLiteral("0.25"), QString());
}

void frmEquip::Command2_Click() { lm::Unload(this); }

void frmEquip::Command3_Click()
{
    lm::ProcScope scope(kModule, "Command3_Click");
    if (!mayChange()) {
        lmbas::No_AccessMsg();
        return;
    }
    Build_List(QString::number(std::max(Combo1->currentIndex(), 0)), lm::vbTrue);
}

bool frmEquip::queryUnload(lm::UnloadMode) { return true; }

void frmEquip::formUnload()
{
    lm::Trap([] { lmbas::LogUsage(QStringLiteral("OUT"), kFormName); });
}

void frmEquip::closeEvent(QCloseEvent* e)
{
    e->ignore();
    lm::Unload(this, lm::UnloadMode::User);
}

void frmEquip::reject() { lm::Unload(this, lm::UnloadMode::User); }
