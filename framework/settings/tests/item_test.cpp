/*
 * Runs one set of checks over ten value types held in TItem: change reporting, load and save
 * through an INI file, import from a map, and the tree node. Sample supplies two values per type,
 * and the fixture initialises its item with the first as the default. Stored values are read back
 * by a second settings object on a copy of the file, so the text form itself is tested. The later
 * tests cover text that does not convert, the stored type of a float, and NaN, the last also
 * through importSections and its notifications.
 */
#include <framework/settings/tests/testsupport.h>

#include <framework/settings/item.h>
#include <framework/settings/scene3d.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace Zp5d {
namespace Settings {
namespace {

// A fresh parse of what a settings object wrote: the toolkit keeps the
// values it wrote in memory, so a copy of the file under a new name is read.
class IniFile {
public:
    IniFile() : m_path(m_dir.path() + "/store.conf") {}
    QSettings& settings() { return *m_settings; }
    std::unique_ptr<QSettings> reparsed()
    {
        // Values set so far may still be only in memory; without the sync the copied file could
        // lack them.
        m_settings->sync();
        // The counter gives each copy a new name, copy1.conf, then copy2.conf: QFile::copy refuses
        // to overwrite, and a name already opened could be answered from memory.
        const QString copy = QString("%1/copy%2.conf").arg(m_dir.path()).arg(++m_copies);
        EXPECT_TRUE(QFile::copy(m_path, copy));
        return std::make_unique<QSettings>(copy, QSettings::IniFormat);
    }

private:
    // Declaration order matters: m_path is built from m_dir, and m_settings opens m_path.
    // Destruction runs the other way, so the settings object is gone before the directory is
    // removed.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<QSettings> m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    int m_copies = 0;
};

// Left undefined, so adding a type to ItemTypes without a specialisation fails to compile.
// factory() and other() must compare unequal, or the change checks below fail.
template <class T>
struct Sample;

template <>
struct Sample<bool> {
    static bool factory() { return true; }
    static bool other() { return false; }
};
template <>
struct Sample<int> {
    static int factory() { return 3; }
    static int other() { return -7; }
};
template <>
struct Sample<CCamera::DepthCue> {
    static CCamera::DepthCue factory() { return CCamera::WireframeOnly; }
    static CCamera::DepthCue other() { return CCamera::Never; }
};
template <>
struct Sample<float> {
    static float factory() { return 25.0f; }
    static float other() { return 12.25f; }
};
template <>
struct Sample<double> {
    static double factory() { return 0.53; }
    // Small enough that writing with a fixed number of decimals would turn it into zero.
    static double other() { return 1.0e-20; }
};
template <>
struct Sample<QString> {
    static QString factory() { return "PNG"; }
    // Comma, semicolon and equals sign have a meaning in INI text, so the value survives only if
    // it is quoted or escaped.
    static QString other() { return "/tmp/a, b;c=d"; }
};
template <>
struct Sample<QColor> {
    static QColor factory() { return QColor(114, 114, 114); }
    static QColor other() { return QColor(1, 2, 3); }
};
template <>
struct Sample<QStringList> {
    static QStringList factory() { return {"FileOpen", "FileSaveAs"}; }
    // Three elements must come back as three: the empty ones at both ends may not vanish, and the
    // comma may not split the middle one.
    static QStringList other() { return {"", "x, y", ""}; }
};
template <>
struct Sample<QByteArray> {
    static QByteArray factory() { return QByteArray(); }
    // The length is passed because the first byte is zero; measured as a C string, the array would
    // be empty.
    static QByteArray other() { return QByteArray("\x00\x01\xff=", 4); }
};
template <>
struct Sample<QFont> {
    static QFont factory()
    {
        QFont f;
        f.setStyleStrategy(QFont::PreferAntialias);
        f.setPointSize(10);
        return f;
    }
    static QFont other()
    {
        // Starting from factory() leaves size and weight as the only differences, so equality has
        // to notice these.
        QFont f = factory();
        f.setPointSize(13);
        f.setBold(true);
        return f;
    }
};

template <class T>
class ItemTest : public ::testing::Test {
protected:
    ItemTest() { item.init("/Group/Key", "/Page/Name", Sample<T>::factory()); }
    TItem<T> item;
};

using ItemTypes = ::testing::Types<bool, int, CCamera::DepthCue, float, double, QString, QColor, QStringList,
                                   QByteArray, QFont>;
TYPED_TEST_SUITE(ItemTest, ItemTypes);

TYPED_TEST(ItemTest, SetValueReportsOnlyChanges)
{
    // The fixture is a dependent base class in a typed test, so its member is reachable only
    // through this.
    auto& item = this->item;
    EXPECT_EQ(item.key(), "/Group/Key");
    EXPECT_EQ(item.path(), "/Page/Name");
    // init() has already made the default the current value, so setting it again is no change.
    EXPECT_FALSE(item.setValue(Sample<TypeParam>::factory()));
    EXPECT_TRUE(item.setValue(Sample<TypeParam>::other()));
    EXPECT_FALSE(item.setValue(Sample<TypeParam>::other()));
    EXPECT_TRUE(item.value() == Sample<TypeParam>::other());
    item.reset();
    EXPECT_TRUE(item.value() == Sample<TypeParam>::factory());
}

TYPED_TEST(ItemTest, LoadKeepsValueWhenKeyMissingAndSaveWritesDefaults)
{
    auto& item = this->item;
    IniFile ini;
    // The item holds the non-default value here, so a load that fell back to the default for a
    // missing key would show.
    item.setValue(Sample<TypeParam>::other());
    item.load(ini.settings());
    EXPECT_TRUE(item.value() == Sample<TypeParam>::other());

    item.reset();
    // A value equal to the default is still written; the item is then moved away from it, so the
    // final check can pass only if the file was read.
    item.save(ini.settings());
    EXPECT_TRUE(ini.settings().contains("/Group/Key"));
    item.setValue(Sample<TypeParam>::other());
    auto reread = ini.reparsed();
    item.load(*reread);
    EXPECT_TRUE(item.value() == Sample<TypeParam>::factory());
}

TYPED_TEST(ItemTest, RoundTripThroughTheIniFormatIsExact)
{
    auto& item = this->item;
    IniFile ini;
    item.setValue(Sample<TypeParam>::other());
    item.save(ini.settings());
    item.reset();
    auto reread = ini.reparsed();
    item.load(*reread);
    EXPECT_TRUE(item.value() == Sample<TypeParam>::other());
    EXPECT_EQ(TItemTraits<TypeParam>::toVariant(item.value()).userType(), TItemTraits<TypeParam>::variantType());
}

TYPED_TEST(ItemTest, ImportRemovesItsEntryEvenWhenUnchanged)
{
    auto& item = this->item;
    // The two keys differ only by the leading slash. Map keys are matched exactly, so the second
    // entry must stay and its value must not be used.
    ImportMap map{{"/Group/Key", TItemTraits<TypeParam>::toVariant(Sample<TypeParam>::factory())},
                  {"Group/Key", TItemTraits<TypeParam>::toVariant(Sample<TypeParam>::other())}};
    // The return value tells of a change, not of a match: the entry equals the current value, so
    // the result is false, yet the map shrinks from two entries to one.
    EXPECT_FALSE(item.import(map));
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.count("Group/Key"), 1u);

