#include "platform/forms.h"
#include "platform/formopening.h"

#include "modalstate.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace lm;

namespace {

int unloadHookRuns = 0;
bool refuseUnload = false;

class frmAlpha : public QWidget, public FormHooks {
    Q_OBJECT
public:
    frmAlpha() : txtName(new QLineEdit(this)) { txtName->setObjectName("txtName"); }
    bool queryUnload(UnloadMode) override { return !refuseUnload; }
    void formUnload() override { ++unloadHookRuns; }
    QLineEdit* txtName;
};

// No Q_OBJECT: the name still comes from the class itself.
class frmBeta : public QWidget {
};

class frmDialog : public QDialog {
    Q_OBJECT
};

// A dialog with a close box that writes what it shows when it closes, and
// one that Esc may not close.
class frmEditor : public QDialog, public FormHooks {
    Q_OBJECT
public:
    frmEditor() : txtName(new QLineEdit(this)) {}
    bool queryUnload(UnloadMode) override { return !refuseUnload; }
    void formUnload() override { ++unloadHookRuns; }
    QLineEdit* txtName;
};

// A dialog whose checks may refuse a close, and one with a Cancel button.
bool refuseClose = false;

class frmChecked : public QDialog, public FormHooks {
    Q_OBJECT
public:
    frmChecked() : txtName(new QLineEdit(this)) {}
    bool closeAllowed() override { return !refuseClose; }
    void formUnload() override { ++unloadHookRuns; }
    QLineEdit* txtName;
};

class frmCancels : public QDialog {
    Q_OBJECT
public:
    frmCancels() : txtName(new QLineEdit(this)), cmdCancel(new QPushButton(QStringLiteral("&Cancel"), this))
    {
        connect(cmdCancel, &QPushButton::clicked, this, [this] {
            cancelled = true;
            Unload(this);
        });
    }
    QLineEdit* txtName;
    QPushButton* cmdCancel;
    bool cancelled = false;
};

class frmStays : public QDialog {
    Q_OBJECT
public:
    frmStays() : txtName(new QLineEdit(this)) {}
    QLineEdit* txtName;

protected:
    void reject() override {}
};

// A dialog that notes, at each step of its opening, whether it counts as
// opening (and, in its Load, which forms are loading); its Load may raise.
bool raiseInLoad = false;

class frmOpening : public QDialog {
    Q_OBJECT
public:
    frmOpening() : loading(LoadingForms())
    {
        if (raiseInLoad)
            throw std::runtime_error("damaged");
    }
    QStringList loading;
    QList<bool> shown;
    QList<bool> activated;

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        shown << IsOpening(this);
    }
    void changeEvent(QEvent* e) override
    {
        QDialog::changeEvent(e);
        if (e->type() == QEvent::ActivationChange && isActiveWindow())
            activated << IsOpening(this);
    }
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct FormsTest : ::testing::Test {
    void SetUp() override
    {
        unloadHookRuns = 0;
        refuseUnload = false;
        refuseClose = false;
    }
    void TearDown() override
    {
        refuseUnload = false;
        refuseClose = false;
        UnloadAll();
        flushDeletes();
    }
};

} // namespace

TEST_F(FormsTest, FormIsLoadedOnFirstUseAndIsTheSameUntilUnloaded)
{
    EXPECT_FALSE(IsLoaded<frmAlpha>());
    frmAlpha* a = Form<frmAlpha>();
    EXPECT_TRUE(IsLoaded<frmAlpha>());
    EXPECT_EQ(Form<frmAlpha>(), a);
    EXPECT_EQ(a->objectName(), "frmAlpha");
    EXPECT_EQ(a->findChild<QLineEdit*>("txtName"), a->txtName);
    a->txtName->setText("kept while loaded");

    QPointer<frmAlpha> old = a;
    EXPECT_TRUE(Unload<frmAlpha>());
    EXPECT_EQ(unloadHookRuns, 1);
    EXPECT_FALSE(IsLoaded<frmAlpha>());
    flushDeletes();
    EXPECT_TRUE(old.isNull());
    // Loading again gives a fresh screen.
    EXPECT_EQ(Form<frmAlpha>()->txtName->text(), "");
}

