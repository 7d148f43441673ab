/*
 * Turns the window's actions into text by asking for each id from 0 up to kCount and joining seven
 * properties with tabs.
 */
#include <framework/menus/menudump.h>

#include <framework/views/actionid.h>
#include <framework/shell/mainwin.h>

#include <QAction>
#include <QKeySequence>

namespace Zp5d {

QStringList describeActions(MainWin* window)
{
    QStringList lines;
    for (int id = 0; id < ActionIds::kCount; ++id) {
        const QAction* a = window->action(id);
        if (!a) {
            // An id without an action still yields a line, so a line's index equals its id: the
            // third line describes id 2.
            lines << QStringLiteral("%1\t(none)").arg(id);
            continue;
        }
        const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
        lines << QStringList{QString::number(id),
                             a->objectName(),
                             a->text(),
                             a->shortcut().toString(QKeySequence::PortableText),
                             flag(a->isCheckable()),
                             flag(a->isChecked()),
                             flag(a->isEnabled())}
                     .join(QLatin1Char('\t'));
    }
    return lines;
}

} // namespace Zp5d
