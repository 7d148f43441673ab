#pragma once

#include <framework/settings/publisher.h>
#include <framework/settings/store.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace Zp5d {
namespace Settings {
namespace TestSupport {

// Records which section notified, in order.
class CRecorder : public CSubscriber {
public:
    CRecorder();
    ~CRecorder() override;
    void update(CPublisher* publisher) override;
    std::vector<std::string> log;

private:
    std::vector<SSectionRef> m_sections;
};

// Points the native store at a fresh temporary folder for one test and
// gives every section its factory state.
class TempStoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString storeFile() const;
    // A fresh parse of the store file as written so far (the toolkit keeps
    // what it wrote in memory, so a copy under another name is read).
    std::unique_ptr<QSettings> reparsedStore();
    QTemporaryDir m_dir;
    int m_copies = 0;
};

} // namespace TestSupport
} // namespace Settings
} // namespace Zp5d
