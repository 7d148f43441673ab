// prefstool: drives the preferences dialog, its pages and the preference
// exchange files (".spf") from a shell, offscreen, on the factory values of
// this run (the user's settings store is neither read nor written).
//   prefstool tree                   every exchangeable preference: path, key and value
//   prefstool check FILE             read FILE as an import does: its entries, or why it is refused
//   prefstool export FILE [NODE...]  write all preferences, or the named section nodes ("Light 0"), to FILE
//   prefstool import FILE [NODE...]  show what FILE offers, import it (or the named nodes), list notices and changes
//   prefstool script FILE|-          run a script of dialog steps (prefstool help script)
//   prefstool demo                   an export, an import and a scripted session in a temporary folder

#include <tools/prefstool/standinwindow.h>

#include <framework/preferences/exchangedialogs.h>
#include <framework/preferences/exchangeformat.h>
#include <framework/preferences/preferencesdlg.h>
#include <framework/preferences/proppnlbase.h>
#include <framework/settings/settings.h>
#include <framework/preferences/shortcutspnl.h>

#include <framework/errors/reporter.h>
#include <framework/errors/savefile.h>
#include <framework/testsupport/toolkit_answers.h>
#include <framework/views/viewrun.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include <cstdio>
#include <map>

using namespace Zp5d;

namespace {

// Describes the commands that CScript::step understands; a command added or changed there needs
// its line here.
const char kScriptHelp[] =
    "Script steps, one per line ('#' starts a comment):\n"
    "  page PATH             show a page: \"Viewing/Camera\", \"Sequence/Colors\", \"Manage Preferences\"\n"
    "  set NAME VALUE        set a widget of the shown page by object name: on/off for check boxes and radio\n"
    "                        buttons, an entry text or #index for combo boxes and lists, a number, a text\n"
    "  click NAME            OK, Apply, Cancel, or a push button of the shown page by object name\n"
    "  capture KEYS          press KEYS (\"Ctrl+Shift+L\") in the Shortcuts page's capture field\n"
    "  answer yes|no         the answer to the questions that follow\n"
    "  color #RRGGBB|cancel  what the colour dialogs that follow return\n"
    "  file PATH             the file the next export or import dialog accepts (all ticked)\n"
    "  print KEY             a preference's value (\"/Axis/Visibility\")\n"
    "  commands | toolbars   the stand-in main window's command keys, or its toolbars\n"
    "  notices               the sections notified since the last 'notices'\n";

void print(const QString& text) { std::fputs(text.toLocal8Bit().constData(), stdout); }
// Flushing after the line lets output appear step by step even when stdout is a pipe or a file,
// where it would otherwise be held in the buffer.
void println(const QString& text)
{
    print(text + "\n");
    std::fflush(stdout);
}

// Turns a preference value into one printable text. Colours include their alpha, byte arrays are
// shown by size, and an invalid variant reads "(none)". importFile compares these texts to find
// what changed.
QString valueText(const QVariant& v)
{
    switch (v.userType()) {
    case QMetaType::QStringList:
        return "[" + v.toStringList().join(", ") + "]";
    case QMetaType::QColor:
        return v.value<QColor>().isValid() ? v.value<QColor>().name(QColor::HexArgb) : QStringLiteral("(invalid)");
    case QMetaType::QFont:
        return v.value<QFont>().toString();
    case QMetaType::QByteArray:
        return QStringLiteral("%1 bytes").arg(v.toByteArray().size());
    // Calls itself for the parts, so nested lists work too: a list of true and 5 becomes "(true,
    // 5)".
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant& part : v.toList())
            parts << valueText(part);
        return "(" + parts.join(", ") + ")";
    }
    default:
        return v.isValid() ? v.toString() : QStringLiteral("(none)");
    }
}

// Prints every leaf of a preference tree as "path  key = value".
void printTree(QTreeWidget* tree)
{
    // The iterator visits branches as well as leaves. Branches carry no key, and the empty key is
    // what leaves them out.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString key = (*it)->data(0, Settings::kKeyRole).toString();
        if (!key.isEmpty())
            println(QStringLiteral("%1  %2 = %3").arg((*it)->text(0), key,
                                                      valueText((*it)->data(0, Settings::kValueRole))));
    }
}

