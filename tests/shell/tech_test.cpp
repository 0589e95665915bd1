// The technical toolbox: the table viewer, the task counter, the logs, the
// service addresses and the file tools.
#include "maint_env.h"
#include "plantedpipes.h"

#include "core/info.h"
#include "shell/tech.h"
#include "shell/techtools.h"
#include "shell/ziparchive.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/mailer.h"
#include "platform/settings.h"
#include "screenshot.h"
#include "shell/shareddata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace mainttest;

namespace {

QString option(const char* key)
{
    return lm::GetSetting(lmbas::AppName, QStringLiteral("Options"), QString::fromLatin1(key), QString());
}

} // namespace

class TechTools : public MaintEnv {
protected:
    void SetUp() override
    {
        MaintEnv::SetUp();
        const lm::DatabasePtr db = lm::Database::open(data.mainDb());
        db->execute(QStringLiteral("Create Table [Odd Name-1 #] ([Key] INTEGER, [Note] VARCHAR(20))"));
        db->execute(QStringLiteral("Insert Into [Odd Name-1 #] Values (1, 'one'), (2, 'two')"));
        db->execute(QStringLiteral("Create Table [Empty One] ([Key] INTEGER)"));
        db->execute(QStringLiteral("Create Table [MSysObjects] ([Id] INTEGER)"));
    }
    // Sets the table combo by its shown text, then calls cboTable_Click by hand so the grid loads
    // the table. If the name is not listed, findText gives -1, the combo is cleared, and the
    // handler still runs.
    void choose(frmTech* t, const QString& table)
    {
        t->cboTable->setCurrentIndex(t->cboTable->findText(table));
        t->cboTable_Click();
    }
};

// The combo must list the user tables, including the one with spaces, a dash and a hash in its
// name, and Customers. It must leave out KPX_Server and MSysObjects, even though MSysObjects was
// created in SetUp.
TEST_F(TechTools, TheViewerListsTheDealersTablesAndOpensOneWithAnOddName)
{
    frmTech* t = lm::Form<frmTech>();
    QStringList tables;
    for (int i = 0; i < t->cboTable->count(); ++i)
        tables << t->cboTable->itemText(i);
    EXPECT_TRUE(tables.contains(QStringLiteral("Odd Name-1 #")));
    EXPECT_TRUE(tables.contains(QStringLiteral("Customers")));
    EXPECT_FALSE(tables.contains(QStringLiteral("KPX_Server")));
    EXPECT_FALSE(tables.contains(QStringLiteral("MSysObjects")));

    choose(t, QStringLiteral("Odd Name-1 #"));
    EXPECT_FALSE(t->grdTable->isHidden());
    // panCount holds the grid's row count. SetUp inserted two rows, so it reads "2"; after one
    // selected row is deleted it reads "1", and the database count agrees.
    EXPECT_EQ(t->panCount->text(), QStringLiteral("2"));
    // The odd name goes into the query inside square brackets exactly as it stands, with its
    // spaces, dash and hash kept.
    EXPECT_EQ(lmbas::SQLText, QStringLiteral("Select * From [Odd Name-1 #]"));
    // labWarn is shown for this table with rows and is hidden for Empty One further down, where
    // the count is "0".
    EXPECT_FALSE(t->labWarn->isHidden());

    // The delete picture takes the selected rows.
    t->grdTable->selectRow(0);
    // Only row 0 is selected, so exactly one of the two rows is removed from both the grid and the
    // table.
    t->cmdDelete_Click();
    EXPECT_EQ(t->panCount->text(), QStringLiteral("1"));
    EXPECT_EQ(count(data.mainDb(), QStringLiteral("Select count(*) From [Odd Name-1 #]")), 1);

    choose(t, QStringLiteral("Empty One"));
    EXPECT_TRUE(t->labWarn->isHidden());
    EXPECT_EQ(t->panCount->text(), QStringLiteral("0"));
}

