// The help commands, shown in the program's help window.
#include "core/contextids.h"
#include "core/help.h"

#include "platform/helpwindow.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace ContextIDs {

namespace {

QPointer<QWidget> g_owner;
// Where the help window goes: the record every caller shares.
QRect g_position(256, 256, 512, 512);

QWidget* openHelpWindow()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == QLatin1String("HelpWindow"))
            return w;
    }
    return nullptr;
}

void showContext(long contextId)
{
    lm::ShowHelp(int(contextId));
}

} // namespace

void Help_Init(QWidget* owner)
{
    g_owner = owner;
    g_position = QRect(256, 256, 512, 512);
}

QWidget* Help_Owner()
{
    return g_owner;
}

void Help_Context(long contextId)
{
    showContext(contextId);
}

void Help_Popup(long contextId)
{
    showContext(contextId);
}

void Help_Contents()
{
    lm::ShowHelpContents();
}

void Help_Finder()
{
    lm::ShowHelpContents();
}

void Help_Glossary()
{
    showContext(help::Glossary);
}

void Help_OnHelp()
{
    lm::ShowHelpContents();
}

// The contents page lists every topic by its title, so it serves as the
// search list too.
void Help_Search()
{
    lm::ShowHelpContents();
}

void Help_PartialKey(const QString& /*keyword*/)
{
    lm::ShowHelpContents();
}

void Help_Macro(const QString& macro)
{
    // The only macro the menus run jumps to a contents page.
    if (macro.trimmed().startsWith(QLatin1String("JumpContents"), Qt::CaseInsensitive))
        lm::ShowHelpContents();
}

void Help_ContextWnd2(long contextId)
{
    showContext(contextId);
}

void Help_ContextWnd3(long contextId)
{
    showContext(contextId);
}

void Help_SetWinPos(int x, int y, int width, int height)
{
    g_position = QRect(x, y, width, height);
    if (QWidget* w = openHelpWindow())
        w->setGeometry(g_position);
}

QRect Help_WinPos()
{
    return g_position;
}

void Help_Quit()
{
    lm::QuitHelp();
}

} // namespace ContextIDs
