/*
 * Exports ticked preferences to a file and imports them from one, through file dialogs with a
 * preference tree beside the file list. Leaves of the tree carry a settings key and a value in
 * their item data; nodes without a key only group them. The export builds the tree once and writes
 * its ticked leaves when accepted. The import rebuilds the tree for each file selected, lays the
 * file's values over it, removes what the file lacks and, when accepted, passes the ticked leaves
 * to importSections. Both share treeItemChanged, which keeps the ticks of parents and children in
 * step.
 */
#include <framework/preferences/exchangedialogs.h>

#include <framework/views/toolkitdialogs.h>
#include <framework/preferences/exchangeformat.h>

#include <framework/errors/errors.h>
#include <framework/errors/reporter.h>
#include <framework/errors/savefailure.h>
#include <framework/errors/savefile.h>
#include <framework/settings/materials.h>
#include <framework/settings/store.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <set>

namespace Zp5d {
namespace Exchange {

namespace {

// The materials a run meets are appended one by one to the 134 factory
// entries; an exchange file with more unknown materials than this was not
// written by us, and offering them all would only slow the tree down.
constexpr int kMaxOfferedMaterials = 1000;

// Each word serves twice: as the last part of a key in the file and, translated, as the end of the
// leaf's label. Changing one therefore changes which keys are found.
const char* const kMaterialItems[] = {QT_TRANSLATE_NOOP("Preferences", "Name"),
                                      QT_TRANSLATE_NOOP("Preferences", "Color"),
                                      QT_TRANSLATE_NOOP("Preferences", "Onkey"),
                                      QT_TRANSLATE_NOOP("Preferences", "User")};

// The folder a dialog opens in: the current one, else home, else the root.
QString startingFolder()
{
    if (QDir::current().exists())
        return QDir::currentPath();
    if (QDir::home().exists())
        return QDir::homePath();
    return QDir::rootPath();
}

// Puts the tree beside the file list: into the dialog's splitter, or a new
// column of its grid layout.
void placeTree(QFileDialog* dialog, QTreeWidget* tree)
{
    // Needs the dialog drawn by Qt, whose widgets can be searched; both setupDialog methods switch
    // the native dialog off before they call this.
    if (auto* splitter = dialog->findChild<QSplitter*>()) {
        splitter->addWidget(tree);
        return;
    }
    // The column count is the index of the first free column, so the tree lands to the right of
    // what is already there.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addWidget(tree, 1, grid->columnCount());
}

// A single partly ticked child settles the result. Without children the answer would be Checked,
// but treeItemChanged asks only for a parent that has at least the changed item.
Qt::CheckState stateFromChildren(const QTreeWidgetItem* parent)
{
    bool anyChecked = false;
    bool anyUnchecked = false;
    for (int i = 0; i < parent->childCount(); ++i) {
        const Qt::CheckState state = parent->child(i)->checkState(0);
        anyChecked = anyChecked || state == Qt::Checked;
        anyUnchecked = anyUnchecked || state == Qt::Unchecked;
        if (state == Qt::PartiallyChecked)
            return Qt::PartiallyChecked;
    }
    if (anyChecked && anyUnchecked)
        return Qt::PartiallyChecked;
    return anyUnchecked ? Qt::Unchecked : Qt::Checked;
}

void propagateCheckState(QTreeWidgetItem* item)
{
    // Read once before the loop, because each child's change re-enters treeItemChanged, which
    // rewrites this item's own mark. With two unticked children under a freshly ticked item, the
    // item turns partly checked after the first child and checked again after the second.
    const Qt::CheckState state = item->checkState(0);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        child->setCheckState(0, state);
        propagateCheckState(child);
    }
}

// A tick pushes down to every descendant; each ancestor then shows checked,
// unchecked or partly checked after its children. The setCheckState calls
// re-enter through itemChanged; the flag tells a push-down from a climb.
void treeItemChanged(bool& updatingChecks, QTreeWidgetItem* item, int column)
{
    // Ticks live in column 0 only.
    if (column != 0)
        return;
    if (!updatingChecks) {
        propagateCheckState(item);
        updatingChecks = true;
    }
    // Setting the parent's mark emits itemChanged for the parent, and so the climb goes on to the
    // root by itself. It stops early where a mark does not change, as no signal is sent then.
    if (QTreeWidgetItem* parent = item->parent())
        parent->setCheckState(0, stateFromChildren(parent));
    updatingChecks = false;
}

template <class F>
void forEachItem(QTreeWidget* tree, F&& f)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        f(*it);
}

// Empty for a grouping node, which is how the code below tells groups from leaves.
QString keyOf(const QTreeWidgetItem* item) { return item->data(0, Settings::kKeyRole).toString(); }

// Makes tree keys and file keys comparable: "/Materials/Foo/Name" and "Materials/Foo/Name" both
// become "MaterialsFooName".
QString withoutSlashes(QString key) { return key.remove(QLatin1Char('/')); }

QTreeWidgetItem* checkedNode(QTreeWidgetItem* parent, const QString& text)
{
    auto* node = new QTreeWidgetItem(parent, QStringList(text));
    node->setCheckState(0, Qt::Checked);
    return node;
}

// Keeps the import button disabled while the tree is: the file dialog
// re-enables its button whenever a name is typed or highlighted.
class CButtonLock : public QObject {
public:
    // The parent, the dialog, owns the filter; the tree is only borrowed and must live as long as
    // the button can send events.
    CButtonLock(QObject* parent, QTreeWidget* tree)
        : QObject(parent)
        , m_tree(tree)
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto* button = static_cast<QWidget*>(watched);
            // Disabling sends another EnabledChange and re-enters this filter once; the button is
            // then disabled, so the recursion ends there.
            if (button->isEnabled() && !m_tree->isEnabled())
                button->setEnabled(false);
        }
        // The filter only watches; the button still gets the event.
        return false;
    }

