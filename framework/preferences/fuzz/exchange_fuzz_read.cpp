#include <framework/preferences/fuzz/exchange_fuzz_read.h>

#include <framework/preferences/exchangeformat.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>

#include <climits>

void prefsExchangeFuzzRead(const uint8_t* data, size_t size)
{
    // Colour and font values decode through the GUI module: a GUI application
    // must exist, as in the program (the replay test's main makes one).
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "prefs_fuzz_exchange";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication application(argc, argv);
    }
    if (size > size_t(INT_MAX))
        return;
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly))
        return;
    QSettings::SettingsMap map;
    Zp5d::Exchange::readDevice(device, map);
}
