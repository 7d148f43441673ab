// The exchange dialogs write only the ticked preferences, show only what a
// highlighted file holds, hand only the ticked entries to the sections, and
// refuse folders, links, executables, unreadable and malformed files without
// ever leaving a tree that would import stale values.

#include <framework/preferences/tests/prefstestsupport.h>

#include <framework/errors/errors.h>
#include <framework/preferences/exchangedialogs.h>
#include <framework/settings/lights.h>
#include <framework/settings/materials.h>
#include <framework/settings/scene3d.h>
#include <framework/settings/viewprefs.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <testsupport/file_size_limit.h>

#include <unistd.h>

using namespace Zp5d;
using namespace Zp5d::Test;
using Exchange::ExportPreferencesFileDlg;
using Exchange::ImportPreferencesFileDlg;

namespace {

// Gives each test a temporary folder of its own and scripted answers to questions and errors.
// Files are written as raw text, so a test decides exactly what a preference file holds. The
// dialogs are driven by direct calls to selectFile, showFile and accept instead of being run on
// screen.
class ExchangeTest : public PrefsTest {
protected:
    QString path(const char* name) { return dir.filePath(QLatin1String(name)); }
    void write(const QString& file, const QByteArray& text)
    {
        QFile out(file);
        // A failed assertion here ends only this helper; the calling test goes on.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text);
    }
    QByteArray read(const QString& file)
    {
        QFile in(file);
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
    static QTreeWidgetItem* node(QTreeWidget* tree, const QString& text)
    {
        // Searches all levels and returns the first match, so it suits only texts that occur once;
        // null means the text is absent.
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QStringList texts(QTreeWidget* tree)
    {
        QStringList all;
        // The iterator visits a parent before its children, so "All" comes first in the list.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            all << (*it)->text(0);
        return all;
    }
    // True means only that the dialog closed as accepted. An export that ended in an error also
    // returns true, so tests look at written(), the error codes or the file as well.
    bool exportTo(ExportPreferencesFileDlg& dialog, const QString& file)
    {
        dialog.selectFile(file);
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    }

    QTemporaryDir dir;
    CScriptedDialogs dialogs;
};

// Checks the state before any choice is made: every item ticked, the tree built into the dialog,
// and a file name proposed although no path was given.
TEST_F(ExchangeTest, TheExportDialogOffersEveryPreferenceTicked)
{
    ExportPreferencesFileDlg dialog(nullptr, "Export Preferences", QString(), "Standard Preferences Files (*.spf)");
    QTreeWidget* tree = dialog.preferenceTree();
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Select the preferences to Export:"));
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("&Export"));
    // The preference tree sits inside Qt's own file dialog, which a native dialog could not offer.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("All"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ASSERT_EQ((*it)->checkState(0), Qt::Checked) << (*it)->text(0).toStdString();
    ASSERT_FALSE(dialog.selectedFiles().isEmpty());
    EXPECT_TRUE(dialog.selectedFiles().first().endsWith(QStringLiteral("preferences.spf")));
    EXPECT_NE(tree->parentWidget(), nullptr);
}

// A tick spreads down to every descendant, and each ancestor is then worked out from its children:
// all ticked, none ticked, or partly ticked.
TEST_F(ExchangeTest, TicksPushDownAndAncestorsFollowTheirChildren)
{
    ExportPreferencesFileDlg dialog(nullptr, "Export", QString(), "*.spf");
    QTreeWidget* tree = dialog.preferenceTree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QTreeWidgetItem* light = node(tree, Settings::CLight0::pageName());
    ASSERT_NE(light, nullptr);
    // One leaf among several, so unticking it leaves its siblings ticked and the parent partial.
    QTreeWidgetItem* leaf = light->child(2);

    leaf->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(light->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);
    leaf->setCheckState(0, Qt::Checked);
    EXPECT_EQ(light->checkState(0), Qt::Checked);
    EXPECT_EQ(root->checkState(0), Qt::Checked);

    root->setCheckState(0, Qt::Unchecked);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ASSERT_EQ((*it)->checkState(0), Qt::Unchecked);
    // Starts from a wholly unticked tree: one ticked page takes all its children along but makes
    // the root only partly ticked.
    light->setCheckState(0, Qt::Checked);
    for (int i = 0; i < light->childCount(); ++i)
        EXPECT_EQ(light->child(i)->checkState(0), Qt::Checked);
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);
    // Clicking a partly ticked item ticks it whole.
    root->setCheckState(0, Qt::Checked);
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ASSERT_EQ((*it)->checkState(0), Qt::Checked);
}

// Shows that an export replaces the file and does not merge into it: the old Axis entry must be
// gone and only Light0 present.
TEST_F(ExchangeTest, ExportingOneNodeReplacesAnOlderFileWithThatSectionAlone)
{
    const QString file = path("light.spf");
    write(file, "[Axis]\nVisibility=false\n");
    ExportPreferencesFileDlg dialog(nullptr, "Export", QString(), "*.spf");
    QTreeWidget* tree = dialog.preferenceTree();
    // The order matters: unticking the root clears every item below it, so the wanted page has to
    // be ticked afterwards.
    tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    node(tree, Settings::CLight0::pageName())->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(exportTo(dialog, file));
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions.first(), QStringLiteral("light.spf already exists.\nDo you want to replace it?"));
    // "No" is the default button, so a careless Enter does not overwrite the file.
    EXPECT_EQ(dialogs.defaultButtons.front(), QMessageBox::No);

