/*
 * Checks the bound-form layer against a real file: a DataControl reads DealInfo through its record
 * source, and the text boxes, labels, check boxes, date and masked boxes, combo, option sets and
 * grids bound to it show the current row and hand their edits back on UpdateRecord, a move, AddNew
 * or Refresh. The fixture binds every box before its one Refresh, which fills them from deal 1.
 * Each test changes boxes, drives the control, then reads the value straight from the file with
 * stored(); errorNumber gives the error number a call raises, 0 when none.
 */
#include "dbfixture.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/db/boundwidgets.h"
#include "platform/db/datacontrol.h"
#include "platform/db/datagrid.h"
#include "platform/db/dbsave.h"
#include "platform/formkit.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

using namespace lm;

namespace {

// A small editor: one data control on the deals and a box of each kind.
class BoundFormTest : public DbTest {
protected:
    // Two employees, ANN as 1 and BOB as 2, and two deals: Adams with Co_Link 1, price 1000 and a
    // stock date, then Baker with Co_Link 2, price 2500.5 and no date; the expected texts in every
    // test rest on these rows.
    void SetUp() override
    {
        DbTest::SetUp();
        db->executeScript(QStringLiteral(
            "CREATE TABLE [Employees] ([Emp_ID] INTEGER PRIMARY KEY AUTOINCREMENT, [FName] VARCHAR(20));"
            "INSERT INTO [Employees] ([FName]) VALUES ('ANN'), ('BOB');"));
        addDeal(QStringLiteral("Adams"), 1, 1000, QDate(2024, 1, 5));
        addDeal(QStringLiteral("Baker"), 2, 2500.5, QVariant());

        // The form is the parent of the data control and of every box, so destroying it with the
        // fixture frees them all; the raw pointers below are valid only while it lives.
        form = std::make_unique<QWidget>();
        data = new DataControl(form.get());
        data->setObjectName(QStringLiteral("Data1"));
        data->setDatabaseName(path("LOTMARK.MDB"));
        data->setRecordSource(QStringLiteral("Select * From [DealInfo] Order By [Deal#]"));

        txtName = bind(new BoundTextBox(form.get()), "Last/CoName");
        txtPrice = bind(new BoundTextBox(form.get()), "SellingPrice");
        txtTerm = bind(new BoundTextBox(form.get()), "Term");
        txtReserve = bind(new BoundTextBox(form.get()), "Reserve%");
        labNotes = bind(new BoundLabel(form.get()), "Notes");
        chk4W = bind(new BoundCheckBox(form.get()), "4W");
        txtDate = bind(new BoundDateEdit(form.get()), "StkDate");
        // The combo lists Employees by FName but binds Emp_ID, so it shows a name and writes the
        // matching id into Co_Link.
        cboRep = bind(new DataCombo(form.get()), "Co_Link");
        cboRep->setRowSource(db, QStringLiteral("Select * From [Employees]"), {}, QStringLiteral("FName"),
                             QStringLiteral("Emp_ID"));
        txtCode = bind(new BoundMaskedEdit(form.get()), "Code");
        // The mask's dash is a literal that becomes part of the stored text: typing 1234 stores
        // 12-34.
        txtCode->setMask(QStringLiteral("##-##"));
        // Called once every box is bound, so this one fill reaches all of them.
        data->Refresh();
    }

    // Returns the box with its own type, so the fixture keeps typed pointers without casts.
    template <typename W> W* bind(W* w, const char* field)
    {
        w->setDataSource(data, QString::fromLatin1(field));
        return w;
    }
    // Reads the file rather than the recordset, so a test sees only what was really written; deal
    // 1 is the first row.
    QVariant stored(const char* field, int deal = 1)
    {
        return db->scalar(QStringLiteral("SELECT [%1] FROM [DealInfo] WHERE [Deal#] = ?").arg(QString::fromLatin1(field)),
                          {deal});
    }

    std::unique_ptr<QWidget> form;
    DataControl* data = nullptr;
    BoundTextBox *txtName, *txtPrice, *txtTerm, *txtReserve;
    BoundLabel* labNotes;
    BoundCheckBox* chk4W;
    BoundDateEdit* txtDate;
    DataCombo* cboRep;
    BoundMaskedEdit* txtCode;
};

} // namespace

TEST_F(BoundFormTest, ShowsTheRowUnchanged)
{
    EXPECT_EQ(txtName->text(), QStringLiteral("Adams"));
    EXPECT_EQ(txtPrice->text(), QStringLiteral("1000.00"));
    EXPECT_EQ(txtDate->text(), QStringLiteral("01/05/2024"));
    EXPECT_EQ(cboRep->currentText(), QStringLiteral("ANN"));
    EXPECT_EQ(cboRep->BoundText(), QVariant(1));
    EXPECT_FALSE(chk4W->isChecked());
    for (BoundControl* c : data->boundControls())
        EXPECT_FALSE(c->DataChanged()) << c->DataField().toStdString();

    data->MoveNext();
    EXPECT_EQ(txtPrice->text(), QStringLiteral("2500.50"));
    EXPECT_TRUE(txtDate->isBlank());
    EXPECT_EQ(cboRep->currentText(), QStringLiteral("BOB"));
}