// The toolbox has no close box: Esc leaves it up and loaded, and Done
// closes it.
TEST_F(TechTools, EscLeavesTheToolboxUpAndDoneClosesIt)
{
    frmTech* t = lm::Form<frmTech>();
    t->show();
    // Escape is sent to the combo inside the shown form; the form must stay loaded and visible
    // until the Done button is clicked.
    QTest::keyClick(t->cboTable, Qt::Key_Escape);
    EXPECT_TRUE(lm::IsLoaded<frmTech>());
    EXPECT_TRUE(t->isVisible());
    t->cmdDone->click();
    EXPECT_FALSE(lm::IsLoaded<frmTech>());
}

// A raw table has no widths of its own: each column shows its field's whole
// name when the table is chosen, and still after a heading click reads it again.
TEST_F(TechTools, EachColumnShowsItsWholeFieldNameAlsoAfterSorting)
{
    lm::Database::open(data.mainDb())
        ->execute(QStringLiteral("Create Table [Wide] ([Id] INTEGER, [AVeryLongFieldNameOfTheTable] VARCHAR(5))"));
    frmTech* t = lm::Form<frmTech>();
    choose(t, QStringLiteral("Wide"));
    QHeaderView* header = t->grdTable->horizontalHeader();
    // This is the pixel width of the long field name in the header's own font. Column 1 must be
    // wider than it right after loading and again after the sort reloads the grid.
    const int name = QFontMetrics(header->font()).horizontalAdvance(QStringLiteral("AVeryLongFieldNameOfTheTable"));
    EXPECT_GT(header->sectionSize(1), name);
    // Emitting sectionClicked runs the header handler as a click would. Column 1 is the long
    // field, so the record source must gain an ORDER BY on it, and the width must survive the
    // reload.
    emit header->sectionClicked(1);
    EXPECT_TRUE(t->Data1->RecordSource().contains(QStringLiteral("ORDER BY [AVeryLongFieldNameOfTheTable]")))
        << t->Data1->RecordSource().toStdString();
    EXPECT_GT(header->sectionSize(1), name);
}

// The grid's caption is read on the screen: the query of the table chosen,
// then with the order of each heading click; it goes with the grid.
TEST_F(TechTools, TheGridCaptionShowsTheQueryAndTheOrderOfAHeadingClick)
{
    frmTech* t = lm::Form<frmTech>();
    // The caption is found by its object name, so the test depends on that name staying as it is.
    auto* caption = t->findChild<QLabel*>(QStringLiteral("grdTableCaption"));
    ASSERT_NE(caption, nullptr);
    choose(t, QStringLiteral("Odd Name-1 #"));
    // Visibility is checked against the first tab page, the page that holds the grid, not against
    // the whole form.
    EXPECT_TRUE(caption->isVisibleTo(t->tabInfo->widget(0)));
    EXPECT_EQ(caption->text(), QStringLiteral("Select * From [Odd Name-1 #]"));
    // The sort direction flips on each click. Starting from "Asc", the click on column 1 sorts
    // [Note] Desc, and the next click on column 0 flips back to Asc for [Key].
    lmbas::SortDir = QStringLiteral("Asc"); // the next sort is descending
    emit t->grdTable->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(caption->text(), QStringLiteral("Select * From [Odd Name-1 #] ORDER BY [Note] Desc"));
    emit t->grdTable->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(caption->text(), QStringLiteral("Select * From [Odd Name-1 #] ORDER BY [Key] Asc"));
    // With [Key] ascending, row 0 is key 1, whose note is "one". This shows the grid data follows
    // the caption's order.
    EXPECT_EQ(t->grdTable->model()->index(0, 1).data().toString(), QStringLiteral("one"));

    // Dropping the connections must hide the caption together with the grid. cboDB_Click then
    // reconnects, so Customers can be chosen and the caption comes back.
    t->DisconnectDBs(); // as the Auxiliary page does: no table, no caption
    EXPECT_FALSE(caption->isVisibleTo(t->tabInfo->widget(0)));
    t->cboDB_Click();
    choose(t, QStringLiteral("Customers"));
    EXPECT_TRUE(caption->isVisibleTo(t->tabInfo->widget(0)));
    EXPECT_EQ(caption->text(), QStringLiteral("Select * From [Customers]"));
}