    QSettings written(file, QSettings::IniFormat);
    EXPECT_EQ(written.childGroups(), QStringList{"Light0"});
    // All five values of the page are written, although none of them was changed from its default.
    EXPECT_EQ(written.allKeys(), (QStringList{"Light0/Color", "Light0/Enabled", "Light0/Intensity", "Light0/Latitude",
                                              "Light0/Longitude"}));
    EXPECT_EQ(written.value("Light0/Intensity").toDouble(), 0.53);
    EXPECT_EQ(written.value("Light0/Color").value<QColor>(), QColor(Qt::white));
    EXPECT_TRUE(dialogs.errorCodes.empty());
}

// With "No" as the answer, accept must stop before it touches the file and before it closes the
// dialog.
TEST_F(ExchangeTest, DecliningToReplaceLeavesTheFileAndTheDialogOpen)
{
    const QString file = path("keep.spf");
    write(file, "[Axis]\nVisibility=false\n");
    dialogs.answer = QMessageBox::No;
    ExportPreferencesFileDlg dialog(nullptr, "Export", QString(), "*.spf");
    EXPECT_FALSE(exportTo(dialog, file));
    EXPECT_EQ(read(file), QByteArray("[Axis]\nVisibility=false\n"));
}

// An empty choice is still an export: the old Axis key has to disappear, so the file cannot later
// bring back a value nobody ticked.
TEST_F(ExchangeTest, UntickingEverythingEmptiesAnExistingFile)
{
    const QString file = path("empty.spf");
    write(file, "[Axis]\nVisibility=false\n");
    ExportPreferencesFileDlg dialog(nullptr, "Export", QString(), "*.spf");
    dialog.preferenceTree()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(exportTo(dialog, file));
    EXPECT_TRUE(QSettings(file, QSettings::IniFormat).allKeys().isEmpty());
}

// The name ends in .spf but the content is no preference file. The dialog closes as accepted,
// error 30 is reported and the text stays as it was.
TEST_F(ExchangeTest, AnExistingFileThatIsNoPreferenceFileIsNotOverwritten)
{
    const QString file = path("source.spf");
    const QByteArray text = "int main() { return 0; }\n";
    write(file, text);
    ExportPreferencesFileDlg dialog(nullptr, "Export", QString(), "*.spf");
    EXPECT_TRUE(exportTo(dialog, file));
    EXPECT_EQ(dialogs.errorCodes, std::vector<int>{30});
    EXPECT_EQ(read(file), text);
}