TEST_F(BoundFormTest, EditsAreWrittenByUpdateRecord)
{
    txtName->setText(QStringLiteral("Adams-Baxter"));
    txtPrice->setText(QStringLiteral("1234.56789"));
    labNotes->setText(QStringLiteral("written by code"));
    chk4W->setChecked(true);
    txtDate->setText(QStringLiteral("02/29/2024"));
    cboRep->setEditText(QStringLiteral("bob"));
    txtCode->setText(QStringLiteral("1234"));
    // Only boxes whose text was set report a change; Term was left alone.
    EXPECT_TRUE(txtName->DataChanged());
    EXPECT_TRUE(labNotes->DataChanged());
    EXPECT_FALSE(txtTerm->DataChanged());

    // A checked box stores -1, the combo matches "bob" to BOB regardless of case and stores 2, and
    // the masked box stores its literal dash; once written, DataChanged clears.
    data->UpdateRecord();
    EXPECT_EQ(stored("Last/CoName").toString(), QStringLiteral("Adams-Baxter"));
    EXPECT_DOUBLE_EQ(stored("SellingPrice").toDouble(), 1234.5679);
    EXPECT_EQ(stored("Notes").toString(), QStringLiteral("written by code"));
    EXPECT_EQ(stored("4W"), QVariant(-1));
    EXPECT_EQ(stored("StkDate"), QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(stored("Co_Link"), QVariant(2));
    EXPECT_EQ(stored("Code").toString(), QStringLiteral("12-34"));
    EXPECT_EQ(txtPrice->text(), QStringLiteral("1234.57")); // shown in cents, stored to four decimals
    EXPECT_FALSE(txtName->DataChanged());

    // "NONE" and a blank combo store 0; a blank date stores Null.
    cboRep->setEditText(QStringLiteral("NONE"));
    txtDate->clear();
    data->UpdateRecord();
    EXPECT_EQ(stored("Co_Link"), QVariant(0));
    EXPECT_FALSE(stored("StkDate").isValid());
    EXPECT_EQ(cboRep->currentText(), QStringLiteral("NONE"));

    // February 30 is no date, so the write stops with a conversion error.
    txtDate->setText(QStringLiteral("02/30/2024"));
    EXPECT_EQ(errorNumber([&] { data->UpdateRecord(); }), dbErrConversion);
}

// A date box stores only the dates of its range; what it refuses it names in
// a message by the caption beside it. A stored date outside the range that
// the user leaves alone is no reason to refuse the row.
TEST_F(BoundFormTest, DateBoxStoresOnlyTheDatesOfItsRange)
{
    // Deal 1 gets a stock date of 1900, below the range set next. With only the name edited,
    // refusal() stays empty and the row is saved with 1900 untouched.
    db->execute(QStringLiteral("UPDATE [DealInfo] SET [StkDate] = '1900-01-01' WHERE [Deal#] = 1"));
    data->Refresh();
    auto* label = new QLabel(QStringLiteral("&Stock Date :"), form.get());
    label->setBuddy(txtDate);
    txtDate->setDateRange(QDate(1990, 1, 1), QDate(9999, 12, 31));
    txtName->setText(QStringLiteral("Abbott"));
    EXPECT_EQ(txtDate->refusal(), QString());
    data->UpdateRecord();
    EXPECT_EQ(stored("StkDate").toDate(), QDate(1900, 1, 1));

    // The message takes its name from the buddy label's caption, "&Stock Date :" losing its
    // mnemonic sign and colon, and gives the range in the shown form.
    const QString told = QStringLiteral("Stock Date must be a date from 01/01/1990 to 12/31/9999.");
    // Refused: month 13, February 29 of 2026 (not a leap year), month 00, the day before the
    // range, and 1900. Accepted: both ends of the range and February 29 of 2028, a leap year.
    const struct {
        const char* typed;
        QVariant stored; // invalid: refused
    } cases[] = {
        {"13/45/2026", {}},     {"02/29/2026", {}},  {"00/10/2026", {}},
        {"12/31/1989", {}},     {"01/01/1900", {}},  {"01/01/1990", QDate(1990, 1, 1)},
        {"02/29/2028", QDate(2028, 2, 29)},          {"12/31/9999", QDate(9999, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        txtDate->setText(QString::fromLatin1(c.typed));
        // A refused date both reports its refusal and makes UpdateRecord fail with a conversion
        // error.
        if (!c.stored.isValid()) {
            EXPECT_EQ(txtDate->refusal(), told);
            EXPECT_EQ(errorNumber([&] { data->UpdateRecord(); }), dbErrConversion);
            continue;
        }
        EXPECT_EQ(txtDate->refusal(), QString());
        data->UpdateRecord();
        EXPECT_EQ(stored("StkDate").toDate(), c.stored.toDate());
    }
}

// Boxes and grids show a stored date and amount as the screens write them
// (month/day/year, cents); typed back in that form they store the same value.
TEST_F(BoundFormTest, DatesAndAmountsShowAsTheScreensWriteThemAndReadBack)
{
    // A plain text box on a date field and a label on a money field format as the dedicated boxes
    // do, and so do grid cells, Term showing 0 in both rows.
    BoundTextBox* txtStkDate = bind(new BoundTextBox(form.get()), "StkDate");
    BoundLabel* labPrice = bind(new BoundLabel(form.get()), "SellingPrice");
    DataGrid grid(form.get());
    grid.setDataSource(data);
    RecordsetModel* model = grid.recordsetModel();
    for (const char* field : {"SellingPrice", "StkDate", "Term"})
        model->addColumn(QString::fromLatin1(field));
    data->UpdateControls();
    EXPECT_EQ(txtStkDate->text(), QStringLiteral("01/05/2024"));
    EXPECT_EQ(labPrice->text(), QStringLiteral("1000.00"));
    const char* const rows[][3] = {{"1000.00", "01/05/2024", "0"}, {"2500.50", "", "0"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(model->index(r, c).data().toString(), QString::fromLatin1(rows[r][c])) << r << c;
    // The display role gives 2500.50 while the edit role gives the raw 2500.5.
    EXPECT_EQ(model->index(1, 0).data(Qt::EditRole), QVariant(2500.5)); // editing starts from the stored figure

    // After the typed values are saved, the boxes and the grid's first cell show them back in the
    // same form.
    txtStkDate->setText(QStringLiteral("07/21/2026"));
    txtPrice->setText(QStringLiteral("1757.30"));
    data->UpdateRecord();
    EXPECT_EQ(stored("StkDate"), QVariant(QDate(2026, 7, 21)));
    EXPECT_DOUBLE_EQ(stored("SellingPrice").toDouble(), 1757.3);
    EXPECT_EQ(txtStkDate->text(), QStringLiteral("07/21/2026"));
    EXPECT_EQ(txtPrice->text(), QStringLiteral("1757.30"));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("1757.30"));
}

// Code writes a label's caption through the screen kit (a field table, a
// control array's caption): the field is stored as the label's own setter
// would store it; the data control's fill marks nothing.
TEST_F(BoundFormTest, ALabelWrittenThroughTheKitIsStored)
{
    // Two ways code writes a label: a FieldTable copied out to the label's parent, after the
    // lambda gives the label the name of the registered member, and setElementText on the label
    // itself. Each write must mark the label changed so UpdateRecord stores it.
    QSignalSpy changes(labNotes, &BoundLabel::Change);
    const struct {
        void (*write)(QWidget*, const QString&);
        const char* text;
    } writers[] = {
        {[](QWidget* w, const QString& t) {
             struct Boxes {
                 QString labNotes;
             };
             lm::FieldTable<Boxes> table;
             LM_FIELD(table, labNotes);
             w->setObjectName(QStringLiteral("labNotes"));
             table.copyOut(Boxes{t}, w->parentWidget());
         },
         "576.07"},
        {[](QWidget* w, const QString& t) { lm::detail::setElementText(w, t); }, "137.85"},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.text);
        data->UpdateControls();
        EXPECT_FALSE(labNotes->DataChanged());
        w.write(labNotes, QString::fromLatin1(w.text));
        EXPECT_TRUE(labNotes->DataChanged());
        data->UpdateRecord();
        EXPECT_EQ(stored("Notes").toString(), w.text);
    }
    // One Change per write and none from the UpdateControls before each, so the fills raise no
    // Change.
    EXPECT_EQ(changes.count(), 2);
    data->Refresh(); // the fill: nothing to write
    EXPECT_FALSE(data->anyChanged());
}

// UpdateControls reloads every box from the current row: the typed text and the check are dropped,
// DataChanged clears, and the file keeps its value.
TEST_F(BoundFormTest, UpdateControlsRevertsEdits)
{
    txtName->setText(QStringLiteral("Typo"));
    chk4W->setChecked(true);
    data->UpdateControls();
    EXPECT_EQ(txtName->text(), QStringLiteral("Adams"));
    EXPECT_FALSE(chk4W->isChecked());
    EXPECT_FALSE(txtName->DataChanged());
    EXPECT_EQ(stored("Last/CoName").toString(), QStringLiteral("Adams"));
}

TEST_F(BoundFormTest, LeavingAChangedRowValidatesAndSaves)
{
    QList<int> actions;
    bool keep = true;
    // The handler records each action and answers through *save from keep, so one handler can
    // allow a save and then refuse one.
    QObject::connect(data, &DataControl::Validate, [&](int action, bool* save) {
        actions << action;
        *save = keep;
    });
    txtTerm->setText(QStringLiteral("36"));
    data->MoveNext();
    EXPECT_EQ(stored("Term"), QVariant(36));
    // Validate is raised only when a box holds a change; the list still holds just the one
    // MoveNext.
    data->MovePrevious(); // nothing changed: no Validate
    EXPECT_EQ(actions, QList<int>{DataControl::vbDataActionMoveNext});

    // With saving refused, leaving the row through the recordset's own MoveLast still raises
    // Validate but writes nothing, so Term stays 36.
    keep = false;
    txtTerm->setText(QStringLiteral("48"));
    data->recordset()->MoveLast(); // moves of the recordset itself count too
    EXPECT_EQ(stored("Term"), QVariant(36));
    EXPECT_EQ(actions.size(), 2);
}

// A row whose typed date the file cannot take is not left: every way off it
// names the box once, and the row stays with all that was typed, unwritten.
// Put right, the same move writes it.
TEST_F(BoundFormTest, LeavingARowWithATypedDateItCannotTakeIsRefusedByTheBox)
{
    // The scripted prompter records each message shown and answers from its queue. HoldDates makes
    // the Notes box take dates only, under the name Good Til. For each bad entry and each of four
    // moves one vbOK is queued; the move must fail as cancelled, show exactly one message with
    // that box's text, leave the control on row 0 with no edit open, keep the typed text and the
    // name, and write nothing. UpdateControls drops the typing before the next case.
    ScriptedPrompter prompts;
    ScopedPrompter scoped(prompts);
    auto* label = new QLabel(QStringLiteral("Stock Date:"), form.get());
    label->setBuddy(txtDate);
    BoundTextBox* txtGoodTil = bind(new BoundTextBox(form.get()), "Notes");
    HoldDates(txtGoodTil, QStringLiteral("Good Til"));
    const struct {
        QLineEdit* box;
        const char* typed;
        const char* told;
    } boxes[] = {
        {txtDate, "02302020", "Stock Date must be a date from 01/01/1800 to 12/31/9999."},
        {txtGoodTil, "SOON", "Good Til must be a date (MM/DD/YYYY), or empty."},
    };
    const struct {
        const char* name;
        std::function<void()> move;
    } moves[] = {
        {"MoveNext", [&] { data->MoveNext(); }},
        {"a row of the grid", [&] { data->moveTo(1); }},
        {"Refresh", [&] { data->Refresh(); }},
        {"AddNew", [&] { data->AddNew(); }},
    };
    for (const auto& b : boxes) {
        for (const auto& m : moves) {
            SCOPED_TRACE(std::string(b.typed) + " then " + m.name);
            data->moveTo(0);
            txtName->setText(QStringLiteral("Abbott"));
            b.box->clear();
            // keyClicks types as a user would, so the text read back is what the box holds after
            // its own formatting, which the refused move must keep.
            QTest::keyClicks(b.box, QString::fromLatin1(b.typed));
            const QString typed = b.box->text();
            const qsizetype before = prompts.shown().size();
            prompts.answer(vbOK);
            EXPECT_EQ(errorNumber(m.move), dbErrCancelled);
            ASSERT_EQ(prompts.shown().size(), before + 1);
            EXPECT_EQ(prompts.last().text, QString::fromLatin1(b.told));
            EXPECT_EQ(data->recordset()->AbsolutePosition(), 0);
            EXPECT_EQ(data->recordset()->EditMode(), Recordset::dbEditNone);
            EXPECT_EQ(b.box->text(), typed);
            EXPECT_EQ(txtName->text(), QStringLiteral("Abbott"));
            EXPECT_EQ(stored("Last/CoName").toString(), QStringLiteral("Adams"));
            EXPECT_EQ(stored("StkDate").toDate(), QDate(2024, 1, 5));
            EXPECT_TRUE(stored("Notes").isNull());
            data->UpdateControls();
        }
    }
    // With a valid date typed, the same MoveNext writes both the name and the date, stored as
    // month/day/year; every queued vbOK was used, one per refused move.
    txtName->setText(QStringLiteral("Abbott"));
    QTest::keyClicks(txtGoodTil, QStringLiteral("01012027"));
    data->MoveNext();
    EXPECT_EQ(stored("Last/CoName").toString(), QStringLiteral("Abbott"));
    EXPECT_EQ(stored("Notes").toString(), QStringLiteral("01/01/2027"));
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(BoundFormTest, AddNewShowsDefaultsAndSavesTheNewRow)
{
    // Two deals exist, so the new row's key is 3; before anything is typed its boxes show the
    // defaults, Reserve% 100 and a combo of NONE. UpdateRecord writes it and the recordset stays
    // on the new row.
    const QVariant key = data->AddNew();
    EXPECT_EQ(key, QVariant(3));
    EXPECT_EQ(txtReserve->text(), QStringLiteral("100"));
    EXPECT_EQ(cboRep->currentText(), QStringLiteral("NONE"));
    txtName->setText(QStringLiteral("Carter"));
    data->UpdateRecord();
    EXPECT_EQ(stored("Last/CoName", 3).toString(), QStringLiteral("Carter"));
    EXPECT_EQ(data->recordset()->value("Deal#"), key);
    EXPECT_EQ(txtName->text(), QStringLiteral("Carter"));
}

TEST_F(BoundFormTest, ChangeHandlersAreSilentWithoutACurrentRow)
{
    // A parameter of 99 matches no deal, so there is no current row; typing then raises no Change
    // and marks nothing. A bare table name also serves as a source, and once a row is current one
    // setText gives one Change.
    QSignalSpy changes(txtName, &BoundTextBox::Change);
    data->setRecordSource(QStringLiteral("Select * From [DealInfo] Where [Co_Link] = ?"), {99});
    data->Refresh();
    EXPECT_FALSE(data->hasCurrentRow());
    txtName->setText(QStringLiteral("typed into nothing"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(txtName->DataChanged());

    data->setRecordSource(QStringLiteral("DealInfo"));
    data->Refresh();
    changes.clear();
    txtName->setText(QStringLiteral("Adams 2"));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(BoundFormTest, SaveFillsZeroIntoBlankWholeAndMoneyBoxesThenPauses)
{
    // A second data control on the same file with its own Term box, and a box bound to a field
    // DealInfo lacks; the blanks below cover an empty money box, a space-only whole number, an
    // empty Single, a cleared date and the other control's box.
    DataControl other(form.get());
    other.setDatabase(db);
    other.setRecordSource(QStringLiteral("DealInfo"));
    other.Refresh();
    auto* otherTerm = new BoundTextBox(form.get());
    otherTerm->setDataSource(&other, QStringLiteral("Term"));
    auto* ghost = new BoundTextBox(form.get());
    ghost->setDataSource(data, QStringLiteral("NoSuchField"));

    txtPrice->setText(QString());
    txtTerm->setText(QStringLiteral("   "));
    txtReserve->setText(QString());
    txtDate->clear();
    otherTerm->setText(QString());

    // The fake clock records how long DB_Save pauses; 1000 ms is expected.
    FakeClock fake;
    ScopedClock useFake(fake);
    DB_Save(form.get(), data, QStringLiteral("DealInfo"));
    EXPECT_EQ(fake.sleptMs(), 1000);

    EXPECT_EQ(txtPrice->text(), QStringLiteral("0"));   // Currency
    EXPECT_EQ(txtTerm->text(), QStringLiteral("0"));    // Integer, blanks only
    EXPECT_EQ(txtReserve->text(), QString());           // Single is left alone
    EXPECT_TRUE(txtDate->isBlank());
    EXPECT_EQ(otherTerm->text(), QString());            // another data control's box
    EXPECT_EQ(ghost->text(), QString());

    ghost->setDataSource(nullptr);
    data->UpdateRecord();
    // The filled zeros reach the file, and Reserve%, left blank, is stored as Null.
    EXPECT_EQ(stored("SellingPrice").toDouble(), 0.0);
    EXPECT_EQ(stored("Term"), QVariant(0));
    EXPECT_FALSE(stored("Reserve%").isValid());
}

TEST_F(BoundFormTest, SortTextIsCheckedAgainstTheListsColumns)
{
    // Each bad text, an unknown column, a second statement, one unknown column in a list, a text
    // with no Order By, and a subquery, must be refused with the record source unchanged.
    const QString before = data->RecordSource();
    for (const char* bad : {" Order By [Nope] Asc", " Order By [StkDate]; DROP TABLE [DealInfo]",
                            " Order By [StkDate] Asc, [Missing] Desc", "Where 1 = 1", " Order By (SELECT 1)"}) {
        EXPECT_FALSE(data->applySort(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(data->RecordSource(), before);
    }
    // The accepted sort is written back in the source's own form, keywords as Order By and Desc
    // and the column in its stored case; the list is re-read, so the first row is now Baker, and
    // the table still exists, so none of the refused texts ran.
    EXPECT_TRUE(data->applySort(QStringLiteral(" ORDER BY [last/coname] DESC")));
    EXPECT_EQ(data->RecordSource(), QStringLiteral("Select * From [DealInfo] Order By [Last/CoName] Desc"));
    EXPECT_EQ(txtName->text(), QStringLiteral("Baker"));
    EXPECT_TRUE(db->tableExists(QStringLiteral("DealInfo")));

    // A bare table name is expanded to a full Select, and a column given without a direction gets
    // Asc.
    data->setRecordSource(QStringLiteral("DealInfo"));
    data->Refresh();
    EXPECT_TRUE(data->applySort(QStringLiteral(" Order By [SellingPrice] Asc, [Deal#]")));
    EXPECT_EQ(data->RecordSource(), QStringLiteral("Select * From [DealInfo] Order By [SellingPrice] Asc, [Deal#] Asc"));

    // Only the source's own sort is replaced: the word "order" elsewhere in it
    // (a quoted text, a name) stays.
    data->setRecordSource(QStringLiteral("Select * From [DealInfo] Where [Last/CoName] <> 'Back Order' Order By [Deal#]"));
    // The quoted 'Back Order' must survive; only the trailing Order By is replaced.
    data->Refresh();
    EXPECT_TRUE(data->applySort(QStringLiteral(" Order By [Last/CoName] Desc")));
    EXPECT_EQ(data->RecordSource(),
              QStringLiteral("Select * From [DealInfo] Where [Last/CoName] <> 'Back Order' Order By [Last/CoName] Desc"));
    EXPECT_EQ(txtName->text(), QStringLiteral("Baker"));
}

TEST_F(BoundFormTest, GridShowsLooksUpEditsAndFollowsTheRow)
{
    // The grid shows a plain column under the caption Buyer and a lookup column that turns Co_Link
    // into FName; a looked-up cell is read-only. An edit in the grid writes its row and moves the
    // data control there, grid and control follow each other's current row both ways, and adding
    // or deleting a row changes the grid's row count.
    DataGrid grid(form.get());
    grid.setDataSource(data);
    RecordsetModel* model = grid.recordsetModel();
    model->addColumn(QStringLiteral("Last/CoName"), QStringLiteral("Buyer"));
    model->addLookupColumn(QStringLiteral("Co_Link"), QStringLiteral("Rep"),
                           RecordsetModel::lookupFrom(db, QStringLiteral("Select [Emp_ID], [FName] From [Employees]")));
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Buyer"));
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("BOB"));
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);

    EXPECT_TRUE(model->setData(model->index(1, 0), QStringLiteral("Baker II")));
    EXPECT_EQ(stored("Last/CoName", 2).toString(), QStringLiteral("Baker II"));
    EXPECT_EQ(txtName->text(), QStringLiteral("Baker II")); // the data control moved to that row

    grid.setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(data->recordset()->AbsolutePosition(), 0);
    data->MoveLast();
    EXPECT_EQ(grid.currentIndex().row(), 1);

    data->AddNew();
    txtName->setText(QStringLiteral("Young"));
    data->UpdateRecord();
    EXPECT_EQ(model->rowCount(), 3);
    data->recordset()->Delete();
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(BoundFormTest, ARowAnotherUserDeletedShowsEmptyBoxes)
{
    // Enough rows that the last ones are read only when the form goes there.
    Transaction t(*db);
    // Deals 1 and 2 come from setup, so the thousand fillers, written in one transaction, take 3
    // to 1002; another user then deletes 1002, the last.
    for (int i = 0; i < 1000; ++i)
        addDeal(QStringLiteral("Filler"), 1, 1);
    t.commit();
    data->Refresh();
    DataGrid grid(form.get());
    grid.setDataSource(data);
    otherUser(QStringLiteral("DELETE FROM [DealInfo] WHERE [Deal#] = 1002"));

    // Position 1001 counts from 0, so it is deal 1002: the box and grid cell are empty, a typed
    // name fails as deleted elsewhere, the change is dropped and the row is not made again; the
    // row before still shows Filler.
    data->MoveLast();
    EXPECT_EQ(data->recordset()->AbsolutePosition(), 1001);
    EXPECT_EQ(txtName->text(), QString());
    EXPECT_EQ(grid.recordsetModel()->index(1001, 1).data(), QVariant());
    txtName->setText(QStringLiteral("Ghost"));
    EXPECT_EQ(errorNumber([&] { data->UpdateRecord(); }), dbErrDeletedElsewhere);
    EXPECT_FALSE(data->anyChanged());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM [DealInfo] WHERE [Deal#] = 1002")).toInt(), 0);
    data->MovePrevious();
    EXPECT_EQ(txtName->text(), QStringLiteral("Filler"));
}

TEST_F(BoundFormTest, MovingOffATypedNewRowSavesIt)
{
    // Typing into a new row and moving away saves it as deal 3, and the recordset then counts
    // three rows.
    data->AddNew();
    txtName->setText(QStringLiteral("Dunn"));
    data->MoveFirst();
    EXPECT_EQ(stored("Last/CoName", 3).toString(), QStringLiteral("Dunn"));
    EXPECT_EQ(txtName->text(), QStringLiteral("Adams"));
    EXPECT_EQ(data->recordset()->RecordCount(), 3);

    // Refreshing keeps a typed new row too, also when the list had no rows.
    data->setRecordSource(QStringLiteral("Select * From [DealInfo] Where [Co_Link] = ?"), {7});
    // With a source that returns no rows, AddNew then Refresh saves the typed row too, as deal 4.
    data->Refresh();
    ASSERT_FALSE(data->recordset()->hasCurrentRow());
    data->AddNew();
    txtName->setText(QStringLiteral("Evans"));
    data->Refresh();
    EXPECT_EQ(stored("Last/CoName", 4).toString(), QStringLiteral("Evans"));
}

TEST_F(BoundFormTest, OptionSetStoresTheChosenIndex)
{
    // Captions are added in order, so their indexes are 0, 1 and 2, and the set stores the chosen
    // index in Term. Deal 1's Term of 0 chooses the first without marking a change, setValue
    // raises one Click, and a Null Term chooses none, shown as -1.
    auto* opt = new BoundOptionSet(form.get());
    opt->setObjectName(QStringLiteral("SSDBOptSet1"));
    for (const char* caption : {"None", "Notes", "Pick-ups"})
        opt->addOption(QString::fromLatin1(caption));
    opt->setDataSource(data, QStringLiteral("Term"));
    data->UpdateControls();
    EXPECT_EQ(opt->Value(), 0);
    EXPECT_FALSE(opt->DataChanged());

    QSignalSpy clicks(opt, &BoundOptionSet::Click);
    opt->setValue(2);
    EXPECT_EQ(clicks.count(), 1);
    data->UpdateRecord();
    EXPECT_EQ(stored("Term"), QVariant(2));

    db->execute(QStringLiteral("UPDATE [DealInfo] SET [Term] = NULL WHERE [Deal#] = 1"));
    data->Refresh();
    EXPECT_EQ(opt->Value(), -1); // Null: no option chosen
}

// A masked box is typed from its first open place after a click anywhere in
// its empty part, and a character the mask cannot take is answered with a
// beep; a click on what was typed stays where it was put.
TEST(MaskedBox, AClickInTheEmptyPartTypesFromTheFirstOpenPlace)
{
    // Each case sets a mask, types its start, drops focus, clicks at a spot measured from the
    // shown text, then types. With an empty box every click spot still starts typing at the first
    // open place, and after a typed start typing continues behind it. A click on a typed digit
    // overwrites it: at 7 in (417) 887-5000 the 9 replaces the second 8, giving (417) 897-5000.
    lm::ScriptedPrompter prompts;
    lm::ScopedPrompter scoped(prompts);
    QWidget window;
    auto* box = new BoundMaskedEdit(&window);
    box->resize(220, 26);
    window.show();
    const struct {
        const char* mask;
        const char* start;  // typed before the click
        int at;             // characters of the shown text left of the click; -1 right of them all
        const char* typed;
        const char* shown;
        int beeps;
    } cases[] = {
        {"(###) ###-####", "", 7, "4178875000", "(417) 887-5000", 0},   // in the middle
        {"(###) ###-####", "", 12, "4178875000", "(417) 887-5000", 0},  // near the end
        {"(###) ###-####", "", -1, "4178875000", "(417) 887-5000", 0},  // right of the mask
        {"(###) ###-####", "", 0, "4178875000", "(417) 887-5000", 0},   // at the left edge
        {"(###) ###-####", "417", 11, "8875000", "(417) 887-5000", 0},  // after what was typed
        {"(###) ###-####", "4178875000", 7, "9", "(417) 897-5000", 0},  // on a typed digit
        {"(###) ###-####", "", 7, "41788750001", "(417) 887-5000", 1},  // one digit too many
        {"(###) ###-####", "", 7, "417X", "(417) ___-____", 1},         // a letter in a digit's place
        {"###-##-####", "", 5, "123456789", "123-45-6789", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " at " + std::to_string(c.at) + ": " + c.typed);
        box->setMask(QString::fromLatin1(c.mask));
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(c.start));
        box->clearFocus();
        QApplication::processEvents();
        const QString shown = box->displayText();
        // The x is the pixel width of the first `at` shown characters plus 3, landing just inside
        // the next character, or 6 pixels in from the right edge for -1.
        const int x = c.at < 0 ? box->width() - 6 : box->fontMetrics().horizontalAdvance(shown.left(c.at)) + 3;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(x, box->height() / 2));
        QApplication::processEvents();
        // Beeps are counted from after the click, so only the typing's beeps are measured.
        const int beeps = prompts.beeps();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        // An eleventh digit finds no open place and beeps once; a letter where a digit belongs
        // beeps once and is left out, so 417X shows (417) ___-____.
        EXPECT_EQ(box->displayText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(prompts.beeps() - beeps, c.beeps);
    }
}

// One save over rows of two files: every row is checked before any is
// written, so another user's change to one, or its deletion, leaves both as
// they were, and every row's boxes then show what is stored (the notice says
// none was saved), so the next save writes what is typed after it; a commit
// that fails after the other file's names what was saved and what was not.
TEST_F(BoundFormTest, ASaveOfRowsInTwoFilesIsCheckedWholeBeforeAnyIsWritten)
{
    // The deal lives in the main file and a sticker row in lotmark1.mdb, each with its own data
    // control, and one UpdateRecords covers both rows under the names the notice uses.
    const QString sysPath = path("lotmark1.mdb");
    const DatabasePtr sys = Database::open(sysPath, Database::OpenMode::Create);
    sys->executeScript(QStringLiteral("CREATE TABLE [WSticker] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, "
                                      "[Comment] VARCHAR(40) DEFAULT ''); INSERT INTO [WSticker] ([Comment]) VALUES ('AS READ');"));
    auto* sticker = new DataControl(form.get());
    sticker->setDatabaseName(sysPath);
    sticker->setRecordSource(QStringLiteral("WSticker"));
    auto* txtComment = new BoundTextBox(form.get());
    txtComment->setDataSource(sticker, QStringLiteral("Comment"));
    sticker->Refresh();
    const QList<SaveRow> rows{{data, QStringLiteral("the deal")}, {sticker, QStringLiteral("the sticker")}};
    const auto comment = [&] { return sys->scalar(QStringLiteral("SELECT [Comment] FROM [WSticker]")).toString(); };
    const auto deals = [&] { return db->scalar(QStringLiteral("SELECT count(*) FROM [DealInfo] WHERE [Deal#] = 1")).toInt(); };
    // Another program on the sticker's file.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(sysPath.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const auto elsewhere = [&](const char* sql) { EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK); };

    txtName->setText(QStringLiteral("Mine"));
    txtComment->setText(QStringLiteral("MINE"));
    // The sticker changed elsewhere fails the save as a whole: neither row is written, and both
    // boxes reload what is stored, THEIRS and Adams, so the very next save has nothing to write;
    // only the name typed again after it is saved.
    elsewhere("UPDATE [WSticker] SET [Comment] = 'THEIRS'");
    EXPECT_EQ(errorNumber([&] { UpdateRecords(rows); }), dbErrChangedElsewhere);
    EXPECT_EQ(stored("Last/CoName").toString(), QStringLiteral("Adams"));
    EXPECT_EQ(comment(), QStringLiteral("THEIRS"));
    EXPECT_EQ(txtComment->text(), QStringLiteral("THEIRS"));
    EXPECT_EQ(txtName->text(), QStringLiteral("Adams"));
    EXPECT_EQ(errorNumber([&] { UpdateRecords(rows); }), 0);
    EXPECT_EQ(stored("Last/CoName").toString(), QStringLiteral("Adams"));
    txtName->setText(QStringLiteral("Mine"));
    EXPECT_EQ(errorNumber([&] { UpdateRecords(rows); }), 0);
    EXPECT_EQ(stored("Last/CoName").toString(), QStringLiteral("Mine"));
    EXPECT_EQ(comment(), QStringLiteral("THEIRS"));

    txtName->setText(QStringLiteral("Again"));
    txtComment->setText(QStringLiteral("OURS"));
    // The deal deleted elsewhere also fails the whole save; the data control marks the row deleted
    // and empties its box, while the sticker box reloads THEIRS.
    otherUser(QStringLiteral("DELETE FROM [DealInfo] WHERE [Deal#] = 1"));
    EXPECT_EQ(errorNumber([&] { UpdateRecords(rows); }), dbErrDeletedElsewhere);
    EXPECT_TRUE(data->rowDeletedElsewhere());
    EXPECT_EQ(txtName->text(), QString());
    EXPECT_EQ(txtComment->text(), QStringLiteral("THEIRS"));
    EXPECT_EQ(comment(), QStringLiteral("THEIRS"));
    // Nothing is left for the deal, which is not made again; the sticker
    // typed again goes through.
    txtComment->setText(QStringLiteral("OURS"));
    EXPECT_EQ(errorNumber([&] { UpdateRecords(rows); }), 0);
    EXPECT_EQ(comment(), QStringLiteral("OURS"));
    EXPECT_EQ(deals(), 0);

    // The deal's file commits first; the other program reading the sticker's
    // file keeps that one from committing.
    data->MoveNext();
    txtName->setText(QStringLiteral("Late"));
    txtComment->setText(QStringLiteral("LATE"));
    // The sticker's file waits at most 50 ms on the other program's open read, so its commit fails
    // quickly after the deal's file has committed; the error text names the saved and the unsaved
    // row, deal 2 holds Late and the sticker keeps OURS.
    sys->setBusyTimeout(50);
    elsewhere("BEGIN; SELECT count(*) FROM [WSticker];");
    QString told;
    try {
        UpdateRecords(rows);
    } catch (const DbError& e) {
        told = e.description();
    }
    elsewhere("COMMIT");
    sqlite3_close(other);
    EXPECT_TRUE(told.startsWith(QStringLiteral("Saved: the deal. Not saved: the sticker."))) << told.toStdString();
    EXPECT_EQ(stored("Last/CoName", 2).toString(), QStringLiteral("Late"));
    EXPECT_EQ(comment(), QStringLiteral("OURS"));
}
