/*
 * Reports layout problems of a shown window as readable lines, each prefixed by the caller's
 * `where`. LayoutFindings checks the window's size against kSmallestScreen and, for a fixed-size
 * window, against its layout's minimum. It then walks the window and its shown descendants,
 * skipping the parts Qt's composite widgets lay out themselves. For each one it runs
 * checkPlacement, for children outside their parent or overlapping, checkText, for cut label,
 * button and group box text, checkBoxValue, for line edits too narrow for their value, and
 * checkGrid, for columns too narrow or too few rows shown. All of these append to one shared list.
 * FocusFindings judges where the focus opens, and ForEachPage switches through every tab page,
 * nested ones included, calling back on each and restoring the tabs afterwards.
 */
#include "layoutcheck.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QSizeGrip>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace lm::test {

namespace {

// A pixel either way is the frames meeting, not a fault.
constexpr int kSlack = 1;

// Uses the object name, else the label's or button's text (its first 40 characters, quoted), else
// the class name, prefixed by the nearest named ancestor inside the window; for example, an
// unnamed QLabel "Total" under "summary" gives summary/"Total".
QString nameOf(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty()) {
        // An unnamed control is told by its text or its class, under its nearest named parent.
        QString text;
        if (auto* l = qobject_cast<const QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            text = b->text();
        name = text.isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                              : QStringLiteral("\"%1\"").arg(text.left(40));
        // Names starting with qt_ are Qt's internal ones and would mean nothing in a report.
        for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
            if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
                name = p->objectName() + QLatin1Char('/') + name;
                break;
            }
        }
    }
    return name;
}

QString plainText(const QString& text, Qt::TextFormat format)
{
    // Rich text is reduced to its plain text, so tags are not measured as width; AutoText follows
    // Qt's guess of whether it is rich.
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setHtml(text);
        return doc.toPlainText();
    }
    return text;
}

// Qt's composite widgets lay out their own parts; only the controls a screen
// places are judged.
bool placesItsOwnParts(const QWidget* w)
{
    // Buttons are on the list, so widgets placed inside a button count as its own parts.
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabWidget*>(w)
        || qobject_cast<const QTabBar*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractButton*>(w)
        || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QSplitter*>(w)
        || qobject_cast<const QDialogButtonBox*>(w) || qobject_cast<const QMenu*>(w)
        || qobject_cast<const QHeaderView*>(w);
}

bool isOwnPart(const QWidget* w)
{
    // A widget with any ancestor, up to its window, that lays out its own parts is one of that
    // ancestor's parts.
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (placesItsOwnParts(p))
            return true;
    }
    return qobject_cast<const QSizeGrip*>(w) || qobject_cast<const QRubberBand*>(w)
        || w->objectName().startsWith(QLatin1String("qt_"));
}

bool shown(const QWidget* w, const QWidget* window)
{
    // Needs the window itself visible, not just the widget relative to it, and a non-zero size.
    return w->isVisibleTo(window) && window->isVisible() && w->width() > 0 && w->height() > 0;
}

// Where a widget sits inside a scrolled area its parent's edge is no limit.
bool insideScrolledArea(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    }
    return false;
}

