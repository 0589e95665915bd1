// The website screen's pictures: which vehicles' pictures go (new ones, all,
// one stock number) or the home-page photo, handed to the FTP transfer.
#include "inventory/webmain.h"

#include "core/info.h"
#include "core/lmbas.h"
#include "inventory/ftp.h"
#include "inventory/photofile.h"
#include "inventory/webpics.h"
#include "platform/db/datacontrol.h"
#include "platform/db/recordset.h"
#include "platform/errorkit.h"
#include "platform/prompter.h"

#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The module name each handler here passes to lm::ProcScope together with its own name.
const char kModule[] = "WEBMAIN.FRM";
const QString kNoNewPictures = QStringLiteral("There are no new pictures to send at this time!");
const QString kRefusedTitle = QStringLiteral("Picture Refused");

// Points Data1 at the active company's retail vehicles (only unsent ones when onlyNew) and
// refreshes it, so the picture choice that follows reads current rows; the SQL is also kept in
// lmbas::SQLText.
void PointVehicles(frmWebMain* f, bool onlyNew)
{
    const inventory::PictureQuery q = inventory::PictureVehicles(lm::Form<frmInfo>()->companyValue(), onlyNew);
    lmbas::SQLText = q.sql;
    f->Data1->setRecordSource(q.sql, q.params);
    f->Data1->Refresh();
}

// Fills the two lists from the given rows of Data1 (all when `only` is -1).
void ChooseFrom(frmWebMain* f, int only)
{
    // Both lists are emptied first, so a missing or empty recordset leaves nothing to send, which
    // the callers report as no picture.
    f->lstSend.clear();
    f->lstStkNum.clear();
    lm::Recordset* rs = f->Data1->recordset();
    if (!rs || rs->RecordCount() == 0)
        return;
    const int stock = rs->fieldIndex(QStringLiteral("StkNum"));
    const int image = rs->fieldIndex(QStringLiteral("DetailImage"));
    QList<inventory::PictureRow> rows;
    // With only = 3, only the row at index 3 is taken; with -1, every row is.
    for (int row = 0; row < rs->RecordCount(); ++row)
        if (only < 0 || row == only)
            rows.append({rs->valueAt(row, stock).toString(), rs->valueAt(row, image)});
    const inventory::PictureChoice choice = inventory::PicturesToSend(lmbas::DataPath, rows, inventory::PictureFileAt);
    f->lstSend = choice.lstSend;
    f->lstStkNum = choice.lstStkNum;
    // Refused and left-out pictures get separate boxes; both can appear for one choice, and the
    // pictures that remain still go.
    if (!choice.refused.isEmpty())
        lm::MsgBox(inventory::RefusedPicturesText(choice.refused), lm::vbExclamation, kRefusedTitle);
    if (!choice.leftOut.isEmpty())
        lm::MsgBox(inventory::LeftOutPicturesText(choice.leftOut, choice.leftOutFiles), lm::vbExclamation,
                   kRefusedTitle);
}

// The caller struct lets the transfer show its progress on panCover and ProgressBar and reach the
// stock names and Data1; the host is "ftp." before labHost's text, and the remote folder is
// labRoot's text followed directly by `folder`, with no separator added.
void HandOver(frmWebMain* f, const QString& folder, bool vehiclePictures)
{
    frmFTP::Caller caller;
    caller.panCover = f->panCover;
    caller.ProgressBar = f->ProgressBar;
    caller.lstStkNum = &f->lstStkNum;
    caller.Data1 = f->Data1;
    // User and password as the boxes hold them: blank ones are left out.
    frmFTP::SendFile(f->lstSend, f->lstStkNum, QStringLiteral("ftp.") + f->labHost->text(), f->labRoot->text() + folder,
                     f->txtPassword->text(), f->txtUser->text(), true, caller, vehiclePictures);
}

// The pictures go only from a Photos folder of its own: with a link (to a
// folder of someone else's, say), a pipe or a file under its name, nothing is
// chosen, nothing sent, and that is told once.
bool PhotosFolderUsable()
{
    // The home-page photo's path is used as a probe into the Photos folder: if it is refused, the
    // whole folder is refused.
    const QString any = inventory::HomePagePhoto(lmbas::DataPath);
    if (!inventory::PhotoFolderRefused(any))
        return true;
    lm::MsgBox(inventory::PhotoFolderRefusedText(any, QStringLiteral("no picture was sent")), lm::vbExclamation,
               kRefusedTitle);
    return false;
}