private:
    QTreeWidget* m_tree;
};

} // namespace

ExportPreferencesFileDlg::ExportPreferencesFileDlg(QWidget* parent, const QString& caption, const QString& directory,
                                                   const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
    // Takes the place of the directory passed to the base class.
    setDirectory(startingFolder());
    setupDialog();
}

ExportPreferencesFileDlg::~ExportPreferencesFileDlg() = default;

void ExportPreferencesFileDlg::setupDialog()
{
    // The overwrite question is asked by accept (askYesNo).
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptSave);

    m_pPreferenceTree = new QTreeWidget(this);
    m_pPreferenceTree->setHeaderLabels(
        QStringList(QCoreApplication::translate("ExportPreferencesFileDlg", "Select the preferences to Export:")));
    connect(m_pPreferenceTree, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { treeItemChanged(m_updatingChecks, item, column); });
    placeTree(this, m_pPreferenceTree);

    Settings::buildPreferenceTree(m_pPreferenceTree);
    // While the flag is set, a tick only climbs and does not reach the children, so it must be
    // down before the user's first tick.
    m_updatingChecks = false;
    if (QTreeWidgetItem* top = m_pPreferenceTree->topLevelItem(0))
        top->setExpanded(true);

    selectFile(QStringLiteral("preferences.spf"));
    setLabelText(QFileDialog::Accept, QCoreApplication::translate("ExportPreferencesFileDlg", "&Export"));
}

void ExportPreferencesFileDlg::accept()
{
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty()) {
        const QFileInfo target(chosen.first());
        // Folders are left out, since accepting one means entering it, not replacing it.
        if (target.exists() && !target.isDir()) {
            const QString text = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                                     .arg(target.fileName());
            if (!askYesNo(kNoView, this, windowTitle(), text))
                return;
        }
    }
    // The base accept returns nothing and may keep the dialog open, for example to enter a folder.
    // With the result reset first, Accepted afterwards can only come from that call.
    setResult(QDialog::Rejected);
    QFileDialog::accept();
    if (result() != QDialog::Accepted)
        return;
    const QStringList files = selectedFiles();
    if (!files.isEmpty())
        writeFile(files.first());
}

