#pragma once
// frmE_Emp: the employee editor ("Employee"), one row of Employees: an
// employee of one company with personal data, job title, dates of employment
// and the commission percentages the deal desk uses for sales people.
#include "records/recordeditor.h"

#include "platform/db/boundwidgets.h"

namespace records {

class frmE_Emp : public RecordEditor {
    Q_OBJECT
public:
    frmE_Emp();

    // A new employee of the saved active company with the presets every
    // caller makes (sales person, blank names, hired today); the new Emp_ID
    // after OK.
    static std::optional<qlonglong> AddRecord(const QString& caption = QStringLiteral("Add New Employee Record"));
    static std::optional<qlonglong> EditRecord(qlonglong id,
                                               const QString& caption = QStringLiteral("Edit Employee Record"));
    void PresetNew() override;

    LM_CONTROL_ARRAY(lm::BoundTextBox, Text); // 0 last, 1 first, 2 middle name, 3 address, 4-8 commission
    lm::BoundTextBox* txtCity = nullptr;
    lm::BoundTextBox* txtState = nullptr;
    lm::BoundComboBox* cboZip = nullptr;
    LM_CONTROL_ARRAY(lm::BoundMaskedEdit, Mask); // 0 home phone, 1 soc. sec.
    lm::BoundDateEdit* txtDOB = nullptr;
    lm::BoundDateEdit* txtStart = nullptr;
    lm::BoundDateEdit* txtTerm = nullptr;
    lm::BoundLabel* labJob = nullptr;
    QComboBox* cboJob = nullptr;
    lm::BoundLabel* labEmpID = nullptr;
    lm::BoundLabel* labCoID = nullptr;
    QLabel* labCO = nullptr;
    QLineEdit* txtAge = nullptr;
    QLineEdit* txtYrs = nullptr;

protected:
    QLabel* keyLabel() const override { return labEmpID; }
    void rowShown() override;
    void activated() override;

private:
    void showYears();
};

} // namespace records