// Keeps a leaf's values to report what an import changed.
std::map<QString, QString> currentValues()
{
    // The tree is a scratch container that is not shown. It is rebuilt on each call, so the result
    // reflects the preferences at that moment; the map then orders them by key, which makes two
    // snapshots easy to compare.
    QTreeWidget tree;
    Settings::buildPreferenceTree(&tree);
    std::map<QString, QString> values;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        const QString key = (*it)->data(0, Settings::kKeyRole).toString();
        if (!key.isEmpty())
            values[key] = valueText((*it)->data(0, Settings::kValueRole));
    }
    return values;
}

// Records which sections send a notification. It subscribes on construction and unsubscribes on
// destruction, so its lifetime is the span being watched, and the publishers must still exist when
// it goes.
class CNotices : public CSubscriber {
public:
    CNotices()
        : m_sections(Settings::allSections())
    {
        for (auto& s : m_sections)
            s.publisher->subscribe(this);
    }
    ~CNotices() override
    {
        for (auto& s : m_sections)
            s.publisher->unsubscribe(this);
    }
    void update(CPublisher* publisher) override
    {
        // The publisher is identified by its address. Repeated notifications from a section are
        // logged again, so the log shows how often and in what order they came.
        for (auto& s : m_sections)
            if (s.publisher == publisher)
                m_log << QLatin1String(s.className);
    }
    // Hands out the log and empties it, so the next call reports what came after this one.
    QString take()
    {
        const QString text = m_log.isEmpty() ? QStringLiteral("(none)") : m_log.join(QStringLiteral(", "));
        m_log.clear();
        return text;
    }

private:
    std::vector<Settings::SSectionRef> m_sections;
    QStringList m_log;
};

// Ticks only the named section nodes (all when none is named).
void tickNodes(QTreeWidget* tree, const QStringList& nodes)
{
    // With no names given the ticks stay as the dialog set them. An empty tree has no top item to
    // untick, so it is left alone too.
    if (nodes.isEmpty() || !tree->topLevelItem(0))
        return;
    // The root is cleared before the named nodes are ticked, so that clearing cannot undo them.
    tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    for (const QString& name : nodes) {
        // Searches the whole depth of the tree for the exact text, so a name that occurs in
        // several places ticks each of them. An unknown name is reported and the remaining ones
        // are still handled.
        const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            println(QStringLiteral("no node \"%1\"").arg(name));
        for (QTreeWidgetItem* item : found)
            item->setCheckState(0, Qt::Checked);
    }
}

// Sends reported errors to the same stream as the other output, so they appear in sequence with
// it. Line breaks are flattened to keep an error on one line.
void reportErrorsToStdout()
{
    setReportSink([](const QKor::Error::Status& status) {
        println(QStringLiteral("error %1: %2").arg(status.code()).arg(QString::fromUtf8(status.text()).replace('\n', ' ')));
    });
}

int exportFile(const QString& file, const QStringList& nodes)
{
    // Answers the dialogs that the export opens, since nobody is there to do it: message boxes get
    // Yes, others are rejected. As a local of the function it stays in place while accept() runs
    // below.
    const DialogRunnerInPlace questions([](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box) {
            println(QStringLiteral("dialog \"%1\" closed").arg(dialog->windowTitle()));
            dialog->reject();
            return dialog->result();
        }
        println(QStringLiteral("question: %1 -> yes").arg(QString(box->text()).replace('\n', ' ')));
        return ZpTest::pressButton(*box, QMessageBox::Yes);
    });
    Exchange::ExportPreferencesFileDlg dialog(nullptr, QStringLiteral("Export Preferences"), QString(),
                                              QStringLiteral("*.spf"));
    tickNodes(dialog.preferenceTree(), nodes);
    // Choosing the file and accepting stand for what a user would do in the dialog. The ticks must
    // be set before this, as accept() ends the dialog.
    dialog.selectFile(file);
    dialog.accept();
    // Reads the file back from disk, so the count shows what was really written and not what the
    // dialog meant to write.
    QSettings written(file, QSettings::IniFormat);
    println(QStringLiteral("%1: %2 entries").arg(file).arg(written.allKeys().size()));
    return dialog.written() ? 0 : 1;
}