// The steps run in order: folder check, then Data1 is pointed at the vehicles, then the lists are
// filled. An empty lstSend afterwards shows the no-new-pictures box, also for a full resend.
void SendVehiclePictures(frmWebMain* f, bool onlyNew)
{
    if (!PhotosFolderUsable())
        return;
    lm::Trap([&] { PointVehicles(f, onlyNew); });
    lm::Trap([&] { f->GetFilesToSend(); });
    if (f->lstSend.isEmpty()) {
        lm::MsgBox(kNoNewPictures, lm::vbInformation, QStringLiteral("No New Pictures"));
        return;
    }
    HandOver(f, QStringLiteral("photos"), true);
}

} // namespace

void frmWebMain::cmdPictures_Click()
{
    lm::ProcScope scope(kModule, "cmdPictures_Click");
    // The transfer reads the pause shown.
    lm::Trap([this] { savePause(); });
    // The menu opens at the button's lower-left corner, one button height below its top.
    mnuSend->popup(cmdPictures->mapToGlobal(QPoint(0, cmdPictures->height())));
}

void frmWebMain::mnuNew_Click()
{
    lm::ProcScope scope(kModule, "mnuNew_Click");
    SendVehiclePictures(this, true);
}

void frmWebMain::mnuResend_Click()
{
    lm::ProcScope scope(kModule, "mnuResend_Click");
    SendVehiclePictures(this, false);
}

// The folder is checked before the stock number is asked for. Data1 covers all retail vehicles
// (onlyNew false), so a picture already sent can go again; a blank answer ends without a message.
void frmWebMain::mnuSingle_Click()
{
    lm::ProcScope scope(kModule, "mnuSingle_Click");
    if (!PhotosFolderUsable())
        return;
    lm::Trap([this] { PointVehicles(this, false); });
    const QString answer =
        lm::InputBox(QStringLiteral("To send a single picture to your website simply enter the Stock# and click Ok...") +
                         QString(2, QChar(13)) + QStringLiteral("Vehicle Stock#?"),
                     QStringLiteral("Send Single Picture"));
    if (answer.trimmed().isEmpty())
        return;
    lm::Trap([&] { GetSingleFile(answer); });
    if (lstSend.isEmpty()) {
        lm::MsgBox(QStringLiteral("No picture was found for Stock# ") + answer + u'!', lm::vbInformation,
                   QStringLiteral("No Picture Found"));
        return;
    }
    HandOver(this, QStringLiteral("photos"), true);
}

void frmWebMain::SSCommand3_Click()
{
    lm::ProcScope scope(kModule, "SSCommand3_Click");
    // The photo's path is computed before the folder check, and the same path is then tested for a
    // plain file.
    const QString photo = inventory::HomePagePhoto(lmbas::DataPath);
    if (!PhotosFolderUsable())
        return;
    switch (inventory::PictureFileAt(photo)) {
    case inventory::PictureFile::None:
        lm::MsgBox(QStringLiteral("You have not specified a Home page photo!"), lm::vbExclamation, QStringLiteral("OOPS!"));
        return;
    case inventory::PictureFile::NotPlain:
        lm::MsgBox(inventory::LeftOutPicturesText({}, {inventory::kHomePagePhotoName}), lm::vbExclamation,
                   kRefusedTitle);
        return;
    case inventory::PictureFile::Plain:
        break;
    }
    // The home-page photo goes alone under its fixed name, into "images" rather than "photos",
    // with vehiclePictures false.
    lstSend = QStringList{photo};
    lstStkNum = QStringList{inventory::kHomePagePhotoName};
    HandOver(this, QStringLiteral("images"), false);
}

void frmWebMain::GetFilesToSend()
{
    // -1 takes every row of Data1.
    ChooseFrom(this, -1);
}

void frmWebMain::GetSingleFile(const QString& stockNumber)
{
    lstSend.clear();
    lstStkNum.clear();
    lm::Recordset* rs = Data1->recordset();
    if (!rs || rs->RecordCount() == 0)
        return;
    rs->MoveLast();
    rs->MoveFirst();
    // The search is by StkNum only; with several matching rows, only the first one found is passed
    // on. No match leaves both lists empty, which the caller reports as "No picture was found".
    if (!rs->FindFirst({{QStringLiteral("StkNum"), stockNumber}}))
        return;
    // AbsolutePosition is the row index that ChooseFrom compares against.
    ChooseFrom(this, rs->AbsolutePosition());
}