// Works out the rectangle the style draws the text in, measures the text with the same flags, and
// reports when it does not fit. Tool buttons and any other class are skipped.
void checkText(const QWidget* w, QStringList& out, const QString& where)
{
    QString text;
    QRect room;
    int flags = 0;
    const QFontMetrics fm = w->fontMetrics();
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        text = plainText(label->text(), label->textFormat());
        if (text.trimmed().isEmpty())
            return;
        const int m = label->margin();
        room = label->contentsRect().adjusted(m, m, -m, -m);
        int indent = label->indent();
        // A negative indent on a framed label counts as half the width of an x, as QLabel draws
        // it.
        if (indent < 0 && label->frameWidth() > 0)
            indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
        if (indent > 0) {
            if (label->alignment() & Qt::AlignLeft)
                room.setLeft(room.left() + indent);
            else if (label->alignment() & Qt::AlignRight)
                room.setRight(room.right() - indent);
        }
        flags = int(label->alignment());
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        // With a buddy the ampersand is a mnemonic and is not drawn, so it must not be measured.
        if (label->buddy())
            flags |= Qt::TextShowMnemonic;
    } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (qobject_cast<const QToolButton*>(w))
            return;
        text = button->text();
        if (text.trimmed().isEmpty())
            return;
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = text;
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(w))
            element = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(w))
            element = QStyle::SE_RadioButtonContents;
        room = w->style()->subElementRect(element, &opt, w);
        // A push button's text starts after its icon plus a 4 px gap.
        if (element == QStyle::SE_PushButtonContents && !opt.icon.isNull())
            room.setLeft(room.left() + opt.iconSize.width() + 4);
        flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    } else if (auto* box = qobject_cast<const QGroupBox*>(w)) {
        text = box->title();
        if (text.trimmed().isEmpty())
            return;
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.text = text;
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (box->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect label = w->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, w);
        // A group box title may run from the label's left to the box's right edge.
        room = QRect(label.left(), label.top(), w->width() - label.left(), label.height());
        flags = Qt::AlignLeft | Qt::TextShowMnemonic;
    } else {
        return;
    }
    // The 10000 px height lets wrapped text grow downward; vertical alignment is forced to top so
    // the measured rectangle starts at the room's top.
    const QRect need = fm.boundingRect(QRect(room.topLeft(), QSize(room.width(), 10000)),
                                       (flags & ~Qt::AlignVertical_Mask) | Qt::AlignTop, text);
    // Each explicit newline adds a line the text is allowed to need.
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    // Wrapped text may run on below; text on one line is cut where it is wider.
    if (need.width() > room.width() + kSlack
        || (need.height() > room.height() + kSlack && need.height() >= fm.height() * lines)
        || fm.height() > room.height() + 2 * kSlack + 2) {
        // Too tall counts only once the text needs at least its lines' full height. One line
        // taller than the room by more than 4 px always counts: a 16 px font in 12 px passes, in
        // 11 px it is reported.
        out << QStringLiteral("%1: %2 cuts its text \"%3\" (needs %4x%5, has %6x%7)")
                   .arg(where, nameOf(w), text.simplified().left(60))
                   .arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
    }
}

void checkBoxValue(const QLineEdit* e, QStringList& out, const QString& where)
{
    // Empty boxes, password-style echo modes and the editor inside a combo box are not judged.
    if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal || qobject_cast<const QComboBox*>(e->parentWidget()))
        return;
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QMargins tm = e->textMargins();
    // The room is the style's contents rectangle less the text margins and 2 px on each side.
    const QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e)
                           .adjusted(tm.left() + 2, 0, -tm.right() - 2, 0);
    const int need = e->fontMetrics().horizontalAdvance(e->text());
    if (need > room.width() + kSlack)
        out << QStringLiteral("%1: box %2 is narrower than its value \"%3\" (needs %4, has %5)")
                   .arg(where, nameOf(e), e->text()).arg(need).arg(room.width());
}