int importFile(const QString& file, const QStringList& nodes)
{
    Exchange::ImportPreferencesFileDlg dialog(nullptr, QStringLiteral("Import Preferences"), QString(),
                                              QStringLiteral("*.spf"));
    // Loads the file into the dialog's tree. A refused file shows itself by a disabled tree, which
    // is the test that follows.
    dialog.showFile(file);
    if (!dialog.preferenceTree()->isEnabled()) {
        println(QStringLiteral("%1 is refused").arg(file));
        return 1;
    }
    println(QStringLiteral("offered:"));
    printTree(dialog.preferenceTree());
    tickNodes(dialog.preferenceTree(), nodes);
    // The snapshot and the subscriber must both come before accept(): the first is the state to
    // compare with, the second has to be listening when the import notifies.
    const auto before = currentValues();
    CNotices notices;
    dialog.selectFile(file);
    dialog.accept();
    println(QStringLiteral("imported: %1").arg(dialog.imported() ? "yes" : "no"));
    println(QStringLiteral("notified: %1").arg(notices.take()));
    // Goes through the keys present after the import. A key missing from the earlier snapshot
    // counts as added, one with a different text as changed, and equal texts print nothing.
    for (const auto& entry : currentValues()) {
        auto old = before.find(entry.first);
        if (old == before.end())
            println(QStringLiteral("added %1 = %2").arg(entry.first, entry.second));
        else if (old->second != entry.second)
            println(QStringLiteral("changed %1: %2 -> %3").arg(entry.first, old->second, entry.second));
    }
    return 0;
}

// Reads the file without opening a dialog or importing anything, so the preferences stay as they
// were.
int checkFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        println(QStringLiteral("%1 cannot be read").arg(path));
        return 1;
    }
    QSettings::SettingsMap map;
    // readDevice reports a single yes or no, so the message below has to list the possible reasons
    // together.
    if (!Exchange::readDevice(file, map)) {
        println(QStringLiteral("%1 is refused: not an exchange file, a value of a type no preference has, or "
                               "larger than %2 bytes")
                    .arg(path)
                    .arg(Exchange::kMaxFileBytes));
        return 1;
    }
    for (auto it = map.begin(); it != map.end(); ++it)
        println(QStringLiteral("%1 = %2").arg(it.key(), valueText(it.value())));
    println(QStringLiteral("%1 entries").arg(map.size()));
    return 0;
}

// Plays a script against a live preferences dialog. step() maps a line to an action on the dialog
// or its current page, and dialogs opened by such an action come back to runDialog(), which
// answers them from the settings made by earlier answer, color and file steps.
class CScript {
public:
    CScript()
        : m_dialog(&m_window, &m_window)
    {
        // Installed before the windows are shown, so that later modal dialogs reach runDialog()
        // instead of waiting for a user. The lambda holds this, so the object must stay where it
        // was built.
        m_runner.replace([this](QDialog* d) { return runDialog(d); });
        m_window.show();
        m_dialog.show();
    }

    int run(QTextStream& in)
    {
        int failures = 0;
        // Blank and comment lines are counted as well, so the number in a message is the line in
        // the script file. A failed step does not stop the run; it makes the exit code 1.
        for (int number = 1; !in.atEnd(); ++number) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            println("> " + line);
            if (!step(line)) {
                println(QStringLiteral("  line %1 not done").arg(number));
                ++failures;
            }
        }
        return failures == 0 ? 0 : 1;
    }

