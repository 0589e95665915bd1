#pragma once
// frmReminder: the follow-up calendar ("Reminders"). Days of the shown month
// that have something to do are marked; a day lists its reminders, a line
// shows the records behind it, and Go There opens the screen that handles
// them.
#include "platform/formkit.h"
#include "records/reminderrules.h"

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTimer;

class frmReminder : public QDialog, public lm::FormHooks {
    Q_OBJECT
public:
    explicit frmReminder(QWidget* parent = nullptr);

    void Activate();
    // The day list of the calendar's date.
    void Get_Reminders();
    // Marks the days of the shown month that have a reminder.
    void Get_Month();
    // Shows the records of a line of the list.
    void lstRemind_Click(int row);
    void cmdGo_Click();
    // The month watch: marks the shown month again when it changed.
    void Timer1_Timer();

    QList<QDate> markedDays() const { return marked_; }
    // Whether Go There has a screen to open for a kind of line.
    static bool CanGoThere(records::ReminderKind kind);

    QSplitter* SSSplitter1 = nullptr;
    QCalendarWidget* SSMonth1 = nullptr;
    QListWidget* lstRemind = nullptr;
    QTableWidget* dbgRemind = nullptr;
    QPushButton* cmdGo = nullptr;
    QPushButton* SSCommand2 = nullptr;
    QPushButton* cmdHelp = nullptr;
    QLabel* labHeader = nullptr;
    QProgressBar* panProgress = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void formUnload() override;

private:
    records::Reminders reminders() const;
    void dayChosen();
    records::ReminderKind currentKind() const;

    int shownMonth_ = 0;      // year * 12 + month of the calendar's page
    int lastMarked_ = 0;      // the same of the month last marked, 0 = none
    QList<QDate> marked_;
};
