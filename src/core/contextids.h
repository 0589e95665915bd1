#pragma once
// The help commands every screen calls: a help button, the Help menu and the
// getting-started help all name a topic by its context number (help.h).
#include <QRect>
#include <QString>

class QWidget;

namespace ContextIDs {

// Keeps the window that owns the help; the last caller owns it from then on.
void Help_Init(QWidget* owner);
QWidget* Help_Owner();
void Help_Context(long contextId);
void Help_Popup(long contextId);
void Help_Contents();
void Help_Finder();
void Help_Glossary();
void Help_OnHelp();
void Help_Search();
void Help_PartialKey(const QString& keyword);
void Help_Macro(const QString& macro);
void Help_ContextWnd2(long contextId);
void Help_ContextWnd3(long contextId);
void Help_SetWinPos(int x, int y, int width, int height);
QRect Help_WinPos();
void Help_Quit();

} // namespace ContextIDs
