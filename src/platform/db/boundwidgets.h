#pragma once
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPair>

#include "platform/db/boundcontrol.h"
#include "platform/db/database.h"

class QCalendarWidget;
class QStringListModel;

namespace lm {

class PickListModel;

// The caption a message gives a box: the label beside it (its buddy, the
// label before it in its layout), without its access key and colon.
QString CaptionBeside(const QWidget* box);

// Text box: shows the field as text (dates month/day/year, numbers plainly)
// and stores its text; an empty box stores Null in a non-text field.
class BoundTextBox : public QLineEdit, public BoundControl {
    Q_OBJECT
public:
    explicit BoundTextBox(QWidget* parent = nullptr);
    QVariant boundValue() const override;
    void showValue(const QVariant& value) override;
    bool isTextBox() const override { return true; }
    QString boxText() const override { return text(); }
    void setBoxText(const QString& text) override { setText(text); }
signals:
    void Change();
};

// Label whose caption is written by code and stored with the row on save.
class BoundLabel : public QLabel, public BoundControl {
    Q_OBJECT
public:
    explicit BoundLabel(QWidget* parent = nullptr);
    // Sets the caption and marks the label changed (when it is not loading).
    void setText(const QString& text);
    QString Caption() const { return text(); }
    QVariant boundValue() const override;
    void showValue(const QVariant& value) override;
signals:
    void Change();
};

// Check box storing -1 (checked) or 0.
class BoundCheckBox : public QCheckBox, public BoundControl {
    Q_OBJECT
public:
    explicit BoundCheckBox(QWidget* parent = nullptr);
    QVariant boundValue() const override;
    void showValue(const QVariant& value) override;
signals:
    void Click();
};

// A set of option buttons whose value is the index of the chosen one
// (-1 when none is chosen); it stores that index.
class BoundOptionSet : public QWidget, public BoundControl {
    Q_OBJECT
public:
    explicit BoundOptionSet(QWidget* parent = nullptr);
    // Adds a button with its caption; buttons are numbered from 0 in order.
    QAbstractButton* addOption(const QString& caption);
    int count() const;
    int Value() const;
    void setValue(int index);
    QVariant boundValue() const override;
    void showValue(const QVariant& value) override;
signals:
    void Click(int index);

private:
    QButtonGroup* m_group;
};

// Date box "mm/dd/yyyy" that may be empty (Null). It takes the dates of its
// range only (01/01/1800 to 12/31/9999 unless set): a typed date that is no
// date, or one outside the range, is refused where it was typed when the user
// leaves the box (a beep, a message naming the box and the range, the focus
// back) and cannot be stored (DbError 3421). A stored value the user leaves
// as it is always passes. With the calendar pop-up on, the button at its
// right (or Alt+Down, F4) opens a month calendar; a day picked there is
// written into the box and CloseUp follows.
class BoundDateEdit : public QLineEdit, public BoundControl {
    Q_OBJECT
public:
    explicit BoundDateEdit(QWidget* parent = nullptr);
    // The date shown; Null when empty, an invalid QDate when not a date.
    QVariant dateValue() const;
    void setDate(const QDate& date); // an invalid date empties the box
    bool isBlank() const;
    QVariant boundValue() const override;
    void showValue(const QVariant& value) override;

    void setDateRange(const QDate& first, const QDate& last);
    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    // The name messages give the box; by default the caption beside it.
    void setCaption(const QString& caption) { m_caption = caption; }
    QString Caption() const;
    // The message a refused content gets; empty when the box may be stored.
    QString refusal() const;
    // Tells a refused content in place (the box brought into view, focused,
    // its text selected) and returns false; true when it may be stored.
    bool checkDate();
    // Every date box bound to `source` with a change: false, the first
    // refused one told, when any of them may not be stored.
    static bool EditsAcceptable(const DataControl* source);

    void setCalendarPopup(bool on);
    bool calendarPopup() const;
    void showCalendar();
    // The pop-up's calendar (a Qt::Popup window); null until first opened.
    QCalendarWidget* calendar() const { return m_calendar; }

signals:
    void Change();
    // A day was picked from the calendar.
    void CloseUp();

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void pick(const QDate& date);

    QDate m_first;
    QDate m_last;
    QString m_caption;
    QAction* m_calendarButton = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    bool m_telling = false;
};

// Masked box. The mask takes the classic placeholders: # digit, 9 optional
// digit, ? letter, A letter or digit, a optional letter or digit, & any
// character, C optional character, > and < for case, \ for a literal; every
// other character is a literal ("(###) ###-####"). It stores its text with the
// literals, or an empty text when nothing was typed.
class BoundMaskedEdit : public QLineEdit, public BoundControl {
    Q_OBJECT
public:
    explicit BoundMaskedEdit(QWidget* parent = nullptr);
    void setMask(const QString& mask);
    QString Mask() const { return m_mask; }
    // The typed characters without the literals.
    QString ClipText() const;
    QVariant boundValue() const override;
    void showValue(const QVariant& value) override;
    bool isTextBox() const override { return true; }
    QString boxText() const override { return ClipText(); }
    void setBoxText(const QString& text) override { setText(text); }
signals:
    void Change();

private:
    QString m_mask;
};

// Combo box storing its text.
class BoundComboBox : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    explicit BoundComboBox(QWidget* parent = nullptr);
    QVariant boundValue() const override;
    void showValue(const QVariant& value) override;
    bool isTextBox() const override { return true; }
    QString boxText() const override { return currentText(); }
    void setBoxText(const QString& text) override;
signals:
    void Change();
    void Click();
};

// Data combo: shows a text from its list and stores the id that goes with it.
// The id 0 is shown as "NONE", and "NONE" or an empty text stands for 0.
class DataCombo : public QComboBox, public BoundControl {
    Q_OBJECT
public:
    explicit DataCombo(QWidget* parent = nullptr);
    // Fills the list from a query: `listField` is shown, `boundColumn` stored.
    void setRowSource(const DatabasePtr& db, const QString& sql, const QVariantList& params,
                      const QString& listField, const QString& boundColumn);
    void setList(const QList<QPair<QString, QVariant>>& items);
    // Shows a shared list read as it is scrolled (the combo keeps no copy);
    // typing completes from the whole list.
    void setPickList(PickListModel* list);
    // The list drops down as a table of headed columns instead of the shown
    // texts alone; the box still shows, and takes typing in, column `shown`.
    // A row source reads each column's field (its value shown through
    // `format` when there is one); a pick list brings its own columns and
    // headings, and only the widths are taken from here.
    struct ListColumn {
        QString header;
        QString field;
        int width = 0; // pixels
        QString format;
    };
    void setListColumns(const QList<ListColumn>& columns, int shown);
    // The list drops down at the box's choice. A headed list's table is made
    // when it first drops down: a screen full of lists nobody opens costs
    // none of them.
    void showPopup() override;
    QVariant BoundText() const { return m_id; }
    void setBoundText(const QVariant& id);
    QVariant boundValue() const override { return m_id; }
    void showValue(const QVariant& value) override;
    bool isTextBox() const override { return true; }
    QString boxText() const override { return currentText(); }
    void setBoxText(const QString& text) override;
signals:
    void Change();
    void Click();

private:
    void showId(const QVariant& id);
    void textEdited(const QString& text);
    void fillTable(const QueryResult& r, int idCol);
    void makeTable();
    void fitTable();
    QList<ListColumn> m_columns;
    int m_shown = 0;
    QVariant m_id = 0;
    bool m_internal = false;
    PickListModel* m_pick = nullptr;
    QStringListModel* m_starts = nullptr; // the typed start's matches
};

} // namespace lm