// A disk that fills part-way through the export (after 64 bytes): the old
// file stays byte for byte, nothing is left beside it, and the access error
// carries the system's cause.
TEST_F(ExchangeTest, AnExportThatFailsPartWayKeepsTheOldFile)
{
    const QString file = path("full.spf");
    // 24 bytes long, so the old file itself fits under the limit of 64 that the export runs into.
    const QByteArray old = "[Axis]\nVisibility=false\n";
    write(file, old);
    ExportPreferencesFileDlg dialog(nullptr, "Export", QString(), "*.spf");
    {
        // The inner scope lifts the limit before the checks and before the second export.
        ScopedFileSizeLimit full(64);
        ASSERT_TRUE(full.active());
        EXPECT_TRUE(exportTo(dialog, file));
    }
    EXPECT_FALSE(dialog.written());
    EXPECT_EQ(dialogs.errorCodes, std::vector<int>{29});
    EXPECT_EQ(read(file), old);
    // Hidden files are listed too, so a temporary file under a dotted name would be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"full.spf"});

    // With room, the export replaces the file.
    dialogs.errorCodes.clear();
    // The same dialog is used again, so written() has to turn from false to true and may not
    // remember the failure.
    EXPECT_TRUE(exportTo(dialog, file));
    EXPECT_TRUE(dialog.written());
    EXPECT_TRUE(dialogs.errorCodes.empty());
    EXPECT_GT(read(file).size(), old.size());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"full.spf"});

    // A target that cannot be made is reported with the system's cause.
    dialogs.errorCodes.clear();
    dialogs.errorTexts.clear();
    // The folder "gone" does not exist, so the failure comes from creating the file and not from
    // filling it.
    EXPECT_TRUE(exportTo(dialog, path("gone/new.spf")));
    EXPECT_FALSE(dialog.written());
    EXPECT_EQ(dialogs.errorCodes, std::vector<int>{29});
    ASSERT_EQ(dialogs.errorTexts.size(), 1);
    EXPECT_TRUE(dialogs.errorTexts[0].startsWith(QStringLiteral("Access error.\n\nPreferences cannot be exported.\n")))
        << dialogs.errorTexts[0].toStdString();
    EXPECT_GT(dialogs.errorTexts[0].count(QLatin1Char('\n')), 2);
}

TEST_F(ExchangeTest, AFolderWithoutWriteAccessIsReportedNotIgnored)
{
    // The super-user may write in spite of the permission bits, so the expected error would not
    // occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    QDir(dir.path()).mkdir("locked");
    const QString locked = path("locked");
    // The owner may enter and list the folder but cannot create a file in it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    ExportPreferencesFileDlg dialog(nullptr, "Export", QString(), "*.spf");
    EXPECT_TRUE(exportTo(dialog, locked + "/new.spf"));
    EXPECT_EQ(dialogs.errorCodes, std::vector<int>{29});
    // Write access is given back before the fixture removes its temporary folder.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Follows one file from the disabled start through showFile to the import. The file holds one
// known key and one unknown group, and only the known key may appear.
TEST_F(ExchangeTest, TheImportTreeShowsOnlyWhatTheFileHolds)
{
    const QString file = path("air.spf");
    write(file, "[Properties]\nShowAir=true\n[Unknown]\nThing=1\n");
    ImportPreferencesFileDlg dialog(nullptr, "Import Preferences", QString(), "*.spf");
    QTreeWidget* tree = dialog.preferenceTree();
    EXPECT_FALSE(tree->isEnabled());
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("&Import"));
    ASSERT_NE(dialog.importButton(), nullptr);
    EXPECT_FALSE(dialog.importButton()->isEnabled());

    dialog.showFile(file);
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_TRUE(dialog.importButton()->isEnabled());
    // The root, the page and one leaf; the [Unknown] group adds nothing.
    ASSERT_EQ(texts(tree).size(), 3);
    EXPECT_EQ(texts(tree)[0], QStringLiteral("All"));
    EXPECT_EQ(texts(tree)[1], Settings::CProperties::pageName());
    QTreeWidgetItem* leaf = tree->topLevelItem(0)->child(0)->child(0);
    // The leaf carries its full settings key as data, apart from the text it shows.
    EXPECT_EQ(leaf->data(0, Settings::kKeyRole).toString(), QStringLiteral("/Properties/ShowAir"));
    EXPECT_EQ(leaf->checkState(0), Qt::Checked);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());

    CNoticeRecorder notices;
    dialog.selectFile(file);
    dialog.accept();
    EXPECT_TRUE(dialog.imported());
    EXPECT_TRUE(Settings::CProperties::instance()->showAir().value());
    // ShowGas is not in the file, so it keeps its value even though its page was imported.
    EXPECT_FALSE(Settings::CProperties::instance()->showGas().value());
    EXPECT_EQ(notices.log, std::vector<std::string>{"CProperties"});
}