// The error log mailed from the System Info page names the active company;
// with no mail program the message is written as a file and the user is
// told where it lies.
TEST_F(TechTools, TheErrorLogMailNamesTheCompanyAndTellsWhereAWrittenMessageLies)
{
    const lm::DatabasePtr db = lm::Database::open(data.mainDb());
    // Company 7 is inserted and stored as the active company, so the mailed subject must end with
    // its name.
    db->execute(QStringLiteral("Insert Into [Company] ([Co_ID], [Name]) Values (7, 'SMITH MOTORS')"));
    lm::SaveSetting(lmbas::AppName, QStringLiteral("SysData"), QStringLiteral("Active Company"), QStringLiteral("7"));
    const QString log = dir.filePath(QStringLiteral("Fserror.log"));
    writeFile(log, "01/02/2026 10:00:00\r\n");
    // Points the error kit at the test's own log file. The options are reset to empty at the end
    // so later tests do not inherit them.
    lm::setErrorKitOptions({log, true, false});
    frmTech* t = lm::Form<frmTech>();
    // Form_Activate is called directly because the form is never shown here, so its page data
    // would not otherwise be filled in.
    t->Form_Activate(); // the shared form is unloaded

    lm::RecordingMailer recorded;
    lm::setMailer(&recorded);
    // Each mail run queues Yes for the confirmation and OK for the closing notice, in the order
    // the two prompts appear.
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    t->cmdEmail->click();
    ASSERT_EQ(recorded.messages().size(), 1);
    EXPECT_EQ(recorded.messages().first().subject, QStringLiteral("Remote Error Report From SMITH MOTORS"));

    const QString outbox = dir.filePath(QStringLiteral("outbox"));
    QDir().mkpath(outbox);
    // With the mail program off, the desktop mailer writes the message as an .eml file into
    // outbox. The closing notice must give that file's full path and the support mailbox, and must
    // not say "out box".
    lm::DesktopMailer desktop(outbox);
    desktop.setUseMailProgram(false);
    lm::setMailer(&desktop);
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    t->cmdEmail->click();
    // The mailer is reset before the ASSERTs. A failed ASSERT returns at once, and the local
    // desktop mailer must not stay installed after it goes out of scope.
    lm::setMailer(nullptr);
    const QStringList written = QDir(outbox).entryList({QStringLiteral("*.eml")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const QString path = QDir(outbox).filePath(written.first());
    EXPECT_TRUE(prompts.last().text.contains(path)) << prompts.last().text.toStdString();
    EXPECT_FALSE(prompts.last().text.contains(QStringLiteral("out box"))) << prompts.last().text.toStdString();
    EXPECT_TRUE(prompts.last().text.contains(lmbas::SupportMailbox()));
    lm::setErrorKitOptions({});
}

TEST_F(TechTools, TheTaskCounterGoesDownToZeroAndIsStoredAtClose)
{
    frmTech* t = lm::Form<frmTech>();
    // The counter starts at "1"; the second right click finds it at 0 and leaves it there. Unload
    // stores the value, read back through GeneralTasks, and ReturnCode stays 0.
    t->panTask->setText(QStringLiteral("1"));
    t->panTask_RightClick();
    t->panTask_RightClick();
    EXPECT_EQ(t->panTask->text(), QStringLiteral("0"));
    lm::Unload(t);
    EXPECT_EQ(shell::GeneralTasks(), 0);
    EXPECT_EQ(lmbas::ReturnCode, 0);
}

TEST_F(TechTools, LogsAndServiceAddresses)
{
    frmTech* t = lm::Form<frmTech>();
    t->Form_Activate();
    // These are the defaults after activation: the warning text spread over two lines, Combo1 at
    // index 1, usage tracking checked, and a support address ending in SVRSupport.asp.
    EXPECT_TRUE(t->labWarn->text().startsWith(QLatin1String("!!! WARNING !!!\nDo not alter"))); // on two lines
    EXPECT_EQ(t->Combo1->currentIndex(), 1);
    EXPECT_TRUE(t->chkUsage->isChecked());
    EXPECT_TRUE(t->txtSupport->text().endsWith(QLatin1String("SVRSupport.asp")));

    prompts.answer(lm::vbOK);
    // With no Fserror.log in the program folder, the message is "No Error Log Found!". A log
    // holding only line breaks and spaces gives "No Errors Logged!", so whitespace counts as
    // empty.
    t->Get_Errors();
    EXPECT_EQ(prompts.last().text, QStringLiteral("No Error Log Found!"));
    writeFile(programFolder() + QStringLiteral("/Fserror.log"), "\r\n  \r\n");
    prompts.answer(lm::vbOK);
    t->Get_Errors();
    EXPECT_EQ(prompts.last().text, QStringLiteral("No Errors Logged!"));

    writeFile(data.path() + QStringLiteral("/usage.dat"), "IN\r\n");
    prompts.answer(lm::vbOK);
    // The first call removes usage.dat and reports it. The second finds no file and shows no
    // prompt at all, which is checked by the unchanged prompt count.
    t->cmdKill_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("Usage Log Deleted!"));
    const auto shown = prompts.shown().size();
    t->cmdKill_Click();
    EXPECT_EQ(prompts.shown().size(), shown); // nothing the second time

    t->txtSupport->setText(QStringLiteral("https://support.example/ticket.asp"));
    t->Combo1->setCurrentIndex(0);
    // Unload writes the options: the typed address under "SVR Support", and Combo1 index 0 as "0"
    // under "Error Tracking". Error kit logging is then turned off.
    lm::Unload(t);
    EXPECT_EQ(option("SVR Support"), QStringLiteral("https://support.example/ticket.asp"));
    EXPECT_EQ(option("Error Tracking"), QStringLiteral("0"));
    EXPECT_FALSE(lm::errorKitOptions().logging);
}

// A pipe planted under the error log's name is no log, and showing the
// logs does not wait on it.
TEST_F(TechTools, APipeUnderTheErrorLogIsNoLogAndHoldsNothing)
{
    // A named pipe is planted at the log's path. The refresh must report no log, leave the log
    // text empty, and the pipe must record no wait.
    lmtest::PlantedPipes pipes;
    ASSERT_TRUE(pipes.plant(programFolder() + QStringLiteral("/Fserror.log")));
    frmTech* t = lm::Form<frmTech>();
    t->Form_Activate();
    t->tabInfo->setCurrentIndex(frmTech::LogPage);
    prompts.answer(lm::vbOK);
    t->cmdRefresh->click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("No Error Log Found!"));
    EXPECT_EQ(t->txtError->toPlainText(), QString());
    EXPECT_FALSE(pipes.waited());
}

