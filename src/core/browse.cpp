#include "core/browse.h"

#include "core/lmbas.h"
#include "platform/errorkit.h"
#include "platform/formkit.h"
#include "platform/prompter.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

using namespace lmbas;

frmBrowse::frmBrowse()
    : m_model(new QFileSystemModel(this))
{
    setObjectName(QStringLiteral("frmBrowse"));
    setWindowTitle(QStringLiteral("Choose A Directory"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    LM_NEW(Dir1, this)->setModel(m_model);
    for (int c = 1; c < m_model->columnCount(); ++c)
        Dir1->hideColumn(c);
    Dir1->header()->hide();
    lm::AddElements(cmdDone, 0, {QStringLiteral("&Ok"), QStringLiteral("&Cancel")}, this);
    for (int i : cmdDone.indexes())
        connect(cmdDone(i), &QPushButton::clicked, this, [this, i] { cmdDone_Click(i); });
    lm::VBox(this, {Dir1, lm::ButtonRow({cmdDone(0), cmdDone(1)}, lm::Align::Right)});
    resize(320, 360);
}

QString frmBrowse::Dir1Path() const
{
    return m_model->filePath(Dir1->currentIndex());
}

void frmBrowse::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
    }
}

bool frmBrowse::Form_Activate()
{
    lm::ProcScope scope("BROWSE.FRM", "Form_Activate");
    for (;;) {
        const QString folder = BrowsePath;
        const QModelIndex index = folder.isEmpty() ? QModelIndex() : m_model->index(folder);
        if (index.isValid() && QDir(folder).exists()) {
            Dir1->setCurrentIndex(index);
            Dir1->expand(index);
            Dir1->scrollTo(index);
            return true;
        }
        const QString description = QStringLiteral("Path not found: ") + folder;
        if (lm::MsgBox(description, lm::vbExclamation | lm::vbRetryCancel, QStringLiteral("Error")) != lm::vbRetry) {
            BrowsePath.clear();
            lm::Unload(this);
            return false;
        }
    }
}

void frmBrowse::cmdDone_Click(int index)
{
    if (index == 0)
        BrowsePath = Dir1Path();
    else
        BrowsePath.clear();
    lm::Unload(this);
}
