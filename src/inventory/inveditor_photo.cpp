// The full vehicle editor's Photo tab: the vehicle's picture in the data
// folder's Photos folder.
#include "inventory/inveditor.h"
#include "platform/db/damagetold.h"
#include "inventory/inveditor_parts.h"

#include "core/lmbas.h"
#include "core/lmbas_helpers.h"
#include "inventory/invent_rules.h"
#include "inventory/photofile.h"
#include "platform/db/recordset.h"
#include "platform/errorkit.h"
#include "platform/ownfolder.h"
#include "platform/prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using inveditor::kModule;

namespace {

// The vehicle's photo file in the Photos folder; a stock number that cannot
// name one is told to the user.
std::optional<QString> photoFile(const QString& stock)
{
    // PhotoPath gives no value when the stock number cannot be turned into a file name inside the
    // Photos folder. That empty optional is returned as it is, after the note, so the caller
    // stops.
    const auto target = inventory::PhotoPath(lmbas::DataPath, stock + QStringLiteral(".jpg"));
    if (!target)
        lm::MsgBox(QStringLiteral("This stock# cannot name a photo file."), lm::vbExclamation, QStringLiteral("Note"));
    return target;
}

// The Photos folder shared in the data folder is read and written only as a
// folder of its own; anything else under its name is told, once, and
// nothing is done.
bool photoFolderUsable(const QString& photo, const QString& notDone)
{
    // Returns true at once for a usable folder. For a refused one, the message names what was not
    // done (the notDone text) and false tells the caller to stop.
    if (!inventory::PhotoFolderRefused(photo))
        return true;
    lm::MsgBox(inventory::PhotoFolderRefusedText(photo, notDone), lm::vbExclamation, QStringLiteral("Note"));
    return false;
}

} // namespace

void frmInvEditor::buildPhoto(QWidget* page)
{
    // The picture and the "Photo Not Available" label share the page; showPhoto shows the label
    // whenever no picture is set.
    LM_NEW(imgPhoto, page)->setAlignment(Qt::AlignCenter);
    imgPhoto->setMinimumSize(320, 240);
    imgPhoto->setFrameShape(QFrame::Panel);
    imgPhoto->setFrameShadow(QFrame::Sunken);
    LM_NEW(labNoPhoto, QStringLiteral("Photo Not Available"), page)->setAlignment(Qt::AlignCenter);
    LM_NEW(cmdBrowse, QStringLiteral("Browse"), page)->setAutoDefault(false);
    LM_NEW(cmdRemove, QStringLiteral("Remove"), page)->setAutoDefault(false);
    LM_NEW(cmdLotmark, QString::fromUtf8("LOTMARK\u00AE"), page)->setAutoDefault(false);
    // The stretch of 1 on imgPhoto gives the picture all the spare height, while the label and the
    // button row keep their natural size.
    lm::VBox(page, {labNoPhoto, {imgPhoto, 1}, lm::ButtonRow({cmdBrowse, cmdRemove, cmdLotmark})});
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdLotmark, &QPushButton::clicked, this, [this] { cmdLotmark_Click(); });
}

void frmInvEditor::showPhoto()
{
    // The page is reset to "no photo" first, so each early return below leaves the label showing
    // and no earlier vehicle's picture behind.
    imgPhoto->clear();
    labNoPhoto->show();
    const auto path = inventory::PhotoPath(lmbas::DataPath, m_stock + QStringLiteral(".jpg"));
    // A stock number that names no file, or a file that does not exist, shows the label only. A
    // file ShownPhoto cannot read is treated the same way.
    if (!path || !lmbas::FileExists(*path))
        return;
    const QImage image = inventory::ShownPhoto(*path);
    if (image.isNull())
        return;
    // The picture is scaled to the label's minimum size of 320 by 240, keeping its aspect ratio: a
    // 640x480 photo becomes 320x240, and a 1000x500 one becomes 320x160.
    imgPhoto->setPixmap(QPixmap::fromImage(image).scaled(imgPhoto->minimumSize(), Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation));
    labNoPhoto->hide();
}