TEST_F(FormsTest, FormThatRefusesStaysLoadedAlsoWhenClosedFromItsFrame)
{
    Form<frmAlpha>()->show();
    refuseUnload = true;
    EXPECT_FALSE(Unload<frmAlpha>());
    EXPECT_FALSE(Form<frmAlpha>()->close());
    EXPECT_TRUE(IsLoaded<frmAlpha>());
    EXPECT_EQ(unloadHookRuns, 0);

    refuseUnload = false;
    QPointer<frmAlpha> a = Form<frmAlpha>();
    EXPECT_TRUE(a->close());
    EXPECT_FALSE(IsLoaded<frmAlpha>());
    EXPECT_EQ(unloadHookRuns, 1);
    flushDeletes();
    EXPECT_TRUE(a.isNull());
}

TEST_F(FormsTest, LoadedFormsKeepLoadOrderAndUnloadAllSparesTheKept)
{
    Form<frmBeta>();
    Form<frmAlpha>();
    Form<frmDialog>();
    QStringList names;
    for (QWidget* f : LoadedForms())
        names << f->objectName();
    EXPECT_EQ(names, (QStringList{"frmBeta", "frmAlpha", "frmDialog"}));
    EXPECT_EQ(LoadedForm("frmAlpha"), Form<frmAlpha>());

    refuseUnload = true; // frmAlpha refuses
    EXPECT_EQ(UnloadAll({"frmDialog"}), 2);
    EXPECT_FALSE(IsLoaded<frmBeta>());
    EXPECT_TRUE(IsLoaded<frmAlpha>());
    EXPECT_TRUE(IsLoaded<frmDialog>());
}

TEST_F(FormsTest, FormDeletedElsewhereIsNoLongerLoaded)
{
    delete Form<frmBeta>();
    EXPECT_FALSE(IsLoaded<frmBeta>());
    EXPECT_TRUE(LoadedForms().isEmpty());
}

TEST_F(FormsTest, UnloadFromInsideModalExecEndsTheDialog)
{
    QTimer::singleShot(0, [] { Unload<frmDialog>(); });
    Form<frmDialog>()->exec();
    EXPECT_FALSE(IsLoaded<frmDialog>());
}

TEST_F(FormsTest, ShowModalOfAPlainFormWaitsUntilItIsUnloaded)
{
    bool modalWhileShown = false;
    QTimer::singleShot(0, [&] {
        modalWhileShown = Form<frmBeta>()->isVisible() && Form<frmBeta>()->isModal();
        Unload<frmBeta>();
    });
    EXPECT_EQ(ShowModal<frmBeta>(), 0);
    EXPECT_TRUE(modalWhileShown);
    EXPECT_FALSE(IsLoaded<frmBeta>());

    QTimer::singleShot(0, [] { Form<frmDialog>()->done(5); });
    EXPECT_EQ(ShowModal<frmDialog>(), 5);
}

// Esc is the close box: the dialog is unloaded with its checks, or stays up
// when they refuse; it is never left loaded and hidden.
TEST_F(FormsTest, EscClosesADialogAsItsCloseBoxDoes)
{
    QPointer<frmEditor> editor = Form<frmEditor>();
    editor->show();
    refuseUnload = true;
    QTest::keyClick(editor->txtName, Qt::Key_Escape);
    EXPECT_TRUE(IsLoaded<frmEditor>());
    EXPECT_TRUE(editor->isVisible());

    refuseUnload = false;
    QTest::keyClick(editor->txtName, Qt::Key_Escape);
    EXPECT_FALSE(IsLoaded<frmEditor>());
    EXPECT_EQ(unloadHookRuns, 1);
    flushDeletes();
    EXPECT_TRUE(editor.isNull());

    // Modal, the same; the caller's wait ends.
    QTimer::singleShot(0, [] { QTest::keyClick(Form<frmEditor>()->txtName, Qt::Key_Escape); });
    EXPECT_EQ(ShowModal<frmEditor>(), QDialog::Rejected);
    EXPECT_FALSE(IsLoaded<frmEditor>());

    // A dialog whose Esc does nothing keeps it so.
    Form<frmStays>()->show();
    QTest::keyClick(Form<frmStays>()->txtName, Qt::Key_Escape);
    EXPECT_TRUE(Form<frmStays>()->isVisible());
}

