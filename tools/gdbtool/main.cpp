// gdbtool: the 3D plug-in's geometry database from the shell.
//   gdbtool --decode-units TEXT                   the units text with its "~" codes decoded
//   gdbtool --is-concentration ID [--net-doping-option N]
//                                                 whether a quantity id is a concentration
//   gdbtool demo                                  the above on a few examples

#include <gdb_structure.h>

#include <settings.h>

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

using namespace Zp3d;

namespace {

void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

int usage()
{
    std::fprintf(stderr, "usage: gdbtool --decode-units TEXT\n"
                         "       gdbtool --is-concentration ID [--net-doping-option N]\n"
                         "       gdbtool demo\n");
    return 2;
}

// The value after an option, or null.
const QString* optionValue(const QStringList& args, const char* option)
{
    const int i = args.indexOf(QLatin1String(option));
    return i >= 0 && i + 1 < args.size() ? &args[i + 1] : nullptr;
}

bool integerOption(const QStringList& args, const char* option, int* out)
{
    const QString* text = optionValue(args, option);
    if (!text)
        return true;
    bool ok = false;
    *out = text->toInt(&ok);
    if (!ok)
        std::fprintf(stderr, "gdbtool: %s needs an integer\n", option);
    return ok;
}

int commandIsConcentration(const QStringList& args)
{
    int id = 0, option = 1;
    bool ok = false;
    id = optionValue(args, "--is-concentration")->toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "gdbtool: --is-concentration needs an integer\n");
        return 2;
    }
    if (!integerOption(args, "--net-doping-option", &option))
        return 2;
    Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(option);
    print(GDBImpurity::isConcentrationId(id) ? "true\n" : "false\n");
    return 0;
}

int commandDemo()
{
    for (const char* units : {"cm~!~@", "cm~(-3~)", "~mm", "~VC"})
        print(QString("decode-units %1 -> %2\n").arg(units, decodeUnitsEscapes(units)));
    for (int option : {0, 1}) {
        Zp5d::Settings::CGeneral::instance().netDopingOption().setValue(option);
        print(QString("net doping option %1: quantity 115 is %2a concentration, 5 is %3a concentration\n")
                  .arg(option)
                  .arg(GDBImpurity::isConcentrationId(115) ? "" : "not ")
                  .arg(GDBImpurity::isConcentrationId(5) ? "" : "not "));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Zp5d::Settings::createAll();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    if (args[0] == "demo")
        return commandDemo();
    if (const QString* text = optionValue(args, "--decode-units")) {
        print(decodeUnitsEscapes(*text) + "\n");
        return 0;
    }
    if (optionValue(args, "--is-concentration"))
        return commandIsConcentration(args);
    return usage();
}
