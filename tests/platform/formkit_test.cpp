/*
 * Tests the form kit that builds Qt screens. LM_NEW creates a control and names it after its
 * member, and control arrays name each element with its index. Helpers lay widgets out in grids,
 * flows, button rows and tab pages, and a FieldTable copies control states into a plain struct
 * with matching member names and back. copyIn and copyOut first look for every bound control and
 * throw, touching nothing, when one is missing. A last test drives Tab and Shift+Tab across a
 * kit-made screen holding a notes box, a read-only table and an editable grid.
 */
#include "platform/formkit.h"

#include "platform/errorkit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A calculation's boxes, as the UI-free code takes them.
struct Boxes {
    // These members carry the names of frmSample's controls, and the table pairs each member with
    // the control of that name.
    QString txtSell, txtAPR, labTotal, cboFreq;
    std::array<QString, 2> txtTax;
    bool chkFlat = false;
    // Holds one enabled flag per Command1 element, bound through enabled() rather than LM_FIELD.
    std::array<bool, 2> Command1Enabled = {true, true};
    // Index of the checked optPlan button.
    int optPlan = 0;
};

// A small screen holding every kind of control the table binds.
class frmSample : public QWidget {
public:
    frmSample()
    {
        // txtSell, txtAPR and txtTax sit inside the group box, so binding must find them below the
        // form's direct children.
        auto* frame = new QGroupBox(this); // the table finds controls at any depth
        LM_NEW(txtSell, frame);
        LM_NEW(txtAPR, frame);
        LM_NEW(labTotal, this);
        LM_NEW(cboFreq, this);
        cboFreq->addItems({QStringLiteral("Monthly"), QStringLiteral("Weekly")});
        LM_NEW(chkFlat, QStringLiteral("Flat"), this);
        // Creates txtTax elements 0 through 1 inside the frame, each named txtTax(i).
        lm::AddElements(txtTax, 0, 1, frame);
        // Command1 and optPlan get one element per caption, starting at index 0.
        lm::AddElements(Command1, 0, {QStringLiteral("Calculate Tax"), QStringLiteral("Calculate Tax")}, this);
        lm::AddElements(optPlan, 0, {QStringLiteral("P-Note"), QStringLiteral("Pick-Ups")}, this);
        lm::LabelledRows(frame, {{"Selling Price", txtSell}, {"APR", txtAPR}});
    }

    QLineEdit* txtSell;
    QLineEdit* txtAPR;
    QLabel* labTotal;
    QComboBox* cboFreq;
    QCheckBox* chkFlat;
    LM_CONTROL_ARRAY(QLineEdit, txtTax);
    LM_CONTROL_ARRAY(QPushButton, Command1);
    LM_CONTROL_ARRAY(QRadioButton, optPlan);
};

// The function-local static builds the table once, on the first call, and every test shares it.
const lm::FieldTable<Boxes>& sampleFields()
{
    static const lm::FieldTable<Boxes> table = [] {
        lm::FieldTable<Boxes> t;
        LM_FIELD(t, txtSell);
        LM_FIELD(t, txtAPR);
        LM_FIELD(t, labTotal);
        LM_FIELD(t, cboFreq);
        LM_FIELD(t, txtTax);
        LM_FIELD(t, chkFlat);
        LM_FIELD(t, optPlan);
        // Binds the enabled state of each Command1 element to the matching Command1Enabled entry.
        t.enabled(QStringLiteral("Command1"), &Boxes::Command1Enabled);
        return t;
    }();
    return table;
}

} // namespace

TEST(FormKit, ControlsAndArrayElementsAreNamedAfterTheirMembers)
{
    frmSample form;
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("txtSell")), form.txtSell);
    EXPECT_EQ(form.findChild<QCheckBox*>(QStringLiteral("chkFlat")), form.chkFlat);
    EXPECT_EQ(form.chkFlat->text(), QStringLiteral("Flat")); // constructor arguments pass through
    EXPECT_EQ(form.txtTax.name(), QStringLiteral("txtTax"));
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("txtTax(1)")), form.txtTax(1));
    EXPECT_EQ(form.optPlan(1)->text(), QStringLiteral("Pick-Ups"));
    EXPECT_EQ(form.optPlan.indexes(), (QList<int>{0, 1}));

    // A member reached through an object or this-> keeps only its own name.
    QLabel* labX = nullptr;
    struct { QLabel* labY = nullptr; } ui;
    LM_NEW(labX, &form);
    LM_NEW(ui.labY, &form);
    EXPECT_EQ(labX->objectName(), QStringLiteral("labX"));
    EXPECT_EQ(ui.labY->objectName(), QStringLiteral("labY"));
}