// Checks three things on a grid: header captions against column widths, that enough rows are
// visible, and that single-word values fit their columns.
void checkGrid(const QAbstractItemView* view, QStringList& out, const QString& where)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const QString name = nameOf(view);
    const QHeaderView* header = nullptr;
    const QHeaderView* rows = nullptr;
    if (auto* table = qobject_cast<const QTableView*>(view)) {
        header = table->horizontalHeader();
        rows = table->verticalHeader();
    } else if (auto* tree = view->findChild<const QHeaderView*>(QString(), Qt::FindDirectChildrenOnly)) {
        header = tree;
    }
    if (header && header->orientation() == Qt::Horizontal) {
        const bool headerShown = !header->isHidden();
        for (int col = 0; col < model->columnCount(view->rootIndex()); ++col) {
            if (header->isSectionHidden(col))
                continue;
            const int width = header->sectionSize(col);
            const QString caption = model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
            if (width <= 0) {
                out << QStringLiteral("%1: grid %2 shows column %3 \"%4\" with no width")
                           .arg(where, name).arg(col).arg(caption);
                continue;
            }
            if (headerShown && !caption.isEmpty()) {
                QStyleOptionHeader opt;
                opt.initFrom(header);
                opt.section = col;
                opt.text = caption;
                opt.orientation = Qt::Horizontal;
                opt.textAlignment = header->defaultAlignment();
                opt.iconAlignment = Qt::AlignVCenter;
                QFont font = header->font();
                const QVariant f = model->headerData(col, Qt::Horizontal, Qt::FontRole);
                if (f.canConvert<QFont>())
                    font = qvariant_cast<QFont>(f);
                opt.fontMetrics = QFontMetrics(font);
                // A shown sort indicator takes room in every section, so it is reserved here.
                if (header->isSortIndicatorShown())
                    opt.sortIndicator = QStyleOptionHeader::SortDown;
                const int need = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width();
                if (width + kSlack < need)
                    out << QStringLiteral("%1: grid %2 column \"%3\" is narrower than its caption (needs %4, has %5)")
                               .arg(where, name, caption).arg(need).arg(width);
            }
        }
    }
    // A person must see a few rows at once: three, or all when there are fewer.
    if (rows) {
        const int count = model->rowCount(view->rootIndex());
        // An empty grid still wants room for three rows of the default height; with 2 rows of 20
        // px, a viewport under 39 px is reported.
        const int want = count == 0 ? 3 : qMin(count, 3);
        const int rowHeight = count > 0 ? rows->sectionSize(0) : rows->defaultSectionSize();
        const int room = view->viewport()->height();
        if (rowHeight > 0 && room < want * rowHeight - kSlack)
            out << QStringLiteral("%1: grid %2 shows %3 rows where it holds %4 (room %5 px, rows %6 px)")
                       .arg(where, name).arg(room / rowHeight).arg(count).arg(room).arg(rowHeight);
    }
    // A value with no blank in it (a number, a date, a VIN) cut off cannot be read at all.
    if (header && header->orientation() == Qt::Horizontal && rows) {
        // Starts from the row at the top of the viewport and looks at no more than 30 rows.
        const int first = rows->visualIndexAt(0) < 0 ? 0 : rows->logicalIndex(rows->visualIndexAt(0));
        const int count = model->rowCount(view->rootIndex());
        for (int row = first; row < count && row < first + 30; ++row) {
            if (rows->isSectionHidden(row))
                continue;
            for (int col = 0; col < model->columnCount(view->rootIndex()); ++col) {
                if (header->isSectionHidden(col) || header->sectionSize(col) <= 0)
                    continue;
                const QModelIndex index = model->index(row, col, view->rootIndex());
                const QString text = index.data(Qt::DisplayRole).toString().trimmed();
                // Values with a space or longer than 24 characters are skipped.
                if (text.isEmpty() || text.contains(QLatin1Char(' ')) || text.size() > 24)
                    continue;
                QFont font = view->font();
                const QVariant f = index.data(Qt::FontRole);
                if (f.canConvert<QFont>())
                    font = qvariant_cast<QFont>(f);
                // The focus frame's margin plus one pixel is allowed on each side of the text.
                const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
                const int need = QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
                const int width = header->sectionSize(col);
                if (width + kSlack < need) {
                    out << QStringLiteral("%1: grid %2 cuts \"%3\" in column \"%4\" (needs %5, has %6)")
                               .arg(where, name, text, model->headerData(col, Qt::Horizontal).toString())
                               .arg(need).arg(width);
                    // One report per row is enough; the row's remaining columns are not checked.
                    break;
                }
            }
        }
    }
}

// Only these kinds take part in the overlap check.
bool isControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w)
        || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w)
        || qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabWidget*>(w);
}