private:
    // Looked up afresh at each use, because a page step changes the current widget. The set, click
    // and capture steps therefore act on the page shown last.
    QWidget* page() { return m_dialog.form().m_pStackedWidget->currentWidget(); }

    // The first word is the command and the rest keeps its inner spaces, so page titles and file
    // paths need no quotes. False means the step was not done and is counted by run().
    bool step(const QString& line)
    {
        const QString command = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1).trimmed();
        if (command == "page")
            return showPage(rest);
        // The widget name ends at the first space and the remainder is the value, so a combo box
        // entry of several words can be given as it is.
        if (command == "set")
            return setWidget(rest.section(' ', 0, 0), rest.section(' ', 1).trimmed());
        if (command == "click")
            return click(rest);
        if (command == "capture")
            return capture(rest);
        if (command == "answer") {
            m_answer = rest == "yes" ? QMessageBox::Yes : QMessageBox::No;
            return true;
        }
        if (command == "color") {
            // An invalid colour stands for cancelling, both here and in runDialog(). Text that is
            // not a colour also leaves an invalid one, but the step then fails, while "cancel"
            // succeeds.
            m_color = rest == "cancel" ? QColor() : QColor(rest);
            return rest == "cancel" || m_color.isValid();
        }
        if (command == "file") {
            m_file = rest;
            return true;
        }
        if (command == "print") {
            // Reads the preferences themselves and not the widgets, so a change made with set
            // shows up here once the dialog has applied it.
            const auto values = currentValues();
            auto found = values.find(rest);
            println(found == values.end() ? QStringLiteral("  no preference %1").arg(rest)
                                          : QStringLiteral("  %1 = %2").arg(rest, found->second));
            return found != values.end();
        }
        if (command == "commands" || command == "toolbars") {
            for (const QString& text : command == "commands" ? m_window.describeCommands() : m_window.describeToolbars())
                println("  " + text);
            if (command == "toolbars")
                println(QStringLiteral("  tool tips %1").arg(m_window.tipsSuppressed() ? "suppressed" : "shown"));
            return true;
        }
        if (command == "notices") {
            println("  " + m_notices.take());
            return true;
        }
        println(QStringLiteral("  unknown step \"%1\"").arg(command));
        return false;
    }

    bool showPage(const QString& path)
    {
        QTreeWidget* tree = m_dialog.form().m_pTreeWidget;
        // "Viewing/Camera" gives the group Viewing and the title Camera. "Manage Preferences" has
        // no group, and the empty group then matches under whatever parent the item has.
        const QString group = path.contains('/') ? path.section('/', 0, 0) : QString();
        const QString title = path.section('/', -1);
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            QTreeWidgetItem* item = *it;
            const QString parent = item->parent() ? item->parent()->text(0) : QString();
            // Requiring an item without children keeps a group node from being taken for a page.
            // The first match in tree order wins.
            if (item->text(0) == title && (group.isEmpty() || group == parent) && item->childCount() == 0) {
                // The old selection is cleared so that the new item is the sole one selected. The
                // label printed next comes from the dialog, which shows whether it followed the
                // selection.
                tree->clearSelection();
                item->setSelected(true);
                println(QStringLiteral("  showing \"%1\"").arg(m_dialog.form().m_pPanelLabel->text()));
                return true;
            }
        }
        return false;
    }

    bool setWidget(const QString& name, const QString& value)
    {
        // A name that is not found gives a null pointer. The casts below then fail one after
        // another and the last branch reports the missing widget.
        QWidget* widget = page()->findChild<QWidget*>(name);
        const bool on = value == "on" || value == "true" || value == "1";
        if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setChecked(on);
        } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            radio->setChecked(on);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // "#2" picks by index and other text by entry. findText returns -1 for an unknown
            // entry, which the range check refuses together with an index that is too large.
            const int index = value.startsWith('#') ? value.mid(1).toInt() : combo->findText(value);
            if (index < 0 || index >= combo->count())
                return false;
            combo->setCurrentIndex(index);
            // Qt sends activated for a choice made by the user but not for setCurrentIndex, so it
            // is emitted by hand to run the slots that a real choice would.
            emit combo->activated(index);
        } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            const auto found = list->findItems(value, Qt::MatchExactly);
            const int index = value.startsWith('#') ? value.mid(1).toInt()
                                                    : (found.isEmpty() ? -1 : list->row(found.first()));
            if (index < 0 || index >= list->count())
                return false;
            // Whether setCurrentRow also selects the row depends on the list's selection mode, so
            // the old selection is cleared and the row is selected explicitly.
            list->clearSelection();
            list->setCurrentRow(index);
            list->item(index)->setSelected(true);
        } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            // The spin box limits the number to its own range, so the widget may end up with a
            // different value from the one in the script.
            spin->setValue(value.toInt());
        } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(widget)) {
            dspin->setValue(value.toDouble());
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->setText(value);
        } else {
            println(QStringLiteral("  no widget \"%1\" on this page").arg(name));
            return false;
        }
        return true;
    }

    bool click(const QString& name)
    {
        // These three names refer to the dialog's button box; other names are looked up as object
        // names on the current page. A button on a page called "OK" could therefore not be
        // reached.
        const std::map<QString, QDialogButtonBox::StandardButton> box = {
            {"OK", QDialogButtonBox::Ok}, {"Apply", QDialogButtonBox::Apply}, {"Cancel", QDialogButtonBox::Cancel}};
        auto standard = box.find(name);
        QAbstractButton* button = standard != box.end() ? m_dialog.form().m_pButtonBox->button(standard->second)
                                                        : page()->findChild<QAbstractButton*>(name);
        if (!button)
            return false;
        // click() runs the connected slots before it returns, including the dialogs they open, so
        // the effects are complete when the next step starts.
        button->click();
        // OK and Cancel close the dialog. It is shown again so that the following steps still have
        // a page to work on.
        if (standard != box.end() && !m_dialog.isVisible())
            m_dialog.show();
        return true;
    }

    bool capture(const QString& keys)
    {
        auto* shortcuts = dynamic_cast<ShortcutsPnl*>(page());
        const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
        if (!shortcuts || sequence.isEmpty())
            return false;
        // The first key combination of the sequence holds key and modifiers in one integer, and
        // the two masks take it apart: Ctrl+Shift+U becomes the key U with the Control and Shift
        // modifiers. Later combinations of a longer sequence are not sent.
        const int combined = sequence[0];
        QKeyEvent press(QEvent::KeyPress, combined & ~int(Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(combined & int(Qt::KeyboardModifierMask)));
        // Sent straight to the field, so it need not have the keyboard focus. sendEvent delivers
        // before returning and does not take ownership, which is why the event can live on the
        // stack.
        QCoreApplication::sendEvent(shortcuts->captureField(), &press);
        println(QStringLiteral("  field shows \"%1\"").arg(shortcuts->captureField()->text()));
        return true;
    }

    // Stands in for the user of a dialog. What it returns is what the code that opened the dialog
    // gets as its result, so the branches must finish the dialog or return a rejection.
    int runDialog(QDialog* dialog)
    {
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            println(QStringLiteral("  question: %1 -> %2").arg(QString(box->text()).replace('\n', ' '),
                                                             m_answer == QMessageBox::Yes ? "yes" : "no"));
            return ZpTest::pressButton(*box, m_answer);
        }
        if (auto* chooser = qobject_cast<QColorDialog*>(dialog)) {
            println(QStringLiteral("  colour dialog from %1 -> %2")
                        .arg(chooser->currentColor().name(),
                             m_color.isValid() ? m_color.name() : QStringLiteral("cancelled")));
            return ZpTest::chooseColour(*chooser, m_color);
        }
        if (auto* chooser = qobject_cast<QFontDialog*>(dialog))
            return ZpTest::chooseFont(*chooser, chooser->currentFont(), false);
        if (auto* exporter = dynamic_cast<Exchange::ExportPreferencesFileDlg*>(dialog)) {
            // Without a file step beforehand there is nothing to choose, so the dialog is
            // rejected.
            if (m_file.isEmpty())
                return QDialog::Rejected;
            exporter->selectFile(m_file);
            exporter->accept();
            println(QStringLiteral("  exported to %1").arg(m_file));
        } else if (auto* importer = dynamic_cast<Exchange::ImportPreferencesFileDlg*>(dialog)) {
            if (m_file.isEmpty())
                return QDialog::Rejected;
            // The contents must be loaded into the tree first, since accept() imports the entries
            // offered there.
            importer->showFile(m_file);
            importer->selectFile(m_file);
            importer->accept();
            println(QStringLiteral("  imported from %1: %2").arg(m_file, importer->imported() ? "yes" : "nothing"));
        } else {
            println(QStringLiteral("  dialog \"%1\" closed").arg(dialog->windowTitle()));
            dialog->accept();
        }
        // A file step serves one dialog; the next export or import needs its own. Message boxes
        // return earlier, so a question raised while accept() runs leaves the path in place for
        // the message printed afterwards.
        m_file.clear();
        return dialog->result();
    }

    // The order of these members matters. m_dialog is built with the address of m_window, so the
    // window must come first; destruction runs the other way, so the dialog goes before its window
    // and the runner goes last.
    DialogRunnerInPlace m_runner;
    CStandInWindow m_window;
    PreferencesDlg m_dialog;
    CNotices m_notices;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
    QColor m_color;
    QString m_file;
};

