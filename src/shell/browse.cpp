/*
 * Lets the user pick a folder through the shared BrowsePath, which is both its input and its
 * answer. On first showing it selects, opens and scrolls to the folder BrowsePath names. Ok leaves
 * the selected folder there. Cancel, or giving up on a starting folder that cannot be found,
 * leaves BrowsePath empty before the form unloads.
 */
#include "shell/browse.h"

#include "core/lmbas.h"
#include "platform/errorkit.h"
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
    Dir1 = new QTreeView(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(m_model);
    // Column 0 is the name; the other model columns are hidden.
    for (int c = 1; c < m_model->columnCount(); ++c)
        Dir1->hideColumn(c);
    Dir1->header()->hide();
    auto* ok = cmdDone.add(0, this);
    ok->setText(QStringLiteral("&Ok"));
    auto* cancel = cmdDone.add(1, this);
    cancel->setText(QStringLiteral("&Cancel"));
    connect(ok, &QPushButton::clicked, this, [this] { cmdDone_Click(0); });
    connect(cancel, &QPushButton::clicked, this, [this] { cmdDone_Click(1); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Dir1);
    layout->addLayout(buttons);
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
        // Deferred to the event loop so the selection and any prompt come after the dialog is on
        // screen; the flag keeps a second showing from running it again.
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
    }
}

bool frmBrowse::Form_Activate()
{
    lm::ProcScope scope("BROWSE.FRM", "Form_Activate");
    for (;;) {
        const QString folder = BrowsePath;
        // An empty BrowsePath gets no index and so goes straight to the prompt, which then reads
        // "Path not found: " with nothing after it.
        const QModelIndex index = folder.isEmpty() ? QModelIndex() : m_model->index(folder);
        if (index.isValid() && QDir(folder).exists()) {
            Dir1->setCurrentIndex(index);
            Dir1->expand(index);
            Dir1->scrollTo(index);
            return true;
        }
        const QString description = QStringLiteral("Path not found: ") + folder;
        // Retry checks the same path again; any other answer ends the form.
        if (lm::MsgBox(description, lm::vbExclamation | lm::vbRetryCancel, QStringLiteral("Error")) != lm::vbRetry) {
            BrowsePath.clear();
            lm::Unload(this);
            return false;
        }
    }
}

void frmBrowse::cmdDone_Click(int index)
{
    // Button 0 is Ok.
    if (index == 0)
        BrowsePath = Dir1Path();
    else
        BrowsePath.clear();
    lm::Unload(this);
}