void checkPlacement(QWidget* parent, const QWidget* window, QStringList& out, const QString& where)
{
    // Buttons are excepted so widgets placed on a button are still judged.
    if (placesItsOwnParts(parent) && !qobject_cast<QAbstractButton*>(parent))
        return;
    QList<QWidget*> children;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !shown(w, window) || isOwnPart(w))
            continue;
        children << w;
    }
    // Inside a scrolled area children may lie past the parent's edge, so only overlaps are checked
    // there.
    const bool scrolled = insideScrolledArea(parent) || qobject_cast<QAbstractScrollArea*>(parent);
    const QRect inside = parent->rect();
    for (QWidget* w : children) {
        if (!scrolled) {
            const QRect g = w->geometry();
            if (g.left() < inside.left() - kSlack || g.top() < inside.top() - kSlack
                || g.right() > inside.right() + kSlack || g.bottom() > inside.bottom() + kSlack) {
                out << QStringLiteral("%1: %2 reaches outside %3 (%4,%5 %6x%7 in %8x%9)")
                           .arg(where, nameOf(w), parent->isWindow() ? QStringLiteral("its window") : nameOf(parent))
                           .arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                           .arg(inside.width()).arg(inside.height());
            }
        }
    }
    // Every pair of controls among the children is compared.
    for (int i = 0; i < children.size(); ++i) {
        if (!isControl(children[i]))
            continue;
        for (int j = i + 1; j < children.size(); ++j) {
            if (!isControl(children[j]))
                continue;
            const QRect both = children[i]->geometry() & children[j]->geometry();
            // An overlap must exceed 3 px both ways (4x4 or more) to be reported.
            if (both.width() > 2 * kSlack + 1 && both.height() > 2 * kSlack + 1)
                out << QStringLiteral("%1: %2 and %3 overlap (%4x%5 px)")
                           .arg(where, nameOf(children[i]), nameOf(children[j]))
                           .arg(both.width()).arg(both.height());
        }
    }
}

bool isEntryBox(const QWidget* w)
{
    // An editable line edit counts unless it is the editor of a combo or spin box; a combo box
    // counts even when it is not editable.
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly() && !qobject_cast<const QComboBox*>(e->parentWidget())
            && !qobject_cast<const QAbstractSpinBox*>(e->parentWidget());
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return !s->isReadOnly();
    return qobject_cast<const QComboBox*>(w) != nullptr;
}

bool takesFocus(const QWidget* w, const QWidget* window)
{
    // The widget must be enabled, visible in the window and reachable by Tab.
    return w->isEnabled() && w->isVisibleTo(window) && (w->focusPolicy() & Qt::TabFocus);
}

QString stripMnemonic(QString text)
{
    // Removes every ampersand, not only the mnemonic one.
    return text.remove(QLatin1Char('&')).trimmed();
}

} // namespace

QStringList LayoutFindings(QWidget* window, const QString& where)
{
    QStringList out;
    // A missing or hidden window gives an empty list.
    if (!window || !window->isVisible())
        return out;
    const QSize size = window->size();
    if (size.width() > kSmallestScreen.width() || size.height() > kSmallestScreen.height())
        out << QStringLiteral("%1: the window is %2x%3, larger than a %4x%5 screen")
                   .arg(where).arg(size.width()).arg(size.height())
                   .arg(kSmallestScreen.width()).arg(kSmallestScreen.height());
    // Equal minimum and maximum sizes mark the window as fixed, so its layout's minimum must fit
    // the size it has.
    if (window->minimumSize() == window->maximumSize() && window->layout()) {
        const QSize need = window->layout()->totalMinimumSize();
        if (need.width() > size.width() + kSlack || need.height() > size.height() + kSlack)
            out << QStringLiteral("%1: the fixed-size window (%2x%3) cannot hold its contents (%4x%5)")
                       .arg(where).arg(size.width()).arg(size.height()).arg(need.width()).arg(need.height());
    }
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        // The window itself is always checked; separate windows, hidden widgets and Qt's own parts
        // are skipped.
        if ((w != window && (w->isWindow() || !shown(w, window))) || isOwnPart(w))
            continue;
        checkPlacement(w, window, out, where);
        checkText(w, out, where);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            checkBoxValue(e, out, where);
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            checkGrid(view, out, where);
    }
    return out;
}

