/*
 * Gives the settings tests a recorder that turns notifications into section class names, and a
 * fixture that moves the store to a temporary folder.
 */
#include <framework/settings/tests/testsupport.h>

#include <QFile>
#include <QStandardPaths>

namespace Zp5d {
namespace Settings {
namespace TestSupport {

CRecorder::CRecorder() : m_sections(allSections())
{
    for (auto& s : m_sections)
        s.publisher->subscribe(this);
}

// The sections outlive the recorder, so a leftover subscription would point to a destroyed object.
CRecorder::~CRecorder()
{
    for (auto& s : m_sections)
        s.publisher->unsubscribe(this);
}

// Finds the section by publisher address; an unlisted publisher leaves no entry.
void CRecorder::update(CPublisher* publisher)
{
    for (auto& s : m_sections)
        if (s.publisher == publisher)
            log.push_back(s.className);
}

void TempStoreTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // Must precede the opening of a store, because setPath does not affect QSettings objects that
    // already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    createAll();
}

void TempStoreTest::TearDown()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString TempStoreTest::storeFile() const
{
    return m_dir.path() + "/korvane/zephrane5d.conf";
}

std::unique_ptr<QSettings> TempStoreTest::reparsedStore()
{
    CNativeStore().sync();
    // The rising number gives each copy a new name; QFile::copy refuses to overwrite an existing
    // file.
    const QString copy = QString("%1/copy%2.conf").arg(m_dir.path()).arg(++m_copies);
    EXPECT_TRUE(QFile::copy(storeFile(), copy));
    return std::make_unique<QSettings>(copy, QSettings::IniFormat);
}

} // namespace TestSupport
} // namespace Settings
} // namespace Zp5d
