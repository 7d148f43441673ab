// The toolkit's choosers as the program builds them instead of the static
// functions: each must be the chooser its callers ask for. A save chooser
// that opens (no overwrite question, an existing file's name taken as is),
// a folder chooser that takes files, File > Open's chooser that takes one
// file of several chosen, or a name filter chosen and not handed back (the
// next save writes another format than the one the person picked) is what
// fails here. Each chooser is answered as a person answers it: the dialog,
// as the run hands it over, is looked at, then a filter and names chosen.

#include <framework/views/toolkitdialogs.h>
#include <framework/views/viewrun.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

const char kFilters[] = "Portable Network Graphics (*.png);;Text Files (*.txt)";
const char kPng[] = "Portable Network Graphics (*.png)";
const char kText[] = "Text Files (*.txt)";

struct Chosen {
    QStringList files;
    QString filter;
};

struct Chooser {
    const char* name;
    // Runs the chooser as a caller does, in the folder, with the filter it
    // starts with (read and written where the chooser takes one).
    std::function<Chosen(const QString& folder, QString filter)> choose;
    // What the chooser must be when it runs.
    QFileDialog::AcceptMode acceptMode;
    QFileDialog::FileMode fileMode;
    bool asksBeforeOverwriting;
    bool showsFoldersOnly;
    // What the person picks in it: a filter (empty: none) and names in the
    // folder, typed as the chooser's name field takes them.
    const char* pickedFilter;
    QStringList picked;
    // What the caller is handed back: the names, and the filter.
    QStringList expected;
    const char* expectedFilter;
};

void PrintTo(const Chooser& chooser, std::ostream* out) { *out << chooser.name; }

QStringList oneFile(const QString& name) { return name.isEmpty() ? QStringList() : QStringList(name); }

const Chooser kChoosers[] = {
    {"SaveChooser",
     [](const QString& folder, QString filter) {
         const QString name =
             Zp5d::chooseFileToSave(Zp5d::kNoView, nullptr, "Save Set File", folder, kFilters, &filter);
         return Chosen{oneFile(name), filter};
     },
     QFileDialog::AcceptSave, QFileDialog::AnyFile, true, false, kText, {"picture.txt"}, {"picture.txt"}, kText},
    {"SaveChooserThatLeavesTheQuestionToItsCaller",
     [](const QString& folder, QString filter) {
         const QString name = Zp5d::chooseFileToSave(Zp5d::kNoView, nullptr, "Select Image File", folder, kFilters,
                                                      &filter, QFileDialog::DontConfirmOverwrite);
         return Chosen{oneFile(name), filter};
     },
     QFileDialog::AcceptSave, QFileDialog::AnyFile, false, false, kPng, {"picture.png"}, {"picture.png"}, kPng},
    {"OpenChooser",
     [](const QString& folder, QString filter) {
         const QString name =
             Zp5d::chooseFileToOpen(Zp5d::kNoView, nullptr, "Load Set File", folder, kFilters, &filter);
         return Chosen{oneFile(name), filter};
     },
     QFileDialog::AcceptOpen, QFileDialog::ExistingFile, false, false, kText, {"notes.txt"}, {"notes.txt"}, kText},
    {"FileOpenChooser",
     [](const QString& folder, QString filter) {
         return Chosen{Zp5d::chooseFilesToOpen(Zp5d::kNoView, nullptr, "Open", folder, kFilters), filter};
     },
     QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, false, false, "", {"notes.txt", "picture.png"},
     {"notes.txt", "picture.png"}, kPng},
    {"FolderChooser",
     [](const QString& folder, QString filter) {
         return Chosen{oneFile(Zp5d::chooseFolder(Zp5d::kNoView, nullptr, "Export Slices", folder)), filter};
     },
     QFileDialog::AcceptOpen, QFileDialog::Directory, false, true, "", {"slices"}, {"slices"}, kPng},
};

class Choosers : public ::testing::TestWithParam<Chooser> {};

TEST_P(Choosers, AreTheChoosersTheirCallersAskFor)
{
    const Chooser& row = GetParam();
    QTemporaryDir folder;
    for (const char* file : {"notes.txt", "picture.png"}) {
        QFile made(folder.filePath(QLatin1String(file)));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("slices")));
    int runs = 0;
    const Zp5d::DialogRunnerInPlace runner([&](QDialog* dialog) {
        ++runs;
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        if (!chooser) {
            ADD_FAILURE() << "not a file chooser";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(chooser->acceptMode(), row.acceptMode);
        EXPECT_EQ(chooser->fileMode(), row.fileMode);
        EXPECT_EQ(!chooser->testOption(QFileDialog::DontConfirmOverwrite) && row.acceptMode == QFileDialog::AcceptSave,
                  row.asksBeforeOverwriting);
        EXPECT_EQ(chooser->testOption(QFileDialog::ShowDirsOnly), row.showsFoldersOnly);
        // The filter the caller starts with is the one shown.
        const bool filtered = chooser->nameFilters() != QStringList(QStringLiteral("All Files (*)"));
        if (!chooser->nameFilters().isEmpty() && filtered) {
            EXPECT_EQ(chooser->selectedNameFilter(), QLatin1String(kPng));
        }
        if (*row.pickedFilter)
            chooser->selectNameFilter(QLatin1String(row.pickedFilter));
        QStringList typed;
        for (const QString& name : row.picked)
            typed << (row.picked.size() == 1 ? name : QLatin1Char('"') + name + QLatin1Char('"'));
        chooser->setDirectory(folder.path());
        if (QLineEdit* field = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            field->setText(typed.join(QLatin1Char(' ')));
        else
            ADD_FAILURE() << "no name field";
        dialog->done(QDialog::Accepted);
        return dialog->result();
    });
    const Chosen chosen = row.choose(folder.path(), QLatin1String(kPng));
    EXPECT_EQ(runs, 1);
    QStringList expected;
    for (const QString& name : row.expected)
        expected << QDir(folder.path()).filePath(name);
    EXPECT_EQ(chosen.files, expected);
    EXPECT_EQ(chosen.filter, QLatin1String(row.expectedFilter));
}

INSTANTIATE_TEST_SUITE_P(Toolkit, Choosers, ::testing::ValuesIn(kChoosers),
                         [](const ::testing::TestParamInfo<Chooser>& info) { return std::string(info.param.name); });

} // namespace