QStringList FocusFindings(QWidget* window, const QString& where, const QString& expected)
{
    QStringList out;
    // The application's focus widget wins when it belongs to this window; otherwise the window's
    // remembered focus widget is used.
    QWidget* focus = window->focusWidget();
    if (QWidget* app = QApplication::focusWidget(); app && app->window() == window)
        focus = app;
    QWidget* firstBox = nullptr;
    // The first entry box is found by following the tab order from the window.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (isEntryBox(w) && takesFocus(w, window)) {
            firstBox = w;
            break;
        }
    }
    // True when inner, or one of its ancestors, is outer or has outer as its focus proxy.
    const auto within = [](QWidget* inner, QWidget* outer) {
        for (QWidget* w = inner; w; w = w->parentWidget()) {
            if (w == outer || w->focusProxy() == outer)
                return true;
        }
        return false;
    };
    const QString on = focus ? nameOf(focus) : QStringLiteral("nothing");
    // With an expected name, only that is checked: the focus must be on the named widget or inside
    // it.
    if (!expected.isEmpty()) {
        if (!focus || (focus->objectName() != expected && !within(focus, window->findChild<QWidget*>(expected))))
            out << QStringLiteral("%1: the focus opens on %2, not on %3").arg(where, on, expected);
        return out;
    }
    if (!firstBox)
        return out;
    // On a form that has an entry box, opening on an OK or Done button is reported on its own.
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        const QString text = stripMnemonic(button->text());
        if (text.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("Done"), Qt::CaseInsensitive) == 0) {
            out << QStringLiteral("%1: the focus opens on %2 of an entry form").arg(where, on);
            return out;
        }
    }
    // Otherwise the focus must be on, or inside, the first entry box of the tab order.
    if (!focus || !within(focus, firstBox))
        out << QStringLiteral("%1: the focus opens on %2, not on the first entry box %3")
                   .arg(where, on, nameOf(firstBox));
    return out;
}

void ForEachPage(QWidget* window, const std::function<void(const QString& page)>& visit)
{
    // Each tab bar's pages, the ones nested in a page visited with it.
    std::function<void(QWidget*, const QString&)> walk = [&](QWidget* root, const QString& path) {
        QTabBar* bar = nullptr;
        // Picks the first visible bar with at least two tabs that is not nested inside another tab
        // widget below root.
        for (QTabBar* b : root->findChildren<QTabBar*>()) {
            if (!b->isVisibleTo(window) || b->count() < 2)
                continue;
            // The outermost bar first: one whose ancestors up to root hold no other bar.
            bool outer = true;
            for (QWidget* p = b->parentWidget(); p && p != root; p = p->parentWidget()) {
                // A tab widget that is not this bar's own parent means the bar sits in one of its
                // pages.
                if (qobject_cast<QTabWidget*>(p) && qobject_cast<QTabWidget*>(p)->tabBar() != b)
                    outer = false;
            }
            if (outer) {
                bar = b;
                break;
            }
        }
        if (!bar) {
            visit(path);
            return;
        }
        const int before = bar->currentIndex();
        // When the bar belongs to a QTabWidget, each page is walked for tab bars of its own; a
        // bare QTabBar has no page, so its tabs are only visited.
        QWidget* holder = qobject_cast<QTabWidget*>(bar->parentWidget());
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabEnabled(i) || !bar->isTabVisible(i))
                continue;
            bar->setCurrentIndex(i);
            // Events are processed so the switched page is laid out before it is checked.
            QApplication::processEvents();
            // Page names join the path with " / ", for example "Details / Notes".
            const QString name = path.isEmpty() ? stripMnemonic(bar->tabText(i))
                                                : path + QStringLiteral(" / ") + stripMnemonic(bar->tabText(i));
            QWidget* page = holder ? static_cast<QTabWidget*>(holder)->currentWidget() : nullptr;
            if (page)
                walk(page, name);
            else
                visit(name);
        }
        // The bar is put back on the tab it showed before, so the window is left as it was found.
        bar->setCurrentIndex(before);
        QApplication::processEvents();
    };
    // A window without a qualifying bar is visited once, with an empty page name.
    walk(window, QString());
}

} // namespace lm::test
