#pragma once
// What the five record editors (companies, employees, invoice memos, vendors,
// customers) share: one row of one table on Data1, OK that writes it in one
// transaction and Cancel that drops it (a started row is never created), the
// key shown while the user types, capitals and Enter order, trimmed names,
// the zip lookup, the usage log, tips and help.
//
// A caller positions the editor or starts a row, presets what it needs and
// shows it; the answer is the record's key after OK:
//
//   if (auto id = frmE_Cust::AddRecord()) combo->setBoundText(*id);
//   frmE_Vnd* e = lm::Form<frmE_Vnd>(); e->StartNew(); e->Combo1->setCurrentIndex(4);
//   e->RunModal(QStringLiteral("Add New Vendor Record"));
#include "platform/db/datacontrol.h"
#include "platform/db/boundwidgets.h"
#include "platform/formkit.h"
#include "platform/forms.h"

#include <QDialog>
#include <QPointer>
#include <initializer_list>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lm {
class EntryRules;
}

namespace records {

struct EditorSpec {
    const char* form;    // the form's name, as the usage log and CallerForm know it
    const char* caption; // the form's own caption
    const char* table;
    const char* key;     // the counter field
    long helpContext;
};

class RecordEditor : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    lm::DataControl* Data1 = nullptr;
    LM_CONTROL_ARRAY(QPushButton, cmdDone); // 0 OK, 1 Cancel
    QPushButton* cmdHelp = nullptr;

    // Shows the row with this key ("Select * from [T] where [K] = ?").
    void OpenRecord(qlonglong id);
    // Starts a new row; its key is reserved and shown at once.
    qlonglong StartNew();
    // Writes the started row as it stands and shows it again by its key, for
    // an add whose row must exist however the editor is then closed (the
    // caller disables Cancel); returns the key.
    qlonglong WriteStarted();
    // Shows the editor modally under `caption`; the key of the record after
    // OK, nothing after Cancel or any other way of closing.
    std::optional<qlonglong> RunModal(const QString& caption);

    // Set by OK, cleared by Cancel.
    bool SaveFlag() const { return m_save; }
    // The key taken when OK or Cancel was pressed.
    QString HandedBackId() const { return m_handedBack; }
    // The key of the row shown.
    QString KeyText() const;
    // What a new row of this editor starts with when a screen adds one.
    virtual void PresetNew() {}

protected:
    explicit RecordEditor(const EditorSpec& spec);

    // Ends the subclass's constructor: the body over the buttons, Enter
    // walking `order` (hidden and disabled fields passed over) and wrapping
    // to `wrapTo` after the last.
    void finish(QLayout* body, const QList<QWidget*>& order, QWidget* wrapTo);
    // The City, State and ZipCode boxes of a party record; the zip combo lists
    // the zip codes known for the city when it is entered.
    void cityStateZip(lm::BoundTextBox*& txtCity, lm::BoundTextBox*& txtState, lm::BoundComboBox*& cboZip);
    // The masked boxes of a party record (phones, social security number),
    // from element 0 on: the field each one shows and its mask.
    struct MaskedField {
        const char* field;
        const char* mask;
    };
    static constexpr const char* kPhoneMask = "(###) ###-####";
    static constexpr const char* kSocSecMask = "###-##-####";
    void maskedBoxes(lm::ControlArray<lm::BoundMaskedEdit>& boxes, std::initializer_list<MaskedField> fields);
    // The age beside the date of birth follows it.
    void ageFromBirth(lm::BoundDateEdit* dob, QLineEdit* age);
    void showAge();
    // The record's key, shown as a sunken panel.
    static void keyPanel(QLabel* key);
    // Opens a started row or a positioned one modally; the direct API of each editor.
    template <class Editor>
    static std::optional<qlonglong> addModal(const QString& caption)
    {
        Editor* e = lm::Form<Editor>();
        e->StartNew();
        e->PresetNew();
        return e->RunModal(caption);
    }
    template <class Editor>
    static std::optional<qlonglong> editModal(qlonglong id, const QString& caption)
    {
        Editor* e = lm::Form<Editor>();
        e->OpenRecord(id);
        return e->RunModal(caption);
    }
    // Names keep a single preset blank, but lose blanks typed around them.
    void trimOnLeave(const QList<QLineEdit*>& boxes);
    void trimOnLeave(const lm::ControlArray<lm::BoundTextBox>& boxes)
    {
        QList<QLineEdit*> list;
        for (lm::BoundTextBox* box : boxes.controls())
            list << box;
        trimOnLeave(list);
    }

    virtual QLabel* keyLabel() const = 0;
    // Each time a row is shown, a started one included.
    virtual void rowShown() {}
    // A row was started, before any caller's presets.
    virtual void newRow() {}
    // Each activation.
    virtual void activated() {}
    // The key handed back by Cancel.
    virtual QString cancelId() const { return KeyText(); }

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override; // Esc closes as Cancel does
    void formUnload() override;

    const EditorSpec spec_;
    lm::EntryRules* rules_ = nullptr;

private:
    void cmdDone_Click(int index);
    void save();
    void zipEntered();

    bool m_save = false;
    QString m_handedBack;
    std::optional<qlonglong>* m_result = nullptr;
    QComboBox* m_zip = nullptr;
    QLineEdit* m_city = nullptr;
    QLineEdit* m_state = nullptr;
    lm::BoundDateEdit* m_birth = nullptr;
    QLineEdit* m_age = nullptr;
    QList<QLineEdit*> m_trimmed;
    QPointer<QWidget> m_firstField;
};

} // namespace records