TEST_F(TechTools, ZipPacksTheChosenFilesWithTheUsageLogAndAnArchiveEnablesTheArchiveButtons)
{
    writeFile(data.path() + QStringLiteral("/usage.dat"), "IN\r\n");
    frmTech* t = lm::Form<frmTech>();
    t->Form_Activate();
    t->tabInfo->setCurrentIndex(frmTech::AuxiliaryPage);
    // The Auxiliary page lists five files by default. The first three are selected and zipped.
    ASSERT_EQ(t->labCount->text(), QStringLiteral("5")); // the five databases
    for (int i = 0; i < 3; ++i)
        t->File1->item(i)->setSelected(true);
    prompts.answer(lm::vbOK);
    t->cmdZip_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("3 file(s) successfully zipped!"));
    // tech.zip holds four entries: the three chosen files plus usage.dat written above.
    EXPECT_EQ(maint::ListZip(data.path() + QStringLiteral("/tech.zip")).size(), 4);

    // Option 2 lists archives, and only tech.zip exists, so one item is shown. Clicking it enables
    // Unzip and Details and disables Zip.
    t->SSOption1(2)->click();
    ASSERT_EQ(t->File1->count(), 1);
    t->File1->setCurrentRow(0);
    t->File1_Click();
    EXPECT_TRUE(t->cmdUnzip->isEnabled());
    EXPECT_TRUE(t->cmdDetails->isEnabled());
    EXPECT_FALSE(t->cmdZip->isEnabled());

    // A typed pattern clears the four options.
    t->Text1->setText(QStringLiteral("*.dat"));
    EXPECT_EQ(t->File1->count(), 1);
    EXPECT_FALSE(t->SSOption1(2)->isChecked());
}

