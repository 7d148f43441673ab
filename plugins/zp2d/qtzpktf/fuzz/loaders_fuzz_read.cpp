#include <zp2d/qtzpktf/fuzz/loaders_fuzz_read.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/qtzpktf/spreadsheet.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <climits>

namespace {

// A fresh technology per input, with the names a loaded model would have
// registered: the technology, measured-data and response-surface files read
// into it, and nothing carries over from one input to the next.
struct FreshTechnology {
    FreshTechnology()
    {
        technology.addInput(QStringLiteral("L"), 1, 2);
        technology.addInput(QStringLiteral("Gate Length"), 0, 1);
        technology.addOutput(QStringLiteral("Vt"));
        ktf_settechnology(&technology);
    }
    ~FreshTechnology() { ktf_settechnology(nullptr); }
    KTFTechnology technology;
};

// The spreadsheet conversion reads a path and writes beside the working
// directory: both live in a folder of the process's own.
const QTemporaryDir& folder()
{
    static const QTemporaryDir dir;
    return dir;
}

int loadIntoSlot(int (*loader)(KTFStructure*, QIODevice*), QIODevice* device)
{
    const int index = ktf_newslot();
    if (index < 0)
        return -1;
    const int result = loader(ktf_slot(index), device);
    ktf_freeslot(index);
    return result;
}

} // namespace

void ktfLoadersFuzzRead(const uint8_t* data, size_t size)
{
    if (size < 1 || size > size_t(INT_MAX))
        return;
    const int loader = data[0] % kKtfFuzzLoaderCount;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QBuffer device(&bytes);
    if (loader != 4 && !device.open(QIODevice::ReadOnly))
        return;
    FreshTechnology fresh;
    switch (loader) {
    case 0: loadIntoSlot(ktfstat_load, &device); break;
    case 1: loadIntoSlot(ktfhrx_load, &device); break;
    case 2: loadIntoSlot(ktf_load_user, &device); break;
    case 3: loadIntoSlot(ktf_load_csv, &device); break;
    case 4: {
        const QString path = folder().filePath(QStringLiteral("input.spr"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(bytes);
        file.close();
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder().path());
        QString error;
        spreadsheetToCsv(path, &error);
        QDir::setCurrent(previous);
        break;
    }
    case 5: fresh.technology.readFile(&device); break;
    case 6: fresh.technology.readMeasuredData(&device); break;
    default: loadIntoSlot(ktfrsm_load, &device); break;
    }
}