// A close the checks refuse, by Esc or by the close box, leaves a modal
// dialog up and modal with its caller still waiting; the close that goes
// through ends the wait. Each step runs after the previous one has gone back
// to the dialog's event loop, where a wait that ended would return.
TEST_F(FormsTest, ARefusedCloseKeepsAModalDialogUpAndItsCallerWaiting)
{
    QObject steps; // a step left over never outlives the test
    bool returned = false;
    QStringList seen;
    QPointer<frmChecked> dialog = Form<frmChecked>();
    const auto state = [&] { return lmtest::ModalState(returned, dialog); };
    QTimer::singleShot(0, &steps, [&] {
        refuseClose = true;
        QTest::keyClick(dialog->txtName, Qt::Key_Escape);
        QTimer::singleShot(0, &steps, [&] {
            seen << state();
            EXPECT_FALSE(dialog->close());
            QTimer::singleShot(0, &steps, [&] {
                seen << state();
                refuseClose = false;
                EXPECT_TRUE(dialog->close());
            });
        });
    });
    ShowModal(dialog);
    returned = true;
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(); // a step the wait no longer ran
    EXPECT_EQ(seen, QStringList({"waiting up modal", "waiting up modal"}));
    EXPECT_FALSE(IsLoaded<frmChecked>());
    EXPECT_EQ(unloadHookRuns, 1);
}

// Esc is the keyboard's Cancel: with an enabled Cancel button it does what
// the button does; with the button disabled the close box's rule holds.
TEST_F(FormsTest, EscClicksAnEnabledCancelButton)
{
    QPointer<frmCancels> form = Form<frmCancels>();
    form->show();
    QTest::keyClick(form->txtName, Qt::Key_Escape);
    EXPECT_TRUE(form->cancelled);
    EXPECT_FALSE(IsLoaded<frmCancels>());
    flushDeletes();

    form = Form<frmCancels>();
    form->cmdCancel->setEnabled(false);
    form->show();
    QTest::keyClick(form->txtName, Qt::Key_Escape);
    EXPECT_FALSE(form->cancelled);
    EXPECT_FALSE(IsLoaded<frmCancels>());
}

// A form is opening from its Load through its showing to the end of its first
// activation, and no longer after; a Load that raises leaves it unloaded, and
// the next use loads it again.
TEST_F(FormsTest, AFormIsOpeningFromItsLoadThroughItsFirstActivation)
{
    raiseInLoad = true;
    EXPECT_THROW(Form<frmOpening>(), std::runtime_error);
    EXPECT_FALSE(IsLoaded<frmOpening>());
    EXPECT_TRUE(LoadingForms().isEmpty());
    raiseInLoad = false;
    frmOpening* form = Form<frmOpening>();
    EXPECT_EQ(form->loading, QStringList{QStringLiteral("frmOpening")});
    EXPECT_TRUE(LoadingForms().isEmpty());
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form)) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "the form was not activated";
        GTEST_SKIP() << "the platform plug-in does not activate windows";
    }
    EXPECT_EQ(form->shown, QList<bool>{true});
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    EXPECT_EQ(form->activated, (QList<bool>{true, false}));
    EXPECT_FALSE(IsOpening(form));
}

TEST_F(FormsTest, ActiveFormIsTheActiveChildOfTheFrame)
{
    QMainWindow frame;
    auto* area = new QMdiArea(&frame);
    frame.setCentralWidget(area);
    frame.show();
    frame.activateWindow();
    QMdiSubWindow* sub = area->addSubWindow(Form<frmBeta>());
    sub->show();
    area->setActiveSubWindow(sub);
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() != &frame) {
        // The offscreen plug-in the install provides does activate windows:
        // under CI a frame left inactive is a fault, not a platform to skip.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "the frame was not activated";
        GTEST_SKIP() << "the platform plug-in does not activate windows";
    }
    EXPECT_EQ(ActiveForm(), Form<frmBeta>());

    // Unloading an MDI child takes its sub-window with it.
    QPointer<QMdiSubWindow> guard = sub;
    Unload<frmBeta>();
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
}

TEST(ControlArray, ElementsAreFoundByIndexAndNamedLikeTheirArray)
{
    QWidget form;
    ControlArray<QLabel> lab("lab");
    lab.add(174, &form)->setText("Gross");
    lab.add(3, &form);
    EXPECT_EQ(lab(174)->text(), "Gross");
    EXPECT_EQ(lab(174)->objectName(), "lab(174)");
    EXPECT_EQ(form.findChild<QLabel*>("lab(3)"), lab(3));
    EXPECT_EQ(lab(5), nullptr);
    EXPECT_EQ(lab.indexes(), (QList<int>{3, 174}));
    EXPECT_EQ(lab.lbound(), 3);
    EXPECT_EQ(lab.ubound(), 174);
    EXPECT_EQ(lab.indexOf(lab(174)), 174);
    EXPECT_EQ(lab.indexOf(&form), -1);

    delete lab(3);
    EXPECT_FALSE(lab.contains(3));
    EXPECT_EQ(lab.count(), 1);
}

#include "forms_test.moc"