TEST(FormKit, LayoutsPlaceTheirWidgets)
{
    QWidget form;
    auto* a = new QPushButton(&form);
    auto* b = new QPushButton(&form);
    auto* edit = new QLineEdit(&form);
    // Row 0: the caption "Top" becomes a QLabel in column 0, edit goes in column 1, nullptr leaves
    // column 2 empty, and a goes in column 3. Row 1: Cell(b, 3) puts b at column 0 spanning three
    // columns.
    QGridLayout* grid = lm::Grid(&form, {{"Top", edit, nullptr, lm::Cell(a)}, {lm::Cell(b, 3)}});
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), edit);
    EXPECT_EQ(grid->itemAtPosition(0, 3)->widget(), a);
    EXPECT_EQ(grid->itemAtPosition(0, 2), nullptr);
    auto* caption = qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("Top"));
    int row, col, rowSpan, colSpan;
    grid->getItemPosition(grid->indexOf(b), &row, &col, &rowSpan, &colSpan);
    EXPECT_EQ((QList<int>{row, col, colSpan}), (QList<int>{1, 0, 3}));

    QGridLayout flow;
    QWidget w0, w1, w2, w3, w4;
    // With these arguments the five widgets fill three to a row starting at row 1. w0, w1 and w2
    // land at (1,0) to (1,2), then w3 and w4 at (2,0) and (2,1).
    lm::Flow(&flow, {&w0, &w1, &w2, &w3, &w4}, 3, 1);
    EXPECT_EQ(flow.itemAtPosition(1, 2)->widget(), &w2);
    EXPECT_EQ(flow.itemAtPosition(2, 1)->widget(), &w4);

    QHBoxLayout* right = lm::ButtonRow({a, b}, lm::Align::Right);
    ASSERT_EQ(right->count(), 3);
    EXPECT_NE(right->itemAt(0)->spacerItem(), nullptr); // pushed to the right
    EXPECT_EQ(right->itemAt(2)->widget(), b);
    // The row layout has no parent here, so the test deletes it.
    delete right;

    QTabWidget tabs;
    // AddPage names the new page and adds it under the given tab caption.
    QWidget* page = lm::AddPage(&tabs, QStringLiteral("tabLease"), QStringLiteral("Lease"));
    EXPECT_EQ(page->objectName(), QStringLiteral("tabLease"));
    EXPECT_EQ(tabs.tabText(tabs.indexOf(page)), QStringLiteral("Lease"));
}

TEST(FormKit, FieldTableCopiesTextsInAndOut)
{
    frmSample form;
    form.txtSell->setText(QStringLiteral("12,500.00"));
    form.txtAPR->setText(QStringLiteral("7.9"));
    form.labTotal->setText(QStringLiteral("100"));
    form.cboFreq->setCurrentIndex(1);
    form.txtTax(1)->setText(QStringLiteral("55.10"));
    form.chkFlat->setChecked(true);
    form.Command1(1)->setEnabled(false);
    form.optPlan(1)->setChecked(true);

    Boxes in;
    // copyIn reads each control's state: text for boxes and labels, current text for the combo,
    // checked state, per-element enabled flags, and the index of the checked radio button.
    sampleFields().copyIn(&form, in);
    EXPECT_EQ(in.txtSell, QStringLiteral("12,500.00"));
    EXPECT_EQ(in.txtAPR, QStringLiteral("7.9"));
    EXPECT_EQ(in.labTotal, QStringLiteral("100"));
    EXPECT_EQ(in.cboFreq, QStringLiteral("Weekly"));
    EXPECT_EQ(in.txtTax, (std::array<QString, 2>{QString(), QStringLiteral("55.10")}));
    EXPECT_TRUE(in.chkFlat);
    EXPECT_EQ(in.Command1Enabled, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(in.optPlan, 1);

    Boxes out = in;
    out.labTotal = QStringLiteral("13,255.10");
    out.cboFreq = QStringLiteral("Monthly");
    out.txtTax[0] = QStringLiteral("1.00");
    out.chkFlat = false;
    out.Command1Enabled = {false, true};
    out.optPlan = 0;
    // A box whose text does not change is left alone: no change signal, cursor kept.
    form.txtSell->setCursorPosition(3);
    QSignalSpy sellChanged(form.txtSell, &QLineEdit::textChanged);
    sampleFields().copyOut(out, &form);
    EXPECT_EQ(sellChanged.count(), 0);
    EXPECT_EQ(form.txtSell->cursorPosition(), 3);
    EXPECT_EQ(form.labTotal->text(), QStringLiteral("13,255.10"));
    // The combo is set by its text, so "Monthly" selects index 0.
    EXPECT_EQ(form.cboFreq->currentIndex(), 0);
    EXPECT_EQ(form.txtTax(0)->text(), QStringLiteral("1.00"));
    EXPECT_FALSE(form.chkFlat->isChecked());
    EXPECT_FALSE(form.Command1(0)->isEnabled());
    EXPECT_TRUE(form.Command1(1)->isEnabled());
    EXPECT_TRUE(form.optPlan(0)->isChecked());
    EXPECT_FALSE(form.optPlan(1)->isChecked());

    // Reading back after copyOut returns what was written.
    Boxes back;
    sampleFields().copyIn(&form, back);
    EXPECT_EQ(back.labTotal, out.labTotal);
    EXPECT_EQ(back.txtTax, out.txtTax);
    EXPECT_EQ(back.optPlan, 0);
}

TEST(FormKit, MissingControlIsNamedAndNothingIsCopied)
{
    frmSample form;
    // Deleting the controls removes them from the form's children, so the name lookup no longer
    // finds them. missing lists them in binding order.
    delete form.txtTax(1);
    delete form.chkFlat;
    EXPECT_EQ(sampleFields().missing(&form), (QStringList{QStringLiteral("txtTax(1)"), QStringLiteral("chkFlat")}));

    Boxes values;
    values.txtSell = QStringLiteral("9");
    try {
        sampleFields().copyOut(values, &form);
        FAIL() << "a missing control must be reported";
    } catch (const lm::RuntimeError& e) {
        EXPECT_EQ(e.number(), 424);
        EXPECT_TRUE(e.description().contains(QStringLiteral("txtTax(1)"))) << e.description().toStdString();
    }
    EXPECT_EQ(form.txtSell->text(), QString()); // checked before anything moved
    // copyIn fails the same way and leaves the struct as it was.
    EXPECT_THROW(sampleFields().copyIn(&form, values), lm::RuntimeError);
    EXPECT_EQ(values.txtSell, QStringLiteral("9"));
}

namespace {

// A screen with a box, a notes box, a list to pick from, a grid to type
// rows in and a button, in that order.
class frmTabs : public QWidget {
public:
    frmTabs()
    {
        LM_NEW(txtName, this);
        LM_NEW(txtNotes, this);
        // lstPick gets 3 rows by 2 columns, and grdRows gets 2 by 2.
        LM_NEW(lstPick, 3, 2, this);
        LM_NEW(grdRows, 2, 2, this);
        LM_NEW(cmdOK, QStringLiteral("OK"), this);
        // Only lstPick refuses editing, which makes it the list to pick from. grdRows keeps its
        // default edit triggers and takes typing.
        lstPick->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (QTableWidget* grid : {lstPick, grdRows})
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c)
                    grid->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1%2").arg(r).arg(c)));
        lm::VBox(this, {txtName, txtNotes, lstPick, grdRows, cmdOK});
        // The window must be shown and active for focus changes and key clicks to reach its
        // widgets.
        show();
        activateWindow();
        (void)QTest::qWaitForWindowActive(this);
    }
    QLineEdit* txtName;
    QPlainTextEdit* txtNotes;
    QTableWidget* lstPick;
    QTableWidget* grdRows;
    QPushButton* cmdOK;
};

// Climbs from the application's focus widget to the form's direct child, stopping early at any
// item view. A cell editor or viewport inside a table therefore reports the table itself.
QWidget* focused()
{
    QWidget* w = QApplication::focusWidget();
    while (w && !w->isWindow() && !qobject_cast<QAbstractItemView*>(w) && !w->parentWidget()->isWindow())
        w = w->parentWidget();
    return w;
}

} // namespace