// Writes the ticked leaves to path and returns whether that worked; m_written records the same.
// Each failure is reported to the user here, so the caller need not do it.
bool ExportPreferencesFileDlg::writeFile(const QString& path)
{
    m_written = false;
    // An existing file is read with the checked reader before it is
    // replaced: the settings class would otherwise parse it with its own.
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile()) {
            reportError(Errors::preferencesExportAccessError());
            return false;
        }
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly)) {
            reportError(withCause(Errors::preferencesExportAccessError(), old.errorString()));
            return false;
        }
        QSettings::SettingsMap entries;
        // The entries read are not used; only success counts. An existing file that cannot be
        // parsed is left in place and the export ends.
        if (!readDevice(old, entries)) {
            reportError(Errors::preferencesExportFormatError());
            return false;
        }
    }

    // The settings class lays the entries out in a scratch file; its bytes
    // then replace the target in one step, so that a failed write leaves the
    // old file as it was.
    QTemporaryDir scratch;
    // The folder and its contents are removed when this object goes out of scope, on the failing
    // returns as well.
    if (!scratch.isValid()) {
        reportError(withCause(Errors::preferencesExportAccessError(), scratch.errorString()));
        return false;
    }
    const QString scratchPath = scratch.filePath(QStringLiteral("export.spf"));
    {
        // The inner block ends the settings object before its file is read back below.
        QSettings file(scratchPath, QSettings::IniFormat);
        forEachItem(m_pPreferenceTree, [&](QTreeWidgetItem* item) {
            const QString key = keyOf(item);
            // Partly checked never matters here, as nodes without a key are skipped. The settings
            // class drops a leading slash of the key.
            if (item->checkState(0) == Qt::Checked && !key.isEmpty())
                file.setValue(key, item->data(0, Settings::kValueRole));
        });
        // Forces the write now; status would otherwise say nothing about it yet.
        file.sync();
        if (file.status() != QSettings::NoError) {
            // The settings class keeps the system's reason to itself; a
            // write of its own beside the file learns it (a full disk).
            QString cause = QCoreApplication::translate("Error Messages", "The entries could not be laid out in %1.")
                                .arg(QDir::toNativeSeparators(scratch.path()));
            QString reason;
            if (!saveFileContents(scratch.filePath(QStringLiteral("probe")), QByteArray(1, '\n'), &reason))
                cause += QLatin1Char('\n') + reason;
            reportError(withCause(Errors::preferencesExportAccessError(), cause));
            return false;
        }
    }
    QFile laidOut(scratchPath);
    QByteArray bytes;
    // With nothing ticked there may be no scratch file; bytes then stays empty and is passed on
    // like that.
    if (laidOut.exists()) {
        if (!laidOut.open(QIODevice::ReadOnly)) {
            reportError(withCause(Errors::preferencesExportAccessError(), laidOut.errorString()));
            return false;
        }
        bytes = laidOut.readAll();
    }
    QString cause;
    if (!saveFileContents(path, bytes, &cause)) {
        reportError(withCause(Errors::preferencesExportAccessError(), cause));
        return false;
    }
    m_written = true;
    return true;
}

ImportPreferencesFileDlg::ImportPreferencesFileDlg(QWidget* parent, const QString& caption, const QString& directory,
                                                   const QString& filter)
    : QFileDialog(parent, caption, directory, filter)
{
    setDirectory(startingFolder());
    setupDialog();
}

ImportPreferencesFileDlg::~ImportPreferencesFileDlg() = default;

void ImportPreferencesFileDlg::setupDialog()
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);

    m_pPreferenceTree = new QTreeWidget(this);
    m_pPreferenceTree->setHeaderLabels(
        QStringList(QCoreApplication::translate("ImportPreferencesFileDlg", "Select the preferences to Import:")));
    placeTree(this, m_pPreferenceTree);
    // Nothing can be ticked or imported until currentFileChanged has read a file.
    m_pPreferenceTree->setEnabled(false);

    connect(m_pPreferenceTree, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { treeItemChanged(m_updatingChecks, item, column); });
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { currentFileChanged(path); });

    setLabelText(QFileDialog::Accept, QCoreApplication::translate("ImportPreferencesFileDlg", "&Import"));

    // The accept mode set above decides that the button is Open; with AcceptSave it would be Save.
    if (auto* box = findChild<QDialogButtonBox*>())
        m_pImportButton = box->button(QDialogButtonBox::Open);
    if (m_pImportButton) {
        m_pImportButton->installEventFilter(new CButtonLock(this, m_pPreferenceTree));
        m_pImportButton->setEnabled(false);
    }
}

void ImportPreferencesFileDlg::setTreeEnabled(bool enabled)
{
    // The tree goes first: if the button were enabled while the tree was still disabled,
    // CButtonLock would switch it off again at once.
    m_pPreferenceTree->setEnabled(enabled);
    if (m_pImportButton)
        m_pImportButton->setEnabled(enabled);
}