// Returns 2 when the script cannot be opened, to keep that apart from 1 for steps that were not
// done.
int runScript(const QString& path)
{
    QFile file;
    if (path == "-") {
        if (!file.open(stdin, QIODevice::ReadOnly))
            return 2;
    } else {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            println(QStringLiteral("%1 cannot be read").arg(path));
            return 2;
        }
    }
    QTextStream in(&file);
    // Built after the input has been opened, so a wrong path ends without creating a window.
    CScript script;
    return script.run(in);
}

// The parts share the preferences of this process, so the session at the end starts from what the
// import left behind. The exit code is that of the session; the results of the earlier parts are
// only printed. The folder is removed when dir goes out of scope.
int demo()
{
    QTemporaryDir dir;
    const QString lights = dir.filePath("lights.spf");
    println("== export of the two light sections");
    exportFile(lights, {Settings::CLight0::pageName(), Settings::CLight1::pageName()});
    QFile file(lights);
    if (file.open(QIODevice::ReadOnly))
        print(QString::fromLatin1(file.readAll()));
    file.close();
    println("== a file changing one light and adding a material");
    // The doubled backslash puts a single one in the file, which the INI format of QSettings reads
    // as a group separator: the entries become Materials/200/Name and Materials/200/Onkey.
    saveFileContents(dir.filePath("changes.spf"),
                     "[Light1]\nIntensity=0.25\n[Materials]\n200\\Name=Unobtainium\n200\\Onkey=true\n");
    importFile(dir.filePath("changes.spf"), {});
    println("== a file refused without being decoded");
    saveFileContents(dir.filePath("hostile.spf"), "[S]\nk=@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)\n");
    checkFile(dir.filePath("hostile.spf"));
    println("== a dialog session");
    // Switches a check box off, applies it and prints the value, then assigns a shortcut, and
    // finally restores the factory settings and prints the same preference again, so the two
    // printed values can be compared.
    QByteArray steps = "page Viewing/Axis\nset m_pVisibleCheckBox off\nclick Apply\nnotices\nprint /Axis/Visibility\n"
                       "page Application/Shortcuts\nset m_pCategoriesListWidget Edit\ncapture Ctrl+Shift+U\n"
                       "click m_pAssignPushButton\nclick OK\ncommands\n"
                       "page Manage Preferences\nanswer yes\nclick m_pFactorySettingsPushButton\nnotices\n"
                       "print /Axis/Visibility\n";
    QTextStream in(&steps);
    CScript script;
    return script.run(in);
}