// A database of the dealer's kept on another disk behind a link is packed
// from that disk; a link planted under any other name is not followed into
// tech.zip, which lies in the shared folder for anyone to read.
TEST_F(TechTools, ZipPacksALinkedDatabaseOfTheDealersButNoOtherLinksTarget)
{
    QTemporaryDir elsewhere;
    // ASSERT inside this lambda only returns from the lambda, so each call is wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test itself when it fails.
    const auto link = [&](const QString& name, const QString& target) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(data.path() + QLatin1Char('/') + name).constData()),
                  0);
    };
    const QString moved = elsewhere.filePath(QStringLiteral("lotmark1.mdb"));
    // lotmark1.mdb is moved to another folder and a link to it is put in its place; this one must
    // still be packed. cookies.mdb and notes.txt are links to outside files and must be refused.
    ASSERT_TRUE(QFile::rename(data.path() + QStringLiteral("/lotmark1.mdb"), moved));
    ASSERT_NO_FATAL_FAILURE(link(QStringLiteral("lotmark1.mdb"), moved));
    const QString owners = elsewhere.filePath(QStringLiteral("cookies.sqlite"));
    {
        const lm::DatabasePtr db = lm::Database::open(owners, lm::Database::OpenMode::Create);
        db->execute(QStringLiteral("CREATE TABLE [Secret] ([Body] TEXT)"));
        db->execute(QStringLiteral("INSERT INTO [Secret] VALUES ('the owner''s session')"));
        db->close();
    }
    ASSERT_NO_FATAL_FAILURE(link(QStringLiteral("cookies.mdb"), owners));
    writeFile(elsewhere.filePath(QStringLiteral("private.txt")), "the owner's own text");
    ASSERT_NO_FATAL_FAILURE(link(QStringLiteral("notes.txt"), elsewhere.filePath(QStringLiteral("private.txt"))));

    frmTech* t = lm::Form<frmTech>();
    t->Form_Activate();
    t->tabInfo->setCurrentIndex(frmTech::AuxiliaryPage);
    // Under option 3, each of the three linked names must appear exactly once, as the zip helper's
    // size check requires.
    t->SSOption1(3)->click();
    // Clears the selection and selects only the given name. Any earlier tech.zip is removed so a
    // leftover cannot satisfy the check, and the last prompt text is returned.
    const auto zip = [&](const QString& name) {
        t->File1->clearSelection();
        const QList<QListWidgetItem*> found = t->File1->findItems(name, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << name.toStdString();
        for (QListWidgetItem* item : found)
            item->setSelected(true);
        QFile::remove(data.path() + QStringLiteral("/tech.zip"));
        prompts.answer(lm::vbOK);
        t->cmdZip_Click();
        return prompts.last().text;
    };

    EXPECT_EQ(zip(QStringLiteral("lotmark1.mdb")), QStringLiteral("1 file(s) successfully zipped!"));
    QStringList names;
    for (const maint::ZipEntryInfo& e : maint::ListZip(data.path() + QStringLiteral("/tech.zip")))
        names << e.name;
    EXPECT_TRUE(names.contains(QStringLiteral("lotmark1.mdb"))) << names.join(u' ').toStdString();

    for (const QString& planted : {QStringLiteral("cookies.mdb"), QStringLiteral("notes.txt")}) {
        // Each planted link gives error 9 and leaves no tech.zip behind. The outside text file is
        // also checked afterwards and must be unchanged.
        EXPECT_EQ(zip(planted), QStringLiteral("Error# 9. Unable to create zip file!")) << planted.toStdString();
        EXPECT_FALSE(QFile::exists(data.path() + QStringLiteral("/tech.zip"))) << planted.toStdString();
    }
    EXPECT_EQ(readFile(elsewhere.filePath(QStringLiteral("private.txt"))), "the owner's own text");
}