void ImportPreferencesFileDlg::currentFileChanged(const QString& path)
{
    m_pPreferenceTree->clear();
    // The map and the list hold plain pointers to items that the clear above has deleted, so they
    // are emptied along with it.
    m_itemsByKey.clear();
    m_groupItems.clear();
    m_treeFile.clear();

    const QFileInfo info(path);
    // Only regular files are read; links, executables and folders leave the tree empty and the
    // import disabled.
    if (path.isEmpty() || !info.isFile() || info.isSymLink() || info.isExecutable()) {
        setTreeEnabled(false);
        return;
    }

    QSettings file(path, settingsFormat());
    file.sync();
    const QStringList keys = file.allKeys();
    // Asked after allKeys, so that the status covers the reading of the keys too. Only a format
    // error gets the reader's own description added.
    if (file.status() != QSettings::NoError) {
        reportError(file.status() == QSettings::AccessError
                                 ? Errors::preferencesImportAccessError()
                                 : withCause(Errors::preferencesImportFormatError(), lastProblem()));
        setTreeEnabled(false);
        return;
    }
    setTreeEnabled(true);
    fillTree(file, keys);
    // Set only after a file was loaded. The canonical form lets accept recognise the same file
    // under another spelling of its path.
    m_treeFile = info.canonicalFilePath();
}

// Starts from the full tree of this installation, overwrites the values of matching leaves with
// those of the file, adds unknown materials, and then prunes leaves and groups that the file does
// not fill.
void ImportPreferencesFileDlg::fillTree(const QSettings& file, const QStringList& keys)
{
    // The setData calls below would otherwise emit itemChanged and run treeItemChanged for each
    // item of a half-built tree.
    const QSignalBlocker blocker(m_pPreferenceTree);
    m_pPreferenceTree->clear();
    m_itemsByKey.clear();
    m_groupItems.clear();
    Settings::buildPreferenceTree(m_pPreferenceTree);
    forEachItem(m_pPreferenceTree, [&](QTreeWidgetItem* item) {
        const QString lookup = withoutSlashes(keyOf(item));
        if (lookup.isEmpty())
            m_groupItems.append(item);
        else
            m_itemsByKey[lookup] = item;
        item->setData(0, kPresentRole, false);
    });

    QStringList unmatched;
    for (const QString& key : keys) {
        auto hit = m_itemsByKey.find(withoutSlashes(key));
        if (hit == m_itemsByKey.end()) {
            unmatched.append(key);
            continue;
        }
        hit->second->setData(0, Settings::kValueRole, file.value(key));
        hit->second->setData(0, kPresentRole, true);
    }
    // Has to run before the pruning: the Materials node may have no other leaf in the file and
    // would be gone by then.
    offerNewMaterials(file, unmatched);

    // Only what the file holds stays: leaves it lacks, then nodes left empty.
    QList<QTreeWidgetItem*> absent;
    forEachItem(m_pPreferenceTree, [&](QTreeWidgetItem* item) {
        if (!keyOf(item).isEmpty() && !item->data(0, kPresentRole).toBool())
            absent.append(item);
    });
    // Deleted after the walk, not during it, so the iterator never stands on a removed item.
    // Deleting an item deletes its children too, so a keyed item must not contain another one in
    // this list.
    qDeleteAll(absent);
    // Rebuilt from scratch, because it still points to the leaves just deleted.
    m_itemsByKey.clear();
    forEachItem(m_pPreferenceTree, [&](QTreeWidgetItem* item) {
        const QString lookup = withoutSlashes(keyOf(item));
        if (!lookup.isEmpty())
            m_itemsByKey[lookup] = item;
    });
    // Removing a group can leave its parent empty, so passes repeat until one removes nothing.
    // Going backwards visits nested groups before their parents, as the tree was listed from the
    // top down: root, page, section with no leaves left vanish in the order section, page, root.
    // It also keeps removeAt from shifting entries still to be visited.
    for (bool removed = true; removed;) {
        removed = false;
        for (int i = m_groupItems.size() - 1; i >= 0; --i) {
            QTreeWidgetItem* node = m_groupItems[i];
            if (node->childCount() > 0)
                continue;
            removed = true;
            m_groupItems.removeAt(i);
            // An empty root means that the file holds nothing known. The clear deletes the node,
            // and with the list empty the next pass ends the loop.
            if (!node->parent()) {
                m_pPreferenceTree->clear();
                m_groupItems.clear();
                m_itemsByKey.clear();
                break;
            }
            delete node;
        }
    }
    if (QTreeWidgetItem* top = m_pPreferenceTree->topLevelItem(0))
        top->setExpanded(true);
}