void frmInvEditor::cmdBrowse_Click()
{
    lm::ProcScope scope(kModule, "cmdBrowse_Click");
    // The folder is checked before the file dialog opens, so the user is not asked to pick a
    // picture that could not be stored. A stock number that names no file goes on and is told by
    // photoFile below.
    const auto named = inventory::PhotoPath(lmbas::DataPath, m_stock + QStringLiteral(".jpg"));
    if (named && !photoFolderUsable(*named, QStringLiteral("the photo was not stored")))
        return;
    const QString chosen = inventory::BrowseToPhoto();
    if (chosen.isEmpty())
        return;
    const auto target = photoFile(m_stock);
    // What the user typed is written first: the photo's fields are set on the
    // stored row, which the boxes then show.
    if (!target || !storeVehicle())
        return;
    // Inside trapWrite each failed store is raised as a numbered error. A refused folder is told
    // and returns with the row left as it was.
    trapWrite([&] {
        switch (inventory::StorePhoto(chosen, *target)) {
        case inventory::PhotoStore::NotAPicture: lm::Raise(481, QStringLiteral("Invalid picture"));
        case inventory::PhotoStore::CopyFailed: lm::Raise(75, QStringLiteral("Path/File access error"));
        case inventory::PhotoStore::FolderRefused:
            photoFolderUsable(*target, QStringLiteral("the photo was not stored"));
            return;
        case inventory::PhotoStore::Stored: break;
        }
        // Only a stored copy reaches the row: DetailImage is set to the file name, ImageSent is
        // reset to 0, and the page reloads the picture from the copied file.
        lm::Recordset* rs = Data1->recordset();
        rs->Edit();
        rs->setValue(QStringLiteral("DetailImage"), m_stock + QStringLiteral(".jpg"));
        rs->setValue(QStringLiteral("ImageSent"), 0);
        rs->Update();
        showPhoto();
    });
}

void frmInvEditor::cmdRemove_Click()
{
    lm::ProcScope scope(kModule, "cmdRemove_Click");
    const auto named = inventory::PhotoPath(lmbas::DataPath, m_stock + QStringLiteral(".jpg"));
    if (named && !photoFolderUsable(*named, QStringLiteral("the photo was not removed")))
        return;
    if (lm::MsgBox(QStringLiteral("Remove this photo?  Are you sure?"), lm::vbYesNo | lm::vbQuestion,
                   QStringLiteral("Remove Photo")) != lm::vbYes)
        return;
    // The folder is checked again after the question is answered, this time on the path photoFile
    // returns. The vehicle is stored before anything is removed.
    const auto target = photoFile(m_stock);
    if (!target || !photoFolderUsable(*target, QStringLiteral("the photo was not removed")) || !storeVehicle())
        return;
    // A failed removal is raised as error 53 inside lm::Trap. The picture and the row's photo
    // fields below are cleared whether or not the file went away.
    lm::Trap([&] {
        // Through the folder itself: nothing outside it is ever removed.
        if (!lm::OwnFolder(QFileInfo(*target).path()).removeEntry(QFileInfo(*target).fileName()))
            lm::Raise(53, QStringLiteral("File not found"));
    });
    imgPhoto->clear();
    labNoPhoto->show();
    trapWrite([&] {
        lm::Recordset* rs = Data1->recordset();
        rs->Edit();
        // DetailImage becomes an empty string and ImageSent a null value, unlike the 0 that Browse
        // writes.
        rs->setValue(QStringLiteral("DetailImage"), QString());
        rs->setValue(QStringLiteral("ImageSent"), QVariant());
        rs->Update();
    });
}

void frmInvEditor::cmdLotmark_Click()
{
    // Lotmark only commits the pending edits: the bound date boxes must hold acceptable values
    // first. An error the damage policy has already told is not shown a second time.
    if (!lm::BoundDateEdit::EditsAcceptable(Data1))
        return;
    try {
        Data1->UpdateRecord();
    } catch (const lm::RuntimeError& e) {
        if (lm::DamageToldByPolicy(e))
            return;
        lm::MsgBox(QStringLiteral("Error# ") + QString::number(e.number()) + QStringLiteral(" - ") + e.description());
    }
}

