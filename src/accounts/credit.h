#pragma once
// frmCredit: the credit application ("Credit Info") of a buyer and, for a
// joint application, a co-buyer. Identity and present address are the
// customers' own rows (lotmark.mdb); the rest is each customer's row of
// CreditInfo (credit.mdb). The boxes and their rules are accounts/credit_rules.h;
// every box exists once per applicant (element 0 buyer, 1 co-buyer).
#include "accounts/credit_rules.h"
#include "platform/db/boundcontrol.h"
#include "platform/db/boundwidgets.h"
#include "platform/formkit.h"

#include <QDialog>
#include <QHash>
#include <QPlainTextEdit>
#include <functional>

class QTableWidget;
class QTabWidget;

namespace lm {
class DataControl;
class EntryRules;
}

namespace credit {

// Multi-line box bound to a text field; it stops taking characters at its length.
class BoundMultiLine : public QPlainTextEdit, public lm::BoundControl {
    Q_OBJECT
public:
    explicit BoundMultiLine(QWidget* parent = nullptr);
    void setMaxLength(int length) { m_max = length; }
    QVariant boundValue() const override;
    void showValue(const QVariant& value) override;

private:
    int m_max = 0;
};

// Option buttons storing a code ("R"/"O", "P"/"A"/"R") rather than an index.
class BoundCodeOptions : public QWidget, public lm::BoundControl {
    Q_OBJECT
public:
    BoundCodeOptions(const QStringList& captions, const QStringList& codes, QWidget* parent = nullptr);
    QString Code() const;
    void setCode(const QString& code);
    QList<QAbstractButton*> buttons() const { return m_buttons; }
    QVariant boundValue() const override;
    void showValue(const QVariant& value) override;

private:
    QList<QAbstractButton*> m_buttons;
    QStringList m_codes;
};

} // namespace credit

class frmCredit : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    frmCredit();

    // Opens the application of the two customers (numbers as text, a
    // leading blank allowed); a number that matches no customer leaves that
    // applicant empty.
    void Set_DBs(const QString& buyer, const QString& coBuyer);
    // A list's "Credit" button: with the credit right, the list keeps its
    // settings, the application is set up on the two applicants and the list
    // gives way to it through `handOver`. Nothing happens without the right or
    // when the set-up fails.
    static void OpenFrom(QString buyer, QString coBuyer, const std::function<void()>& saveSettings,
                         void (*handOver)());
    // The four totals and the ratio of applicant i.
    void Calc_Ratio(int i);
    // Writes the print hand-over row and the applicants' pending edits.
    void Save_All();
    // Every activation (also after the print dialog or the bureau screen).
    void Form_Activate();

    // The box of a control for applicant i (nullptr when unknown).
    QWidget* Box(const QString& control, int applicant) const;
    template <class W>
    W* BoxAs(const QString& control, int applicant) const
    {
        return qobject_cast<W*>(Box(control, applicant));
    }
    // The customer number of applicant i, 0 when there is none.
    qlonglong ApplicantId(int applicant) const;
    // The screen the application returns to.
    QString Caller() const { return m_caller; }

    void cmdCancel_Click();
    void SSRibbon1_Click(bool pressed);
    void SSCommand1_Click();
    void SSCommand2_Click();

    QLabel* labHeader = nullptr;
    QTabWidget* SSIndexTab1 = nullptr;
    LM_CONTROL_ARRAY(QTabWidget, SSIndexTab2);
    LM_CONTROL_ARRAY(lm::BoundLabel, labCustID);
    LM_CONTROL_ARRAY(QLabel, labTotIncome);
    LM_CONTROL_ARRAY(QLabel, labTotDebt);
    LM_CONTROL_ARRAY(QLabel, labTotOblig);
    LM_CONTROL_ARRAY(QLabel, labMoIncome);
    LM_CONTROL_ARRAY(QLabel, labRatio);
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* SSCommand2 = nullptr;
    QPushButton* SSRibbon1 = nullptr;
    QWidget* panApps = nullptr;
    QTableWidget* grdApps = nullptr;
    QPushButton* SSCommand1 = nullptr;

    lm::DataControl* Data1 = nullptr; // buyer's customer row
    lm::DataControl* Data2 = nullptr; // buyer's application row
    lm::DataControl* Data3 = nullptr; // co-buyer's customer row
    lm::DataControl* Data4 = nullptr; // co-buyer's application row

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override {} // no control box: it closes only through Done
    bool eventFilter(QObject* watched, QEvent* e) override;
    void formUnload() override;

private:
    QWidget* buildApplicant(int i);
    QWidget* buildBox(const credit::FieldSpec& spec, int i, QWidget* parent);
    QWidget* buildPage(int i, const std::vector<std::vector<const char*>>& rows, QWidget* parent);
    void buildEntryRules();
    void openApplicant(int i, const QString& number);
    void loadTemplates();
    void totalAnnual(int i);
    bool hasCustomer(int i) const;
    lm::DataControl* customers(int i) const { return i == 0 ? Data1 : Data3; }
    lm::DataControl* applications(int i) const { return i == 0 ? Data2 : Data4; }
    // False, the first refused date box told, when a typed date may not be stored.
    bool datesAcceptable();
    void saveSources();
    void afterModal();
    QWidget* applicantPage(int i) const { return i == 0 ? m_buyerPage : m_coBuyerPage; }

    QHash<QString, QWidget*> m_boxes; // "name(i)"
    QHash<QWidget*, QPair<const credit::FieldSpec*, int>> m_specOf;
    lm::DataControl* Data5 = nullptr; // lenders
    lm::DataControl* Data6 = nullptr; // credit-application templates
    struct Template {
        QString caption, file;
    };
    QList<Template> m_templates;
    QString m_caller;
    lm::EntryRules* m_rules = nullptr;
    QWidget* m_buyerPage = nullptr;
    QWidget* m_coBuyerPage = nullptr;
};