TEST_F(TechTools, UnzipIntoTheDataFolderChecksTheDatabasesAndSwapsThemInWhole)
{
    frmTech* t = lm::Form<frmTech>();
    t->Form_Activate();
    t->tabInfo->setCurrentIndex(frmTech::AuxiliaryPage);
    for (int i = 0; i < t->File1->count(); ++i)
        t->File1->item(i)->setSelected(true);
    prompts.answer(lm::vbOK);
    // Every listed file is zipped into tech.zip and a snapshot of the rows is taken. Customers is
    // then emptied, and a second snapshot records that changed state.
    t->cmdZip_Click();
    const QMap<QString, QString> zipped = rowsOf(data.path());
    {
        const lm::DatabasePtr main = lm::Database::open(data.mainDb());
        main->execute(QStringLiteral("Delete From [Customers]"));
    }
    const QMap<QString, QString> changed = rowsOf(data.path());
    // An archive whose main database is somebody else's file.
    const QString foreign = dir.filePath(QStringLiteral("foreign.mdb"));
    {
        const lm::DatabasePtr db = lm::Database::open(foreign, lm::Database::OpenMode::Create);
        db->execute(QStringLiteral("CREATE TABLE [Notes] ([Body] TEXT)"));
        db->close();
    }
    // other.zip holds a lotmark.mdb entry built from a database with only a Notes table. WriteZip
    // returns 0 when it succeeds.
    ASSERT_EQ(maint::WriteZip(data.path() + QStringLiteral("/other.zip"), {{QStringLiteral("lotmark.mdb"), foreign}}), 0);

    // Lists the archives, picks the named one, runs its click handler, and answers Yes to the
    // confirmation and OK to the result.
    const auto unzip = [&](const QString& name) {
        t->SSOption1(2)->click();
        const QList<QListWidgetItem*> found = t->File1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        t->File1->setCurrentItem(found.first());
        t->File1_Click();
        prompts.answer(lm::vbYes).answer(lm::vbOK);
        t->cmdUnzip_Click();
    };
    unzip(QStringLiteral("other.zip"));
    // The foreign archive is refused with error 204, which names the entry. The rows must still
    // match the changed snapshot, so nothing from the archive was swapped in.
    EXPECT_TRUE(prompts.last().text.startsWith(QStringLiteral("Error# 204. Unable to unzip file!\r\rlotmark.mdb: it is not a LOTMARK database")))
        << prompts.last().text.toStdString();
    EXPECT_EQ(rowsOf(data.path()), changed);

    // tech.zip brings back the zipped snapshot, and no .restore-old folder remains after the swap.
    unzip(QStringLiteral("tech.zip"));
    EXPECT_EQ(prompts.last().text, QStringLiteral("Unzip Operation Successful!"));
    EXPECT_EQ(rowsOf(data.path()), zipped);
    EXPECT_FALSE(QDir(data.path() + QStringLiteral("/.restore-old")).exists());
}

TEST_F(TechTools, DeletingAllTemplatesLeavesNone)
{
    // One file is written for each of the eight template extensions, one of them in upper case,
    // plus keep.txt. After confirming, none of the patterns match anything and keep.txt is still
    // there.
    for (const char* f : {"a.rep", "b.RPT", "c.srt", "d.irt", "e.yrt", "f.smp", "g.ort", "h.rpx", "keep.txt"})
        writeFile(data.path() + QLatin1Char('/') + QLatin1String(f), "x");
    frmTech* t = lm::Form<frmTech>();
    prompts.answer(lm::vbYes).answer(lm::vbOK);
    t->cmdDeleteAll_Click();
    EXPECT_EQ(prompts.last().text, QStringLiteral("All Reports & Print Forms Have Been Destroyed"));
    EXPECT_EQ(maint::ListFiles(data.path(), QStringLiteral("*.rep;*.rpt;*.srt;*.irt;*.yrt;*.smp;*.ort;*.rpx")),
              QStringList());
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/keep.txt")));
}

TEST_F(TechTools, Screenshot)
{
    frmTech* t = lm::Form<frmTech>();
    t->Form_Activate();
    choose(t, QStringLiteral("Customers"));
    // Saves an image of the toolbox with Customers loaded, under the name "technical-tools".
    lm::test::SaveScreenshot(t, QStringLiteral("technical-tools"));
}