// Tab and Shift+Tab go from control to control on a screen the kit made:
// out of a notes box without a TAB typed (Enter still breaks its line), past
// a list to pick from in one stop without moving its row, and through a grid
// to type rows in cell by cell, leaving it from its last cell and, backwards,
// from its first, with the cell being typed kept.
TEST(FormKit, TabMovesOnFromEveryControlItNames)
{
    frmTabs f;
    f.txtNotes->setFocus();
    QTest::keyClicks(f.txtNotes, QStringLiteral("a"));
    QTest::keyClick(f.txtNotes, Qt::Key_Return);
    QTest::keyClick(f.txtNotes, Qt::Key_Tab);
    EXPECT_EQ(f.txtNotes->toPlainText(), QStringLiteral("a\n"));
    EXPECT_EQ(focused(), f.lstPick);
    f.lstPick->setCurrentCell(1, 0);
    // Keys go to whatever holds the focus, which inside a table may be its viewport or an editor
    // rather than the table.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focused(), f.grdRows);
    EXPECT_EQ(f.lstPick->currentRow(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), f.lstPick);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), f.txtNotes);

    // The grid: its four cells, then on; typing in the last cell is kept.
    f.grdRows->setFocus(Qt::TabFocusReason);
    f.grdRows->setCurrentCell(0, 0);
    int tabs = 0;
    // Counts Tab presses until the focus leaves the grid, capped at 10 so that a grid which keeps
    // the focus still ends the loop. From (0,0) the presses go to (0,1), (1,0), (1,1) and then
    // out, giving 4. At (1,1) an editor opens and takes X before the last Tab.
    while (focused() == f.grdRows && tabs < 10) {
        if (f.grdRows->currentRow() == 1 && f.grdRows->currentColumn() == 1) {
            f.grdRows->editItem(f.grdRows->item(1, 1));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++tabs;
    }
    EXPECT_EQ(tabs, 4);
    EXPECT_EQ(focused(), f.cmdOK);
    EXPECT_EQ(f.grdRows->item(1, 1)->text(), QStringLiteral("X"));
    // Going backwards from (0,1), one Shift+Tab moves to (0,0) within the grid and the next leaves
    // for the list.
    f.grdRows->setFocus(Qt::BacktabFocusReason);
    f.grdRows->setCurrentCell(0, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), f.grdRows);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), f.lstPick);
}