int usage()
{
    println("usage: prefstool tree | check FILE | export FILE [NODE...] | import FILE [NODE...] | script FILE|- | "
            "demo | help script");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, whose constructor chooses the platform. A value already in
    // the environment is kept, so the windows can be made visible for debugging.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Creates the settings before a command runs, because the trees, the dialogs and the
    // subscribers all work on them.
    Settings::createAll();
    reportErrorsToStdout();
    // Taken from the application rather than argv because QApplication has by then removed the
    // options meant for Qt itself.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args[0];
    // Empty when there are fewer than three arguments, which tickNodes takes as no restriction.
    const QStringList nodes = args.mid(2);
    if (command == "tree") {
        QTreeWidget tree;
        Settings::buildPreferenceTree(&tree);
        printTree(&tree);
        return 0;
    }
    if (command == "help") {
        print(QLatin1String(kScriptHelp));
        return 0;
    }
    if (command == "demo")
        return demo();
    // The commands above work without an operand; those below read args[1], so this check must
    // stay between them.
    if (args.size() < 2)
        return usage();
    if (command == "check")
        return checkFile(args[1]);
    if (command == "export")
        return exportFile(args[1], nodes);
    if (command == "import")
        return importFile(args[1], nodes);
    if (command == "script")
        return runScript(args[1]);
    return usage();
}