    map["/Group/Key"] = TItemTraits<TypeParam>::toVariant(Sample<TypeParam>::other());
    EXPECT_TRUE(item.import(map));
    EXPECT_TRUE(item.value() == Sample<TypeParam>::other());
    EXPECT_EQ(map.count("/Group/Key"), 0u);
    // The previous import consumed the entry, so this one finds nothing to take.
    EXPECT_FALSE(item.import(map));
}

TYPED_TEST(ItemTest, TreeNodeCarriesKeyAndCurrentValue)
{
    auto& item = this->item;
    item.setValue(Sample<TypeParam>::other());
    QTreeWidgetItem parent;
    QTreeWidgetItem* node = item.tree(&parent);
    ASSERT_EQ(parent.childCount(), 1);
    EXPECT_EQ(node->text(0), "/Page/Name");
    EXPECT_EQ(node->checkState(0), Qt::Checked);
    // The key is read under role 357 and the typed value under role 358; the literals fix these
    // numbers for code that reads the tree.
    EXPECT_EQ(node->data(0, 357).toString(), "/Group/Key");
    const QVariant value = node->data(0, 358);
    EXPECT_EQ(value.userType(), TItemTraits<TypeParam>::variantType());
    EXPECT_TRUE(TItemTraits<TypeParam>::fromVariant(value) == Sample<TypeParam>::other());
}

// A value that does not convert gives the type's empty value, never the default.
TEST(ItemConversion, FailedConversionGivesTheEmptyValue)
{
    IniFile ini;
    ini.settings().setValue("/G/Int", "abc");
    ini.settings().setValue("/G/Double", "abc");
    ini.settings().setValue("/G/Float", "x1");
    ini.settings().setValue("/G/Color", "no colour");
    ini.settings().setValue("/G/Enum", "wireframe");
    auto reread = ini.reparsed();

    // The numeric defaults are all non-zero, so a fallback to the default could not be mistaken
    // for the empty value.
    TItem<int> i;
    i.init("/G/Int", "", 5);
    TItem<double> d;
    d.init("/G/Double", "", 12.0);
    TItem<float> f;
    f.init("/G/Float", "", 25.0f);
    TItem<QColor> c;
    c.init("/G/Color", "", QColor(114, 114, 114));
    TItem<CCamera::DepthCue> e;
    e.init("/G/Enum", "", CCamera::WireframeOnly);
    i.load(*reread);
    d.load(*reread);
    f.load(*reread);
    c.load(*reread);
    e.load(*reread);
    EXPECT_EQ(i.value(), 0);
    EXPECT_EQ(d.value(), 0.0);
    EXPECT_EQ(f.value(), 0.0f);
    EXPECT_FALSE(c.value().isValid());
    EXPECT_EQ(e.value(), CCamera::Always);

    ImportMap map{{"/G/Int", QVariant("12x")}};
    // Leading digits do not count: "12x" gives 0, not 12. Starting from 9 makes that 0 a change,
    // so import returns true.
    i.setValue(9);
    EXPECT_TRUE(i.import(map));
    EXPECT_EQ(i.value(), 0);
}

TEST(ItemConversion, FloatComesBackFromTheFileAsAFloat)
{
    IniFile ini;
    TItem<float> f;
    f.init("/Camera/Fovy", "", 25.0f);
    f.save(ini.settings());
    auto reread = ini.reparsed();
    // Plain INI text would come back as a string, so the stored form has to carry the type as
    // well.
    EXPECT_EQ(reread->value("/Camera/Fovy").userType(), int(QMetaType::Float));
    // QSettings ignores a leading slash, unlike the import map, so both spellings reach the same
    // entry.
    EXPECT_EQ(reread->value("Camera/Fovy").toFloat(), 25.0f);
}

TEST(ItemConversion, NaNAlwaysCountsAsAChange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TItem<double> d;
    d.init("/G/D", "", 1.0);
    // NaN compares unequal to itself, so even setting NaN over NaN reports a change.
    EXPECT_TRUE(d.setValue(nan));
    EXPECT_TRUE(std::isnan(d.value()));
    EXPECT_TRUE(d.setValue(nan));
    EXPECT_TRUE(d.setValue(1.0));

    TItem<float> f;
    f.init("/G/F", "", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(f.setValue(std::numeric_limits<float>::quiet_NaN()));
}

class ItemNaNImport : public TestSupport::TempStoreTest {};

TEST_F(ItemNaNImport, ImportingNaNOverNaNNotifies)
{
    TestSupport::CRecorder recorder;
    ImportMap map{{"/Camera/Fovy", QVariant(std::numeric_limits<float>::quiet_NaN())}};
    importSections(map);
    EXPECT_TRUE(std::isnan(CCamera::instance().fovy().value()));
    // The first import removed the entry, so the map has to be filled again for the second.
    map = {{"/Camera/Fovy", QVariant(std::numeric_limits<float>::quiet_NaN())}};
    importSections(map);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"CCamera", "CCamera"}));
    EXPECT_TRUE(map.empty());
}

} // namespace
} // namespace Settings
} // namespace Zp5d