// Materials added in the exporting installation have no entry here, so no
// leaf matches their keys; they are offered under the Materials node so that
// the import can append them as the sections intend.
void ImportPreferencesFileDlg::offerNewMaterials(const QSettings& file, const QStringList& unmatchedKeys)
{
    const QString pageName = Settings::CMaterials::pageName();
    QTreeWidgetItem* materialsNode = nullptr;
    // Looks only at the direct children of the root, for a grouping node with the title of the
    // materials page.
    if (QTreeWidgetItem* root = m_pPreferenceTree->topLevelItem(0))
        for (int i = 0; i < root->childCount() && !materialsNode; ++i)
            if (root->child(i)->text(0) == pageName && keyOf(root->child(i)).isEmpty())
                materialsNode = root->child(i);
    if (!materialsNode)
        return;

    // The set removes duplicates and offers the names in sorted order, whatever their order in the
    // file.
    std::set<QString> groups;
    for (const QString& key : unmatchedKeys) {
        const QStringList parts = key.split(QLatin1Char('/'));
        // A material counts only if it has a name entry: "Materials/Foo/Name" offers the group
        // Foo, while "Materials/Foo/Color" alone offers nothing.
        if (parts.size() == 3 && parts[0] == QLatin1String("Materials") && parts[2] == QLatin1String("Name"))
            groups.insert(parts[1]);
    }
    int offered = 0;
    for (const QString& group : groups) {
        // The count is compared before it is raised, so exactly 1000 groups pass and the next one
        // ends the loop.
        if (offered++ >= kMaxOfferedMaterials)
            break;
        QTreeWidgetItem* node = checkedNode(materialsNode, group);
        m_groupItems.append(node);
        node->setData(0, kPresentRole, false);
        for (const char* item : kMaterialItems) {
            // The two-argument arg fills both places in one pass, so a group name that itself
            // contains %2 is left intact.
            const QString fileKey = QStringLiteral("Materials/%1/%2").arg(group, QLatin1String(item));
            if (!file.contains(fileKey))
                continue;
            QTreeWidgetItem* leaf = checkedNode(
                node, QStringLiteral("/%1/%2/%3").arg(pageName, group, Settings::trPreferences(item)));
            // The stored key starts with a slash, although the key in the file does not;
            // withoutSlashes evens this out in lookups.
            leaf->setData(0, Settings::kKeyRole, QLatin1Char('/') + fileKey);
            leaf->setData(0, Settings::kValueRole, file.value(fileKey));
            leaf->setData(0, kPresentRole, true);
            m_itemsByKey[withoutSlashes(fileKey)] = leaf;
        }
    }
}

void ImportPreferencesFileDlg::accept()
{
    // Same reset as in the export dialog, to see whether the base class really accepted.
    setResult(QDialog::Rejected);
    QFileDialog::accept();
    if (result() != QDialog::Accepted)
        return;
    const QStringList files = selectedFiles();
    // A name may have been typed without being highlighted, so the tree can belong to another file
    // or to none. The chosen file is then loaded now, and ticks made for the earlier one are lost.
    // If it cannot be read, the tree stays empty and nothing is imported.
    if (!files.isEmpty() && QFileInfo(files.first()).canonicalFilePath() != m_treeFile)
        currentFileChanged(files.first());

    Settings::ImportMap values;
    forEachItem(m_pPreferenceTree, [&](QTreeWidgetItem* item) {
        const QString key = keyOf(item);
        if (item->checkState(0) == Qt::Checked && !key.isEmpty())
            values[key] = item->data(0, Settings::kValueRole);
    });
    // Without a ticked leaf the sections are not touched and m_imported is not set, although the
    // dialog itself was accepted.
    if (values.empty())
        return;
    // The values go over in one call, so the sections get the whole selection together.
    Settings::importSections(values);
    m_imported = true;
}

} // namespace Exchange
} // namespace Zp5d