// Each of these paths must empty the tree and switch off the button without an error message, even
// where the content behind it would be valid.
TEST_F(ExchangeTest, FoldersLinksAndExecutablesAreRefusedSilently)
{
    const QString good = path("good.spf");
    write(good, "[Axis]\nVisibility=false\n");
    const QString script = path("run.spf");
    write(script, "[Axis]\nVisibility=false\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The link leads to the good file, so it is refused for being a link and not for what it
    // contains.
    QFile::link(good, path("link.spf"));
    ImportPreferencesFileDlg dialog(nullptr, "Import", QString(), "*.spf");
    for (const QString& refused : {dir.path(), script, path("link.spf"), path("missing.spf"), QString()}) {
        // The good file is shown first in every pass, so the disabled state must come from the
        // refused path and cannot be left over from the pass before.
        dialog.showFile(good);
        ASSERT_TRUE(dialog.preferenceTree()->isEnabled());
        dialog.showFile(refused);
        EXPECT_FALSE(dialog.preferenceTree()->isEnabled()) << refused.toStdString();
        EXPECT_EQ(dialog.preferenceTree()->topLevelItemCount(), 0);
        EXPECT_FALSE(dialog.importButton()->isEnabled());
        // The file dialog's own updates cannot re-enable the button.
        dialog.importButton()->setEnabled(true);
        // The button was switched on from outside just now; the dialog has to switch it off again
        // while no usable file is shown.
        EXPECT_FALSE(dialog.importButton()->isEnabled());
    }
    EXPECT_TRUE(dialogs.errorCodes.empty());
}

// Unlike refused paths, these files are reported: 32 for content that cannot be taken as
// preferences, 31 for a file that cannot be read.
TEST_F(ExchangeTest, MalformedAndUnreadableFilesAreReportedAndDisableTheTree)
{
    const QString text = path("notes.spf");
    write(text, "These are notes,\nnot preferences.\n");
    const QString hostile = path("hostile.spf");
    write(hostile, "[S]\nk=@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)\n");
    ImportPreferencesFileDlg dialog(nullptr, "Import", QString(), "*.spf");
    dialog.showFile(text);
    dialog.showFile(hostile);
    // Two bad files in a row give two reports; the second is not swallowed because the first
    // already failed.
    EXPECT_EQ(dialogs.errorCodes, (std::vector<int>{32, 32}));
    EXPECT_FALSE(dialog.preferenceTree()->isEnabled());
    EXPECT_FALSE(dialog.importButton()->isEnabled());
    // Reading cannot be denied to the super-user, so this part is left out for that account.
    if (geteuid() != 0) {
        const QString secret = path("secret.spf");
        write(secret, "[Axis]\nVisibility=false\n");
        // Only write access remains, so opening the file for reading fails although its content is
        // valid.
        QFile::setPermissions(secret, QFile::WriteOwner);
        dialog.showFile(secret);
        EXPECT_EQ(dialogs.errorCodes.back(), 31);
    }
}

// The file is well formed, so no error is due: the tree is enabled but empty, and accepting it
// must not count as an import.
TEST_F(ExchangeTest, AFileOfNoKnownPreferenceLeavesAnEmptyEnabledTree)
{
    const QString file = path("other.spf");
    write(file, "[Elsewhere]\nThing=1\n");
    ImportPreferencesFileDlg dialog(nullptr, "Import", QString(), "*.spf");
    dialog.showFile(file);
    EXPECT_TRUE(dialog.preferenceTree()->isEnabled());
    EXPECT_EQ(dialog.preferenceTree()->topLevelItemCount(), 0);
    dialog.selectFile(file);
    dialog.accept();
    EXPECT_FALSE(dialog.imported());
}

// First unticks one of two pages, then everything, on the same file. The notices and imported()
// must both show that the second run did nothing.
TEST_F(ExchangeTest, OnlyTickedEntriesAreImportedAndNoneTickedImportsNothing)
{
    const QString file = path("two.spf");
    write(file, "[Properties]\nShowAir=true\nShowGas=true\n[Axis]\nVisibility=false\n");
    {
        ImportPreferencesFileDlg dialog(nullptr, "Import", QString(), "*.spf");
        dialog.showFile(file);
        QTreeWidget* tree = dialog.preferenceTree();
        // Unticking the page also unticks ShowAir and ShowGas below it, while Axis stays ticked.
        node(tree, Settings::CProperties::pageName())->setCheckState(0, Qt::Unchecked);
        dialog.selectFile(file);
        dialog.accept();
        EXPECT_TRUE(dialog.imported());
        EXPECT_FALSE(Settings::CProperties::instance()->showAir().value());
        EXPECT_FALSE(Settings::CAxis::instance().visibility().value());
    }
    // Put back to true because the file holds false; a wrongly performed second import would
    // therefore show.
    Settings::CAxis::instance().visibility().setValue(true);
    ImportPreferencesFileDlg dialog(nullptr, "Import", QString(), "*.spf");
    dialog.showFile(file);
    dialog.preferenceTree()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    CNoticeRecorder notices;
    dialog.selectFile(file);
    dialog.accept();
    EXPECT_FALSE(dialog.imported());
    EXPECT_TRUE(notices.log.empty());
    EXPECT_TRUE(Settings::CAxis::instance().visibility().value());
}

// The file names one material that exists here and one that does not. The known one is updated in
// place, the new one is appended.
TEST_F(ExchangeTest, MaterialsAddedInTheExportingInstallationAreOfferedAndAppended)
{
    const QString file = path("materials.spf");
    write(file, "[Materials]\n000\\Name=Silicon\n000\\Onkey=false\n200\\Name=Unobtainium\n200\\Color=@Variant(\\0\\0\\0\\x43"
                "\\x1\\xff\\xff\\x12\\x12\\x34\\x34\\x56\\x56\\0\\0)\n200\\Onkey=true\n");
    // Compared as before + 1, so the test does not depend on how many materials there are, and a
    // second "Silicon" would be noticed.
    const size_t before = Settings::CMaterials::instance().count();
    ImportPreferencesFileDlg dialog(nullptr, "Import", QString(), "*.spf");
    dialog.showFile(file);
    QTreeWidgetItem* added = node(dialog.preferenceTree(), "200");
    ASSERT_NE(added, nullptr);
    // Name, Color and Onkey, the three keys the file gives for this material.
    EXPECT_EQ(added->childCount(), 3);
    dialog.selectFile(file);
    dialog.accept();
    ASSERT_EQ(Settings::CMaterials::instance().count(), before + 1);
    // Looked up by name, since the number 200 in the file need not be its position in the list
    // here.
    Settings::CMaterialEntry* entry = Settings::CMaterials::instance().findMaterial("Unobtainium");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->color().value(), QColor(0x12, 0x34, 0x56));
    // The existing material took its new value from the file, so entry 000 was imported and not
    // skipped as a duplicate.
    EXPECT_FALSE(Settings::CMaterials::instance().findMaterial("Silicon")->onkey().value());
}

} // namespace
