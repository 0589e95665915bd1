#include "records/recordeditor.h"

#include "core/contextids.h"
#include "core/info.h"
#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/basic.h"
#include "platform/entryrules.h"
#include "platform/errorkit.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace records {

RecordEditor::RecordEditor(const EditorSpec& spec) : spec_(spec)
{
    setObjectName(QString::fromLatin1(spec.form));
    setWindowTitle(QString::fromLatin1(spec.caption));
    lmbas::LogUsage(QStringLiteral("IN"), objectName());

    LM_NEW(Data1, this);
    Data1->setDatabaseName(lmbas::MainDBPath);
    Data1->setRecordSource(QString::fromLatin1(spec.table));
    // Only OK writes the row: a refresh or a move never saves behind the user's back.
    connect(Data1, &lm::DataControl::Validate, this, [](int, bool* save) { *save = false; });
    connect(Data1, &lm::DataControl::Reposition, this, [this] {
        if (Data1->hasCurrentRow())
            rowShown();
    });

    lm::AddElements(cmdDone, 0, {QStringLiteral("&OK"), QStringLiteral("&Cancel")}, this);
    cmdDone(0)->setToolTip(QStringLiteral("Save & exit..."));
    cmdDone(1)->setToolTip(QStringLiteral("Exit without saving..."));
    LM_NEW(cmdHelp, QStringLiteral("&Help"), this)->setToolTip(QStringLiteral("Displays help for this screen."));
    for (int i : {0, 1}) {
        cmdDone(i)->setAutoDefault(false);
        connect(cmdDone(i), &QPushButton::clicked, this, [this, i] { cmdDone_Click(i); });
    }
    cmdHelp->setAutoDefault(false);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { ContextIDs::Help_Context(spec_.helpContext); });
}

void RecordEditor::finish(QLayout* body, const QList<QWidget*>& order, QWidget* wrapTo)
{
    auto* outer = lm::VBox(this, {body, lm::ButtonRow({cmdHelp, cmdDone(0), cmdDone(1)}, lm::Align::Right)});
    outer->setSizeConstraint(QLayout::SetFixedSize);
    lm::EnterOrder enter = lm::EnterOrder::inOrder(order).skipUnavailable();
    enter.wrap(0, int(order.size()) - 1, std::max(0, int(order.indexOf(wrapTo))));
    rules_ = new lm::EntryRules(this);
    rules_->capitals().enterMoves(enter);
    // Tab walks the fields as Enter does, the buttons last.
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        if (!w)
            continue;
        if (previous)
            setTabOrder(previous, w);
        else
            m_firstField = w;
        previous = w;
    }
    for (QWidget* b : {static_cast<QWidget*>(cmdHelp), static_cast<QWidget*>(cmdDone(0)), static_cast<QWidget*>(cmdDone(1))}) {
        if (previous)
            setTabOrder(previous, b);
        previous = b;
    }
}

void RecordEditor::cityStateZip(lm::BoundTextBox*& txtCity, lm::BoundTextBox*& txtState, lm::BoundComboBox*& cboZip)
{
    LM_NEW(txtCity, this)->setDataSource(Data1, QStringLiteral("City"));
    LM_NEW(txtState, this)->setDataSource(Data1, QStringLiteral("State"));
    LM_NEW(cboZip, this)->setDataSource(Data1, QStringLiteral("ZipCode"));
    cboZip->setEditable(true);
    m_zip = cboZip;
    m_city = txtCity;
    m_state = txtState;
    cboZip->installEventFilter(this);
    if (cboZip->lineEdit())
        cboZip->lineEdit()->installEventFilter(this);
}

void RecordEditor::maskedBoxes(lm::ControlArray<lm::BoundMaskedEdit>& boxes, std::initializer_list<MaskedField> fields)
{
    int i = 0;
    for (const MaskedField& f : fields) {
        lm::BoundMaskedEdit* box = boxes.add(i++, this);
        box->setDataSource(Data1, QString::fromLatin1(f.field));
        box->setMask(QString::fromLatin1(f.mask));
    }
}

void RecordEditor::ageFromBirth(lm::BoundDateEdit* dob, QLineEdit* age)
{
    m_birth = dob;
    m_age = age;
    connect(dob, &lm::BoundDateEdit::textChanged, this, [this] { showAge(); });
}

void RecordEditor::showAge()
{
    if (!m_birth)
        return;
    QString dob = m_birth->isBlank() ? QString() : m_birth->text();
    lmbas::Get_Age(0, dob, QString(), m_age);
}

void RecordEditor::keyPanel(QLabel* key)
{
    key->setFrameShape(QFrame::Panel);
    key->setFrameShadow(QFrame::Sunken);
}

void RecordEditor::trimOnLeave(const QList<QLineEdit*>& boxes)
{
    m_trimmed = boxes;
    for (QLineEdit* box : boxes)
        box->installEventFilter(this);
}

