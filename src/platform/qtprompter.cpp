// The real prompter: Qt's message box, input box and common dialogs.
#include "platform/prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace lm {

namespace {

// A splash (a frameless window such as the start-up screens) is no parent
// for a box: the box would take its colours and sit at its corner. Over a
// splash a box stands alone, centred on the screen like any other.
bool isSplash(const QWidget* w)
{
    return w->windowType() == Qt::SplashScreen || w->windowFlags().testFlag(Qt::FramelessWindowHint);
}

// Blanks an input box proposes are a place to type, not text: a click in
// them or a key typed replaces them all, as long as they stand untouched.
class ProposedBlanks : public QObject {
public:
    ProposedBlanks(QLineEdit* edit, const QString& blanks) : QObject(edit), edit_(edit), blanks_(blanks)
    {
        edit_->installEventFilter(this);
    }

protected:
    // The event always goes on to the edit: the filter only selects all first, so a typed letter
    // replaces the blanks, while arrows, Backspace and Tab leave them. Once the text differs from
    // the blanks, nothing more happens.
    bool eventFilter(QObject*, QEvent* e) override
    {
        const bool typed = e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->text().isEmpty()
                           && static_cast<QKeyEvent*>(e)->text().at(0).isPrint();
        const bool clicked = e->type() == QEvent::MouseButtonRelease
                             && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
        if ((typed || clicked) && edit_->text() == blanks_)
            edit_->selectAll();
        return false;
    }

private:
    QLineEdit* edit_;
    QString blanks_;
};

// The active modal dialog comes first, so a box opened from another dialog stands over it; null
// when no window is active or the one found is frameless.
QWidget* dialogParent()
{
    QWidget* w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w && !isSplash(w) ? w : nullptr;
}

// Message texts (in the code and in the data files) end lines with CR LF.
QString displayText(QString text)
{
    // CR LF is changed first, so "a\r\nb" gives one break, not two; a lone CR left after that also
    // becomes a break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::StandardButton standardButton(int answer)
{
    switch (answer) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

void applyOptions(QFileDialog& dialog, const FileDialogOptions& o)
{
    if (!o.title.isEmpty())
        dialog.setWindowTitle(o.title);
    if (!o.folder.isEmpty())
        dialog.setDirectory(o.folder);
    const QStringList filters = qtNameFilters(o.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1: 2 with three filters selects filters[1]; 0 or a number past
        // the end leaves the dialog's own choice.
        const int index = o.filterIndex - 1;
        if (index >= 0 && index < filters.size())
            dialog.selectNameFilter(filters[index]);
    }
    // A name holding '*' is a pattern, not a file, so nothing is preselected.
    if (!o.fileName.isEmpty() && !o.fileName.contains(QLatin1Char('*')))
        dialog.selectFile(o.fileName);
    // ".txt" becomes "txt", the form setDefaultSuffix takes.
    QString ext = o.defaultExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (!ext.isEmpty())
        dialog.setDefaultSuffix(ext);
}

QString runFileDialog(const FileDialogOptions& o, bool save)
{
    QFileDialog dialog(dialogParent());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening accepts only an existing file; saving accepts any name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    applyOptions(dialog, o);
    // Cancel or an empty selection gives an empty string; otherwise only the first selected file
    // is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

// The title and text go through promptTitle and displayText; the style code gives the icon, the
// buttons, the default, the modality and the fallback answer.
int QtPrompter::msgBox(const QString& text, int style, const QString& title)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(promptTitle(title));
    box.setText(displayText(text));
    switch (msgIcon(style)) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // The buttons list stays parallel to answers, index for index, which the lookup after exec
    // relies on.
    const QList<int> answers = msgAnswers(style);
    QList<QAbstractButton*> buttons;
    for (int answer : answers)
        buttons << box.addButton(standardButton(answer));
    const int def = msgDefaultButton(style);
    // A default index beyond the buttons sets no default.
    if (def < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons[def]));
    // Escape presses Cancel when the box has one; a box with a single button, such as OK alone,
    // lets Escape press that button.
    if (answers.contains(vbCancel))
        box.setEscapeButton(buttons[answers.indexOf(vbCancel)]);
    else if (answers.size() == 1)
        box.setEscapeButton(buttons.first());
    // A system-modal box blocks every window of the application and keeps above other windows.
    if (msgSystemModal(style)) {
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    box.exec();
    // A button not in the list, or none, gives index -1 and the style's fallback answer.
    const int index = buttons.indexOf(box.clickedButton());
    return index >= 0 ? answers[index] : msgSafeAnswer(style);
}

// A cancelled box returns an empty string, the same as an accepted empty entry; maxLength of 0 or
// less sets no limit.
QString QtPrompter::inputBox(const QString& prompt, const QString& title, const QString& def, int maxLength)
{
    QInputDialog box(dialogParent());
    box.setWindowTitle(promptTitle(title));
    box.setLabelText(displayText(prompt));
    box.setTextEchoMode(QLineEdit::Normal);
    box.setTextValue(def);
    // Without a line edit found the default still shows, but with no length limit and no blank
    // handling.
    if (auto* edit = box.findChild<QLineEdit*>()) {
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        // Only a default made wholly of blanks, such as four spaces, gets the select-on-first-use
        // behaviour.
        if (!def.isEmpty() && def.trimmed().isEmpty())
            new ProposedBlanks(edit, def);
    }
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

QString QtPrompter::openFile(const FileDialogOptions& options)
{
    return runFileDialog(options, false);
}

QString QtPrompter::saveFile(const FileDialogOptions& options)
{
    return runFileDialog(options, true);
}

QString QtPrompter::folder(const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(dialogParent(), title, startFolder);
}

std::optional<QFont> QtPrompter::font(const QFont& initial, const QString& title)
{
    bool ok = false;
    const QFont chosen = title.isEmpty() ? QFontDialog::getFont(&ok, initial, dialogParent())
                                         : QFontDialog::getFont(&ok, initial, dialogParent(), title);
    if (!ok)
        return std::nullopt;
    return chosen;
}

std::optional<PrintChoice> QtPrompter::print(const PrintChoice& initial, const QString& title)
{
    QPrinter printer;
    if (!initial.printer.isEmpty())
        printer.setPrinterName(initial.printer);
    // A copy count of 0 or below becomes 1.
    printer.setCopyCount(qMax(1, initial.copies));
    QPrintDialog dialog(&printer, dialogParent());
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, initial.allowSelection);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PrintChoice choice;
    choice.printer = printer.printerName();
    choice.copies = printer.copyCount();
    // allowSelection is carried over from the request, not read back from the dialog.
    choice.selectionOnly = printer.printRange() == QPrinter::Selection;
    choice.allowSelection = initial.allowSelection;
    return choice;
}

void QtPrompter::beep()
{
    QApplication::beep();
}

void UseQtPrompter()
{
    // The static object lives until the program ends, so the pointer handed over stays valid, and
    // every call hands over the same object.
    static QtPrompter real;
    setProgramPrompter(&real);
}

} // namespace lm