bool RecordEditor::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && m_zip && (watched == m_zip || watched == m_zip->lineEdit())) {
        zipEntered();
        // A click that enters the box places its cursor after this: the zip
        // is selected again once the click has, so a typed zip replaces it.
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason && m_zip->lineEdit())
            QMetaObject::invokeMethod(m_zip->lineEdit(), &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (e->type() == QEvent::FocusOut) {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (box && m_trimmed.contains(box) && box->text().size() >= 2 && box->text() != box->text().trimmed())
            box->setText(box->text().trimmed());
    }
    return QDialog::eventFilter(watched, e);
}

void RecordEditor::zipEntered()
{
    const QString kept = m_zip->currentText().trimmed();
    const int found = lm::Form<frmInfo>()->GetZips(m_zip, m_city->text(), m_state->text());
    if (found >= 1 && kept.isEmpty())
        m_zip->setEditText(m_zip->itemText(0));
    if (m_zip->currentText().isEmpty())
        m_zip->setEditText(kept);
    if (m_zip->lineEdit())
        m_zip->lineEdit()->selectAll();
}

void RecordEditor::OpenRecord(qlonglong id)
{
    lmbas::SQLText = QStringLiteral("Select * from %1 where %2 = ?")
                         .arg(lm::Database::quoteName(QString::fromLatin1(spec_.table)),
                              lm::Database::quoteName(QString::fromLatin1(spec_.key)));
    Data1->setRecordSource(lmbas::SQLText, {id});
    Data1->Refresh();
}

qlonglong RecordEditor::StartNew()
{
    // A source of no rows: the new row needs the table's fields, not its rows.
    Data1->setRecordSource(QStringLiteral("Select * from %1 where %2 = ?")
                               .arg(lm::Database::quoteName(QString::fromLatin1(spec_.table)),
                                    lm::Database::quoteName(QString::fromLatin1(spec_.key))),
                           {QVariant()});
    Data1->Refresh();
    const qlonglong id = Data1->AddNew().toLongLong();
    if (keyLabel()->text().isEmpty())
        keyLabel()->setText(QString::number(id));
    newRow();
    rowShown();
    return id;
}

qlonglong RecordEditor::WriteStarted()
{
    const qlonglong id = static_cast<qlonglong>(lm::Val(KeyText()));
    save();
    OpenRecord(id);
    return id;
}

QString RecordEditor::KeyText() const
{
    return keyLabel()->text();
}

std::optional<qlonglong> RecordEditor::RunModal(const QString& caption)
{
    std::optional<qlonglong> result;
    m_result = &result;
    setWindowTitle(caption);
    lm::ShowModal(this);
    // The editor may be gone now; only the answer is read.
    return result;
}

void RecordEditor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    lm::Trap([this] { lmbas::Chk_ShutOffTips(this); });
    // An editor opens on its first field to type in, never on OK.
    if (m_firstField && m_firstField->isEnabled())
        m_firstField->setFocus();
    lm::Trap([this] { activated(); });
}

void RecordEditor::save()
{
    if (!Data1->hasCurrentRow())
        return;
    const lm::DatabasePtr db = Data1->database() ? Data1->database() : lm::Database::open(lmbas::MainDBPath);
    lm::Transaction tx(*db);
    // Also with nothing typed: a record deleted elsewhere is told, not handed
    // back as saved.
    Data1->CheckRecord();
    Data1->UpdateRecord();
    tx.commit();
}

void RecordEditor::cmdDone_Click(int index)
{
    lm::ProcScope scope(spec_.form, "cmdDone_Click");
    if (index == 0) {
        // A date the file cannot take is told as the box's own, once, and
        // the editor stays open with what was typed.
        if (!lm::BoundDateEdit::EditsAcceptable(Data1))
            return;
        try {
            save();
        } catch (const lm::RuntimeError& e) {
            lm::HandleError(e);
            // The editor stays open with what was typed, to be put right;
            // a record deleted elsewhere has nothing left to save, and the
            // editor closes as Cancel does.
            if (e.number() != lm::dbErrDeletedElsewhere)
                return;
            index = 1;
        }
    }
    if (index == 0) {
        m_save = true;
        m_handedBack = KeyText();
        if (m_result)
            *m_result = static_cast<qlonglong>(lm::Val(m_handedBack));
    } else {
        m_save = false;
        m_handedBack = cancelId();
    }
    lm::Unload(this);
}

void RecordEditor::reject()
{
    lm::Unload(this, lm::UnloadMode::User);
}

void RecordEditor::formUnload()
{
    m_result = nullptr;
    if (!m_save) {
        // A started row is dropped (its number stays unused); edits are forgotten.
        lm::Skip([this] {
            if (lm::Recordset* rs = Data1->recordset(); rs && rs->EditMode() != lm::Recordset::dbEditNone)
                rs->CancelUpdate();
        });
        for (lm::BoundControl* c : Data1->boundControls())
            c->setDataChanged(false);
    }
    lmbas::LogUsage(QStringLiteral("OUT"), objectName());
}

} // namespace records
